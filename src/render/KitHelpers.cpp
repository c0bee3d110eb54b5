/*
 * Wraps the kit library in helpers that set baseline render states, pick the first object of a
 * walk, hand out aligned memory, and build, resize and destroy a camera with its rasters. Most
 * finders share one callback that stops the walk at its first hit. The screen size is read from
 * the render camera's raster on each call, so it follows a resize without being stored. The field
 * of view is a plain stored value that nothing here applies to a camera.
 */
#include "render/KitHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camera/Camera.h"
#include "core/Rect.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "platform/kit/VideoModes.h"
#include "render/TimeCycle.h"

namespace {

float gFieldOfView = 45.0f;

// The first object a kit walk yields: the callback keeps it and stops the walk.
template <class T> bool KeepFirst(T* object, void* data)
{
    *static_cast<T**>(data) = object;
    return false;
}

// Fills mode as a side effect; its width and height are to be used only when this returns true.
bool FullScreenMode(kit::VideoMode& mode)
{
    return kit::GetVideoModeInfo(kit::GetCurrentVideoMode(), mode) && (mode.flags & kit::VIDEO_MODE_EXCLUSIVE) != 0;
}

// Takes both rasters from the camera and destroys them.
void DestroyCameraRasters(kit::Camera* camera)
{
    kit::Raster* frameBuffer = kit::CameraGetRaster(camera);
    kit::Raster* zBuffer = kit::CameraGetZRaster(camera);
    // Detached before they are destroyed, so the camera never points at a dead raster.
    kit::CameraSetRaster(camera, nullptr);
    kit::CameraSetZRaster(camera, nullptr);
    kit::RasterDestroy(frameBuffer);
    kit::RasterDestroy(zBuffer);
}

// A camera raster and a z raster of width x height, given to the camera only when both were made.
bool CreateCameraRasters(kit::Camera* camera, int width, int height)
{
    kit::Raster* frameBuffer = kit::RasterCreate(width, height, 0, kit::RASTER_CAMERA);
    kit::Raster* zBuffer = kit::RasterCreate(width, height, 0, kit::RASTER_ZBUFFER);
    // Only one of the two may have been made, so the survivor is destroyed here and the camera
    // keeps what it had.
    if (!frameBuffer || !zBuffer) {
        kit::RasterDestroy(frameBuffer);
        kit::RasterDestroy(zBuffer);
        return false;
    }
    kit::CameraSetRaster(camera, frameBuffer);
    kit::CameraSetZRaster(camera, zBuffer);
    return true;
}

}  // namespace

// ---- render states ------------------------------------------------------------------------------

void SetDefaultRenderStates()
{
    using kit::RenderState;
    // Packed as alpha, red, green, blue from the top byte: 16, 32, 48 gives 0xFF102030. The masks
    // stop a component above 255 from spilling into its neighbour.
    const uint32_t fogColour = 0xFF000000u | (uint32_t(CTimeCycle::fogRed & 0xFF) << 16) |
                               (uint32_t(CTimeCycle::fogGreen & 0xFF) << 8) | uint32_t(CTimeCycle::fogBlue & 0xFF);
    kit::RenderStateSet(RenderState::TextureAddress, kit::TEXTURE_ADDRESS_WRAP);
    kit::RenderStateSet(RenderState::TexturePerspective, 1);
    kit::RenderStateSet(RenderState::ZTestEnable, 1);
    kit::RenderStateSet(RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(RenderState::ShadeMode, kit::SHADE_GOURAUD);
    kit::RenderStateSet(RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::RenderStateSet(RenderState::VertexAlphaEnable, 0);
    // Takes the source by its alpha and the destination by the rest: at alpha 0.25, a quarter new
    // and three quarters old.
    kit::RenderStateSet(RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(RenderState::AlphaPrimitiveBuffer, 0);
    kit::RenderStateSet(RenderState::BorderColour, 0xFF000000u);
    kit::RenderStateSet(RenderState::FogEnable, 0);
    kit::RenderStateSet(RenderState::FogColour, fogColour);
    kit::RenderStateSet(RenderState::FogType, kit::FOG_LINEAR);
    kit::RenderStateSet(RenderState::CullMode, kit::CULL_NONE);
    // The device's own alpha test, behind the kit's table: nearly transparent texels are not drawn.
    kit::RenderStateSet(RenderState::AlphaTestFunction, kit::COMPARE_GREATER);
    // With the greater-than test, alpha 2 is still dropped and 3 is the first value drawn.
    kit::RenderStateSet(RenderState::AlphaTestReference, 2);
}

// ---- finders ------------------------------------------------------------------------------------

kit::Atomic* GetFirstAtomic(kit::Clump* clump)
{
    // Stays null when the walk yields nothing, so callers of this and the finders below must
    // expect null.
    kit::Atomic* first = nullptr;
    kit::ClumpForAllAtomics(clump, KeepFirst<kit::Atomic>, &first);
    return first;
}

// The object can be of any type, as KeepFirst does not look; check its type before casting.
kit::FrameObject* GetFirstFrameObject(kit::Frame* frame)
{
    kit::FrameObject* first = nullptr;
    kit::FrameForAllObjects(frame, KeepFirst<kit::FrameObject>, &first);
    return first;
}

kit::Frame* GetFirstChildFrame(kit::Frame* frame)
{
    kit::Frame* first = nullptr;
    kit::FrameForAllChildren(frame, KeepFirst<kit::Frame>, &first);
    return first;
}

kit::Texture* GetFirstTexture(kit::TexDictionary* dictionary)
{
    kit::Texture* first = nullptr;
    kit::TexDictionaryForAllTextures(dictionary, KeepFirst<kit::Texture>, &first);
    return first;
}

kit::Atomic* GetFirstVisibleAtomic(kit::Frame* frame)
{
    kit::Atomic* found = nullptr;
    kit::FrameForAllObjects(
        frame,
        [](kit::FrameObject* object, void* data) {
            // Must come before the cast below, since a frame can carry objects that are not
            // atomics. Returning true moves on to the next object.
            if (object->type != kit::ObjectType::Atomic)
                return true;
            auto* atomic = static_cast<kit::Atomic*>(object);
            if (!(kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER))
                return true;
            *static_cast<kit::Atomic**>(data) = atomic;
            return false;
        },
        &found);
    return found;
}

// The reference points into the frame or, without one, into the camera itself, so it must not
// outlive either.
const kit::Matrix& GetCameraModellingMatrix(const kit::Camera& camera)
{
    kit::Frame* frame = kit::CameraGetFrame(&camera);
    return frame ? *kit::FrameGetMatrix(frame) : camera.placement;
}

// ---- aligned memory -----------------------------------------------------------------------------

// The raw block's address is kept in the pointer-sized word just below the aligned address. The
// block has room for that word below the first multiple of the alignment it can use, so a small
// alignment never puts the word before the block's start.
void* AlignedAlloc(size_t size, size_t alignment)
{
    // Zero would divide by zero below. The cap on alignment keeps the subtraction from wrapping,
    // and the last test keeps the sum given to malloc from overflowing.
    if (alignment == 0 || alignment > SIZE_MAX / 2 || size > SIZE_MAX - alignment - sizeof(void*))
        return nullptr;
    void* raw = std::malloc(size + alignment + sizeof(void*));
    if (!raw)
        return nullptr;
    const uintptr_t lowest = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    // Rounds up by division, so the alignment need not be a power of two. With 8-byte pointers,
    // raw 1008 and alignment 16: lowest is 1016, aligned is 1024, and the saved word sits at 1016.
    const uintptr_t aligned = (lowest + alignment - 1) / alignment * alignment;
    void* block = static_cast<uint8_t*>(raw) + (aligned - reinterpret_cast<uintptr_t>(raw));
    // Copied bytewise because an odd alignment such as 3 can put this word at an address unfit for
    // a direct pointer store.
    std::memcpy(static_cast<uint8_t*>(block) - sizeof(void*), &raw, sizeof(void*));
    return block;
}

// Takes only blocks from AlignedAlloc: for any other pointer the word below it is not a malloc
// address.
void AlignedFree(void* block)
{
    if (!block)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
    std::free(raw);
}

// ---- the render camera --------------------------------------------------------------------------

kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ)
{
    kit::Camera* camera = kit::CameraCreate();
    if (!camera)
        return nullptr;
    kit::CameraSetFrame(camera, kit::FrameCreate());
    kit::CameraSetRaster(camera, kit::RasterCreate(width, height, 0, kit::RASTER_CAMERA));
    if (withZ)
        kit::CameraSetZRaster(camera, kit::RasterCreate(width, height, 0, kit::RASTER_ZBUFFER));
    const kit::Raster* frameBuffer = kit::CameraGetRaster(camera);
    const kit::Raster* zBuffer = kit::CameraGetZRaster(camera);
    // A raster counts as made only when its parent is set. A missing z raster is a failure only if
    // one was asked for.
    if (kit::CameraGetFrame(camera) && frameBuffer && frameBuffer->parent && (!withZ || (zBuffer && zBuffer->parent)))
        return camera;
    // Every piece made so far already hangs on the camera, so this one call releases them too.
    DestroyCamera(camera);
    return nullptr;
}

// The size comes from rect if given, else from the full-screen mode, else stays as it is. The
// aspect is read only in full screen and must not be zero there.
void ResizeCameraRasters(kit::Camera* camera, const CRect* rect, float viewWindow, float aspect)
{
    if (!camera)
        return;
    const kit::Raster* present = kit::CameraGetRaster(camera);
    const int oldWidth = present ? present->width : 0;
    const int oldHeight = present ? present->height : 0;
    kit::VideoMode mode;
    const bool fullScreen = FullScreenMode(mode);
    int width = oldWidth;
    int height = oldHeight;
    if (rect) {
        width = static_cast<int>(rect->right - rect->left);
        height = static_cast<int>(rect->bottom - rect->top);
    } else if (fullScreen) {
        width = mode.width;
        height = mode.height;
    }

    if (width != oldWidth || height != oldHeight) {
        // The old rasters go first, so a failure has to make the old size anew. Both kinds are
        // created, so a camera built without a z raster has one after a resize.
        DestroyCameraRasters(camera);
        if (!CreateCameraRasters(camera, width, height))
            CreateCameraRasters(camera, oldWidth, oldHeight);
    }

    // The view window follows the rasters the camera has now (the previous size after a
    // fall-back); a camera left without rasters keeps it as it was.
    const kit::Raster* frameBuffer = kit::CameraGetRaster(camera);
    width = frameBuffer ? frameBuffer->width : 0;
    height = frameBuffer ? frameBuffer->height : 0;
    if (width > 0 && height > 0) {
        kit::V2d window{viewWindow, viewWindow};
        // Full screen trusts the caller's aspect over the pixel ratio. Otherwise the longer side
        // keeps viewWindow: 0.8 at 640x480 gives 0.8 by 0.6, and at 480x640 gives 0.6 by 0.8.
        if (fullScreen)
            window.y = viewWindow / aspect;
        else if (height < width)
            window.y = viewWindow * static_cast<float>(height) / static_cast<float>(width);
        else
            window.x = viewWindow * static_cast<float>(width) / static_cast<float>(height);
        kit::CameraSetViewWindow(camera, window);
    }
}

namespace {

// Null both before a render camera exists and while it has no raster; the size getters then answer
// with the default size.
const kit::Raster* RenderCameraRaster()
{
    return TheCamera.renderCamera ? kit::CameraGetRaster(TheCamera.renderCamera) : nullptr;
}

}  // namespace

int32_t GetScreenWidth()
{
    const kit::Raster* frameBuffer = RenderCameraRaster();
    return frameBuffer ? frameBuffer->width : kDefaultScreenWidth;
}

int32_t GetScreenHeight()
{
    const kit::Raster* frameBuffer = RenderCameraRaster();
    return frameBuffer ? frameBuffer->height : kDefaultScreenHeight;
}

void DestroyCamera(kit::Camera* camera)
{
    if (!camera)
        return;
    // The frame and rasters are reached through the camera, so the camera itself goes last.
    kit::FrameDestroy(kit::CameraGetFrame(camera));
    DestroyCameraRasters(camera);
    kit::CameraDestroy(camera);
}

// ---- field of view ------------------------------------------------------------------------------

void SetFieldOfView(float degrees)
{
    // Stored as given, without a range check; a view window already set by ResizeCameraRasters
    // does not change with it.
    gFieldOfView = degrees;
}

float GetFieldOfView()
{
    return gFieldOfView;
}
