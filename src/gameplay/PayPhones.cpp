#include "gameplay/PayPhones.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CPayPhones::Initialise()
{}

void CPayPhones::Shutdown()
{}

void CPayPhones::Update()
{}
