#include "peds/PedRoutes.h"

#include "core/Vector.h"
#include "vehicles/Vehicle.h"
#include "world/World.h"

// The routes are not built yet, so they keep no state and these calls do nothing.
void CPedRoutes::Initialise()
{}

void CPedRoutes::Shutdown()
{}

CVehicle* FindVehicleAtPoint(const CVector& point)
{
    constexpr float kRadius = 0.25f;
    CEntity* found = CWorld::FirstEntityTouchingSphere(point.x, point.y, point.z, kRadius, nullptr, false, true, false,
                                                       false, false, false);
    return static_cast<CVehicle*>(found);
}
