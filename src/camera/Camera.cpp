#include "camera/Camera.h"

#include <cmath>

#include "frontend/FrontendMenu.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Raster.h"
#include "render/KitHelpers.h"

CCamera TheCamera;
float frustumNearClip = 0.9f;
float frustumFarClip = 2000.0f;
uint8_t fadeRed = 0;
uint8_t fadeGreen = 0;
uint8_t fadeBlue = 0;

bool CCameraView::IsTargetLocked() const
{
    return CFrontendMenu::IsMouseLookOn() && mode == PedFollow;
}

// The camera keeps no views of its own yet beyond the start view.
void CCamera::Init()
{}

void CCamera::SetRenderCamera(kit::Camera* camera)
{
    renderCamera = camera;
    viewMatrix.AttachRwMatrix(camera ? kit::CameraGetViewMatrix(camera) : nullptr, false);
}

// Nothing else of the camera's frame is built yet.
void CCamera::Process()
{
    if (renderCamera) {
        frustumNearClip = kit::CameraGetNearClipPlane(renderCamera);
        frustumFarClip = kit::CameraGetFarClipPlane(renderCamera);
    }
}

// No fade is ever started yet: the screen stays clear.
void CCamera::StartFade(float, int16_t)
{}

void CCamera::ProcessScreenFade()
{}

void CCamera::ProcessMusicFade()
{}

void CCamera::SetFadeColour(uint8_t red, uint8_t green, uint8_t blue)
{
    fadeRed = red;
    fadeGreen = green;
    fadeBlue = blue;
    fadeToBlack = red == 0 && green == 0 && blue == 0;
}

int32_t CCamera::GetScreenFadeState() const
{
    if (fadeAlpha <= 0.0f)
        return 0;
    return fadeAlpha >= 255.0f ? 2 : 1;
}

void CCamera::SetMotionBlur(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t type)
{
    blurRed = red;
    blurGreen = green;
    blurBlue = blue;
    blurAlpha = alpha;
    blurType = type;
}

void CCamera::SetMotionBlurAlpha(int32_t alpha)
{
    blurExtraAlpha = alpha;
}

// The blur raster does not exist yet, and no view shows the letterbox yet.
void CCamera::RenderMotionBlur()
{}

void CCamera::DrawLetterboxBars()
{}

// ---- the view frustum ----------------------------------------------------------------------------

void CCamera::CalculateViewFrustum()
{
    inverseMatrix.Assign(MakeInverseMatrix(matrix));
    const float halfAngle = GetFieldOfView() * 3.1415927f / 180.0f * 0.5f;
    const float c = std::cos(halfAngle);
    const float s = std::sin(halfAngle);
    // Height over width of the screen the render camera draws into (the start-up screen without one).
    float q = 448.0f / 640.0f;
    if (const kit::Raster* raster = renderCamera ? kit::CameraGetRaster(renderCamera) : nullptr) {
        if (raster->width > 0)
            q = static_cast<float>(raster->height) / static_cast<float>(raster->width);
    }
    frustumNormals[0] = CVector(c, -s, 0.0f);
    frustumNormals[1] = CVector(-c, -s, 0.0f);
    frustumNormals[2] = CVector(0.0f, -q * s, -q * c);
    frustumNormals[3] = CVector(0.0f, -q * s, q * c);
}

bool CCamera::IsSphereVisible(const CVector& centre, float radius) const
{
    return IsSphereVisible(centre, radius, inverseMatrix);
}

bool CCamera::IsSphereVisible(const CVector& centre, float radius, const CMatrix& inverse) const
{
    const CVector p = MultiplyMatrixVector(inverse, centre);
    if (p.y + radius < frustumNearClip || p.y - radius > frustumFarClip)
        return false;
    for (int side = 0; side < 2; side++) {
        const CVector& n = frustumNormals[side];
        if (radius < p.x * n.x + p.y * n.y)
            return false;
    }
    for (int side = 2; side < 4; side++) {
        const CVector& n = frustumNormals[side];
        if (radius < p.y * n.y + p.z * n.z)
            return false;
    }
    return true;
}
