// The camera the screen tests and benchmarks draw with: a kit camera at the origin looking along
// +y with +x to the screen's right and +z up, and the game camera's view put in the same place.
#pragma once

class CVector;

namespace kit {
struct Camera;
}
namespace os {
struct Window;
}

namespace test {

// A camera of width x height with a z raster, the clip planes given and a view window of
// 0.7 x 0.525; null when it cannot be made.
kit::Camera* CreateCameraLookingAlongY(int width, int height, float nearClip, float farClip);
// The game camera bound to `camera` with its view at the origin looking along +y at the field of
// view given, and run once (it hands the kit camera that placement and takes the clip distances).
void AimGameCameraAlongY(kit::Camera* camera, float fieldOfView);

// Where the world point shows on a frame of width x height drawn by the camera: its view matrix
// gives x / z and y / z across the frame.
void ProjectToFrame(const kit::Camera* camera, const CVector& point, int width, int height, int& x, int& y);

// For the benchmarks: the kit on the null device on a window of width x height, a camera looking
// along +y (near clip 0.9, far clip 2000) with its update open and the game camera aimed along it
// at 45 degrees. False when any step fails.
bool StartNullScreenAlongY(int width, int height, os::Window*& window, kit::Camera*& camera);

}  // namespace test
