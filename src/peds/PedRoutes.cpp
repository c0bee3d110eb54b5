#include "peds/PedRoutes.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPedRoutes::Initialise()
{}

void CPedRoutes::Shutdown()
{}
