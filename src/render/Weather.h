// CWeather: the current and next weather, the wind, rain, fog and lightning.
#pragma once

#include <cstdint>

class CWeather
{
public:
    static uint8_t lightningFlash;  // the flash is on this frame

    // Resets the weather; level load and re-initialise.
    static void Init();
    // Per-frame update; rain, wind, lightning.
    static void Update();
    // Draws the rain streaks near the camera; scene pass.
    static void RenderNearItems();
};
