// Helpers over the render kit: cameras with their rasters, the field of view and the default
// render states.
#pragma once

namespace kit {
struct Camera;
}
class CRect;

// A camera with a frame-buffer raster of width x height (and a z raster when `withZ`); null when
// it cannot be made.
kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ);
// Fits the camera's view window to its rasters (the rectangle's size when one is given) from
// `viewWindow` and the aspect ratio, and stores the raster size as the screen size of the 2D
// drawing. Nothing for a null camera.
void ResizeCameraRasters(kit::Camera* camera, const CRect* rect, float viewWindow, float aspect);
// Destroys the camera with its rasters; nothing for null.
void DestroyCamera(kit::Camera* camera);
// Stores the field of view in degrees.
void SetFieldOfView(float degrees);
// The stored field of view in degrees.
float GetFieldOfView();
// The render states every pass hands back to.
void SetDefaultRenderStates();
