// CWeaponEffects: the crosshair marker of the aimed weapons.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CWeaponEffects
{
public:
    // Loads the marker sprite; level load.
    static void Init();
    // Releases the marker sprite; game shutdown.
    static void Shutdown();
    // Draws it; the crosshair marker; effects pass.
    static void Render();
    // Shows the target marker at the position for this frame in the colour and size (the fourth
    // value is only kept). The marker's sprite comes with the effects; until then the marker is
    // only kept, and Render forgets it.
    static void MarkTarget(const CVector& position, uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth, float size);

    // The marker of this frame.
    struct CMarker
    {
        bool shown = false;
        CVector position;
        uint8_t red = 0, green = 0, blue = 0, fourth = 0;
        float size = 0.0f;
    };
    static CMarker marker;
};
