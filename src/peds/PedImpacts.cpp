// Lost limbs, collisions between peds and being hit by vehicles. So far only what a falling or
// dying ped remembers of the vehicle that hit it.
#include "peds/Ped.h"

#include "vehicles/Vehicle.h"

void CPed::HitByVehicle(CVehicle* vehicle, float)
{
    if (m_nPedState == PED_FALL || m_nPedState == PED_DYING) {
        if (!m_pCollapseEntity || vehicle->status == 0)
            Watch(m_pCollapseEntity, static_cast<CEntity*>(vehicle));  // the get-up step reads it
    }
}

void CPed::ReactToPedCollision(CPed*)
{}
