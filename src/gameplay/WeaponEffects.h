// CWeaponEffects: the marker sprite over the target the player is locked on to. The player's
// aiming sets it every frame with a point, a colour and a size and clears it when the lock ends;
// the effects pass draws it, added to the frame.
#pragma once

#include <cstdint>

#include "core/Vector.h"

namespace kit {
struct Raster;
struct Texture;
}  // namespace kit

class CWeaponEffects
{
public:
    // The texture the marker is drawn with, read from the "particle" dictionary.
    static constexpr const char* kMarkerTexture = "crosshair";

    // Hidden, at the origin, black at alpha 255, size 1.0; reads the marker texture (the
    // dictionary current before is made current again). Level load.
    static void Init();
    // Lets the texture go; game shutdown.
    static void Shutdown();
    // Shows the marker at the point in that colour and size until it is cleared or marked anew.
    // The alpha is kept but the marker always draws at full alpha.
    static void MarkTarget(const CVector& position, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                           float size);
    static void ClearCrosshair();
    // Draws the marker when shown and its point is in front of the camera, within the far plane;
    // effects pass. Without its texture nothing is drawn.
    static void Render();

    // The one record.
    struct CMarker
    {
        bool shown = false;
        CVector position;
        uint8_t red = 0, green = 0, blue = 0, alpha = 255;
        float size = 1.0f;
        kit::Texture* texture = nullptr;
        kit::Raster* raster = nullptr;
    };
    static CMarker marker;
};
