// CWeather: the current and next weather, the wind, rain, fog and lightning.
#pragma once

class CWeather
{
public:
    // Resets the weather; level load and re-initialise.
    static void Init();
};
