#include "frontend/OnScreenInfo.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void COnScreenInfo::Init()
{}

void COnScreenInfo::Process()
{}
