// CPools: the pools made and destroyed at each level load, the handle conversions and the moving
// of an object out of a slot that a caller needs. It lives in the game's room because a pool's slot
// is sized by the whole classes the pool keeps, which belong to the rooms above the foundation.

#include "core/Pools.h"

#include "audio/AudioScriptObject.h"
#include "core/Debug.h"
#include "gameplay/ProjectileInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/EntryInfoNode.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/Treadable.h"
#include "world/World.h"

// The pointers are null until Initialise and again after Shutdown. Apart from
// SetBenchmarkCapacities and Initialise, the functions below go through them without a test, so
// they may run only between those two calls.
CPools::CPtrNodePool* CPools::sPtrNodePool = nullptr;
CPools::CEntryInfoNodePool* CPools::sEntryInfoNodePool = nullptr;
CPools::CPedPool* CPools::sPedPool = nullptr;
CPools::CVehiclePool* CPools::sVehiclePool = nullptr;
CPools::CBuildingPool* CPools::sBuildingPool = nullptr;
CPools::CTreadablePool* CPools::sTreadablePool = nullptr;
CPools::CObjectPool* CPools::sObjectPool = nullptr;
CPools::CDummyPool* CPools::sDummyPool = nullptr;
CPools::CAudioScriptObjectPool* CPools::sAudioScriptObjectPool = nullptr;
int32_t CPools::sBuildingCapacity = CPools::kBuildings;
int32_t CPools::sPtrNodeCapacity = CPools::kPtrNodes;


// ---- lifetime ------------------------------------------------------------------------------------

void CPools::SetBenchmarkCapacities(int32_t buildings, int32_t ptrNodes)
{
    // Zero or a negative count brings back the normal size, so a call with 0, 0 undoes an earlier
    // one. Pools already made keep their size: the values count from the next Initialise.
    sBuildingCapacity = buildings > 0 ? buildings : kBuildings;
    sPtrNodeCapacity = ptrNodes > 0 ? ptrNodes : kPtrNodes;
}

// Makes every pool anew and overwrites the pointers without deleting what they held, so another
// level load needs Shutdown first. The two variable capacities outlive Shutdown and apply again
// here.
void CPools::Initialise()
{
    sPtrNodePool = new CPtrNodePool(sPtrNodeCapacity);
    sEntryInfoNodePool = new CEntryInfoNodePool(kEntryInfoNodes);
    sPedPool = new CPedPool(kPeds);
    sVehiclePool = new CVehiclePool(kVehicles);
    sBuildingPool = new CBuildingPool(sBuildingCapacity);
    sTreadablePool = new CTreadablePool(kTreadables);
    sObjectPool = new CObjectPool(kObjects);
    CObject::numTemporaries = 0;  // a new pool holds no temporary objects
    sDummyPool = new CDummyPool(kDummys);
    sAudioScriptObjectPool = new CAudioScriptObjectPool(kAudioScriptObjects);
}

void CPools::Shutdown()
{
    // The counts must be read before the deletes below. A number above zero points to a pool whose
    // slots were not all given back.
    TraceMessage("PtrNodes left %d\n", sPtrNodePool->GetNoOfUsedSpaces());
    TraceMessage("EntryInfoNodes left %d\n", sEntryInfoNodePool->GetNoOfUsedSpaces());
    TraceMessage("Peds left %d\n", sPedPool->GetNoOfUsedSpaces());
    TraceMessage("Vehicles left %d\n", sVehiclePool->GetNoOfUsedSpaces());
    TraceMessage("Buildings left %d\n", sBuildingPool->GetNoOfUsedSpaces());
    TraceMessage("Treadables left %d\n", sTreadablePool->GetNoOfUsedSpaces());
    TraceMessage("Objects left %d\n", sObjectPool->GetNoOfUsedSpaces());
    TraceMessage("Dummys left %d\n", sDummyPool->GetNoOfUsedSpaces());
    TraceMessage("AudioScriptObjects left %d\n", sAudioScriptObjectPool->GetNoOfUsedSpaces());
    TraceMessage("Shutdown pool started\n");
    delete sPtrNodePool;
    sPtrNodePool = nullptr;
    delete sEntryInfoNodePool;
    sEntryInfoNodePool = nullptr;
    delete sPedPool;
    sPedPool = nullptr;
    delete sVehiclePool;
    sVehiclePool = nullptr;
    delete sBuildingPool;
    sBuildingPool = nullptr;
    delete sTreadablePool;
    sTreadablePool = nullptr;
    delete sObjectPool;
    sObjectPool = nullptr;
    delete sDummyPool;
    sDummyPool = nullptr;
    delete sAudioScriptObjectPool;
    sAudioScriptObjectPool = nullptr;
    TraceMessage("Shutdown pool done\n");
}

// Adds the peds and vehicles still in their pools: 0 means both are empty, 3 peds and 2 vehicles
// give 5. The other pools do not count.
int32_t CPools::CheckPoolsEmpty()
{
    int32_t used = sPedPool->GetNoOfUsedSpaces() + sVehiclePool->GetNoOfUsedSpaces();
    TraceMessage("pools have beem cleared \n");
    return used;
}

// ---- handles -------------------------------------------------------------------------------------

PoolHandle CPools::GetPedHandle(const CPed* ped)
{
    return sPedPool->GetHandle(ped);
}

CPed* CPools::GetPed(PoolHandle handle)
{
    return sPedPool->GetAt(handle);
}

PoolHandle CPools::GetVehicleHandle(const CVehicle* vehicle)
{
    return sVehiclePool->GetHandle(vehicle);
}

CVehicle* CPools::GetVehicle(PoolHandle handle)
{
    return sVehiclePool->GetAt(handle);
}

PoolHandle CPools::GetObjectHandle(const CObject* object)
{
    return sObjectPool->GetHandle(object);
}

CObject* CPools::GetObject(PoolHandle handle)
{
    return sObjectPool->GetAt(handle);
}

// ---- object slots --------------------------------------------------------------------------------

void CPools::MakeObjectSlotFree(int32_t slot)
{
    // An empty slot needs nothing, a temporary object is deleted, a projectile is left to
    // CProjectileInfo, and any other object moves to a new slot. Nothing is returned, and the slot
    // is still taken when no second one could be had, so a caller that needs it empty has to look
    // again.
    CObject* object = sObjectPool->GetSlot(slot);
    if (!object)
        return;
    if (object->creationKind == OBJECT_KIND_TEMPORARY) {
        CWorld::RemoveEntity(object);
        delete object;
        return;
    }
    if (CProjectileInfo::RemoveIfThisIsAProjectile(object))
        return;
    // The new object is made while the old one still holds its slot, so the pool cannot hand the
    // same slot back.
    CObject* moved = new CObject(object->modelIndex, false);
    if (!moved)
        return;  // no other slot: the object stays where it is
    // The old object leaves the world before its fields are copied, and the copy enters only once
    // its matrix is attached, so the two are not in the world together.
    CWorld::RemoveEntity(object);
    *moved = *object;
    // The copy takes over the render object and the kit matrix that goes with it.
    if (object->matrix.attached) {
        moved->matrix.AttachRwMatrix(object->matrix.attached, object->matrix.ownsAttached);
        // The copy holds this matrix now; the old object has to let go of it before it is deleted.
        object->matrix.attached = nullptr;
    }
    CWorld::AddEntity(moved);
    // The render object went over with the assignment, so the old object's deletion must not find
    // it.
    object->renderObject = nullptr;
    object->sourceModel = -1;  // the copy holds the source model's user now
    delete object;
    // The assignment copied the old object's watchers as well; they were registered on the deleted
    // object, so the copy starts with none.
    moved->watchers = nullptr;
}
