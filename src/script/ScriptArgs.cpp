#include "script/ScriptArgs.h"

#include "core/Pools.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/ScriptThread.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"
#include "world/World.h"

namespace script {

float GroundZ(float x, float y, float z)
{
    return z <= -100.0f ? CWorld::GroundHeightAt(x, y) : z;
}

CPlayerState* PlayerOfOperand(const CScriptThread& thread, int32_t player)
{
    if (player < 0 || player >= CPlayerState::kPlayerCount) {
        thread.Refuse("a player outside 0..3");
        return nullptr;
    }
    if (gPlayers[player].ped == nullptr) {
        thread.Refuse("a player without a ped");
        return nullptr;
    }
    return &gPlayers[player];
}

CPed* PedOfOperand(const CScriptThread& thread, int32_t handle)
{
    CPed* ped = CPools::GetPedPool() ? CPools::GetPed(static_cast<PoolHandle>(handle)) : nullptr;
    if (ped == nullptr)
        thread.Refuse("a ped handle that names no ped");
    return ped;
}

CVehicle* VehicleOfOperand(const CScriptThread& thread, int32_t handle)
{
    CVehicle* vehicle = CPools::GetVehiclePool() ? CPools::GetVehicle(static_cast<PoolHandle>(handle)) : nullptr;
    if (vehicle == nullptr)
        thread.Refuse("a car handle that names no vehicle");
    return vehicle;
}

CObject* ObjectOfOperand(const CScriptThread& thread, int32_t handle)
{
    CObject* object = CPools::GetObjectPool() ? CPools::GetObject(static_cast<PoolHandle>(handle)) : nullptr;
    if (object == nullptr)
        thread.Refuse("an object handle that names no object");
    return object;
}

}  // namespace script
