#include "render/MotionBlur.h"

#include <algorithm>
#include <cstdint>

#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"

namespace {

// The blur's screen rectangle, kept between calls.
struct BlurRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The trails setting that would keep a copy of the last frame has no place in the menu yet, so the
// blur is always off: the overlay is a plain tinted rectangle over the screen and no blur raster
// is ever made.
BlurRect gBlurRect;
kit::Im2DVertex gBlurVertices[4];
constexpr uint16_t kBlurIndices[6] = {0, 1, 2, 0, 2, 3};

struct TypeColour
{
    int32_t type;
    uint8_t red, green, blue, alpha;
};
// Blur types that bring their own colour.
constexpr TypeColour kTypeColours[] = {
    {3, 0, 255, 0, 128},   {5, 100, 220, 230, 158}, {6, 80, 255, 230, 138},
    {8, 255, 60, 60, 200}, {9, 255, 180, 180, 128},
};

uint8_t Scaled(uint8_t channel)
{
    return static_cast<uint8_t>(std::min(static_cast<int>(channel * 0.6f), 255));
}

// The four corners of the rectangle, half a pixel off (outward on a 16-bit screen), at the
// device's nearest screen depth, with the whole texture over them.
void MBlurCreateVertices(kit::Camera* camera, const BlurRect& rect)
{
    const kit::Raster* raster = kit::CameraGetRaster(camera);
    const float o = raster && raster->depth == 16 ? 0.5f : -0.5f;
    const float low = 0.0f + o;
    const float right = static_cast<float>(rect.width) + o;
    const float bottom = static_cast<float>(rect.height) + o;
    const float z = kit::DeviceNearScreenZ();
    const float nearClip = kit::CameraGetNearClipPlane(camera);
    const float rhw = nearClip > 0.0f ? 1.0f / nearClip : 1.0f;
    const float corners[4][4] = {{low, low, 0, 0}, {low, bottom, 0, 1}, {right, bottom, 1, 1}, {right, low, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        kit::Im2DVertex& v = gBlurVertices[i];
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = z;
        v.rhw = rhw;
        v.colour = 0xFFFFFFFFu;
        v.u = corners[i][2];
        v.v = corners[i][3];
    }
}

// The overlay quad without a blur raster: the colour at 60 % (its alpha too, but for type 1).
void MBlurOverlay(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type)
{
    SetDefaultRenderStates();
    for (const TypeColour& c : kTypeColours) {
        if (c.type == type) {
            red = c.red;
            green = c.green;
            blue = c.blue;
            alpha = c.alpha;
        }
    }
    red = Scaled(red);
    green = Scaled(green);
    blue = Scaled(blue);
    if (type != 1)
        alpha = Scaled(alpha);
    const uint32_t colour = kit::PackColour(red, green, blue, alpha);
    for (kit::Im2DVertex& v : gBlurVertices)
        v.colour = colour;

    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSetRaster(nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, gBlurVertices, 4, kBlurIndices, 6);

    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSetRaster(nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

}  // namespace

bool MBlurOpen(kit::Camera* camera)
{
    if (!camera)
        return false;
    const kit::Raster* raster = kit::CameraGetRaster(camera);
    gBlurRect.width = raster ? raster->width : 0;
    gBlurRect.height = raster ? raster->height : 0;
    MBlurCreateVertices(camera, gBlurRect);
    return false;
}

void MBlurClose()
{}

void MBlurRender(kit::Camera* camera, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type,
                 int32_t extraAlpha)
{
    (void)extraAlpha;  // only the second pass over a blur raster uses it
    if (!camera)
        return;
    MBlurOverlay(red, green, blue, alpha, type);
}
