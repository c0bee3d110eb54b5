#include "camera/Camera.h"

#include "frontend/FrontendMenu.h"

CCamera TheCamera;

bool CCameraView::IsTargetLocked() const
{
    return CFrontendMenu::mouseLook && mode == CAMERA_MODE_PED_FOLLOW;
}
