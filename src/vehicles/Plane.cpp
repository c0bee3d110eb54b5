#include "vehicles/Plane.h"

// No flight paths are read yet, so no plane flies.
void CPlane::InitPlanes()
{}

void CPlane::FreeFlightPaths()
{}

void CPlane::UpdatePathDistances()
{}

bool CPlane::TestProjectileAgainstPlanes(const CVector&)
{
    return false;
}
