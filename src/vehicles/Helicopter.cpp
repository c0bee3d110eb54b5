#include "vehicles/Helicopter.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CHelicopter::InitHelis()
{}

void CHelicopter::ShutdownHelis()
{}

void CHelicopter::UpdateHelis()
{}

void CHelicopter::RegisterAllLights()
{}

bool CHelicopter::TestLineAgainstHelis(const CVector&, const CVector&, CVector&)
{
    return false;
}

bool CHelicopter::TestExplosionAgainstHelis(const CVector&)
{
    return false;
}
