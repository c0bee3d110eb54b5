#include "gameplay/Restart.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CRestart::Initialise()
{}

void CRestart::Shutdown()
{}
