#include "gameplay/Fires.h"

#include "peds/Ped.h"
#include "vehicles/Vehicle.h"

int32_t CFires::count = 0;

void CFire::Extinguish()
{
    if (!burning)
        return;
    if (!scriptFire)
        CFires::count--;
    endTime = 0;
    burning = 0;
    if (entity) {
        if (entity->type == ENTITY_TYPE_PED) {
            CPed* ped = static_cast<CPed*>(entity);
            ped->ReturnToStoredState();
            ped->m_pFire = nullptr;
        } else if (entity->type == ENTITY_TYPE_VEHICLE) {
            static_cast<CVehicle*>(entity)->m_pFire = nullptr;
        }
    }
    entity = nullptr;
}

// The fire table is not kept yet, so no fire burns and the calls below have nothing to do.
void CFires::Update()
{}

void CFires::StartFireOnEntity(CEntity*, CEntity*, float, bool)
{}

void CFires::ExtinguishPoint(const CVector&, float)
{}
