#include "frontend/Credits.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CCredits::Init()
{}

void CCredits::Shutdown()
{}

void CCredits::Render()
{}
