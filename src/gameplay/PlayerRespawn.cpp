#include "gameplay/PlayerRespawn.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPlayerRespawn::InitAtStartOfGame()
{}

void CPlayerRespawn::Shutdown()
{}

void CPlayerRespawn::Update()
{}
