#include "camera/Camera.h"

#include "frontend/FrontendMenu.h"

CCamera TheCamera;

bool CCameraView::IsTargetLocked() const
{
    return CFrontendMenu::mouseLook && mode == CAMERA_MODE_PED_FOLLOW;
}

// The camera keeps no views of its own yet beyond the start view.
void CCamera::Init()
{}

void CCamera::SetRenderCamera(kit::Camera* camera)
{
    renderCamera = camera;
}

void CCamera::Process()
{}
