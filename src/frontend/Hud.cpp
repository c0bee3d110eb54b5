#include "frontend/Hud.h"

// No HUD sprite is loaded yet.
void CHud::Initialise()
{}

void CHud::Shutdown()
{}

void CHud::ReInitialise()
{}

void CHud::Draw()
{}

void CHud::DrawAfterFade()
{}
