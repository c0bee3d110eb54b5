#include "render/ScreenSprite.h"

#include "core/Game.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"

float CScreenSprite::recipNearClip = 1.0f;

namespace {

uint32_t Packed(const CRGBA& colour)
{
    return kit::PackColour(colour.r, colour.g, colour.b, colour.a);
}

// Four vertices in fan order top-left, top-right, bottom-right, bottom-left at the nearest screen
// depth, with the whole texture shifted by 1/1024.
void DrawFan(const CRect& rect, const CRGBA& bottomLeft, const CRGBA& bottomRight, const CRGBA& topLeft,
             const CRGBA& topRight)
{
    constexpr float kShift = 1.0f / 1024.0f;
    const float z = kit::DeviceNearScreenZ();
    const float rhw = CScreenSprite::recipNearClip;
    const kit::Im2DVertex vertices[4] = {
        {rect.left, rect.top, z, rhw, Packed(topLeft), kShift, kShift},
        {rect.right, rect.top, z, rhw, Packed(topRight), 1.0f + kShift, kShift},
        {rect.right, rect.bottom, z, rhw, Packed(bottomRight), 1.0f + kShift, 1.0f + kShift},
        {rect.left, rect.bottom, z, rhw, Packed(bottomLeft), kShift, 1.0f + kShift},
    };
    kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, vertices, 4);
}

}  // namespace

void CScreenSprite::UpdateRecipNearClip()
{
    if (CGame::renderCamera)
        recipNearClip = 1.0f / kit::CameraGetNearClipPlane(CGame::renderCamera);
}

// No batches are kept yet.
void CScreenSprite::ResetBatches()
{}

// Kit textures cannot be looked up by name yet, so a sprite never holds one and draws untextured.
void CScreenSprite::SetTexture(const char*)
{}

void CScreenSprite::ReleaseTexture()
{}

void CScreenSprite::SetRenderState() const
{
    kit::RenderStateSetTexture(nullptr);
}

void CScreenSprite::DrawRect(const CRect& rect, const CRGBA& colour) const
{
    SetRenderState();
    DrawFan(rect, colour, colour, colour, colour);
}

void CScreenSprite::DrawRectFourColours(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                        const CRGBA& c3) const
{
    SetRenderState();
    DrawFan(rect, c0, c1, c2, c3);
}

void CScreenSprite::DrawUntexturedRect(const CRect& rect, const CRGBA& colour)
{
    kit::RenderStateSetTexture(nullptr);
    kit::RenderStateSet(kit::RenderState::ShadeMode, kit::SHADE_FLAT);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, colour.a != 255 ? 1 : 0);
    DrawFan(rect, colour, colour, colour, colour);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ShadeMode, kit::SHADE_GOURAUD);
}

void CScreenSprite::DrawOpaqueGradientRect(const CRect& rect, const CRGBA& c0, const CRGBA& c1, const CRGBA& c2,
                                           const CRGBA& c3)
{
    kit::RenderStateSetTexture(nullptr);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    DrawFan(rect, c0, c1, c2, c3);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
}
