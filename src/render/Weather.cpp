#include "render/Weather.h"

// Nothing of it is built yet but the two weathers of the hour, which stay as Init sets them.
uint8_t CWeather::lightningFlash = 0;
int16_t CWeather::oldWeatherType = WEATHER_CLOUDY;
int16_t CWeather::newWeatherType = WEATHER_SUNNY;

void CWeather::Init()
{
    newWeatherType = WEATHER_SUNNY;
    oldWeatherType = WEATHER_CLOUDY;
}

void CWeather::Update()
{}

void CWeather::RenderNearItems()
{}
