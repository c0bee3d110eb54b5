#include "vehicles/Vehicle.h"

#include "core/Pools.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"

CVehicle::CVehicle(uint8_t creationType) : m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
}

void* CVehicle::AllocateFromPool()
{
    return CPools::GetVehiclePool()->New();
}

void CVehicle::FreeToPool(void* vehicle)
{
    CPools::GetVehiclePool()->Delete(static_cast<CVehicle*>(vehicle));
}

void* CVehicle::AllocateAtHandle(PoolHandle handle)
{
    return CPools::GetVehiclePool()->NewAt(handle);
}
