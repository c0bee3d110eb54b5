// The kit's render states: how the next drawing is textured, depth-tested, blended, fogged and
// culled. The kit keeps the whole table; each drawing hands it to the device, so a state that is
// set stays until it is set again (and every engine start begins from the defaults below).
#pragma once

#include <cstdint>

namespace kit {

struct DeviceTexture;
struct Raster;

enum class RenderState : uint8_t
{
    TextureAddress,        // both U and V (setting it sets the two below)
    TextureAddressU,       // TEXTURE_ADDRESS_...
    TextureAddressV,       // TEXTURE_ADDRESS_...
    TexturePerspective,    // 0 or 1; the device always interpolates perspective-correctly
    ZTestEnable,           // 0 or 1
    ShadeMode,             // SHADE_...
    ZWriteEnable,          // 0 or 1
    TextureFilter,         // FILTER_...
    SrcBlend,              // BLEND_...
    DestBlend,             // BLEND_...
    VertexAlphaEnable,     // 0 or 1: blending by the vertices' alpha (also on for textures with alpha)
    BorderColour,          // 0xAARRGGBB, for TEXTURE_ADDRESS_BORDER
    FogEnable,             // 0 or 1
    FogColour,             // 0xAARRGGBB
    FogType,               // FOG_...
    CullMode,              // CULL_...
    AlphaPrimitiveBuffer,  // 0 or 1; kept for callers, draws the same
    AlphaTestFunction,     // COMPARE_..., the device's own state behind the kit
    AlphaTestReference,    // 0..255
    Count,
};

enum : uint32_t
{
    TEXTURE_ADDRESS_WRAP = 1,
    TEXTURE_ADDRESS_MIRROR = 2,
    TEXTURE_ADDRESS_CLAMP = 3,
    TEXTURE_ADDRESS_BORDER = 4,
};

enum : uint32_t
{
    SHADE_FLAT = 1,
    SHADE_GOURAUD = 2,
};

// Texture filter modes (textures also take FILTER_NONE, which leaves the render state's own).
enum : uint32_t
{
    FILTER_NONE = 0,
    FILTER_NEAREST = 1,
    FILTER_LINEAR = 2,
    FILTER_MIP_NEAREST = 3,
    FILTER_MIP_LINEAR = 4,
    FILTER_LINEAR_MIP_NEAREST = 5,
    FILTER_LINEAR_MIP_LINEAR = 6,
};

enum : uint32_t
{
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOUR = 3,
    BLEND_INV_SRC_COLOUR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_DEST_COLOUR = 9,
    BLEND_INV_DEST_COLOUR = 10,
    BLEND_SRC_ALPHA_SAT = 11,
};

enum : uint32_t
{
    FOG_LINEAR = 1,  // from the camera's fog distance (no fog) to its far clip (all fog)
};

enum : uint32_t
{
    CULL_NONE = 1,
    CULL_BACK = 2,
    CULL_FRONT = 3,
};

enum : uint32_t
{
    COMPARE_NEVER = 1,
    COMPARE_LESS = 2,
    COMPARE_EQUAL = 3,
    COMPARE_LESS_EQUAL = 4,
    COMPARE_GREATER = 5,
    COMPARE_NOT_EQUAL = 6,
    COMPARE_GREATER_EQUAL = 7,
    COMPARE_ALWAYS = 8,
};

// The whole table, as devices receive it.
struct RenderStates
{
    uint32_t values[static_cast<int>(RenderState::Count)] = {};
    const DeviceTexture* texture = nullptr;  // what is sampled; null draws untextured
    Raster* raster = nullptr;                // the texture raster it stands for, or null

    uint32_t operator[](RenderState state) const { return values[static_cast<int>(state)]; }
};

// Sets one state. False (and nothing changes) for a value the state does not take.
bool RenderStateSet(RenderState state, uint32_t value);
uint32_t RenderStateGet(RenderState state);
// The texture raster the next drawings sample (null: none). The device draws from the raster's
// pixels as they are at each drawing.
void RenderStateSetRaster(Raster* raster);
Raster* RenderStateGetRaster();
// A device texture to sample directly, in place of a raster (null: none).
void RenderStateSetTexture(const DeviceTexture* texture);
const DeviceTexture* RenderStateGetTexture();

const RenderStates& CurrentRenderStates();
// Back to the table every engine start begins with: wrap addressing, perspective on, z test and
// write on, Gouraud shading, linear filter, source alpha / inverse source alpha blending with
// vertex alpha off, black border, fog off in black and linear, back faces culled, alpha test
// always passing, no texture.
void ResetRenderStates();

}  // namespace kit
