#include "script/MissionCleanup.h"

#include "core/Pools.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "vehicles/Vehicle.h"

CMissionCleanupEntry CMissionCleanupList::entries[kNumEntries];
uint8_t CMissionCleanupList::count = 0;
CFlippedCar CFlippedCarWatch::entries[kNumEntries];
CStuckCar CStuckCarWatch::entries[kNumEntries];

namespace {

// The vehicle of a script's handle, or null (also while there are no pools).
CVehicle* VehicleOfHandle(int32_t handle)
{
    if (handle == -1 || CPools::GetVehiclePool() == nullptr)
        return nullptr;
    return CPools::GetVehicle(static_cast<PoolHandle>(handle));
}

}  // namespace

// ---- the cleanup list ------------------------------------------------------------------------------

void CMissionCleanupList::Init()
{
    for (CMissionCleanupEntry& entry : entries)
        entry = CMissionCleanupEntry();
    count = 0;
}

void CMissionCleanupList::Shutdown()
{
    Init();
}

void CMissionCleanupList::AddToCleanupList(int32_t handle, uint8_t kind)
{
    for (CMissionCleanupEntry& entry : entries) {
        if (entry.kind == CLEANUP_FREE) {
            entry.kind = kind;
            entry.handle = handle;
            count++;
            return;
        }
    }
}

void CMissionCleanupList::Remove(int32_t handle, uint8_t kind)
{
    for (CMissionCleanupEntry& entry : entries) {
        if (entry.kind == kind && entry.handle == handle) {
            entry = CMissionCleanupEntry();
            count--;
        }
    }
}

// ---- the flipped-car watch ------------------------------------------------------------------------

void CFlippedCarWatch::Init()
{
    for (CFlippedCar& entry : entries)
        entry = CFlippedCar();
}

void CFlippedCarWatch::Shutdown()
{
    Init();
}

void CFlippedCarWatch::Add(int32_t handle)
{
    for (CFlippedCar& entry : entries) {
        if (entry.handle == -1) {
            entry.handle = handle;
            entry.flippedMs = 0;
            return;
        }
    }
}

void CFlippedCarWatch::Remove(int32_t handle)
{
    for (CFlippedCar& entry : entries) {
        if (entry.handle == handle)
            entry = CFlippedCar();
    }
}

bool CFlippedCarWatch::IsFlipped(int32_t handle)
{
    for (const CFlippedCar& entry : entries) {
        if (entry.handle == handle && entry.handle != -1)
            return entry.flippedMs > kFlippedAfterMs;
    }
    return false;
}

bool CFlippedCarWatch::AnyFlipped()
{
    for (const CFlippedCar& entry : entries) {
        if (entry.handle != -1 && entry.flippedMs > kFlippedAfterMs)
            return true;
    }
    return false;
}

void CFlippedCarWatch::Process(int32_t frameMs)
{
    for (CFlippedCar& entry : entries) {
        if (entry.handle == -1)
            continue;
        const CVehicle* vehicle = VehicleOfHandle(entry.handle);
        if (vehicle == nullptr) {
            entry = CFlippedCar();
            continue;
        }
        // On its roof and at rest. Physical entities keep no turn speed yet, so only the move
        // speed tells whether it is still rocking.
        const bool flipped = vehicle->matrix.up.z <= -0.97f && vehicle->moveSpeed.Magnitude() < 0.01f;
        entry.flippedMs = flipped ? entry.flippedMs + frameMs : 0;
    }
}

// ---- the stuck-car watch --------------------------------------------------------------------------

void CStuckCarWatch::Init()
{
    for (CStuckCar& entry : entries)
        entry = CStuckCar();
}

void CStuckCarWatch::Shutdown()
{
    Init();
}

void CStuckCarWatch::Add(int32_t handle, float distance, int32_t interval)
{
    const CVehicle* vehicle = VehicleOfHandle(handle);
    if (vehicle == nullptr)
        return;
    for (CStuckCar& entry : entries) {
        if (entry.handle == -1) {
            entry.handle = handle;
            entry.x = vehicle->matrix.position.x;
            entry.y = vehicle->matrix.position.y;
            entry.z = vehicle->matrix.position.z;
            entry.lastCheck = static_cast<int32_t>(CTimer::timeInMilliseconds);
            entry.distance = distance;
            entry.interval = interval;
            entry.stuck = 0;
            return;
        }
    }
}

void CStuckCarWatch::Remove(int32_t handle)
{
    for (CStuckCar& entry : entries) {
        if (entry.handle == handle)
            entry = CStuckCar();
    }
}

bool CStuckCarWatch::IsStuck(int32_t handle)
{
    for (const CStuckCar& entry : entries) {
        if (entry.handle == handle && entry.handle != -1)
            return entry.stuck != 0;
    }
    return false;
}

void CStuckCarWatch::Process()
{
    const int64_t now = CTimer::timeInMilliseconds;
    for (CStuckCar& entry : entries) {
        if (entry.handle == -1 || int64_t(entry.lastCheck) + entry.interval >= now)
            continue;
        const CVehicle* vehicle = VehicleOfHandle(entry.handle);
        if (vehicle == nullptr) {
            entry = CStuckCar();
            continue;
        }
        const CVector& position = vehicle->matrix.position;
        const CVector moved(position.x - entry.x, position.y - entry.y, position.z - entry.z);
        entry.stuck = moved.Magnitude() < entry.distance ? 1 : 0;
        entry.x = position.x;
        entry.y = position.y;
        entry.z = position.z;
        entry.lastCheck = static_cast<int32_t>(now);
    }
}
