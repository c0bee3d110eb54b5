#include "render/Weather.h"

// Nothing of it is built yet but the two weathers of the hour, which stay as Init sets them.
uint8_t CWeather::lightningFlash = 0;
int16_t CWeather::oldWeatherType = WEATHER_CLOUDY;
int16_t CWeather::newWeatherType = WEATHER_SUNNY;
float CWeather::interpolation = 0.0f;
uint8_t CWeather::coverOverride = 0;

void CWeather::Init()
{
    newWeatherType = WEATHER_SUNNY;
    oldWeatherType = WEATHER_CLOUDY;
    interpolation = 0.0f;
    coverOverride = 0;
}

void CWeather::Update()
{}

void CWeather::RenderNearItems()
{}
