// Helpers over the render kit: cameras with their rasters and the field of view.
#pragma once

namespace kit {
struct Camera;
}
class CRect;

// A camera with a frame-buffer raster of width x height (and a z raster when `withZ`); null when
// it cannot be made.
kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ);
// Fits the camera's rasters to the rectangle (the whole window when null) and sets its view
// window from `viewWindow` and the aspect ratio.
void ResizeCameraRasters(kit::Camera* camera, const CRect* rect, float viewWindow, float aspect);
// Destroys the camera with its rasters; nothing for null.
void DestroyCamera(kit::Camera* camera);
// Stores the field of view in degrees.
void SetFieldOfView(float degrees);
// The stored field of view in degrees.
float GetFieldOfView();
