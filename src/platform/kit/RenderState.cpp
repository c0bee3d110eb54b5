/*
 * Keeps one table of drawing state, gStates, and controls what goes into it. Numeric states pass
 * through RenderStateSet, which checks them against kRules before storing; the same rules supply
 * the defaults at start and on reset. The sampled texture sits beside the numbers as a pair of
 * pointers, set from a raster or directly. RefreshRasterTexture looks the device texture up again
 * for a raster that is already chosen, and CurrentRenderStates exposes the whole table.
 */
#include "platform/kit/RenderState.h"

#include <iterator>

#include "platform/kit/KitDevice.h"
#include "platform/kit/RasterTexture.h"

namespace kit {

namespace {

struct StateRule
{
    uint32_t defaultValue;
    uint32_t lowest;  // the range of values the state takes
    uint32_t highest;
};

// Rows are found by the enum's number, so their order must follow RenderState exactly. The
// assertion below checks the number of rows, not their order.
constexpr StateRule kRules[] = {
    {TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_BORDER},  // TextureAddress
    {TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_BORDER},  // TextureAddressU
    {TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_WRAP, TEXTURE_ADDRESS_BORDER},  // TextureAddressV
    {1, 0, 1},                                                             // TexturePerspective
    {1, 0, 1},                                                             // ZTestEnable
    {SHADE_GOURAUD, SHADE_FLAT, SHADE_GOURAUD},                            // ShadeMode
    {1, 0, 1},                                                             // ZWriteEnable
    {FILTER_LINEAR, FILTER_NEAREST, FILTER_LINEAR_MIP_LINEAR},             // TextureFilter
    {BLEND_SRC_ALPHA, BLEND_ZERO, BLEND_SRC_ALPHA_SAT},                    // SrcBlend
    {BLEND_INV_SRC_ALPHA, BLEND_ZERO, BLEND_SRC_ALPHA_SAT},                // DestBlend
    {0, 0, 1},                                                             // VertexAlphaEnable
    {0xFF000000u, 0, 0xFFFFFFFFu},                                         // BorderColour
    {0, 0, 1},                                                             // FogEnable
    {0xFF000000u, 0, 0xFFFFFFFFu},                                         // FogColour
    {FOG_LINEAR, FOG_LINEAR, FOG_LINEAR},                                  // FogType
    {CULL_BACK, CULL_NONE, CULL_FRONT},                                    // CullMode
    {0, 0, 1},                                                             // AlphaPrimitiveBuffer
    {COMPARE_ALWAYS, COMPARE_NEVER, COMPARE_ALWAYS},                       // AlphaTestFunction
    {0, 0, 255},                                                           // AlphaTestReference
};
static_assert(std::size(kRules) == static_cast<size_t>(RenderState::Count), "one rule per render state");

RenderStates MakeDefaults()
{
    RenderStates states;
    for (size_t i = 0; i < std::size(kRules); ++i)
        states.values[i] = kRules[i].defaultValue;
    return states;
}

RenderStates gStates = MakeDefaults();

}  // namespace

bool RenderStateSet(RenderState state, uint32_t value)
{
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(RenderState::Count))
        return false;
    // Both ends are inclusive. TextureFilter takes 1 to 6, so FILTER_NONE (0) is refused here.
    if (value < kRules[index].lowest || value > kRules[index].highest)
        return false;
    gStates.values[index] = value;
    // This goes one way: setting U or V alone leaves the combined entry at its last value, so
    // reading TextureAddress need not match either axis.
    if (state == RenderState::TextureAddress) {
        gStates.values[static_cast<int>(RenderState::TextureAddressU)] = value;
        gStates.values[static_cast<int>(RenderState::TextureAddressV)] = value;
    }
    // Only accepted values get this far, and a combined address is recorded as the single call it
    // was, not as three.
    if (CurrentDeviceObject() && CurrentDevice() == DeviceKind::Null)
        NullDeviceRecordRenderState(state, value);
    return true;
}

uint32_t RenderStateGet(RenderState state)
{
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(RenderState::Count))
        return 0;
    return gStates.values[index];
}

void RenderStateSetTexture(const DeviceTexture* texture)
{
    gStates.texture = texture;
    // Without a raster, RefreshRasterTexture leaves this texture alone.
    gStates.raster = nullptr;
}

void RenderStateSetRaster(Raster* raster)
{
    gStates.texture = RasterDeviceTexture(raster);
    // A raster that yields no device texture is not remembered, so a non-null raster implies a
    // non-null texture.
    gStates.raster = gStates.texture ? raster : nullptr;
}

Raster* RenderStateGetRaster()
{
    return gStates.raster;
}

void RefreshRasterTexture()
{
    if (Raster* raster = gStates.raster) {
        gStates.texture = RasterDeviceTexture(raster);
        gStates.raster = gStates.texture ? raster : nullptr;
    }
}

const DeviceTexture* RenderStateGetTexture()
{
    return gStates.texture;
}

const RenderStates& CurrentRenderStates()
{
    // The live table, not a snapshot: later changes show through the reference, and a reset
    // assigns in place.
    return gStates;
}

void ResetRenderStates()
{
    gStates = MakeDefaults();
}

}  // namespace kit
