/*
 * Puts the world back after a mission and answers the script's questions about cars and stopping.
 * While a mission runs, the handles of what it made collect in a fixed list; the list's Process
 * then resets the changed settings, looks each handle up in its pool and passes what it finds to
 * the Mark...NoLongerNeeded functions, which turn mission entities into random, traffic or
 * temporary ones. The two car watches keep vehicle handles in small tables of their own, filled by
 * Add and refreshed by their Process functions, whose stored results the queries read. Handles are
 * kept rather than pointers, so an entity that has gone shows up at the lookup.
 */
#include "script/MissionCleanup.h"

#include <algorithm>
#include <iterator>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "frontend/Hud.h"
#include "frontend/ScreenCountdown.h"
#include "loading/ModelInfo.h"
#include "loading/ModelStreamer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "render/Weather.h"
#include "script/TheScripts.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

CMissionCleanupEntry CMissionCleanupList::entries[kNumEntries];
uint8_t CMissionCleanupList::count = 0;
CFlippedCar CFlippedCarWatch::entries[kNumEntries];
CStuckCar CStuckCarWatch::entries[kNumEntries];

namespace {

// The vehicle, ped or object of a script's handle, or null (also while there are no pools).
CVehicle* VehicleOfHandle(int32_t handle)
{
    // -1 marks a free watch entry, so it is turned away before the pool is asked.
    if (handle == -1 || CPools::GetVehiclePool() == nullptr)
        return nullptr;
    return CPools::GetVehicle(static_cast<PoolHandle>(handle));
}

CPed* PedOfHandle(int32_t handle)
{
    if (handle == -1 || CPools::GetPedPool() == nullptr)
        return nullptr;
    return CPools::GetPed(static_cast<PoolHandle>(handle));
}

CObject* ObjectOfHandle(int32_t handle)
{
    if (handle == -1 || CPools::GetObjectPool() == nullptr)
        return nullptr;
    return CPools::GetObject(static_cast<PoolHandle>(handle));
}

CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    return info ? info->colModel : nullptr;
}

// The models a mission keeps loaded while it runs, released at its end.
constexpr int32_t kFirstMissionModel = CModelStreamer::kFirstCutsceneModel;
// Inclusive, so the release loop in Process has to run with <=.
constexpr int32_t kLastMissionModel = CModelStreamer::kFirstCutsceneModel + CModelStreamer::kNumCutsceneModels - 1;
constexpr int32_t kSpecialCharacterSlots = CModelStreamer::kNumSpecialCharacters;
constexpr uint32_t kTemporaryObjectMs = 20000;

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

// Nothing checks whether the handle is listed already: adding it twice takes two entries. count
// rises only when an entry is taken, so a refused handle leaves it alone, and Process will not
// hand that entity back.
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
    TraceMessage("The mission cleanup list is full: handle %d of kind %d is not kept\n", handle, kind);
}

// Kind and handle must both match, because each kind has its own pool and one number can name a
// vehicle, a ped and an object. The loop goes on after a hit to catch duplicates, lowering count
// for each.
void CMissionCleanupList::Remove(int32_t handle, uint8_t kind)
{
    for (CMissionCleanupEntry& entry : entries) {
        if (entry.kind == kind && entry.handle == handle) {
            entry = CMissionCleanupEntry();
            count--;
        }
    }
}

void CMissionCleanupList::Process()
{
    // The settings missions change.
    CPopulation::forcedPedType = -1;
    CPopulation::pedDensityMultiplier = 1.0f;
    CTraffic::densityMultiplier = 1.0f;
    // The wanted settings sit on the player's ped, so without one there is nothing to put back.
    if (CPlayerPed* ped = gPlayers[0].ped) {
        ped->m_Wanted.multiplier = 1.0f;
        // Only the two ignore flags are cleared. The cast takes the int that ~ produces back to
        // the width of the flags.
        ped->m_Wanted.flags &= static_cast<uint8_t>(~(CWantedLevel::kPoliceIgnoreByScript |
                                                     CWantedLevel::kPoliceIgnoreSafeMode));
    }
    TheCamera.RestoreToPlayer();
    TheCamera.DisableLetterbox();
    CTheScripts::AudioCalls().clearMissionAudio();
    CWeather::ReleaseWeather();
    for (int32_t slot = 0; slot < kSpecialCharacterSlots; slot++)
        CModelStreamer::ReleaseSpecialCharacter(slot);
    for (int32_t model = kFirstMissionModel; model <= kLastMissionModel; model++)
        CModelStreamer::ReleaseMissionModelKeep(model);
    CModelStreamer::streamingOff = false;
    CHud::itemToFlash = -1;
    CHud::ShowHelp(nullptr);
    CScreenCountdown::timerFrozen = 0;
    gPlayers[0].SetSafeMode(false);
    CTheScripts::storedCarHandle = -1;
    CTheScripts::releaseReplacedMissionCar = 1;
    CFlippedCarWatch::Init();
    CStuckCarWatch::Init();

    // What the mission made goes back to the random world.
    for (CMissionCleanupEntry& entry : entries) {
        switch (entry.kind) {
        case CLEANUP_VEHICLE:
            if (CVehicle* vehicle = VehicleOfHandle(entry.handle))
                CTheScripts::MarkVehicleNoLongerNeeded(vehicle);
            break;
        case CLEANUP_PED:
            if (CPed* ped = PedOfHandle(entry.handle))
                CTheScripts::MarkPedNoLongerNeeded(ped);
            break;
        case CLEANUP_OBJECT:
            if (CObject* object = ObjectOfHandle(entry.handle))
                CTheScripts::MarkObjectNoLongerNeeded(object);
            break;
        default:
            // This continue belongs to the for loop, so a free entry passes by the reset and the
            // count below. With 3 used entries of 50, count goes from 3 to 0; counting the 47 free
            // ones as well would wrap the uint8_t below 0.
            continue;
        }
        // Reached whether or not the handle still found its entity, so handles of things already
        // gone are dropped too.
        entry = CMissionCleanupEntry();
        count--;
    }
}

// ---- handing entities back, clearing space, the stopped tests ------------------------------------------

void CTheScripts::MarkPedNoLongerNeeded(CPed* ped)
{
    // Only a ped made by a mission is changed. As the creator is rewritten next, a second call for
    // the same ped does nothing.
    if (ped == nullptr || ped->m_nCreator != PED_CREATOR_MISSION)
        return;
    ped->m_nCreator = PED_CREATOR_RANDOM;
    if (ped->m_bInVehicle && ped->m_pVehicle) {
        CVehicle* vehicle = ped->m_pVehicle;
        // A driver's car is switched to cruising; a vehicle of another kind keeps the driving
        // mission it had.
        if (vehicle->m_pDriver == ped) {
            if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR)
                vehicle->m_autoDriver.m_nMission = MISSION_CRUISE;
        } else if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR) {
            ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
            ped->SetPedFlag(PEDFLAG_F0);
        }
    }
    // A fleeing ped runs on; any other wanders off once it is in control.
    const bool fleeing = ped->m_nPedState == PED_FLEE_POS || ped->m_nPedState == PED_FLEE_ENTITY;
    // The fleeing test above is taken before this call, so nothing done here to the ped's state
    // can change the choice made below.
    ped->ClearObjective();
    ped->SetPedFlag(PEDFLAG_C1);
    ped->ClearPedFlag(PEDFLAG_D7);
    ped->m_pLeader = nullptr;
    // The mask keeps the low three bits, one of eight paths numbered 0 to 7: a random 29 gives 5.
    if (!fleeing && ped->IsInControl())
        ped->StartWanderPath(GetRandomNumber() & 7);
}

void CTheScripts::MarkVehicleNoLongerNeeded(CVehicle* vehicle)
{
    if (vehicle == nullptr || vehicle->m_nCreationType != VEHICLE_CREATION_MISSION)
        return;
    vehicle->m_bRemovalExempt = false;
    // Off the mission count onto the traffic's.
    CTraffic::UpdateCarCounts(vehicle, true);
    // The type has to change between the two count calls: the first takes the vehicle off under
    // its old type, the second adds it under the new one. Changed earlier or later, both calls
    // would see the same type.
    vehicle->m_nCreationType = VEHICLE_CREATION_TRAFFIC;
    CTraffic::UpdateCarCounts(vehicle, false);
}

void CTheScripts::MarkObjectNoLongerNeeded(CObject* object)
{
    if (object == nullptr || object->creationKind != OBJECT_KIND_MISSION)
        return;
    object->creationKind = OBJECT_KIND_TEMPORARY;
    // The object may go 20 seconds from now: handed back at 45000 ms, its removal time is 65000.
    // The guard above also keeps numTemporaries from counting it twice.
    object->removalTime = CTimer::timeInMilliseconds + kTemporaryObjectMs;
    object->objectFlags &= static_cast<uint8_t>(~CObject::kUseSourceColours);
    CObject::numTemporaries++;
}

void CTheScripts::ClearSpaceForMissionEntity(const CVector& point, CEntity* entity)
{
    // Without an entity, or one with a collision model, there is no shape to test and nothing is
    // cleared.
    CColModel* own = entity ? ColModelOf(entity) : nullptr;
    if (own == nullptr)
        return;
    // At most 16 neighbours are looked at in one call.
    constexpr int16_t kMaxGathered = 16;
    CEntity* near[kMaxGathered] = {};
    int16_t count = 0;
    CWorld::GatherNear(point, entity->GetSphereRadius(), false, count, kMaxGathered, near, false, true, true, false,
                       false);
    // The mission entity's model as it will stand at the point.
    CMatrix placed = entity->matrix;
    // Only the position is replaced, so the test uses the entity's present rotation and works
    // before it has been moved to the point.
    placed.position = point;
    CCollisionPoint points[32];
    for (int16_t i = 0; i < count; i++) {
        CEntity* other = near[i];
        // The entity may itself be among the neighbours and must not be tested against its own
        // model.
        CColModel* theirs = other == entity ? nullptr : ColModelOf(other);
        if (theirs == nullptr ||
            CCollisionTests::CollideTwoModels(placed, *own, other->matrix, *theirs, points, 32, nullptr, nullptr) == 0)
            continue;
        if (other->type == ENTITY_TYPE_VEHICLE) {
            TraceMessage("Will try to delete a vehicle where a mission entity should be\n");
            // Removal takes the occupants along, so a player in any seat keeps the vehicle, as do
            // mission ownership and the removal exemption.
            auto* vehicle = static_cast<CVehicle*>(other);
            const bool playerAboard = (vehicle->m_pDriver && vehicle->m_pDriver->IsPlayer()) ||
                                      std::any_of(std::begin(vehicle->m_apPassengers),
                                                  std::end(vehicle->m_apPassengers),
                                                  [](const CPed* ped) { return ped && ped->IsPlayer(); });
            if (vehicle->m_nCreationType != VEHICLE_CREATION_MISSION && !vehicle->m_bRemovalExempt &&
                vehicle->IsRemovable() && !playerAboard)
                CWorld::RemoveVehicleWithOccupants(vehicle);
        } else {
            // Whatever is not a vehicle is cast to a ped here, so the gather call must bring back
            // nothing but vehicles and peds.
            auto* ped = static_cast<CPed*>(other);
            if (!ped->IsPlayer() && ped->CanBeDeleted()) {
                CPopulation::RemovePed(ped);
                TraceMessage("Deleted a ped where a mission entity should be\n");
            }
        }
    }
}

bool CTheScripts::IsVehicleStopped(const CVehicle* vehicle)
{
    // The limit grows with the time step: 0.01 at a step of 1, 0.02 at 2. It is inclusive, so a
    // vehicle with no speed counts as stopped even at a step of 0.
    return vehicle->moveSpeed.Magnitude() <= 0.01f * CTimer::timeStep;
}

bool CTheScripts::IsPedStopped(const CPed* ped)
{
    if (ped->m_bInVehicle && ped->m_pVehicle)
        return IsVehicleStopped(ped->m_pVehicle);
    return ped->m_nGait == GAIT_NONE || ped->m_nGait == GAIT_STILL;
}

bool CTheScripts::IsPlayerStopped(const CPlayerState& player)
{
    const CPlayerPed* ped = player.ped;
    // No ped counts as not stopped, so a script waiting for the player to stop keeps waiting.
    if (ped == nullptr)
        return false;
    if (ped->m_bInVehicle && ped->m_pVehicle)
        return IsVehicleStopped(ped->m_pVehicle);
    if (!IsPedStopped(ped))
        return false;
    // Not while stopping from a run or in a jump.
    const kit::Clump* clump = ped->GetClump();
    // The gait can already say still while one of these clips is on the ped, so each is looked up.
    // A ped without a clump passes on its gait alone.
    for (int32_t clip : {CLIP_RUN_STOP, CLIP_RUN_STOPR, CLIP_JUMP_LAUNCH, CLIP_JUMP_GLIDE}) {
        if (clump && FindClipAssociation(clump, clip))
            return false;
    }
    return true;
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

// The vehicle is not looked up here; a handle that names none is freed by the next Process. The
// same handle added twice takes two of the six entries.
void CFlippedCarWatch::Add(int32_t handle)
{
    for (CFlippedCar& entry : entries) {
        if (entry.handle == -1) {
            entry.handle = handle;
            entry.flippedMs = 0;
            return;
        }
    }
    TraceMessage("The flipped-car watch is full: vehicle %d is not watched\n", handle);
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
        // Free entries hold -1, so asking about -1 would match one without the second test. The
        // limit is strict: with 40 ms frames, 25 frames make 1000 and are not enough, the 26th
        // makes 1040 and is.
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
        // On its roof and at rest.
        const bool flipped = vehicle->matrix.up.z <= -0.97f && vehicle->moveSpeed.Magnitude() < 0.01f &&
                             vehicle->turnSpeed.Magnitude() < 0.02f;
        // An up axis of -0.97 is within about 14 degrees of fully upside down. One frame that
        // fails any of the three tests throws away the time gathered so far.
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

// The record starts from the vehicle's position, so unlike the flipped-car watch this one needs
// the vehicle to exist already.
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
            // Counting from now puts the first verdict a full interval away; until then stuck
            // stays 0.
            entry.lastCheck = static_cast<int32_t>(CTimer::timeInMilliseconds);
            entry.distance = distance;
            entry.interval = interval;
            entry.stuck = 0;
            return;
        }
    }
    TraceMessage("The stuck-car watch is full: vehicle %d is not watched\n", handle);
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
    // 64-bit arithmetic keeps lastCheck plus a long interval from overflowing. The comparison
    // makes a record wait past its interval: checked at 5000 with 2000 between checks, it is
    // skipped at 7000 and looked at from 7001 on.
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
        // Strictly less, so a distance of 0 gives no stuck car. The flag then holds until the next
        // check.
        entry.stuck = moved.Magnitude() < entry.distance ? 1 : 0;
        // The new position becomes the next starting point, so a verdict covers one interval only:
        // at a distance of 2, a car creeping 1.5 each time stays stuck although it has gone 3 in
        // two intervals.
        entry.x = position.x;
        entry.y = position.y;
        entry.z = position.z;
        entry.lastCheck = static_cast<int32_t>(now);
    }
}
