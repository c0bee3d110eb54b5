/*
 * Walks the vehicle pool by slot number, passing over empty slots, and does nothing when there is
 * no pool.
 */
#include "support/VehiclePool.h"

#include "core/Pools.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/World.h"

namespace test {

void StepEveryVehicle()
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    for (int32_t slot = 0; pool && slot < pool->GetSize(); slot++) {
        if (CVehicle* vehicle = pool->GetSlot(slot)) {
            vehicle->StepLogic();
            vehicle->PrepareDraw();
        }
    }
}

void DeleteEveryVehicle()
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    for (int32_t slot = 0; pool && slot < pool->GetSize(); slot++) {
        if (CVehicle* vehicle = pool->GetSlot(slot)) {
            // Taken out of the world before the delete, while the vehicle is still whole. The walk
            // goes by slot number, so a slot emptied here does not disturb it.
            CWorld::RemoveEntity(vehicle);
            delete vehicle;
        }
    }
}

}  // namespace test
