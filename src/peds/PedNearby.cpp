// Nearby peds, threats and spontaneous decisions. Until they are built the list of nearby peds
// keeps what it was given.
#include "peds/Ped.h"

#include "world/World.h"

void CPed::UpdateNearbyPeds()
{}

bool CPed::CanSeePed(const CPed* other) const
{
    if (!other)
        return false;
    const CVector& at = matrix.GetPosition();
    const CVector offset = other->matrix.GetPosition() - at;
    if (DotProduct(offset, matrix.GetForward()) < 0.0f || offset.x * offset.x + offset.y * offset.y > 40.0f * 40.0f)
        return false;
    const CVector eye(at.x, at.y, at.z + 1.0f);
    return CWorld::IsLineClear(eye, other->matrix.GetPosition(), true, false, false, false, false, false, false);
}

uint32_t CPed::ScanForThreats()
{
    return 0;
}
