#include "render/MotionBlur.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/Debug.h"
#include "frontend/FrontendMenu.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RasterTexture.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/VideoModes.h"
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

constexpr uint64_t kVideoMemoryLeftOver = 12582912;  // 12 MB the blur raster must leave free
constexpr int32_t kMinSecondPassAlpha = 30;
constexpr int32_t kMaxLineSegments = 10;

// Our device puts a pixel's centre half a pixel in from its corner, so a quad whose corners lie
// on whole coordinates lays the texels of the copied frame exactly on the pixels they came from,
// whatever the screen's depth: the trails stay where the picture was.
constexpr float kPixelOffset = 0.0f;

kit::Raster* gBlurRaster = nullptr;
uint8_t gFirstFrame = 0;  // the frame after the raster was made draws no overlay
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

// The power of two above the size: its highest set bit, doubled (640 gives 1024, 1024 gives 2048).
int32_t PowerOfTwoAbove(int32_t size)
{
    return size > 0 ? static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(size)) << 1) : 1;
}

void TraceVideoMemory()
{
    const kit::VideoMemory memory = kit::GetVideoMemory();
    TraceMessage("Available video memory %d\n", static_cast<int>(std::min<uint64_t>(memory.available, INT32_MAX)));
}

void SetVertexColour(uint32_t colour)
{
    for (kit::Im2DVertex& v : gBlurVertices)
        v.colour = colour;
}

// Whether the device can hold a w2 x h2 raster of the depth next to a w x h screen of it.
bool DeviceHoldsRaster(int32_t width, int32_t height, int32_t depth, int32_t rasterWidth, int32_t rasterHeight)
{
    const kit::TextureLimits limits = kit::GetTextureLimits();
    if (rasterWidth > limits.maxWidth || rasterHeight > limits.maxHeight)
        return false;
    const int64_t total = static_cast<int64_t>(kit::GetVideoMemory().total);
    const int64_t bytesPerPixel = depth / 8;
    const int64_t screens = 3 * (static_cast<int64_t>(width) * height * depth / 8);
    const int64_t raster = bytesPerPixel * rasterWidth * rasterHeight + static_cast<int64_t>(kVideoMemoryLeftOver);
    return total - screens >= raster;
}

// The four corners of the rectangle at the device's nearest screen depth, with the whole texture
// over them.
void MBlurCreateVertices(kit::Camera* camera, const BlurRect& rect)
{
    const float low = 0.0f + kPixelOffset;
    const float right = static_cast<float>(rect.width) + kPixelOffset;
    const float bottom = static_cast<float>(rect.height) + kPixelOffset;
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

// The overlay quad: the colour (or the type's own) over the raster's picture, and a second, white
// pass at the extra alpha; without a raster the colour at 60 % (its alpha too, but for type 1).
void MBlurOverlay(kit::Raster* raster, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type,
                  int32_t extraAlpha)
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
    const bool blurOn = CFrontendMenu::GetTrails() != 0;
    if (!blurOn) {
        red = Scaled(red);
        green = Scaled(green);
        blue = Scaled(blue);
        if (type != 1)
            alpha = Scaled(alpha);
    }
    SetVertexColour(kit::PackColour(red, green, blue, alpha));

    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_NEAREST);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSetRaster(blurOn ? raster : nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, gBlurVertices, 4, kBlurIndices, 6);
    if (blurOn) {
        const int32_t second = std::max(kMinSecondPassAlpha, extraAlpha / 2);
        SetVertexColour(kit::PackColour(255, 255, 255, static_cast<uint8_t>(std::min(second, 255))));
        kit::Im2DRenderIndexedPrimitive(kit::PrimitiveType::TriList, gBlurVertices, 4, kBlurIndices, 6);
    }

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
    BlurRect rect = gBlurRect;
    if (gBlurRaster)
        MBlurClose();
    TraceVideoMemory();

    const kit::Raster* screen = kit::CameraGetRaster(camera);
    const int32_t width = screen ? screen->width : 0;
    const int32_t height = screen ? screen->height : 0;
    const int32_t depth = screen ? screen->depth : 0;
    if (!CFrontendMenu::GetTrails()) {
        rect.width = width;
        rect.height = height;
        gBlurRect = rect;
        MBlurCreateVertices(camera, rect);
        return false;
    }

    const int32_t rasterWidth = PowerOfTwoAbove(width);
    const int32_t rasterHeight = PowerOfTwoAbove(height);
    if (!DeviceHoldsRaster(width, height, depth, rasterWidth, rasterHeight))
        CFrontendMenu::SetTrails(0);
    if (CFrontendMenu::GetTrails()) {
        rect.width = rasterWidth;
        rect.height = rasterHeight;
        gBlurRaster = kit::RasterCreate(rasterWidth, rasterHeight, depth, kit::RASTER_CAMERA_TEXTURE);
        if (gBlurRaster) {
            gFirstFrame = 1;
        } else {
            TraceMessage("MBlurOpen can't create raster.");
            CFrontendMenu::SetTrails(0);
        }
    }
    if (!gBlurRaster) {
        rect.width = width;
        rect.height = height;
    }
    gBlurRect = rect;
    TraceVideoMemory();
    MBlurCreateVertices(camera, rect);
    return true;
}

bool MBlurClose()
{
    if (!gBlurRaster)
        return false;
    kit::RasterDestroy(gBlurRaster);
    gBlurRaster = nullptr;
    return true;
}

kit::Raster* MBlurGetRaster()
{
    return gBlurRaster;
}

void MBlurRender(kit::Camera* camera, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, int32_t type,
                 int32_t extraAlpha)
{
    if (!camera)
        return;
    if (!CFrontendMenu::GetTrails()) {
        MBlurOverlay(nullptr, red, green, blue, alpha, type, extraAlpha);
        return;
    }
    if (!gBlurRaster)
        return;
    if (gFirstFrame)
        gFirstFrame = 0;
    else
        MBlurOverlay(gBlurRaster, red, green, blue, alpha, type, extraAlpha);
    kit::RasterPushContext(gBlurRaster);
    kit::RasterRenderFast(kit::CameraGetRaster(camera), 0, 0);
    kit::RasterPopContext();
}

namespace {

// A colour with red in the top byte as the kit packs it, alpha in the top byte.
uint32_t KitColour(uint32_t rgba)
{
    return (rgba & 0xFFu) << 24 | rgba >> 8;
}

uint32_t Blend(uint32_t from, uint32_t to, float t)
{
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>(from >> shift & 0xFFu);
        const float b = static_cast<float>(to >> shift & 0xFFu);
        colour |= static_cast<uint32_t>(static_cast<int32_t>(a + (b - a) * t)) << shift;
    }
    return colour;
}

}  // namespace

void RenderLine3DColourGradient(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour1,
                                uint32_t colour2)
{
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int32_t segments = static_cast<int32_t>(std::min(static_cast<float>(kMaxLineSegments), length * 2.0f / 3.0f + 1.0f));
    const uint32_t from = KitColour(colour1);
    const uint32_t to = KitColour(colour2);
    kit::Im3DVertex ends[2];
    for (int32_t k = 0; k < segments; k++) {
        const float t0 = static_cast<float>(k) / static_cast<float>(segments);
        const float t1 = static_cast<float>(k + 1) / static_cast<float>(segments);
        ends[0].position = {x1 + dx * t0, y1 + dy * t0, z1 + dz * t0};
        ends[1].position = {x1 + dx * t1, y1 + dy * t1, z1 + dz * t1};
        ends[0].colour = Blend(from, to, t0);
        ends[1].colour = Blend(from, to, t1);
        if (kit::Im3DTransform(ends, 2, nullptr, 0)) {
            kit::Im3DRenderLine(0, 1);
            kit::Im3DEnd();
        }
    }
}
