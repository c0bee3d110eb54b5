#include "frontend/PlayerSkin.h"

// The preview is not built yet.
void CPlayerSkin::Initialise()
{}

void CPlayerSkin::Shutdown()
{}
