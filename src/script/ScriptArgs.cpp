/*
 * Turns the operands of a script command into game objects and places. The operand functions check
 * a player number or pool handle, have the thread refuse one that names nothing and return null,
 * so a caller must test the result before using it. The other functions work on entities already
 * found and expect a non-null pointer. PlaceEntity builds on SeatedVehicle, and FacePoint works
 * out a heading in radians and passes it to FaceHeading, which holds the rule for seated peds.
 */
#include "script/ScriptArgs.h"

#include <cmath>
#include <numbers>

#include "core/General.h"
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
    // The range is checked before gPlayers is indexed; with four records, 3 passes and 4 is
    // refused.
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
    // A pool that does not exist gives the same refusal as a stale handle.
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

CVehicle* SeatedVehicle(const CPed* ped)
{
    return ped->m_bInVehicle ? ped->m_pVehicle : nullptr;
}

CPhysicalEntity* PlaceEntity(CPed* ped)
{
    if (CVehicle* vehicle = SeatedVehicle(ped))
        return vehicle;
    return ped;
}

float HeadingDegrees(const CEntity* entity)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    const CVector& forward = entity->matrix.forward;
    // A forward axis of (1, 0) gives atan2(-1, 0), which is -90 degrees, and the step below lifts
    // it to 270; (0, 1) gives 0.
    float heading = std::atan2(-forward.x, forward.y) * 180.0f * (1.0f / kPi);
    if (heading < 0.0f)
        heading += 360.0f;
    if (heading > 360.0f)
        heading -= 360.0f;
    return heading;
}

void FaceHeading(CPed* ped, float heading)
{
    if (ped->m_bInVehicle)
        return;
    ped->m_fHeading = heading;
    ped->m_fWantedHeading = heading;
    ped->TurnToHeading(heading);
}

void FacePoint(CPed* ped, float x, float y)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    const CVector& at = ped->matrix.GetPosition();
    float heading = ArcTangentXY(at.x - x, at.y - y) + kPi * 0.5f;
    if (heading > 2.0f * kPi)
        heading -= 2.0f * kPi;
    FaceHeading(ped, heading);
}

}  // namespace script
