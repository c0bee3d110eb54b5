// Small services around the render kit: the game's default render states, finders of the first
// object of a kit container, aligned memory blocks, the render camera with its two rasters and
// the field of view.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {
struct Atomic;
struct Camera;
struct Clump;
struct Frame;
struct FrameObject;
struct Matrix;
struct TexDictionary;
struct Texture;
}  // namespace kit
class CRect;

// ---- render states ----
// The render states every pass hands back to, set in a fixed order: wrap addressing,
// perspective on, z test and write on, Gouraud shading, linear filter, vertex alpha off, source
// alpha / inverse source alpha blending, alpha primitive buffer off, opaque black border, fog
// off in the time cycle's fog colour and linear, no culling, alpha test "greater" than 2.
void SetDefaultRenderStates();

// ---- finders (null when the container is null or empty) ----
kit::Atomic* GetFirstAtomic(kit::Clump* clump);
kit::FrameObject* GetFirstFrameObject(kit::Frame* frame);
kit::Frame* GetFirstChildFrame(kit::Frame* frame);
kit::Texture* GetFirstTexture(kit::TexDictionary* dictionary);
// The first atomic of the frame that is drawn (its visible flag set).
kit::Atomic* GetFirstVisibleAtomic(kit::Frame* frame);
// Where a camera stands and looks: its frame's modelling matrix, or without a frame its own
// placement.
const kit::Matrix& GetCameraModellingMatrix(const kit::Camera& camera);

// ---- aligned memory ----
// `size` bytes at a multiple of `alignment`, freed with AlignedFree; null when the memory is not
// there or the alignment is 0.
void* AlignedAlloc(size_t size, size_t alignment);
// Null does nothing.
void AlignedFree(void* block);

// ---- the render camera ----
// A camera on a new frame with a camera raster of width x height as its frame buffer and, when
// `withZ`, a z raster of the same size; null (and nothing left over) when any of them cannot be
// made.
kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ);
// Gives the camera rasters of the rectangle's size (null: the full-screen mode's size, or in a
// window the present size), going back to the previous size when the new one cannot be made;
// then sets the view window from `viewWindow` and the aspect ratio. Nothing for a null camera.
// The raster size is the screen size of the 2D drawing; the shell keeps its copy of it.
void ResizeCameraRasters(kit::Camera* camera, const CRect* rect, float viewWindow, float aspect);
// The screen size of the 2D drawing: the frame-buffer raster's size of the kit camera the game
// camera renders with (TheCamera.renderCamera); 640 x 448 while it has none.
constexpr int32_t kDefaultScreenWidth = 640;
constexpr int32_t kDefaultScreenHeight = 448;
int32_t GetScreenWidth();
int32_t GetScreenHeight();
// Destroys the camera's frame, its frame-buffer and z rasters and the camera; nothing for null.
void DestroyCamera(kit::Camera* camera);

// ---- field of view ----
// In degrees; 45 until set.
void SetFieldOfView(float degrees);
float GetFieldOfView();
