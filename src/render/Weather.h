// CWeather: the current and next weather, the wind, rain, fog and lightning.
#pragma once

#include <cstdint>

// WeatherType: the four weathers of the time cycle's columns, and none (no forced weather).
enum : int16_t
{
    WEATHER_NONE = -1,
    WEATHER_SUNNY = 0,
    WEATHER_CLOUDY = 1,
    WEATHER_RAINY = 2,
    WEATHER_FOGGY = 3,
};

class CWeather
{
public:
    static uint8_t lightningFlash;  // the flash is on this frame
    static int16_t oldWeatherType;  // the two weathers blended this hour (WeatherType)
    static int16_t newWeatherType;
    static float interpolation;    // 0..1: the new weather's weight, clock minutes / 60
    static uint8_t coverOverride;  // set by a script: the time cycle's cover counter ignores cover

    // Resets the weather (new sunny, old cloudy); level load and re-initialise.
    static void Init();
    // Per-frame update; rain, wind, lightning.
    static void Update();
    // Draws the rain streaks near the camera; scene pass.
    static void RenderNearItems();
};
