#include "vehicles/Vehicle.h"

#include "core/Pools.h"

CVehicle::CVehicle(uint8_t creationType) : m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
}

void* CVehicle::operator new(std::size_t) noexcept
{
    return CPools::GetVehiclePool()->New();
}

void CVehicle::operator delete(void* vehicle)
{
    CPools::GetVehiclePool()->Delete(static_cast<CVehicle*>(vehicle));
}

void* CVehicle::AllocateAtHandle(PoolHandle handle)
{
    return CPools::GetVehiclePool()->NewAt(handle);
}
