/*
 * Sets up a render camera and the game camera to look along +y from the origin, and maps world
 * points to pixels of that view. StartNullScreenAlongY chains the steps: kit and window, render
 * camera, camera update, then the game camera aimed through it.
 */
#include "support/ScreenCamera.h"

#include "camera/Camera.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "render/KitHelpers.h"
#include "support/KitOnWindow.h"

namespace test {

kit::Camera* CreateCameraLookingAlongY(int width, int height, float nearClip, float farClip)
{
    kit::Camera* camera = kit::CameraCreate(width, height, true);
    if (!camera)
        return nullptr;
    kit::CameraSetFarClipPlane(camera, farClip);
    kit::CameraSetNearClipPlane(camera, nearClip);
    // The two values stand at 4:3, whatever the width and height are.
    kit::CameraSetViewWindow(camera, {0.7f, 0.525f});
    kit::Matrix placement;
    placement.right = {-1.0f, 0.0f, 0.0f};  // the kit's right points to the screen's left
    placement.up = {0.0f, 0.0f, 1.0f};
    placement.at = {0.0f, 1.0f, 0.0f};
    kit::CameraSetMatrix(camera, placement);
    return camera;
}

void AimGameCameraAlongY(kit::Camera* camera, float fieldOfView)
{
    SetFieldOfView(fieldOfView);
    TheCamera.Init();
    TheCamera.SetRenderCamera(camera);
    CCameraView& view = TheCamera.GetActiveView();
    view.source = CVector();
    view.front = CVector(0.0f, 1.0f, 0.0f);
    view.ResetUpVector();
    view.fov = fieldOfView;
    TheCamera.Process();
}

void ProjectToFrame(const kit::Camera* camera, const CVector& point, int width, int height, int& x, int& y)
{
    // The view matrix gives x and y that, divided by depth, run from 0 to 1 across the frame: 0.5
    // at width 640 is pixel 320. The point must not lie at depth 0, and one outside the view gives
    // pixels outside the frame.
    const kit::Matrix* view = kit::CameraGetViewMatrix(const_cast<kit::Camera*>(camera));
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    x = static_cast<int>(p.x / p.z * static_cast<float>(width));
    y = static_cast<int>(p.y / p.z * static_cast<float>(height));
}

bool StartNullScreenAlongY(int width, int height, os::Window*& window, kit::Camera*& camera)
{
    if (!StartKitOnWindow("null", os::BackendKind::Null, "bench", width, height, 0x100000, window))
        return false;
    camera = CreateCameraLookingAlongY(width, height, 0.9f, 2000.0f);
    // On success the camera update is left open, so the caller can draw at once and has to end it.
    // A failure returns without undoing the earlier steps.
    if (!camera || !kit::CameraBeginUpdate(camera))
        return false;
    AimGameCameraAlongY(camera, 45.0f);
    return true;
}

}  // namespace test
