#include "vehicles/Helicopter.h"

// Nothing of it is built yet but the scripts' switch; each call does nothing else.
bool CHelicopter::specialHeliOn = false;

void CHelicopter::InitHelis()
{
    specialHeliOn = false;
}

void CHelicopter::ShutdownHelis()
{
    specialHeliOn = false;
}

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
