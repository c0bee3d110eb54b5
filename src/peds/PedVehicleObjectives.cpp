// The steps of the objectives about vehicles, run by the objective step: waiting in a vehicle,
// getting out (also to flee from it), getting in as passenger or driver, going to a point by any
// means, talking into a car, waiting beside one, boarding a train and taking any vehicle. The walk
// to the door they start is in PedSeekCar.cpp.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "core/Timer.h"
#include "peds/PedDoorCodes.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "vehicles/VehicleKind.h"
#include "world/World.h"

using namespace peddoors;

namespace {

constexpr float kCopLeavesBelowSquaredSpeed = 0.000025f;  // a cop waits for a rolling car to stop
constexpr uint32_t kFleeFromVehicleTime = 6000;
constexpr float kGiveUpFetchedCarReach = 20.0f;  // objective 8: the target is near enough on foot
constexpr float kFarFromVehicle = 30.0f;
constexpr float kAnyMeansArrivalSquared = 400.0f;  // 20.0 in x and y
constexpr float kAnyMeansWalkReach = 30.0f;
constexpr float kAnyMeansVehicleSearch = 25.0f;
constexpr float kTrainSearch = 10.0f;
constexpr float kTrainReach = 15.0f;
constexpr float kTakeAnySearch = 15.0f;
constexpr float kTakeAnyReach = 30.0f;
constexpr float kTakeAnySlowest = 0.1f;
constexpr uint32_t kTakeAnyRetry = 5000;
constexpr uint32_t kSolicitRetry = 10000;
constexpr int32_t kMaxCandidates = 16;

bool IsBefore(uint32_t time)
{
    return CTimer::timeInMilliseconds < time;
}

int32_t RandomDirection()
{
    return GetRandomNumber() * 8 / 32768;
}

bool IsSeated(const CPed& ped)
{
    return ped.m_bInVehicle && ped.m_pVehicle;
}

// Back to what the ped did before, on foot without the vehicle (when it may let it go).
void GiveUpVehicle(CPed& ped)
{
    ped.RestorePreviousObjective();
    ped.ReturnToStoredState();
    if (ped.IsInControl())
        ped.m_pVehicle = nullptr;
}

float SquaredDistanceXY(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The nearest vehicle gathered within `search` (in x and y) that lies closer than `reach` and
// passes the test; null when none does.
template <class Test> CVehicle* NearestVehicle(const CPed& ped, float search, float reach, Test test)
{
    CEntity* candidates[kMaxCandidates];
    int16_t count = 0;
    const CVector& at = ped.matrix.GetPosition();
    CWorld::GatherNear(at, search, true, count, kMaxCandidates, candidates, false, true, false, false, false);
    CVehicle* best = nullptr;
    float bestDistance = reach * reach;
    for (int16_t i = 0; i < count; i++) {
        auto* vehicle = static_cast<CVehicle*>(candidates[i]);
        const float squared = SquaredDistanceXY(vehicle->matrix.GetPosition(), at);
        if (squared < bestDistance && test(vehicle)) {
            best = vehicle;
            bestDistance = squared;
        }
    }
    return best;
}

// The vehicle the ped's objective entity sits in, which is no vehicle to take.
const CVehicle* VehicleOfObjectiveEntity(const CPed& ped)
{
    const CEntity* entity = ped.m_pObjectiveEntity;
    if (!entity || entity->type != ENTITY_TYPE_PED)
        return nullptr;
    return static_cast<const CPed*>(entity)->m_pVehicle;
}

// ---- getting out ---------------------------------------------------------------------------------

void StepLeave(CPed& ped)
{
    if (IsBefore(ped.m_nWaitTime))
        return;
    if (ped.m_nObjective == OBJ_LEAVE_VEHICLE_AND_FLEE && !ped.m_bInVehicle && ped.m_pVehicle) {
        // Out: run from the vehicle.
        if (ped.m_nPedState != PED_FLEE_ENTITY) {
            CVehicle* vehicle = ped.m_pVehicle;
            ped.RestorePreviousObjective();
            ped.SetFleeFromEntity(vehicle, kFleeFromVehicleTime);
        }
        return;
    }
    if (!IsSeated(ped)) {
        ped.RestorePreviousObjective();
        return;
    }
    const int32_t state = ped.m_nPedState;
    if (state == PED_EXIT_VEHICLE || state == PED_PULLED_OUT || state == PED_EXIT_TRAIN)
        return;
    CVehicle* vehicle = ped.m_pVehicle;
    if (ped.m_nPedType == PEDTYPE_COP) {
        const CVector& v = vehicle->moveSpeed;
        if (v.x * v.x + v.y * v.y >= kCopLeavesBelowSquaredSpeed)
            return;
    }
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN)
        ped.SetExitTrain(vehicle);
    else
        ped.SetExitVehicle(vehicle, 0);
}

// ---- getting in ----------------------------------------------------------------------------------

// The first free door of a vehicle the ped was told to get into as a passenger: seats 0, 1 and 2
// by their doors, then a bus's further seats by the front right door; 0 when none is free.
int16_t FreePassengerDoor(const CVehicle* vehicle)
{
    const uint8_t inUse = vehicle->m_nDoorsInUseEntering | vehicle->m_nDoorsInUseExiting;
    auto freeSeat = [&](int32_t seat, int16_t door) {
        return !vehicle->m_apPassengers[seat] && !(inUse & CPed::DoorBit(door));
    };
    if (freeSeat(0, kDoorFrontRight))
        return kDoorFrontRight;
    if (freeSeat(1, kDoorRearLeft))
        return kDoorRearLeft;
    if (freeSeat(2, kDoorRearRight))
        return kDoorRearRight;
    const int32_t seats = std::min<int32_t>(vehicle->m_nMaxPassengers, CVehicle::kPassengerSeats);
    for (int32_t seat = 2; seat < seats; seat++) {
        if (!vehicle->m_apPassengers[seat] && !(inUse & CPed::DoorBit(kDoorFrontRight)))
            return kDoorFrontRight;
    }
    return 0;
}

bool HasMarkerLight(const CVehicle* vehicle)
{
    return vehicle->m_nVehicleKind == VEHICLE_KIND_CAR && static_cast<const CCar*>(vehicle)->m_bMarkerLight;
}

// Objectives 14 and 15; true to leave the objective step at once.
bool StepEnter(CPed& ped, float distance)
{
    CVehicle* vehicle = ped.m_pObjectiveVehicle;
    const bool passenger = ped.m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER;

    // 1. A passenger's own tests.
    if (passenger && vehicle) {
        if (!ped.m_bInVehicle && vehicle->m_nPassengerCount >= vehicle->m_nMaxPassengers) {
            GiveUpVehicle(ped);  // full
            return false;
        }
        if (ped.m_nPendingObjective == OBJ_HAIL_TAXI && !HasMarkerLight(vehicle)) {
            // The taxi it hailed is taken.
            ped.RestorePreviousObjective();
            ped.ClearObjective();
            ped.StartWanderPath(RandomDirection());
            ped.ClearPedFlag(PEDFLAG_B5);
            return false;
        }
        if (ped.m_nObjectiveTimer != 0 && ped.m_nObjectiveTimer < CTimer::timeInMilliseconds &&
            ped.m_nPedState != PED_ENTER_VEHICLE && ped.m_nPedState != PED_JACK_VEHICLE) {
            // Told long enough ago: in at the first free door, from wherever the ped is.
            if (const int16_t door = FreePassengerDoor(vehicle)) {
                ped.m_nVehicleDoor = door;
                ped.matrix.GetPosition() = CPed::GetDoorPosition(vehicle, door);
                ped.EnterVehicleAtDoor(vehicle);
            }
            ped.m_nObjectiveTimer = 0;
        }
    }

    // 2. Nothing to get into, or in already.
    if (!vehicle || ped.m_bInVehicle) {
        ped.SetPedFlag(PEDFLAG_D6);
        ped.SetPedFlag(PEDFLAG_D7);
        ped.ReturnToStoredState();
        return false;
    }

    // 3, 4.
    if (IsBefore(ped.m_nWaitTime)) {
        ped.SetGait(GAIT_STILL);
        return false;
    }
    if (!ped.IsInControl())
        return false;

    // 5. Whom the car is for.
    CPed* driver = vehicle->m_pDriver;
    if (ped.m_nPendingObjective == OBJ_KILL_PED_ANY_MEANS) {
        if (distance < kGiveUpFetchedCarReach) {
            // The target is near: after it on foot.
            ped.RestorePreviousObjective();
            ped.ReturnToStoredState();
            return true;
        }
        if (!passenger && driver && driver->m_nObjective == OBJ_KILL_PED_ANY_MEANS &&
            driver != ped.m_pObjectiveEntity) {
            // Another hunter drives: ride along.
            ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, vehicle);
            vehicle->m_bBeingEntered = false;
        }
    } else if (!passenger && driver && driver->m_nPedType == ped.m_nPedType) {
        // Never a driver of one's own kind pulled out.
        ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, vehicle);
        vehicle->m_bBeingEntered = false;
    }

    // 6.
    if (vehicle->IsUpsideDown() && vehicle->m_nVehicleKind != VEHICLE_KIND_BIKE) {
        ped.RestorePreviousObjective();
        ped.ReturnToStoredState();
        return true;
    }

    // 7, 8. The walk to the boat's seat or the door.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        if (ped.m_nPedState != PED_SEEK_BOAT)
            ped.SetSeekBoat(vehicle);
    } else if (ped.m_nPedState != PED_SEEK_CAR) {
        ped.SetSeekCar(vehicle, 0);
    }
    if (ped.m_nGait == GAIT_STILL && !ped.TestPedFlag(PEDFLAG_B7))
        ped.SetGait(GAIT_RUN);

    // 9. The vehicle gone meanwhile (the watch cleared it) or wrecked.
    vehicle = ped.m_pObjectiveVehicle;
    if (!vehicle || vehicle->m_fHealth <= 0.0f) {
        if (!ped.m_bInVehicle)
            GiveUpVehicle(ped);
        return false;
    }

    // 10. Far from it.
    if (!ped.m_bInVehicle && (vehicle->matrix.GetPosition() - ped.matrix.GetPosition()).Magnitude() > kFarFromVehicle) {
        if (!vehicle->m_pDriver && !vehicle->InView() && !ped.InView())
            ped.CatchUpWithEntityUnseen(vehicle);
        if (ped.m_nCreator == PED_CREATOR_MISSION && ped.m_nPendingObjective != OBJ_KILL_PED_ANY_MEANS) {
            ped.GoIdle();
            ped.SetGait(GAIT_STILL);
        } else {
            GiveUpVehicle(ped);
        }
    }
    return false;
}

// ---- going anywhere, talking, waiting, boarding and taking ----------------------------------------

// Objective 20; true when the ped walks to the point as for objective 21.
bool StepGoToPointAnyMeans(CPed& ped)
{
    const CVector& point = ped.m_vecObjectivePoint;
    if (IsSeated(ped)) {
        CVehicle* vehicle = ped.m_pVehicle;
        CVehicleAI::GoToCoordinates(vehicle, point);
        CTraffic::KeepVehicle(vehicle);
        if (SquaredDistanceXY(vehicle->matrix.GetPosition(), point) < kAnyMeansArrivalSquared) {
            // Giving the leave objective remembers this one, to go on with on foot.
            vehicle->m_autoDriver.m_nCruiseSpeed = 0;
            ped.GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
        }
        return false;
    }
    if ((point - ped.matrix.GetPosition()).Magnitude() > kAnyMeansWalkReach) {
        if (!ped.m_pVehicle) {
            const CVehicle* excluded = VehicleOfObjectiveEntity(ped);
            CVehicle* found = NearestVehicle(ped, kAnyMeansVehicleSearch, kAnyMeansVehicleSearch,
                                             [&](const CVehicle* v) { return v != excluded; });
            if (found) {
                ped.Watch(ped.m_pVehicle, found);
                found->m_autoDriver.m_nCruiseSpeed = 0;
                ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, found);
            }
        } else {
            ped.m_pVehicle->m_autoDriver.m_nCruiseSpeed = 0;
        }
        return false;
    }
    return true;
}

// Objectives 28 and 31 without their vehicle.
void GiveUpTalk(CPed& ped)
{
    GiveUpVehicle(ped);
}

void StepSolicitObjective(CPed& ped)
{
    CVehicle* vehicle = ped.m_pObjectiveVehicle;
    if (!vehicle) {
        GiveUpTalk(ped);
        return;
    }
    if (IsBefore(ped.m_nObjectiveTimer)) {
        if (ped.m_nPedState != PED_SOLICIT && ped.m_nPedState != PED_FLEE_ENTITY)
            ped.SetSeekCar(vehicle, 0);
        return;
    }
    if (!ped.m_bInVehicle) {
        // The car did not stop for long enough: off to find another.
        ped.GiveObjective(OBJ_NONE);
        ped.StartWanderPath(RandomDirection());
        ped.m_nObjectiveTimer = CTimer::timeInMilliseconds + kSolicitRetry;
        if (ped.IsInControl())
            ped.m_pVehicle = nullptr;
    }
}

void StepBoardTrain(CPed& ped)
{
    if (!ped.m_pObjectiveVehicle) {
        const CVehicle* excluded = VehicleOfObjectiveEntity(ped);
        CVehicle* train = NearestVehicle(ped, kTrainSearch, kTrainReach, [&](const CVehicle* v) {
            return v->m_nVehicleKind == VEHICLE_KIND_TRAIN && v != excluded;
        });
        if (train)
            ped.Watch(ped.m_pObjectiveVehicle, train);
    }
    if (ped.m_pObjectiveVehicle)
        ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_PASSENGER, ped.m_pObjectiveVehicle);
}

void StepWaitAtVehicle(CPed& ped)
{
    CVehicle* vehicle = ped.m_pObjectiveVehicle;
    if (!vehicle) {
        GiveUpTalk(ped);
        return;
    }
    if (ped.m_nPedState != PED_WAIT_AT_VEHICLE && ped.m_nPedState != PED_FLEE_ENTITY)
        ped.SetSeekCar(vehicle, 0);
}

void StepTakeAnyVehicle(CPed& ped)
{
    if (IsSeated(ped)) {
        ped.SetPedFlag(PEDFLAG_D7);
        ped.RestorePreviousObjective();
        return;
    }
    if (CTimer::timeInMilliseconds <= ped.m_nDecisionTime)
        return;
    CVehicle* found = NearestVehicle(ped, kTakeAnySearch, kTakeAnyReach, [&](const CVehicle* v) {
        return v->m_nCreationType != VEHICLE_CREATION_MISSION && v->moveSpeed.Magnitude() <= kTakeAnySlowest &&
               v->CanPedEnter(&ped);
    });
    if (!found) {
        ped.RestorePreviousObjective();
        ped.ReturnToStoredState();
        return;
    }
    ped.GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, found);
    ped.m_nDecisionTime = CTimer::timeInMilliseconds + kTakeAnyRetry;
}

}  // namespace

bool CPed::StepVehicleObjective(float distance, bool& walkToPoint)
{
    walkToPoint = false;
    switch (m_nObjective) {
    case OBJ_WAIT_IN_VEHICLE:
    case OBJ_WAIT_IN_VEHICLE_THEN_LEAVE:
        m_nPedState = PED_DRIVING;
        return false;
    case OBJ_LEAVE_VEHICLE:
    case OBJ_LEAVE_VEHICLE_AND_FLEE:
        StepLeave(*this);
        return false;
    case OBJ_ENTER_VEHICLE_AS_PASSENGER:
    case OBJ_ENTER_VEHICLE_AS_DRIVER:
        return StepEnter(*this, distance);
    case OBJ_GO_TO_POINT_ANY_MEANS:
        walkToPoint = StepGoToPointAnyMeans(*this);
        return false;
    case OBJ_SOLICIT:
        StepSolicitObjective(*this);
        return false;
    case OBJ_BOARD_TRAIN:
        StepBoardTrain(*this);
        return false;
    case OBJ_WAIT_AT_VEHICLE:
        StepWaitAtVehicle(*this);
        return false;
    case OBJ_TAKE_ANY_VEHICLE:
        StepTakeAnyVehicle(*this);
        return false;
    default:
        return false;
    }
}
