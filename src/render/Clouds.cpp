#include "render/Clouds.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CClouds::Init()
{}

void CClouds::Shutdown()
{}

void CClouds::Update()
{}

void CClouds::Render()
{}

void CClouds::RenderHorizon()
{}

void CClouds::RenderBackground(int, int, int, int, int, int, int)
{}
