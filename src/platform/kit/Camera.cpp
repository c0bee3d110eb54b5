/*
 * Holds a camera's place, view window, clip planes and rasters, and turns them into the matrices
 * and sizes the device draws with. The view setters store values without rebuilding anything;
 * CameraUpdateViewMatrix later takes the frame's world matrix as the placement and derives the
 * view matrix from it. Drawing happens between CameraBeginUpdate and CameraEndUpdate, and one
 * file-wide pointer limits this to a single camera at a time. Rasters are destroyed along with a
 * camera only if they name it as their owner.
 */
#include "platform/kit/Camera.h"

#include <cmath>

#include "platform/kit/KitDevice.h"
#include "platform/kit/PluginRegistry.h"
#include "platform/kit/Raster.h"
#include "platform/kit/World.h"
#include "platform/os/Os.h"

namespace kit {

namespace {

// Set once the device has accepted an update and cleared by CameraEndUpdate, so while it is
// non-null a second CameraBeginUpdate is refused.
Camera* gUpdatingCamera = nullptr;

float Dot(const V3d& a, const V3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3d Subtract(const V3d& a, const V3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A world point in the camera's space: x towards the screen's right (against the camera's
// `right`), y along up, z along at.
V3d ToCameraSpace(const Camera& camera, const V3d& point)
{
    const Matrix& m = camera.placement;
    const V3d d = Subtract(point, m.pos);
    return {-Dot(d, m.right), Dot(d, m.up), Dot(d, m.at)};
}

// Stored column by column, so the translation sits in m[12] to m[14]. Each translation is minus
// the dot of its row with the position; the first row is itself negated, which makes its term
// positive. With right (1, 0, 0) and the camera at x 3, a point at x 5 gives -5 + 3 = -2.
Matrix4 ViewOf(const Camera& camera)
{
    // The inverse of the (orthonormal) placement: its rows are the placement's axes, the first
    // turned round so that x grows towards the screen's right.
    const Matrix& p = camera.placement;
    Matrix4 view;
    float* m = view.m;
    m[0] = -p.right.x, m[4] = -p.right.y, m[8] = -p.right.z, m[12] = Dot(p.right, p.pos);
    m[1] = p.up.x, m[5] = p.up.y, m[9] = p.up.z, m[13] = -Dot(p.up, p.pos);
    m[2] = p.at.x, m[6] = p.at.y, m[10] = p.at.z, m[14] = -Dot(p.at, p.pos);
    m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;
    return view;
}

// Maps the visible volume to -1..1 on each axis after the divide by w, which is z for perspective
// and 1 for parallel. With near 1 and far 3 the perspective depth row is 2z - 3: z 1 gives -1 / 1
// = -1, z 3 gives 3 / 3 = 1. The divisions need a positive window and near < far, which the
// setters keep.
Matrix4 ProjectionOf(const Camera& camera)
{
    const float n = camera.nearClip;
    const float f = camera.farClip;
    const float wx = camera.viewWindow.x;
    const float wy = camera.viewWindow.y;
    const float ox = camera.viewOffset.x;
    const float oy = camera.viewOffset.y;
    Matrix4 projection;
    float* m = projection.m;
    for (float& value : projection.m)
        value = 0.0f;
    m[0] = 1.0f / wx;
    m[5] = 1.0f / wy;
    if (camera.projection == Projection::Perspective) {
        // x / z and y / z run over offset -+ window; depth by z from near to far.
        m[8] = -ox / wx;
        m[9] = -oy / wy;
        m[10] = (f + n) / (f - n);
        m[11] = 1.0f;
        m[14] = -2.0f * f * n / (f - n);
    } else {
        // With w fixed at 1 the offset no longer scales with depth, so it moves from the z column
        // to the translation. Near 1 and far 3 give z - 2, again -1 to 1.
        m[10] = 2.0f / (f - n);
        m[12] = -ox / wx;
        m[13] = -oy / wy;
        m[14] = -(f + n) / (f - n);
        m[15] = 1.0f;
    }
    return projection;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

Camera* CameraCreate()
{
    auto* camera = new Camera();
    CreateExtension(ObjectType::Camera, camera);
    MatrixSetIdentity(camera->placement);
    // Makes the view matrix match the identity placement before any update has run.
    CameraUpdateViewMatrix(camera);
    return camera;
}

Camera* CameraCreate(int width, int height, bool withZ)
{
    Raster* frameBuffer = RasterCreate(width, height, 0, RASTER_CAMERA);
    Raster* zBuffer = withZ ? RasterCreate(width, height, 0, RASTER_ZBUFFER) : nullptr;
    // All or nothing: if a wanted raster is missing, the other one is given back and no camera is
    // made.
    if (!frameBuffer || (withZ && !zBuffer)) {
        RasterDestroy(frameBuffer);
        RasterDestroy(zBuffer);
        return nullptr;
    }
    Camera* camera = CameraCreate();
    CameraSetRaster(camera, frameBuffer);
    CameraSetZRaster(camera, zBuffer);
    // This mark is what lets CameraSetRaster, CameraSetZRaster and so CameraDestroy destroy the
    // raster later; a raster owned by nobody or by another camera is left alone.
    frameBuffer->owner = camera;
    if (zBuffer)
        zBuffer->owner = camera;
    return camera;
}

void CameraDestroy(Camera* camera)
{
    if (!camera)
        return;
    // Closed first, while the camera is still whole; otherwise gUpdatingCamera would point at
    // freed memory and block later updates.
    if (gUpdatingCamera == camera)
        CameraEndUpdate(camera);
    // A destroyed camera leaves its world, which would otherwise keep pointing at it.
    if (camera->world)
        WorldRemoveCamera(camera->world, camera);
    FrameDetachObject(camera);
    // Setting null runs the owner check, so a caller's rasters survive the camera.
    CameraSetRaster(camera, nullptr);
    CameraSetZRaster(camera, nullptr);
    DestroyExtension(ObjectType::Camera, camera, nullptr);
    delete camera;
}

// ---- frame and rasters ------------------------------------------------------------------------

void CameraSetFrame(Camera* camera, Frame* frame)
{
    if (camera)
        FrameAttachObject(frame, camera);
}

Frame* CameraGetFrame(const Camera* camera)
{
    return camera ? camera->frame : nullptr;
}

void CameraSetRaster(Camera* camera, Raster* raster)
{
    // Without the early return for the same raster, setting an owned one again would destroy the
    // raster just set.
    if (!camera || camera->frameBuffer == raster)
        return;
    Raster* old = camera->frameBuffer;
    // Switched before the old raster is destroyed, so the camera does not point at a raster that
    // is going away.
    camera->frameBuffer = raster;
    if (old && old->owner == camera)
        RasterDestroy(old);
    // Without a raster the size is 0 x 0, which CameraBeginUpdate refuses.
    camera->width = raster ? raster->width : 0;
    camera->height = raster ? raster->height : 0;
}

Raster* CameraGetRaster(const Camera* camera)
{
    return camera ? camera->frameBuffer : nullptr;
}

void CameraSetZRaster(Camera* camera, Raster* raster)
{
    if (!camera || camera->zBuffer == raster)
        return;
    Raster* old = camera->zBuffer;
    camera->zBuffer = raster;
    if (old && old->owner == camera)
        RasterDestroy(old);
    camera->withZ = raster != nullptr;
}

Raster* CameraGetZRaster(const Camera* camera)
{
    return camera ? camera->zBuffer : nullptr;
}

// ---- view -------------------------------------------------------------------------------------

void CameraSetViewWindow(Camera* camera, const V2d& viewWindow)
{
    // Both values are divisors in the projection and the view matrix, so zero and negative ones
    // are ignored and the old window stays. NaN fails the comparisons too.
    if (camera && viewWindow.x > 0.0f && viewWindow.y > 0.0f)
        camera->viewWindow = viewWindow;
}

V2d CameraGetViewWindow(const Camera* camera)
{
    return camera ? camera->viewWindow : V2d{};
}

void CameraSetViewOffset(Camera* camera, const V2d& offset)
{
    if (camera)
        camera->viewOffset = offset;
}

V2d CameraGetViewOffset(const Camera* camera)
{
    return camera ? camera->viewOffset : V2d{};
}

bool CameraSetNearClipPlane(Camera* camera, float distance)
{
    // The negated comparisons also turn NaN away. As each plane is checked against the other's
    // current value, order matters when moving both: from 0.05 and 10 to 20 and 100, the far plane
    // has to be set first.
    if (!camera || !(distance > 0.0f) || !(distance < camera->farClip))
        return false;
    camera->nearClip = distance;
    return true;
}

float CameraGetNearClipPlane(const Camera* camera)
{
    return camera ? camera->nearClip : 0.0f;
}

bool CameraSetFarClipPlane(Camera* camera, float distance)
{
    // An infinite far plane would pass the comparison but turn (f + n) / (f - n) into NaN.
    if (!camera || !(distance > camera->nearClip) || !std::isfinite(distance))
        return false;
    camera->farClip = distance;
    return true;
}

float CameraGetFarClipPlane(const Camera* camera)
{
    return camera ? camera->farClip : 0.0f;
}

void CameraSetFogDistance(Camera* camera, float distance)
{
    if (camera)
        camera->fogDistance = distance;
}

float CameraGetFogDistance(const Camera* camera)
{
    return camera ? camera->fogDistance : 0.0f;
}

void CameraSetProjection(Camera* camera, Projection projection)
{
    if (camera && (projection == Projection::Perspective || projection == Projection::Parallel))
        camera->projection = projection;
}

Projection CameraGetProjection(const Camera* camera)
{
    return camera ? camera->projection : Projection::Perspective;
}

void CameraSetMatrix(Camera* camera, const Matrix& placement)
{
    // For a camera with a frame this lasts only until the next CameraUpdateViewMatrix, which
    // overwrites it. The axes must be orthonormal, since ViewOf inverts the matrix by swapping
    // rows and columns.
    if (camera)
        camera->placement = placement;
}

Matrix* CameraGetViewMatrix(Camera* camera)
{
    return camera ? &camera->viewMatrix : nullptr;
}

void CameraUpdateViewMatrix(Camera* camera)
{
    if (!camera)
        return;
    if (camera->frame)
        camera->placement = *FrameGetWorldMatrix(camera->frame);
    // Camera space (x screen right, y up, z ahead) to the view: x' = x / (2 wx) + (0.5 - ox / (2 wx)) z
    // so that x' / z runs 0..1 over the window (perspective), or x' itself (parallel).
    const Matrix4 view = ViewOf(*camera);
    // Halved because the window is a half size: -wx..wx becomes -0.5..0.5, and cx then shifts it
    // to 0..1. With window 1 and no offset, a perspective point at x 2, z 4 gives 0.5 * 2 + 0.5 *
    // 4 = 3, and 3 / 4 = 0.75 across the screen.
    const float sx = 0.5f / camera->viewWindow.x;
    const float sy = -0.5f / camera->viewWindow.y;  // screen y grows downwards
    const float cx = 0.5f - camera->viewOffset.x * sx;
    const float cy = 0.5f + camera->viewOffset.y * -sy;
    Matrix4 toView;
    float* t = toView.m;
    t[0] = sx, t[5] = sy;
    if (camera->projection == Projection::Perspective) {
        t[8] = cx, t[9] = cy;
    } else {
        t[12] = cx, t[13] = cy;
    }
    // The right-hand matrix applies first: world to camera space, then camera space to the window.
    const Matrix4 m = Multiply(toView, view);
    Matrix& out = camera->viewMatrix;
    out.right = {m.m[0], m.m[1], m.m[2]};
    out.up = {m.m[4], m.m[5], m.m[6]};
    out.at = {m.m[8], m.m[9], m.m[10]};
    out.pos = {m.m[12], m.m[13], m.m[14]};
    out.flags = 0;
}

// Works from the stored placement, so after moving a camera's frame call CameraUpdateViewMatrix
// before testing.
FrustumTest CameraFrustumTestSphere(const Camera* camera, const V3d& centre, float radius)
{
    if (!camera)
        return FrustumTest::Outside;
    const V3d c = ToCameraSpace(*camera, centre);
    const float wx = camera->viewWindow.x;
    const float wy = camera->viewWindow.y;
    const float ox = camera->viewOffset.x;
    const float oy = camera->viewOffset.y;

    // Signed distances to the six planes, positive inside.
    float distances[6];
    distances[0] = c.z - camera->nearClip;
    distances[1] = camera->farClip - c.z;
    if (camera->projection == Projection::Perspective) {
        // Side planes through the camera: x - (ox - wx) z >= 0 and so on, normalised.
        const float left = ox - wx, right = ox + wx, bottom = oy - wy, top = oy + wy;
        // Dividing by the length of the plane's normal gives a true distance to compare with the
        // radius. With window 1 and no offset, a centre at x 3, z 2 is (2 - 3) / sqrt(2), about
        // -0.71, from the right plane: outside for radius 0.5, on the boundary for radius 1.
        distances[2] = (c.x - left * c.z) / std::sqrt(1.0f + left * left);
        distances[3] = (right * c.z - c.x) / std::sqrt(1.0f + right * right);
        distances[4] = (c.y - bottom * c.z) / std::sqrt(1.0f + bottom * bottom);
        distances[5] = (top * c.z - c.y) / std::sqrt(1.0f + top * top);
    } else {
        distances[2] = c.x - (ox - wx);
        distances[3] = (ox + wx) - c.x;
        distances[4] = c.y - (oy - wy);
        distances[5] = (oy + wy) - c.y;
    }
    FrustumTest result = FrustumTest::Inside;
    for (float distance : distances) {
        // One plane with the whole sphere behind it settles the answer, while Boundary must wait
        // for the remaining planes. A sphere beyond a corner may be behind no single plane and
        // still count as Boundary.
        if (distance < -radius)
            return FrustumTest::Outside;
        if (distance < radius)
            result = FrustumTest::Boundary;
    }
    return result;
}

// ---- updates ----------------------------------------------------------------------------------

bool CameraBeginUpdate(Camera* camera)
{
    Device* device = CurrentDeviceObject();
    if (!camera || !EngineStarted() || !device || gUpdatingCamera || camera->width <= 0 || camera->height <= 0)
        return false;
    // Must precede ViewOf, which reads the placement this takes from the frame.
    CameraUpdateViewMatrix(camera);
    CameraSetup setup;
    setup.width = camera->width;
    setup.height = camera->height;
    setup.view = ViewOf(*camera);
    setup.projection = ProjectionOf(*camera);
    setup.nearClip = camera->nearClip;
    setup.farClip = camera->farClip;
    setup.fogDistance = camera->fogDistance;
    // The camera is marked only after the device accepts, so a refused update needs no
    // CameraEndUpdate.
    if (!device->BeginUpdate(setup))
        return false;
    camera->updating = true;
    gUpdatingCamera = camera;
    return true;
}

void CameraEndUpdate(Camera* camera)
{
    if (!camera || !camera->updating)
        return;
    // Runs while the device's update is still open and the camera still counts as updating.
    Im3DEnd();
    camera->updating = false;
    gUpdatingCamera = nullptr;
    // The marks above are cleared even when the device has gone in the meantime.
    if (Device* device = CurrentDeviceObject())
        device->EndUpdate();
}

Camera* UpdatingCamera()
{
    return EngineStarted() ? gUpdatingCamera : nullptr;
}

void CameraClear(Camera* camera, const Rgba& colour, uint32_t clearFlags)
{
    Device* device = CurrentDeviceObject();
    if (!camera || !EngineStarted() || !device)
        return;
    // A camera without a z raster has no depth to clear, so that request is dropped and the other
    // flags go through.
    if (!camera->withZ)
        clearFlags &= ~CAMERA_CLEAR_Z;
    device->Clear(colour, clearFlags);
}

void CameraShowRaster(Camera* camera, bool waitForVerticalRetrace)
{
    Device* device = CurrentDeviceObject();
    if (!camera || !EngineStarted() || !device)
        return;
    device->Present(waitForVerticalRetrace, KeepingShownFrames());
    os::NoteFrameShown();
}

}  // namespace kit
