#include "gameplay/Cranes.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CCranes::InitCranes()
{}

void CCranes::ShutdownCranes()
{}

void CCranes::Update()
{}

bool CCranes::IsCarBeingLifted(const CVehicle*)
{
    return false;
}
