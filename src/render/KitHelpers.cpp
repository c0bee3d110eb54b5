#include "render/KitHelpers.h"

#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "render/TimeCycle.h"
#include "shell/AppGlobals.h"

namespace {
float gFieldOfView = 70.0f;
}

kit::Camera* CreateCameraWithRasters(int width, int height, bool withZ)
{
    return kit::CameraCreate(width, height, withZ);
}

// The kit's cameras keep the raster size they were made with, so only the view window and the
// screen size follow; the game always runs in a window.
void ResizeCameraRasters(kit::Camera* camera, const CRect*, float viewWindow, float)
{
    if (!camera)
        return;
    const float width = static_cast<float>(camera->width);
    const float height = static_cast<float>(camera->height);
    if (height < width)
        kit::CameraSetViewWindow(camera, kit::V2d{viewWindow, viewWindow * height / width});
    else
        kit::CameraSetViewWindow(camera, kit::V2d{viewWindow * width / height, viewWindow});
    gAppGlobals.screenWidth = camera->width;
    gAppGlobals.screenHeight = camera->height;
}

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

void SetDefaultRenderStates()
{
    using kit::RenderState;
    kit::RenderStateSet(RenderState::TextureAddress, kit::TEXTURE_ADDRESS_WRAP);
    kit::RenderStateSet(RenderState::TexturePerspective, 1);
    kit::RenderStateSet(RenderState::ZTestEnable, 1);
    kit::RenderStateSet(RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(RenderState::ShadeMode, kit::SHADE_GOURAUD);
    kit::RenderStateSet(RenderState::TextureFilter, kit::FILTER_LINEAR);
    kit::RenderStateSet(RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(RenderState::AlphaPrimitiveBuffer, 0);
    kit::RenderStateSet(RenderState::BorderColour, kit::PackColour(0, 0, 0, 255));
    kit::RenderStateSet(RenderState::FogEnable, 0);
    // The fog colour is a third of the way from the sky's bottom colour to its top colour.
    const auto channel = [](int32_t top, int32_t bottom) { return static_cast<uint8_t>((2 * bottom + top) / 3); };
    kit::RenderStateSet(RenderState::FogColour,
                        kit::PackColour(channel(CTimeCycle::skyTopRed, CTimeCycle::skyBottomRed),
                                        channel(CTimeCycle::skyTopGreen, CTimeCycle::skyBottomGreen),
                                        channel(CTimeCycle::skyTopBlue, CTimeCycle::skyBottomBlue), 255));
    kit::RenderStateSet(RenderState::FogType, kit::FOG_LINEAR);
    kit::RenderStateSet(RenderState::CullMode, kit::CULL_NONE);
    kit::RenderStateSet(RenderState::AlphaTestFunction, kit::COMPARE_GREATER);
    kit::RenderStateSet(RenderState::AlphaTestReference, 2);
}
