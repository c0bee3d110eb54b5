#include "render/Weather.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
uint8_t CWeather::lightningFlash = 0;

void CWeather::Init()
{}

void CWeather::Update()
{}

void CWeather::RenderNearItems()
{}
