// Ped queries and seating.
#include "peds/Ped.h"

#include <cmath>

#include "vehicles/Vehicle.h"
#include "world/World.h"

bool CPed::IsWayAheadClear() const
{
    const CVector& at = matrix.GetPosition();
    const CVector ahead(at.x - std::sin(m_fHeading), at.y + std::cos(m_fHeading), at.z);
    return CWorld::IsLineClear(at, ahead, true, false, false, true, false, false, false);
}

void CPed::PlaceInVehicleSeat()
{
    if (!m_pVehicle)
        return;
    matrix.CopyOnlyMatrix(m_pVehicle->matrix);
}
