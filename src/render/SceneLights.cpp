#include "render/SceneLights.h"

// The scene has no lights of its own yet.
void CSceneLights::Create(kit::World*)
{}

void CSceneLights::Destroy(kit::World*)
{}

void CSceneLights::SetFromTimeCycle()
{}

void CSceneLights::DirectionalOff()
{}

void CSceneLights::SetAmbientScene()
{}
