// The steps that put a ped into its seat and take it out again, and that put it back on its feet:
// the seat step at the end of the getting-in clips, the leave-vehicle step at the end of the
// getting-out ones, the pulled-out step, the get-up step and the end of a landing.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Garages.h"
#include "peds/PedRoutes.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

// Finishes a ped's change between seat, street and feet, mostly in handlers that take the ped from
// `data`, return at once when it is null, and accept a null clip. Vehicle and ped hold matching
// halves of the same state: the seat pointers, door-in-use bits and counts on one side, and
// m_bInVehicle, the ped state, the objective and the flags on the other. SeatInVehicleCB sets up
// both halves, and LeaveVehicleCB or PulledOutCB takes them down, so a change to one usually needs
// its mirror in the others. The door bit is found through m_nVehicleDoor, which must still name
// the door in use when these steps run.
constexpr int32_t kEngineStartEvent = 16;  // the engine starts as a driver takes the wheel
constexpr float kPi = 3.14159265f;
constexpr int16_t kDoorFrontLeft = 15;
constexpr uint16_t kAlarmSounding = 15000;   // ms an armed silent alarm sounds once a ped gets in
constexpr int8_t kCruiseBehindDriver = 17;   // a driver waiting for a passenger sets off again
constexpr int8_t kCruiseAsTraffic = 25;      // a random driver that took a car sets off with the traffic
constexpr int32_t kServiceFee = 100;         // taken from the player when the service ends
constexpr int32_t kAmbientFightBack = 15;    // the ambient action of a ped about to fight back
constexpr int16_t kCommentRunOff = 126;
constexpr int16_t kCommentPanic = 110;
constexpr uint32_t kAutoDoorsOpen = 1000;  // ms a coach's doors stay open after the last one in

// One off a count that never goes below 0.
template <class T> void CountDown(T& count)
{
    // The test matters for unsigned counts, where 0 less one would wrap to the highest value.
    if (count > 0)
        count--;
}

bool IsRandom(const CPed* ped)
{
    return ped->m_nCreator == PED_CREATOR_RANDOM;
}

// A pending objective the ped drops once seated.
void DropPendingOnFootObjective(CPed* ped)
{
    // Only the pending objective is touched; the current one is left for the caller to restore or
    // replace.
    if (ped->m_nPendingObjective == OBJ_RUN_TO_POINT || ped->m_nPendingObjective == OBJ_GO_TO_PED ||
        ped->m_nPendingObjective == OBJ_KILL_PED_ON_FOOT)
        ped->m_nPendingObjective = OBJ_NONE;
}

// The objectives a ped keeps once seated.
bool KeepsObjectiveInVehicle(int32_t objective)
{
    // SeatInVehicleCB asks this after the entering objective has been restored away, and anything
    // not listed becomes OBJ_NONE. OBJ_LEAVE_VEHICLE has to be listed because a passenger that
    // jacked its way in is given it a few steps earlier in the same call.
    switch (objective) {
    case OBJ_KILL_PED_ON_FOOT:
    case OBJ_KILL_PED_ANY_MEANS:
    case OBJ_LEAVE_VEHICLE:
    case OBJ_UNUSED_16:
    case OBJ_GO_TO_POINT_ANY_MEANS:
    case OBJ_GO_TO_POINT_ON_FOOT:
    case OBJ_RUN_TO_POINT:
        return true;
    default:
        return false;
    }
}

// The ped leaves the driver's seat: the vehicle without a driver, a law car open again and its
// law officer gone.
void RemoveDriverPed(CVehicle* vehicle, const CPed* ped)
{
    vehicle->RemoveDriver();
    // Only the no-entry lock is lifted; a car locked in another way keeps its lock.
    if (vehicle->m_nDoorLock == CARLOCK_NO_ENTRY)
        vehicle->m_nDoorLock = CARLOCK_UNLOCKED;
    // The same two conditions put the officer aboard in SeatInVehicleCB, so the pair has to change
    // together.
    if (ped->m_nPedType == PEDTYPE_COP && vehicle->IsLawEnforcementModel())
        vehicle->SetLawOfficerAboard(false);
}

// The seat a passenger takes at the door: 11 seat 0, 12 seat 2, 16 seat 1, any other the first
// free one; the first free one too when that seat is taken or the vehicle seats anywhere. False
// when every seat is taken.
bool SeatPassenger(CVehicle* vehicle, CPed* ped, int32_t seat)
{
    // AddPassengerAtSeat does the seating itself, so it stands last, behind the tests that may
    // rule it out. With seat 2 asked for and already taken it fails, and the ped falls through to
    // AddPassenger below; seat -1 goes there directly.
    if (seat >= 0 && !vehicle->m_bPassengersAnySeat && vehicle->AddPassengerAtSeat(ped, seat))
        return true;
    return vehicle->AddPassenger(ped);
}

}  // namespace

// Ends an exit in a fixed order: the ped is made solid and placed, its next behaviour is picked
// from its flags, the clips are let go, and only then is the seat given up. The vehicle may be
// null, in which case the placing and seat steps are skipped but the ped still gets its collision,
// clips and weapon back.
void CPed::LeaveVehicleCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    // 1.
    ped->flags.usesCollision = true;
    ped->m_vecDetourPoint = CVector2D();
    ped->ClearPedFlag(PEDFLAG_I2);
    // A boat may still be moving, so the ped is carried along by one step of its own speed before
    // that speed is zeroed further down.
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
        ped->matrix.position += ped->moveSpeed * CTimer::timeStep;
    // 2.
    if (ped->m_nObjective == OBJ_LEAVE_VEHICLE)
        ped->RestorePreviousObjective();
    ped->m_bInVehicle = 0;
    // 3. Out through a blocked door: beside the car where there is room.
    if (vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR &&
        !vehicle->IsDoorExitClear(ped->m_nVehicleDoor, nullptr))
        ped->MoveToFreeSpotNearVehicle();
    // 4. What the ped does now.
    if (ped->m_nPedState == PED_EXIT_VEHICLE) {
        // The stored state is brought back here, ahead of the choices below, because the last of
        // them looks at the ped state that results.
        if (ped->m_nPedType == PEDTYPE_COP)
            ped->GoIdle();
        else
            ped->ReturnToStoredState();
    }
    // Cleared by the two branches that send the ped off running, which then skip the placing on
    // the ground.
    bool onGround = true;
    // The flags are tried in order and the first match wins, so a ped with both E7 and F0 flees
    // now and keeps F0 set.
    if (ped->TestPedFlag(PEDFLAG_E7) && vehicle) {
        ped->ClearPedFlag(PEDFLAG_E7);
        const CVector& from = vehicle->matrix.GetPosition();
        ped->SetFleeFromPosition(CVector2D(from.x, from.y), 12000);
        ped->SetPedFlag(PEDFLAG_D5);
        ped->m_pNextPathNode = nullptr;
        // A ped with stats and fear below 71 runs in about half the cases. At fear 70 the random
        // bit decides; at 71, or without stats, it sprints whatever the bit says.
        if ((GetRandomNumber() & 1) == 0 && ped->m_pStats && ped->m_pStats->fear < 71) {
            ped->m_nGait = GAIT_RUN;
            ped->SpeakComment(kCommentRunOff);
        } else {
            ped->m_nGait = GAIT_SPRINT;
            ped->SpeakComment(kCommentPanic);
        }
        onGround = false;
        // Wandering is what the ped goes back to once its flight hands control to the stored
        // state.
        ped->m_nStoredState = PED_WANDER_PATH;
    } else if (ped->TestPedFlag(PEDFLAG_F0)) {
        // The mask gives one of eight directions, 0 to 7.
        ped->StartWanderPath(GetRandomNumber() & 7);
        ped->ClearPedFlag(PEDFLAG_F0);
        if (ped->m_nPedType == PEDTYPE_PROSTITUTE)
            ped->SetObjectiveTimer(30000);
        ped->m_nStoredState = PED_NONE;
    } else if (ped->TestPedFlag(PEDFLAG_G6)) {
        ped->ClearPedFlag(PEDFLAG_G6);
        CEntity* target = ped->m_pObjectiveEntity;
        // The type test has to come before the cast, since the objective entity need not be a ped.
        const bool targetIsPlayerOnMission = target && target->type == ENTITY_TYPE_PED &&
                                             static_cast<CPed*>(target)->IsPlayer() && GetLinks().IsPlayerOnMission();
        // About half of those who qualify go back for the vehicle as its driver. Cops do not, nor
        // does a ped whose target is the player during a mission. The target is read before
        // ClearObjective so that the test does not depend on what that call leaves behind.
        if (target && vehicle && (GetRandomNumber() & 1) == 0 && ped->m_nPedType != PEDTYPE_COP &&
            !targetIsPlayerOnMission) {
            ped->ClearObjective();
            ped->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicle);
        }
        ped->m_nWaitTime = CTimer::timeInMilliseconds + 1500;
        const int32_t ms = 1500;
        ped->SetAmbientAction(kAmbientFightBack, &ms);
        ped->m_nGait = GAIT_RUN;
        onGround = false;
    } else if (IsRandom(ped) && ped->m_nPedState == PED_IDLE && ped->m_nObjective == OBJ_NONE && !ped->IsPlayer()) {
        ped->StartWanderPath(GetRandomNumber() & 7);
    }
    // 5.
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->ResumeAnims();
    ped->m_pActionClip = nullptr;
    if (onGround)
        PutPointOnGroundForPed(ped->matrix.position);
    // Speed is zeroed only after the boat step has used it, so the ped does not slide on from the
    // exit.
    ped->moveSpeed = CVector();
    ped->turnSpeed = CVector();
    // 6. Out of the seat.
    if (vehicle) {
        if (ped->m_nPedType == PEDTYPE_PROSTITUTE && IsRandom(ped) && vehicle->m_pDriver &&
            vehicle->m_pDriver == GetPlayerPed()) {
            // Undoes the service timers and the ped pointer that SeatInVehicleCB set when this ped
            // sat down beside the player.
            CPlayerState& player = gPlayers[FocusPlayerIndex];
            player.nextServiceTime = 0;
            player.nextChargeTime = 0;
            player.servicePed = nullptr;
            // The inner max keeps a debt from turning into a payment, and the min keeps the fee
            // within what the player has: 500 loses 100, 60 loses 60, and -20 loses nothing.
            player.AddMoney(-std::min(kServiceFee, std::max(player.money, 0)));
        }
        // Only this ped's door bit is dropped, so others still leaving by other doors keep theirs.
        vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        if (vehicle->m_pDriver == ped)
            RemoveDriverPed(vehicle, ped);
        else
            vehicle->RemovePassenger(ped);
        // The turn away from the side only makes sense with the vehicle upright, so one on its
        // roof or side leaves the heading as it was.
        if (vehicle->m_bPassengersAnySeat && !vehicle->IsUpsideDown() && !vehicle->IsOnItsSide()) {
            const CVector& forward = vehicle->matrix.GetForward();
            // Heading 0 looks along +y and grows towards -x. For a vehicle facing +y, door 15
            // gives +pi/2, so the ped faces -x, straight out from the left; any other door gives
            // -pi/2, out to the right.
            const float heading = std::atan2(-forward.x, forward.y);
            const float turn = ped->m_nVehicleDoor == kDoorFrontLeft ? kPi / 2.0f : -kPi / 2.0f;
            ped->m_fHeading = ped->m_fWantedHeading = WrapAngleRadians(heading + turn);
            if (!ped->TestPedFlag(PEDFLAG_G5))
                ped->m_nGait = GAIT_WALK;
        }
        if (CGarages::IsPointWithinAnyGarage(ped->matrix.GetPosition()))
            vehicle->m_bLightsOn = false;
    }
    // 7.
    if (ped->IsPlayer())
        GetLinks().NotePlayerLeftVehicle();
    ped->GiveBackWeaponAfterEntry();
    // 8.
    ped->ClearPedFlag(PEDFLAG_G4);
    // G5 is cleared only here because the walking gait above is withheld while it is set; clearing
    // it sooner would give a falling ped a walk.
    if (ped->TestPedFlag(PEDFLAG_G5)) {
        ped->StartFall(1500, CLIP_KO_SKID_BACK, false);
        ped->ClearPedFlag(PEDFLAG_G5);
    }
    ped->m_nAppliedGait = GAIT_NONE;
}

// Ends the get-up clip. A ped whose state has changed in the meantime keeps that state and its
// partial clips; only its gait, move clip and flags are refreshed.
void CPed::GetUpCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    kit::Clump* clump = ped->GetClump();
    if (ped->m_nPedState == PED_GET_UP && clump)
        SetClipsBlendDelta(clump, CClipInstance::kPartial, -1000.0f);
    ped->ClearPedFlag(PEDFLAG_I4);
    if (clip)
        clip->blendDelta = -1000.0f;
    if (ped->m_nPedState == PED_GET_UP)
        ped->ReturnToStoredState();
    // Read after the stored state is back, so a ped knocked down while fleeing gets up running and
    // others start from standing still.
    const bool fleeing = ped->m_nPedState == PED_FLEE_POS || ped->m_nPedState == PED_FLEE_ENTITY;
    ped->m_nGait = fleeing ? GAIT_RUN : GAIT_STILL;
    ped->SetMoveAnim();
    ped->ClearPedFlag(PEDFLAG_E5);
}

// Ends a landing. Flag B4 is cleared in any case, but the stored state is brought back only if the
// ped is still in the jump state, so a state taken on in mid-air is not overwritten.
void CPed::JumpLandedCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->ClearPedFlag(PEDFLAG_B4);
    if (ped->m_nPedState == PED_JUMP)
        ped->ReturnToStoredState();
}

// Turns a finished getting-in clip into a seated ped. Boats take a short path of their own and
// return early. For the rest, the objective and the jacking state choose between wheel and
// passenger seat, a full vehicle undoes the entry, and a seated ped then gets its earlier
// objective and sitting clip. Nothing is changed when the vehicle is gone or wrecked, or the ped
// is dying or dead.
void CPed::SeatInVehicleCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    CVehicle* vehicle = ped->m_pVehicle;
    // 1.
    if (!vehicle || vehicle->status == STATUS_WRECKED || ped->m_nPedState == PED_DYING || ped->m_nPedState == PED_DEAD)
        return;
    const bool player = ped->IsPlayer();
    // 2.
    ped->m_bInVehicle = 1;
    // 3. A ride with the player starts the paid service.
    if (ped->m_nPedType == PEDTYPE_PROSTITUTE && IsRandom(ped) && vehicle->m_pDriver &&
        vehicle->m_pDriver == GetPlayerPed()) {
        const uint32_t now = CTimer::timeInMilliseconds;
        CPlayerState& state = gPlayers[FocusPlayerIndex];
        // With the clock at 50000, the first charge falls due at 51000 and the first service step
        // at 53000.
        state.serviceInterval = 1000;
        state.nextChargeTime = now + 1000;
        state.nextServiceTime = now + 3000;
        state.servicePed = ped;
    }
    // 4.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
        ped->ReleaseDriverDoor(vehicle);
    // Stands ahead of both the boat's return and the full-vehicle exit, so each of those paths
    // lowers the count once.
    CountDown(vehicle->m_nPedsGettingIn);
    if (player)
        static_cast<CPlayerPed*>(ped)->CancelTimeScaleEffect();
    // 5. A boat's wheel.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        if (player) {
            if (vehicle->status == STATUS_SIMPLE) {
                // Leaves a trace of downward speed, so the boat does not start out with a speed of
                // exactly zero.
                vehicle->moveSpeed = CVector(0.0f, 0.0f, -0.00001f);
                vehicle->turnSpeed = CVector();
            }
            vehicle->status = STATUS_PLAYER;
            GetLinks().NotePlayerEnteredVehicle();
        }
        vehicle->SetDriver(ped);
        vehicle->m_bEngineOn = true;
        // The boat path returns before steps 12 and 16, so it has to free the door and set C3
        // itself.
        vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        ped->m_nPedState = PED_DRIVING;
        ped->PauseAnims();
        ped->SetPedFlag(PEDFLAG_C3);
        return;
    }
    // 6.
    if (ped->m_pActionClip)
        ped->m_pActionClip->blendDelta = -1000.0f;
    if (clip)
        clip->blendDelta = -1000.0f;
    ped->ClearPedFlag(PEDFLAG_E6);
    // Only an armed alarm is started; one already counting down keeps its remaining time.
    if (vehicle->m_nAlarmTimer == CVehicle::kAlarmArmed)
        vehicle->m_nAlarmTimer = kAlarmSounding;

    // 7. The driver takes the vehicle; the random passengers get out.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER) {
        if (vehicle->status == STATUS_SIMPLE) {
            vehicle->moveSpeed = CVector();
            vehicle->turnSpeed = CVector();
        }
        vehicle->status = player ? STATUS_PLAYER : STATUS_PHYSICS;
        if (player)
            GetLinks().NotePlayerEnteredVehicle();
        // Empty seats are null entries. Passengers that were not randomly created stay aboard with
        // the new driver.
        for (CPed* passenger : vehicle->m_apPassengers) {
            if (passenger && IsRandom(passenger))
                passenger->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        }
    }
    // 8. A passenger that jacked its way in, or one a driver waits for.
    bool seated = true;
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
        if (ped->m_nPedState == PED_JACK_VEHICLE) {
            seated = SeatPassenger(vehicle, ped, 0);
            if (seated) {
                // Leaving the jacking state here keeps the test for `asDriver` below from putting
                // this passenger at the wheel as well.
                ped->m_nPedState = PED_DRIVING;
                // Restoring comes first so that the order to leave is the objective left standing;
                // the other way round, the restore would take it away again.
                ped->RestorePreviousObjective();
                ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
            }
        } else if (vehicle->m_pDriver && IsRandom(ped)) {
            vehicle->m_autoDriver.m_nCruiseSpeed = kCruiseBehindDriver;
        }
    }
    const bool asDriver = ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || ped->m_nPedState == PED_JACK_VEHICLE;
    if (seated && asDriver) {
        // 9. At the wheel.
        vehicle->SetDriver(ped);
        // The vehicle moves from the parked count to the traffic count. Its creation type changes
        // with it, so a later driver does not count it twice.
        if (vehicle->m_nCreationType == VEHICLE_CREATION_PARKED) {
            vehicle->m_nCreationType = VEHICLE_CREATION_TRAFFIC;
            CTraffic::trafficCount++;
            CountDown(CTraffic::parkedCount);
        }
        // The duty flag guards the count: it is cleared together with the decrement, so one
        // vehicle is taken off only once.
        if (vehicle->m_bAmbulanceOnDuty) {
            vehicle->m_bAmbulanceOnDuty = false;
            CountDown(CTraffic::ambulancesOnDuty);
        }
        if (vehicle->m_bFireTruckOnDuty) {
            vehicle->m_bFireTruckOnDuty = false;
            CountDown(CTraffic::fireEnginesOnDuty);
        }
        if (ped->m_nPedType == PEDTYPE_COP && vehicle->IsLawEnforcementModel())
            vehicle->SetLawOfficerAboard(true);
        if (!vehicle->m_bEngineOn) {
            vehicle->m_bEngineOn = true;
            GetLinks().QueueAudioEvent(vehicle->audioEntity, kEngineStartEvent, 0.0f);
        }
        // Only ambient drivers are handed to the traffic; the player steers for himself, and
        // emergency crews keep the driving orders their vehicle has.
        if (IsRandom(ped) && !player && ped->m_nPedType != PEDTYPE_EMERGENCY) {
            CTraffic::AttachCarToRoadNodes(vehicle);
            CAutoDriver& driving = vehicle->m_autoDriver;
            driving.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
            driving.m_nMission = MISSION_CRUISE;
            driving.m_nTempAction = TEMPACT_NONE;
            driving.m_nCruiseSpeed = kCruiseAsTraffic;
        }
        ped->m_nPedState = PED_DRIVING;
        if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER)
            DropPendingOnFootObjective(ped);
    } else if (seated && ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER) {
        // 10. The seat behind the door, or any free one.
        static constexpr int16_t kSeatDoors[] = {11, 16, 12};
        // The index in the table is the seat: door 12 is the third entry and gives seat 2. A door
        // not in the table leaves -1, which SeatPassenger takes as any free seat.
        int32_t seat = -1;
        for (int32_t i = 0; i < 3; i++) {
            if (ped->m_nVehicleDoor == kSeatDoors[i])
                seat = i;
        }
        seated = SeatPassenger(vehicle, ped, seat);
        if (seated) {
            ped->m_nPedState = PED_DRIVING;
            DropPendingOnFootObjective(ped);
        }
    }
    // Reached by a failed jack as well as a failed passenger entry. It reverses what was set
    // before the seat was known: the door bit, m_bInVehicle and the objective.
    if (!seated) {
        // Every seat is taken: the entry is undone and the ped stays outside.
        vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        ped->m_bInVehicle = 0;
        ped->flags.usesCollision = true;
        ped->m_pActionClip = nullptr;
        ped->GiveBackWeaponAfterEntry();
        ped->RestorePreviousObjective();
        ped->GoIdle();
        // Cleared last, so the calls above still run with the vehicle known to the ped.
        ped->m_pVehicle = nullptr;
        return;
    }
    if (!asDriver && ped->m_nObjective != OBJ_ENTER_VEHICLE_AS_PASSENGER)
        ped->m_nPedState = PED_DRIVING;
    // 11.
    if (ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || ped->m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER)
        ped->RestorePreviousObjective();
    // 12. The last one in at a coach's doors lets them close.
    vehicle->m_nDoorsInUseEntering &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
    // Has to follow the clearing of this ped's bit, or the last one in would still count as
    // entering. The kind test also makes the cast to CCar valid.
    if (vehicle->m_bPassengersAnySeat && vehicle->m_nDoorsInUseEntering == 0 &&
        vehicle->m_nVehicleKind == VEHICLE_KIND_CAR)
        static_cast<CCar*>(vehicle)->OpenAutoDoors(kAutoDoorsOpen, false);
    // 13.
    if (!KeepsObjectiveInVehicle(ped->m_nObjective))
        ped->GiveObjective(OBJ_NONE);
    // 14. The seated clip.
    if (kit::Clump* clump = ped->GetClump()) {
        // Relies on SetDriver having run: whoever is m_pDriver by now gets a driver's clip and
        // everyone else a passenger's, with the low variants for vehicles that have
        // m_bHandlingFlag80.
        const int32_t id = vehicle->m_pDriver == ped ? (vehicle->m_bHandlingFlag80 ? CLIP_CAR_LSIT : CLIP_CAR_SIT)
                                                     : (vehicle->m_bHandlingFlag80 ? CLIP_CAR_SITPLO : CLIP_CAR_SITP);
        ped->m_pActionClip = BlendInClip(clump, 0, id, 100.0f);
        ped->PauseAnims();
    }
    if (vehicle->m_bPassengersAnySeat)
        ped->ClearPedFlag(PEDFLAG_C2);
    // 15. The player's car is kept by the traffic, and the first time its taking is seen.
    if (player && vehicle->m_nCreationType != VEHICLE_CREATION_MISSION && !CTraffic::IsKeptVehicle(vehicle)) {
        CTraffic::KeepVehicle(vehicle);
        // The flag is set right after the event, so a car that is dropped from the kept ones and
        // taken again registers no second event while the flag stays set.
        if (!vehicle->m_bGarageFlag)
            CEventList::RegisterEvent(EVENT_TAKE_VEHICLE, EVENT_ENTITY_VEHICLE, vehicle, ped, 1500);
        vehicle->m_bGarageFlag = true;
    }
    // 16.
    ped->SetPedFlag(PEDFLAG_C3);
}

// Empties the seat of a ped dragged out by another and starts it getting up. It does not pick a
// new behaviour as LeaveVehicleCB does; the handlers attached to the clips at the end carry on
// from there.
void CPed::PulledOutCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (!ped)
        return;
    // 1.
    if (ped->m_nPedState != PED_BEING_ARRESTED) {
        ped->m_nStoredState = PED_NONE;
        if (clip)
            clip->blendDelta = -1000.0f;
    }
    ped->ResumeAnims();
    ped->m_pActionClip = nullptr;
    ped->m_pSeekEntity = nullptr;
    // 2. Out of the seat.
    if (CVehicle* vehicle = ped->m_pVehicle) {
        vehicle->m_nDoorsInUseExiting &= static_cast<uint8_t>(~DoorBit(ped->m_nVehicleDoor));
        if (vehicle->m_pDriver == ped) {
            RemoveDriverPed(vehicle, ped);
        } else {
            // The loop variable is a reference to the pointer, so writing null empties the seat in
            // the vehicle itself and not a copy.
            for (CPed*& seat : vehicle->m_apPassengers) {
                if (seat != ped)
                    continue;
                seat = nullptr;
                CountDown(vehicle->m_nPassengerCount);
            }
        }
    }
    ped->m_bInVehicle = 0;
    if (ped->IsPlayer())
        GetLinks().NotePlayerLeftVehicle();
    // 3. Up from the ground, or beside the car after a quick jack.
    kit::Clump* clump = ped->GetClump();
    // The quick-jack clip, if it is on the ped, already covers the recovery, so a get-up clip is
    // started only when it is absent.
    CClipInstance* quick = clump ? FindClipAssociation(clump, CLIP_CAR_QJACKED) : nullptr;
    if (clump && !quick) {
        if (ped->IsNotDeadOrEntering()) {
            if (CClipInstance* up = BlendInClip(clump, 0, CLIP_GETUP, 1000.0f))
                SetClipDeleteHandler(up, JackedCB, ped);
        }
    } else if (quick) {
        // The flag makes the clip go away once it has faded, and its removal is what calls the
        // handler.
        quick->flags |= CClipInstance::kDeleteWhenBlendedOut;
        SetClipDeleteHandler(quick, QuickJackedCB, ped);
    }
    // 4.
    ped->GiveBackWeaponAfterEntry();
    ped->m_nAppliedGait = GAIT_NONE;
    ped->ClearPedFlag(PEDFLAG_I2);
}

// Fades out the player's steering and drive-by clips; other peds are left untouched.
void CPed::RemoveDrivingAnims()
{
    kit::Clump* clump = GetClump();
    if (!clump || !IsPlayer())
        return;
    // Without a vehicle this is false, so the ordinary steering clips are looked for, not the low
    // ones.
    const bool low = m_pVehicle && m_pVehicle->m_bHandlingFlag80;
    for (int32_t id : {low ? CLIP_DRIVE_LO_L : CLIP_DRIVE_L, low ? CLIP_DRIVE_LO_R : CLIP_DRIVE_R, CLIP_DRIVEBY_L,
                       CLIP_DRIVEBY_R, CLIP_CAR_LB}) {
        // Clips that are not on the ped are not found and are passed over, so the call may be made
        // at any point of a drive.
        if (CClipInstance* clip = FindClipAssociation(clump, id))
            clip->blendDelta = -1000.0f;
    }
}
