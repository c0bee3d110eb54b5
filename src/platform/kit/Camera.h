// Kit cameras: where a camera looks from, what part of the view it shows and how far it sees.
//
// A camera looks along the `at` row of its matrix, with `up` towards the top of the screen and
// `right` towards the screen's LEFT, so that right, up and at make a right-handed frame like
// every other frame of the world. The view window is half the width and height of what it shows on the
// plane one unit ahead (perspective) or at any depth (parallel), centred on the view offset.
// Fog (when the render state turns it on) starts at the fog distance and is whole at the far
// clip plane.
#pragma once

#include <cstdint>

#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"

namespace kit {

struct Raster;
struct World;

struct V2d
{
    float x = 0.0f;
    float y = 0.0f;
};

enum class Projection : uint8_t
{
    Perspective = 1,
    Parallel = 2,
};

struct Camera : FrameObject
{
    Camera() : FrameObject(ObjectType::Camera) {}
    int width = 0;  // of the frame-buffer raster
    int height = 0;
    bool withZ = false;
    bool updating = false;
    V2d viewWindow{1.0f, 1.0f};
    V2d viewOffset;
    float nearClip = 0.05f;
    float farClip = 10.0f;
    float fogDistance = 5.0f;
    Projection projection = Projection::Perspective;
    Matrix placement;   // the camera's place in the world (identity: at the origin, looking along z)
    Matrix viewMatrix;  // world to view, refreshed by CameraBeginUpdate
    Raster* frameBuffer = nullptr;
    Raster* zBuffer = nullptr;
    World* world = nullptr;  // the world it was added to: its lights light what it draws
};

// A camera with no frame and no rasters: it draws once it has a frame-buffer raster.
Camera* CameraCreate();
// A camera with a frame places itself by the frame's world matrix at every view update.
void CameraSetFrame(Camera* camera, Frame* frame);
Frame* CameraGetFrame(const Camera* camera);
// The rasters drawn into (a camera raster and a z raster); the camera's size and z buffer follow
// them. Rasters given here stay the caller's; those CameraCreate(width, height, withZ) made are
// the camera's, destroyed when it is or when another raster takes their place (or by
// RasterDestroy, which then takes them from the camera).
void CameraSetRaster(Camera* camera, Raster* raster);
Raster* CameraGetRaster(const Camera* camera);
void CameraSetZRaster(Camera* camera, Raster* raster);
Raster* CameraGetZRaster(const Camera* camera);

void CameraSetViewWindow(Camera* camera, const V2d& viewWindow);
V2d CameraGetViewWindow(const Camera* camera);
void CameraSetViewOffset(Camera* camera, const V2d& offset);
V2d CameraGetViewOffset(const Camera* camera);
// The clip planes are kept with 0 < near < far: a near plane at or beyond the far one (or a far
// one at or before the near one) is refused.
bool CameraSetNearClipPlane(Camera* camera, float distance);
float CameraGetNearClipPlane(const Camera* camera);
bool CameraSetFarClipPlane(Camera* camera, float distance);
float CameraGetFarClipPlane(const Camera* camera);
void CameraSetFogDistance(Camera* camera, float distance);
float CameraGetFogDistance(const Camera* camera);
void CameraSetProjection(Camera* camera, Projection projection);
Projection CameraGetProjection(const Camera* camera);
// The camera's place in the world.
void CameraSetMatrix(Camera* camera, const Matrix& placement);

// The view matrix: a world point p maps to (x, y, z) with z its depth ahead of the camera and,
// for a perspective camera, x / z and y / z running 0..1 across the visible window (y downwards);
// for a parallel camera x and y themselves run 0..1. Refreshed by every CameraBeginUpdate.
Matrix* CameraGetViewMatrix(Camera* camera);
// Brings the view matrix up to date with the camera's place and view (CameraBeginUpdate does).
void CameraUpdateViewMatrix(Camera* camera);

enum class FrustumTest : uint8_t
{
    Outside,
    Boundary,  // crosses a plane of the view
    Inside,
};

// Where a sphere of world centre `centre` lies against the camera's view (its side planes and the
// near and far clip planes), from the camera's present place.
FrustumTest CameraFrustumTestSphere(const Camera* camera, const V3d& centre, float radius);

}  // namespace kit
