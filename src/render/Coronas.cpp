#include "render/Coronas.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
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
