#include "render/KitHelpers.h"

#include "platform/kit/Kit.h"

namespace {
float gFieldOfView = 70.0f;
}

kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ)
{
    return kit::CameraCreate(width, height, withZ);
}

// The kit's cameras keep their raster size and have no view window yet.
void ResizeCameraRasters(kit::Camera*, const CRect*, float, float)
{}

void DestroyCamera(kit::Camera* camera)
{
    if (camera)
        kit::CameraDestroy(camera);
}

void SetFieldOfView(float degrees)
{
    gFieldOfView = degrees;
}

float GetFieldOfView()
{
    return gFieldOfView;
}
