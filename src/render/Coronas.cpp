#include "render/Coronas.h"

// Nothing of it is built yet: the sun never glares and each call does nothing.
float CCoronas::sunGlare = 1.0f;

void CCoronas::Init()
{}

void CCoronas::Shutdown()
{}

void CCoronas::RegisterSun()
{}

void CCoronas::Update()
{}

void CCoronas::RenderReflections()
{}

void CCoronas::Render()
{}
