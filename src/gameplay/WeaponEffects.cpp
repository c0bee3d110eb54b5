/*
 * Keeps one static record of a marked target and draws it as an additive sprite over the scene.
 * Init has to run before Render can draw anything, since it fetches the texture and its raster.
 * After that MarkTarget and ClearCrosshair only write the record, while Render reads it, projects
 * the point to the screen and draws, changing no field.
 */
#include "gameplay/WeaponEffects.h"

#include "core/Debug.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"

CWeaponEffects::CMarker CWeaponEffects::marker;

void CWeaponEffects::Init()
{
    // The old texture goes first: the reset below overwrites the record's pointer to it, so a
    // second Init would otherwise lose it.
    kit::TextureDestroy(marker.texture);
    marker = CMarker();
    CTexDictionaryStore::PushCurrent();
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    if (slot >= 0) {
        CTexDictionaryStore::MakeCurrent(slot);
        marker.texture = kit::TextureRead(kMarkerTexture, nullptr);
    }
    // Runs whether or not the slot was found, to pair with the push above.
    CTexDictionaryStore::PopCurrent();
    if (marker.texture)
        marker.raster = marker.texture->raster;
    else
        TraceMessage("CWeaponEffects: no \"%s\" texture in the \"particle\" dictionary: the target marker is not drawn\n",
                     kMarkerTexture);
}

void CWeaponEffects::Shutdown()
{
    kit::TextureDestroy(marker.texture);
    marker.texture = nullptr;
    // With a null raster a later Render returns at once.
    marker.raster = nullptr;
}

void CWeaponEffects::MarkTarget(const CVector& position, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                                float size)
{
    marker.shown = true;
    marker.position = position;
    marker.red = red;
    marker.green = green;
    marker.blue = blue;
    marker.alpha = alpha;
    marker.size = size;
}

void CWeaponEffects::ClearCrosshair()
{
    marker.shown = false;
}

void CWeaponEffects::Render()
{
    if (!marker.shown || !marker.raster)
        return;
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    // Source and frame are both taken whole and summed, so black texels leave the frame as it was.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSetRaster(marker.raster);
    CVector screen;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    if (CBillboards::ProjectToScreen(marker.position, screen, sizeX, sizeY, true))
        CBillboards::DrawSpriteNow(screen.x, screen.y, screen.z, sizeX * marker.size, sizeY * marker.size, marker.red,
                                   marker.green, marker.blue, 255, 1.0f / screen.z, 255);
    // These are fixed values, not the ones found on entry, so a caller with other settings must
    // set them again.
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}
