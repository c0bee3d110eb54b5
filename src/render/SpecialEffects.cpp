#include "render/SpecialEffects.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CSpecialEffects::Init()
{}

void CSpecialEffects::Shutdown()
{}

void CSpecialEffects::Update()
{}

void CSpecialEffects::Render()
{}
