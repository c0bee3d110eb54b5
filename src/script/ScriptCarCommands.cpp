// The vehicle commands: mission vehicles made, taken from the traffic and given back, driven
// through car missions, moved, turned, flagged and tested. A car operand is a vehicle pool handle;
// one that names no vehicle makes a condition false (IS_CAR_DEAD true), a result -1 and changes
// nothing, traced, its operands read all the same. A mission thread puts what it makes or takes on
// the mission cleanup list.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "core/Debug.h"
#include "core/General.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/WaterLevels.h"
#include "script/MissionCleanup.h"
#include "script/ScriptArgs.h"
#include "script/ScriptEntities.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

using script::FloatArg;
using script::HeadingDegrees;
using script::IntArg;
using script::SeatedVehicle;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kTaxiModels[] = {110, 128, 148};
// An upper limit used when a vehicle is sent to a point or set wandering; a slower cruise speed is
// kept.
constexpr int8_t kGoToCruiseSpeed = 6;
constexpr int8_t kNewCarCruiseSpeed = 9;
constexpr int8_t kNewBoatCruiseSpeed = 20;
// Turns the handling record's top velocity into the units of the cruise speed byte;
// SET_CAR_CRUISE_SPEED caps its operand with the product.
constexpr float kTopSpeedToCruise = 60.0f;
constexpr int32_t kMaxRandomForCarPark = 30;
constexpr int32_t kColourCount = 256;
constexpr float kScriptFireStrength = 1.0f;
// The level SET_CAR_LEVEL stores when switched on, in place of the level found at the vehicle's
// position.
constexpr uint8_t kAnyLevel = 255;
// The models a car park takes; other models from 90 to 155 are passed over without a word.
constexpr int32_t kCarParkModels[] = {91, 92, 94, 95, 96, 100, 101, 102, 103, 105, 108, 109, 110, 111, 112, 119, 128,
                                      129, 130, 151, 152, 153};
// The bounds decide whether a model missing from the list above is passed over silently or traced
// as unknown.
constexpr int32_t kFirstCarModel = 90;
constexpr int32_t kLastCarModel = 155;

// A cruise speed byte from a wanted speed: truncated, and kept within the byte.
int8_t CruiseByte(float speed)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // comes in here; the cast below would be undefined for it. 200 becomes 127, -300 becomes -128
    // and 12.9 becomes 12.
    if (!(speed > -128.0f))
        return speed < 0.0f ? INT8_MIN : 0;  // the lowest, or 0 for NaN
    return static_cast<int8_t>(std::min(speed, 127.0f));
}

// Destroyed, or (unless a boat) gone under water.
bool IsWreckedOrDrowned(const CVehicle* vehicle)
{
    // A boat belongs in the water, so the water flag counts against the other kinds and a boat is
    // lost only once wrecked.
    return vehicle->status == STATUS_WRECKED ||
           (vehicle->m_nVehicleKind != VEHICLE_KIND_BOAT && vehicle->physicalFlags.isInWater);
}

// Null for every other kind, so a command about car-only fields tests one pointer and leaves boats
// and the rest unchanged. The cast is unchecked and relies on the kind matching the object's
// class.
CCar* CarOf(CVehicle* vehicle)
{
    return vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
}

CBoat* BoatOf(CVehicle* vehicle)
{
    return vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT ? static_cast<CBoat*>(vehicle) : nullptr;
}

// The vehicle's creation type changes, its counts following.
void SetCreationType(CVehicle* vehicle, uint8_t type)
{
    // The vehicle leaves the counts under its old type and enters them under the new one.
    // Assigning the type outside this pair would leave it counted under a type it no longer has.
    CTraffic::UpdateCarCounts(vehicle, true);
    vehicle->m_nCreationType = type;
    CTraffic::UpdateCarCounts(vehicle, false);
}

// A vehicle taken from the traffic or the car parks is the mission's: a mission vehicle, on a
// mission thread's cleanup list.
void TakeVehicle(const CScriptThread& thread, CVehicle* vehicle)
{
    // The type changes for any thread that takes a vehicle; the entry on the cleanup list depends
    // on the thread being a mission's.
    SetCreationType(vehicle, VEHICLE_CREATION_MISSION);
    script::TakeForMission(thread, static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)), CLEANUP_VEHICLE);
}

// The z of a point a vehicle is put at: z -100 or less is the ground there; the vehicle's centre
// height above it.
float PlacedZ(const CVehicle* vehicle, float x, float y, float z)
{
    // With the ground at 12 and a centre height of 1, an operand of -100 gives 13, while an
    // operand of 20 gives 21: the centre height is added in both cases.
    return script::GroundZ(x, y, z) + vehicle->GetCentreHeight();
}

// The first random vehicle of the model (any for a negative one) from the pool's highest slot down
// inside the area becomes a mission vehicle; its handle, or -1.
int32_t TakeRandomCar(const CScriptThread& thread, const script::WalkArea& area, int32_t model)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (pool == nullptr)
        return -1;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; slot--) {
        CVehicle* vehicle = pool->GetSlot(slot);
        // Vehicles with another creation type are passed over, which keeps the command from
        // handing out parked cars or vehicles a mission already holds. Once taken, a vehicle is no
        // longer of the traffic type, so a second call finds a different one.
        if (vehicle == nullptr || vehicle->m_nCreationType != VEHICLE_CREATION_TRAFFIC ||
            (model >= 0 && vehicle->modelIndex != model) || !area.Contains(vehicle->matrix.position))
            continue;
        TakeVehicle(thread, vehicle);
        return static_cast<int32_t>(CPools::GetVehicleHandle(vehicle));
    }
    return -1;
}

}  // namespace

// Shared by the two CAR_GOTO commands, which differ in the pair of missions they pass. The point's
// z must already include the vehicle's centre height, as PlacedZ gives it.
void script::SendVehicleToPoint(CVehicle* vehicle, const CVector& point, int8_t routeMission, int8_t directMission)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    // True means that no route was made, and the vehicle then gets the direct mission instead of
    // the one that follows a route.
    const bool noRoute = CTraffic::SetCarTargetAndRoute(vehicle, point.x, point.y, point.z);
    driver.m_nMission = noRoute ? directMission : routeMission;
    vehicle->status = STATUS_PHYSICS;
    vehicle->m_bEngineOn = true;
    // Lowers the speed but does not raise it: a new car's 9 becomes 6, while a car set to 4 stays
    // at 4.
    driver.m_nCruiseSpeed = std::min(driver.m_nCruiseSpeed, kGoToCruiseSpeed);
    // The blocked time starts anew with the order, so time spent standing before it does not
    // count.
    driver.m_nBlockedSince = CTimer::timeInMilliseconds;
}

// ---- making mission vehicles ----------------------------------------------------------------------

bool script::IsCarParkModel(int32_t model, bool& known)
{
    // Two separate answers: known is the range test, the return value is membership of the list.
    // Model 93 is known but not taken, 160 is neither known nor taken. Every listed model lies
    // inside the range, so a taken model is also known.
    known = model >= kFirstCarModel && model <= kLastCarModel;
    return std::find(std::begin(kCarParkModels), std::end(kCarParkModels), model) != std::end(kCarParkModels);
}

// Checks the model, makes the object, places it, sets its driver and adds it to the world, in that
// order. Each refusal comes before anything has been added to the world, so a null return leaves
// nothing to undo. The caller gets a pointer to a vehicle that the world and its pool hold, not
// one to delete.
CVehicle* script::CreateMissionVehicle(const CScriptThread& thread, int32_t modelOperand, float x, float y, float z)
{
    int32_t model = 0;
    if (!CTheScripts::ResolveModel(modelOperand, model)) {
        thread.Refuse("a vehicle model of a used object the script does not name");
        return nullptr;
    }
    // The kind is tested before the record is cast to a vehicle's, as other kinds of model share
    // the same store.
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (info == nullptr || info->kind != MODEL_KIND_VEHICLE) {
        thread.Refuse("a vehicle model outside 0..5499 or without a vehicle model record");
        return nullptr;
    }
    const int32_t kind = static_cast<const CVehicleModelInfo*>(info)->vehicleKind;
    // Below there is a choice between CBoat and CCar alone, so a bike has to be turned away before
    // it would be made as a car.
    if (kind == VEHICLE_KIND_BIKE) {
        thread.Refuse("CREATE_CAR of a bike model");
        return nullptr;
    }
    CVehicle* vehicle = nullptr;
    if (CModelInfoStore::IsBoatModel(model))
        vehicle = new CBoat(model, VEHICLE_CREATION_MISSION);
    else
        vehicle = new CCar(model, VEHICLE_CREATION_MISSION);
    if (vehicle == nullptr) {
        thread.Refuse("a vehicle to make while the vehicle pool is full");
        return nullptr;
    }
    // The vehicle has to exist before its place can be worked out, because PlacedZ asks it for its
    // centre height.
    const CVector at(x, y, PlacedZ(vehicle, x, y, z));
    vehicle->matrix.position = at;
    // The vehicle itself is passed along with the point, and it enters the world only further
    // down, after the space has been cleared.
    CTheScripts::ClearSpaceForMissionEntity(at, vehicle);
    vehicle->status = STATUS_ABANDONED;
    // Keeps a mission's vehicle from being removed like traffic; STORE_CAR_CHAR_IS_IN clears the
    // flag when it gives a replaced car back.
    vehicle->m_bRemovalExempt = true;
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_nMission = MISSION_NONE;
    // A boat gets a cruise speed alone. The road nodes, the driving style and the switched-off
    // engine are for vehicles on wheels.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT) {
        driver.m_nCruiseSpeed = kNewBoatCruiseSpeed;
    } else {
        CTraffic::AttachCarToRoadNodes(vehicle);
        driver.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
        driver.m_nCruiseSpeed = kNewCarCruiseSpeed;
        vehicle->m_bEngineOn = false;
    }
    vehicle->level = static_cast<uint16_t>(CZoneSet::LevelAt(at));
    CWorld::AddEntity(vehicle);
    script::TakeForMission(thread, static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)), CLEANUP_VEHICLE);
    return vehicle;
}

// ---- the commands -----------------------------------------------------------------------------------

int8_t CScriptThread::ProcessCarCommand(int32_t command)
{
    // The defaults suit a command that takes just the car and returns nothing, so the first group
    // of cases only has to break.
    int16_t operands = 1;
    int16_t results = 0;
    NoSubject answer = NoSubject::Nothing;
    switch (command) {
    case 166: case 168: case 169: case 400: case 401: case 523: case 724: case 973: case 1104: case 1119:
    case 1128:
        break;
    case 173: case 373: case 731: case 1059:
    case 174: case 175: case 309: case 492: case 522: case 534: case 548: case 574: case 578: case 660: case 682:
    case 722: case 803: case 812: case 813: case 819: case 820: case 824: case 919: case 924: case 930: case 939:
    case 1005: case 1013: case 1019: case 1042: case 1064: case 1102: case 1103: case 1126: case 1143: case 1144:
    case 1145:
        operands = 2;
        break;
    case 167: case 171: case 706: case 723: operands = 4; break;
    case 553: case 927: case 972: operands = 3; break;
    case 684: operands = 6; break;
    case 170: results = 3, answer = NoSubject::Float; break;
    case 372: case 739: case 760: case 761: results = 1, answer = NoSubject::Float; break;
    case 489: case 490: case 551: case 805: case 1089: case 1132: results = 1, answer = NoSubject::Handle; break;
    case 1011: results = 2, answer = NoSubject::Handle; break;
    case 1074: operands = 2, results = 1, answer = NoSubject::Handle; break;
    case 281: answer = NoSubject::Dead; break;
    case 172: case 350: case 399: case 449: case 499: case 500: case 525: case 544: case 661: case 668: case 703:
    case 714: case 899: case 969: case 974:
        answer = NoSubject::Condition;
        break;
    case 311: case 389: case 552: case 795: case 796: case 798: case 1045: case 1073:
        operands = 2, answer = NoSubject::Condition;
        break;
    case 165: case 217: case 218: case 561: case 807: case 808: case 965: case 1149:
        // These commands do not begin with a car handle or need their own way of reading operands.
        // They leave before CollectArguments below, which would otherwise consume their operands
        // first.
        return ProcessCarWideCommand(command);
    default:
        return -1;
    }

    CollectArguments(operands);
    // The command counts as handled although it did nothing; the fault is already recorded in the
    // thread.
    if (mFaulted)
        return 0;
    CVehicle* vehicle = script::VehicleOfOperand(*this, IntArg(0));
    if (vehicle == nullptr) {
        if (command == 798)
            TraceMessage("HAS_CAR_BEEN_DAMAGED_BY_WEAPON - Vehicle doesn't exist\n");
        // The operands have been read by now, so the script goes on at the next command. The
        // answer and result count from the first switch tell what the script receives in place of
        // a value.
        AnswerNoSubject(answer, results);
        return 0;
    }
    CCar* car = CarOf(vehicle);
    CBoat* boat = BoatOf(vehicle);
    // A reference into the vehicle, so it must not be used once DELETE_CAR has deleted it.
    CAutoDriver& driver = vehicle->m_autoDriver;
    // Meaningful for commands with a second operand. For those with one, slot 1 still holds an
    // earlier value, and their cases do not use it.
    const bool on = IntArg(1) != 0;
    // Copied because slot 0 is overwritten by results, and because DELETE_CAR still needs the
    // handle when the vehicle is gone.
    const int32_t handle = IntArg(0);

    switch (command) {
    case 166:  // DELETE_CAR
        // The vehicle leaves the world before it is deleted, so the world is not left holding a
        // pointer to freed memory. The cleanup list goes by the handle, which is why it can be
        // told last.
        CWorld::RemoveEntity(vehicle);
        delete vehicle;
        script::GiveUpFromMission(*this, handle, CLEANUP_VEHICLE);
        return 0;
    case 167:    // CAR_GOTO_COORDINATES
    case 706: {  // CAR_GOTO_COORDINATES_ACCURATE
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        const CVector point(x, y, PlacedZ(vehicle, x, y, FloatArg(3)));
        if (command == 167)
            script::SendVehicleToPoint(vehicle, point, MISSION_GOTO_ROUTE, MISSION_GOTO_DIRECT);
        else
            script::SendVehicleToPoint(vehicle, point, MISSION_GOTO_PRECISE_ROUTE, MISSION_GOTO_PRECISE_DIRECT);
        return 0;
    }
    case 168:  // CAR_WANDER_RANDOMLY
        CTraffic::AttachCarToRoadNodes(vehicle);
        driver.m_nMission = MISSION_CRUISE;
        driver.m_nCruiseSpeed = std::min(driver.m_nCruiseSpeed, kGoToCruiseSpeed);
        return 0;
    case 169:  // CAR_SET_IDLE
        driver.m_nMission = MISSION_NONE;
        return 0;
    case 170: {  // GET_CAR_COORDINATES
        // The three results replace the operands from slot 0 on, so x overwrites the car handle.
        const CVector& at = vehicle->matrix.position;
        SetFloatArg(0, at.x), SetFloatArg(1, at.y), SetFloatArg(2, at.z);
        StoreResults(3);
        return 0;
    }
    case 171: {  // SET_CAR_COORDINATES
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        const CVector point(x, y, PlacedZ(vehicle, x, y, FloatArg(3)));
        vehicle->MoveTo(point.x, point.y, point.z);
        // The vehicle may have been at rest and marked static where it stood; the mark does not go
        // with it to the new place.
        vehicle->flags.isStatic = false;
        CTheScripts::ClearSpaceForMissionEntity(point, vehicle);
        return 0;
    }
    case 172:  // IS_CAR_STILL_ALIVE
        UpdateCompareFlag(!IsWreckedOrDrowned(vehicle));
        return 0;
    case 281:  // IS_CAR_DEAD
        UpdateCompareFlag(IsWreckedOrDrowned(vehicle));
        return 0;
    case 173: {  // SET_CAR_CRUISE_SPEED
        float speed = FloatArg(1);
        // The operand is capped by what the model can reach. A top velocity of 0.75 gives a cap of
        // 45, so a wanted speed of 60 is stored as 45. Without a handling record, the byte's own
        // range is the one limit.
        if (vehicle->m_pHandling != nullptr)
            speed = std::min(speed, vehicle->m_pHandling->m_transmission.m_fMaxVelocity * kTopSpeedToCruise);
        driver.m_nCruiseSpeed = CruiseByte(std::trunc(speed));
        return 0;
    }
    case 174:  // SET_CAR_DRIVING_STYLE
        driver.m_nDriveStyle = static_cast<int8_t>(IntArg(1));
        return 0;
    case 175:  // SET_CAR_MISSION
        driver.m_nMission = static_cast<int8_t>(IntArg(1));
        driver.m_nBlockedSince = CTimer::timeInMilliseconds;
        vehicle->m_bEngineOn = true;
        return 0;
    case 309:  // LOCK_CAR_DOORS
    case 522:  // LOCK_CAR_DOORS_STATE
        vehicle->m_nDoorLock = IntArg(1);
        return 0;
    case 311: {  // IS_CAR_MODEL
        int32_t model = 0;
        // ResolveModel must succeed before the comparison counts; otherwise an operand that
        // resolves to nothing could match through the initial 0.
        UpdateCompareFlag(CTheScripts::ResolveModel(IntArg(1), model) && vehicle->modelIndex == model);
        return 0;
    }
    case 350:  // IS_CAR_IN_AIR
        // Looks at the wheels and so is false for anything but a car. IS_CAR_IN_AIR_PROPER counts
        // contacts instead, works for every kind, and is false for a car lying on its roof with
        // contacts though no wheel touches.
        UpdateCompareFlag(car != nullptr && car->m_nWheelsOnGround == 0);
        return 0;
    case 372:  // GET_CAR_HEADING
        SetFloatArg(0, HeadingDegrees(vehicle));
        StoreResults(1);
        return 0;
    case 373:  // SET_CAR_HEADING
        // Scripts give degrees and TurnToHeading takes radians: 90 becomes about 1.571.
        vehicle->TurnToHeading(FloatArg(1) * kPi / 180.0f);
        return 0;
    case 389:  // IS_CAR_HEALTH_GREATER
        UpdateCompareFlag(vehicle->m_fHealth > static_cast<float>(IntArg(1)));
        return 0;
    case 399:  // IS_CAR_STUCK_ON_ROOF
        UpdateCompareFlag(CFlippedCarWatch::IsFlipped(handle));
        return 0;
    case 400:  // ADD_FLIPPED_CAR_WATCH
        CFlippedCarWatch::Add(handle);
        return 0;
    case 401:  // REMOVE_FLIPPED_CAR_WATCH
        CFlippedCarWatch::Remove(handle);
        return 0;
    case 449:  // IS_CAR_STOPPED
        UpdateCompareFlag(CTheScripts::IsVehicleStopped(vehicle));
        return 0;
    case 489:  // GET_NUMBER_OF_PASSENGERS
        SetIntArg(0, vehicle->m_nPassengerCount);
        StoreResults(1);
        return 0;
    case 490:  // GET_MAXIMUM_NUMBER_OF_PASSENGERS
        SetIntArg(0, vehicle->m_nMaxPassengers);
        StoreResults(1);
        return 0;
    case 492:  // SET_CAR_HEAVY
        vehicle->physicalFlags.heavyInImpacts = on;
        return 0;
    case 499:  // IS_CAR_IN_AIR_PROPER
        UpdateCompareFlag(vehicle->contactCount == 0);
        return 0;
    case 500:  // IS_CAR_UPSIDEDOWN
        // The up axis has z 1 when the vehicle is level and -1 when it is fully inverted, so -0.97
        // accepts a tilt of about 14 degrees from inverted. IS_CAR_UPRIGHT accepts up to 90
        // degrees from level. A vehicle at -0.5 is neither upside down nor upright.
        UpdateCompareFlag(vehicle->matrix.GetUp().z <= -0.97f);
        return 0;
    case 525:  // IS_CAR_UPRIGHT
        UpdateCompareFlag(vehicle->matrix.GetUp().z >= 0.0f);
        return 0;
    case 523:  // EXPLODE_CAR
        vehicle->BlowUp(nullptr);
        return 0;
    case 534:  // SET_TAXI_LIGHTS
        if (car != nullptr)
            car->SetMarkerLight(on);
        return 0;
    case 544:  // HAS_CAR_BEEN_ARMED_WITH_BOMB
        UpdateCompareFlag(car != nullptr && car->m_nBombType != CCar::kBombNone);
        return 0;
    case 552:  // IS_CAR_ARMED_WITH_BOMB
        // A vehicle that is not a car counts as carrying no bomb, so a boat matches an operand
        // equal to kBombNone.
        UpdateCompareFlag((car != nullptr ? car->m_nBombType : CCar::kBombNone) == IntArg(1));
        return 0;
    case 578:  // ARM_CAR_WITH_BOMB
        if (car != nullptr) {
            // The low three bits of the operand are kept, so 9 arms the car with type 1. The bomb
            // is credited to the focused player's ped, whichever thread gave the command.
            car->m_nBombType = static_cast<uint8_t>(IntArg(1) & 7);
            car->m_pBombOwner = gPlayers[FocusPlayerIndex].ped;
        }
        return 0;
    case 548:  // SET_CAR_HEALTH
        vehicle->m_fHealth = static_cast<float>(IntArg(1));
        return 0;
    case 551:  // GET_CAR_HEALTH
        SetIntArg(0, FloatToInt(vehicle->m_fHealth));
        StoreResults(1);
        return 0;
    case 553:  // CHANGE_CAR_COLOUR
        if (IntArg(1) >= kColourCount || IntArg(2) >= kColourCount)
            TraceMessage("CHANGE_CAR_COLOUR - Colours must be less than %d", kColourCount);
        vehicle->m_nPrimaryColour = static_cast<uint8_t>(IntArg(1));
        vehicle->m_nSecondaryColour = static_cast<uint8_t>(IntArg(2));
        return 0;
    case 574:  // SET_CAR_ENTITY_FLAG_2_5
        vehicle->flags.ignoresLightLevel = on;
        return 0;
    case 660:  // SET_CAR_FLAG_5_OFF
        // The flag is the inverse of the operand: a non-zero operand clears it and 0 sets it.
        // SWITCH_VEHICLE_WEAPONS below inverts its flag in the same way.
        if (car != nullptr)
            car->m_bGarageFlag5 = !on;
        return 0;
    case 820:  // SET_CAR_FLAG_0_6
        if (car != nullptr)
            car->m_bCarFlag6 = on;
        return 0;
    case 924:  // SET_CAR_WATERTIGHT
        if (car != nullptr)
            car->m_bOccupantsSafeInWater = on;
        return 0;
    case 1005:  // SET_FLIPPED_CAR_NOT_DAMAGED
        if (car != nullptr)
            car->m_bNoUpsideDownDamage = on;
        return 0;
    case 1103:  // SET_CAR_DAMAGE_FACTOR_FLAG
        if (car != nullptr)
            car->m_bReducedPartDamage = on;
        return 0;
    case 661:  // IS_CAR_A_TAXI
        UpdateCompareFlag(std::find(std::begin(kTaxiModels), std::end(kTaxiModels), vehicle->modelIndex) !=
                          std::end(kTaxiModels));
        return 0;
    case 668:  // IS_BOAT
        UpdateCompareFlag(boat != nullptr);
        return 0;
    case 682:  // SET_CAR_ONLY_DAMAGED_BY_PROOF_BIT4
        vehicle->flags.onlyDamagedByPlayer = on;
        return 0;
    case 684:  // SET_CAR_PROOFS
        // Operands 1 to 5 each set or clear their own flag, so one command replaces all five
        // proofs and a script has to repeat those it wants to keep.
        vehicle->flags.bulletProof = IntArg(1) != 0;
        vehicle->flags.fireProof = IntArg(2) != 0;
        vehicle->flags.explosionProof = IntArg(3) != 0;
        vehicle->flags.collisionProof = IntArg(4) != 0;
        vehicle->flags.meleeProof = IntArg(5) != 0;
        return 0;
    case 703:  // IS_CAR_IN_WATER
        UpdateCompareFlag(vehicle->physicalFlags.isInWater);
        return 0;
    case 714:  // IS_CAR_ON_SCREEN
        UpdateCompareFlag(script::IsEntityOnScreen(vehicle));
        return 0;
    case 722:  // SET_CAR_FLAG_BYTE2_BIT4
        vehicle->m_bSteerWobble = on;
        return 0;
    case 723: {  // BOAT_GOTO_COORDS
        const float x = FloatArg(1);
        const float y = FloatArg(2);
        float z = FloatArg(3);
        // The water's level is tried first when z is -100 or less; where there is no water, the
        // ground's height is used. A higher z is kept as given. No centre height is added, unlike
        // for CAR_GOTO_COORDINATES.
        if (z <= -100.0f && !CWaterLevels::GetLevelWithWaves(x, y, z, &z, false))
            z = script::GroundZ(x, y, z);
        driver.m_vecDestination = CVector(x, y, z);
        driver.m_nMission = MISSION_BOAT_GOTO;
        vehicle->status = STATUS_PHYSICS;
        vehicle->m_bEngineOn = true;
        // An anchored boat is released along with the order to move; BOAT_STOP does not set the
        // anchor again.
        if (boat != nullptr)
            boat->m_bAnchored = false;
        return 0;
    }
    case 724:  // BOAT_STOP
        driver.m_nMission = MISSION_NONE;
        vehicle->status = STATUS_PHYSICS;
        driver.m_nCruiseSpeed = 0;
        return 0;
    case 731:  // SET_BOAT_CRUISE_SPEED
        driver.m_nCruiseSpeed = CruiseByte(std::trunc(FloatArg(1)));
        return 0;
    case 739:  // GET_CAR_SPEED
        // A move speed of 0.5 is reported to the script as 25.
        SetFloatArg(0, vehicle->moveSpeed.Magnitude() * 50.0f);
        StoreResults(1);
        return 0;
    case 760:    // GET_CAR_FORWARD_X
    case 761: {  // GET_CAR_FORWARD_Y
        const CVector& forward = vehicle->matrix.forward;
        // Dividing by the length across the ground leaves a unit direction whatever the pitch: a
        // forward axis of (0.6, 0, 0.8) gives 0.6 / 0.6 = 1 for x and 0 for y.
        const float across = std::sqrt(forward.x * forward.x + forward.y * forward.y);
        const float part = command == 760 ? forward.x : forward.y;
        // A vehicle standing on its nose has no heading across the ground: 0.
        SetFloatArg(0, across > 0.0f ? part / across : 0.0f);
        StoreResults(1);
        return 0;
    }
    case 795:  // IS_FIRST_CAR_COLOUR
        UpdateCompareFlag(vehicle->m_nPrimaryColour == IntArg(1));
        return 0;
    case 796:  // IS_SECOND_CAR_COLOUR
        UpdateCompareFlag(vehicle->m_nSecondaryColour == IntArg(1));
        return 0;
    case 798:  // HAS_CAR_BEEN_DAMAGED_BY_WEAPON
        UpdateCompareFlag(vehicle->m_nLastDamageKind == IntArg(1));
        return 0;
    case 1128:  // CLEAR_CAR_LAST_WEAPON_DAMAGE
        vehicle->m_nLastDamageKind = CVehicle::kNoDamageKind;
        return 0;
    case 803:  // ANCHOR_BOAT
        if (boat != nullptr)
            boat->m_bAnchored = on;
        return 0;
    case 805:  // START_CAR_FIRE
        SetIntArg(0, CFires::StartScriptFire(vehicle->matrix.position, vehicle, kScriptFireStrength, 0));
        StoreResults(1);
        return 0;
    case 812:    // SET_CAR_RAM_CAR
    case 813: {  // SET_CAR_BLOCK_CAR
        // The second handle is looked up and traced like the first. If it names no vehicle, the
        // car keeps the mission it had.
        if (CVehicle* target = script::VehicleOfOperand(*this, IntArg(1))) {
            if (command == 812)
                CVehicleAI::StartTargetMissionA(vehicle, target);
            else
                CVehicleAI::StartTargetMissionB(vehicle, target);
        }
        return 0;
    }
    case 819:  // RESERVED_819
        return 0;
    case 824:  // SET_CAR_VISIBLE
        vehicle->flags.isVisible = on;
        return 0;
    case 899:  // IS_CAR_SIREN_ON
        UpdateCompareFlag(vehicle->m_bSirenOrAlarm != 0);
        return 0;
    case 919:  // SWITCH_CAR_SIREN
        vehicle->m_bSirenOrAlarm = on ? 1 : 0;
        return 0;
    case 927: {  // TURN_CAR_TO_FACE_COORD
        const CVector& at = vehicle->matrix.position;
        float heading = ArcTangentXY(at.x - FloatArg(1), at.y - FloatArg(2)) + kPi * 0.5f;
        // Adding the quarter turn can push the angle past a full circle: 2.25 pi comes back to
        // 0.25 pi.
        if (heading > 2.0f * kPi)
            heading -= 2.0f * kPi;
        vehicle->TurnToHeading(heading);
        return 0;
    }
    case 930:  // SET_CAR_STATUS
        // The low five bits of the operand are kept, so 33 gives status 1.
        vehicle->status = static_cast<uint8_t>(IntArg(1) & 31);
        return 0;
    case 939:  // SET_CAR_STRONG
        vehicle->m_bScriptFlag0 = on;
        return 0;
    case 969:  // IS_CAR_VISIBLY_DAMAGED
        UpdateCompareFlag(vehicle->m_bScriptFlag1);
        return 0;
    case 972:  // ADD_STUCK_CAR_CHECK
        CStuckCarWatch::Add(handle, FloatArg(1), IntArg(2));
        return 0;
    case 973:  // REMOVE_STUCK_CAR_CHECK
        CStuckCarWatch::Remove(handle);
        return 0;
    case 974:  // IS_CAR_STUCK
        UpdateCompareFlag(CStuckCarWatch::IsStuck(handle));
        return 0;
    case 1011:  // GET_CAR_COLOURS
        SetIntArg(0, vehicle->m_nPrimaryColour);
        SetIntArg(1, vehicle->m_nSecondaryColour);
        StoreResults(2);
        return 0;
    case 1013:  // SET_CAR_CAN_BE_DAMAGED
        // A fire already burning on the car is put out before damage is switched off.
        if (!on)
            vehicle->ExtinguishCarFire();
        vehicle->m_bCanBeDamaged = on;
        return 0;
    case 1019:  // SET_CAR_STAYS_IN_CURRENT_LEVEL
        // On pins the vehicle to the level at its present position, read once at this moment; off
        // stores 0.
        vehicle->level = on ? static_cast<uint16_t>(CZoneSet::LevelAt(vehicle->matrix.position)) : 0;
        return 0;
    case 1102:  // SET_CAR_LEVEL
        vehicle->level = on ? kAnyLevel : static_cast<uint16_t>(CZoneSet::LevelAt(vehicle->matrix.position));
        return 0;
    case 1042:  // SWITCH_VEHICLE_WEAPONS
        vehicle->m_bGunFlag = !on;
        return 0;
    case 1045: {  // IS_CAR_DOOR_CLOSED
        const int32_t door = IntArg(1);
        // A missing door does not count as closed, whatever IsDoorClosed says of it.
        UpdateCompareFlag(!vehicle->IsDoorMissing(door) && vehicle->IsDoorClosed(door));
        return 0;
    }
    case 1059:  // SET_CAR_TRACTION
        if (car != nullptr)
            car->m_fAITractionFactor = FloatArg(1);
        return 0;
    case 1064:  // SET_CAR_AVOID_MARKED_NODES
    case 1126: {  // SET_CAR_DRIVING_FLAG_3_OFF
        // Two commands share this step with opposite senses: 1064 sets its bit for a non-zero
        // operand, 1126 clears its bit for one. The other bits of the flags keep their values.
        const uint8_t bit = command == 1064 ? CAutoDriver::kAvoidClosedNodes : CAutoDriver::kKeepToLaneZero;
        const bool set = command == 1064 ? on : !on;
        driver.m_nAiFlags = static_cast<uint8_t>(set ? driver.m_nAiFlags | bit : driver.m_nAiFlags & ~bit);
        return 0;
    }
    case 1073:  // IS_CAR_PASSENGER_SEAT_FREE
        UpdateCompareFlag(script::IsPassengerSeatFree(vehicle, IntArg(1)));
        return 0;
    case 1074: {  // GET_CHAR_IN_CAR_PASSENGER_SEAT
        const int32_t seat = IntArg(1);
        // The seat is bounded both by what the vehicle takes and by the length of the array, so
        // the index stays inside m_apPassengers. A seat outside the range, a negative one
        // included, gives -1 just like an empty seat.
        const int32_t seats = std::min<int32_t>(vehicle->m_nMaxPassengers, CVehicle::kPassengerSeats);
        const CPed* ped = seat >= 0 && seat < seats ? vehicle->m_apPassengers[seat] : nullptr;
        SetIntArg(0, ped ? static_cast<int32_t>(CPools::GetPedHandle(ped)) : -1);
        StoreResults(1);
        return 0;
    }
    case 1089:  // GET_CAR_MODEL
        SetIntArg(0, vehicle->modelIndex);
        StoreResults(1);
        return 0;
    case 1104:  // ROUTE_CAR_TO_PLAYER
        // Without a ped there is no position to route to, and the car is left alone. Otherwise
        // just the target and route change; the mission, engine and cruise speed stay as they
        // were, unlike in SendVehicleToPoint.
        if (CPlayerState& player = gPlayers[FocusPlayerIndex]; player.ped != nullptr) {
            CVector at;
            player.GetPos(at);
            CTraffic::SetCarTargetAndRoute(vehicle, at.x, at.y, at.z);
        }
        return 0;
    case 1119:  // SET_ALL_OCCUPANTS_OF_CAR_LEAVE_CAR
        // Seat -1 stands for the driver, which lets one loop serve the driver and the passengers;
        // empty seats are skipped.
        for (int32_t seat = -1; seat < CVehicle::kPassengerSeats; seat++) {
            CPed* ped = seat < 0 ? vehicle->m_pDriver : vehicle->m_apPassengers[seat];
            if (ped != nullptr) {
                ped->ClearPedFlag(PEDFLAG_D7);
                ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, vehicle);
            }
        }
        return 0;
    case 1132:  // GET_DRIVER_OF_CAR
        SetIntArg(0, vehicle->m_pDriver ? static_cast<int32_t>(CPools::GetPedHandle(vehicle->m_pDriver)) : -1);
        StoreResults(1);
        return 0;
    case 1143:    // SET_CAR_TEMP_ACTION_3
    case 1144:    // SET_CAR_TEMP_ACTION_4
    case 1145: {  // SET_CAR_TEMP_ACTION_5
        // Relies on three consecutive values in the enumeration: 1143 adds 0, 1144 adds 1 and 1145
        // adds 2. Reordering those values would change what scripts get.
        driver.m_nTempAction = static_cast<int8_t>(TEMPACT_HANDBRAKE_TURN_NEG + (command - 1143));
        // The operand is a duration in milliseconds: 1500 given at time 10000 ends the action at
        // 11500.
        driver.m_nTempActionEnd = CTimer::timeInMilliseconds + static_cast<uint32_t>(IntArg(1));
        return 0;
    }
    default:
        return -1;
    }
}

// Handles the commands that ProcessCarCommand passes on before reading anything, so each case
// collects its own operands and checks for a fault itself.
int8_t CScriptThread::ProcessCarWideCommand(int32_t command)
{
    switch (command) {
    case 165: {  // CREATE_CAR
        CollectArguments(4);
        if (mFaulted)
            return 0;
        CVehicle* vehicle = script::CreateMissionVehicle(*this, IntArg(0), FloatArg(1), FloatArg(2), FloatArg(3));
        SetIntArg(0, vehicle ? static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)) : -1);
        StoreResults(1);
        return 0;
    }
    case 217:    // STORE_CAR_CHAR_IS_IN
    case 218: {  // STORE_CAR_PLAYER_IS_IN
        CollectArguments(1);
        if (mFaulted)
            return 0;
        CPed* ped = nullptr;
        if (command == 217) {
            ped = script::PedOfOperand(*this, IntArg(0));
        } else if (CPlayerState* player = script::PlayerOfOperand(*this, IntArg(0))) {
            ped = player->ped;
        }
        CVehicle* vehicle = ped ? SeatedVehicle(ped) : nullptr;
        const int32_t handle = vehicle ? static_cast<int32_t>(CPools::GetVehicleHandle(vehicle)) : -1;
        // The remembered car changes for a mission thread with a valid ped whose car differs from
        // it. Suppose car 5 is stored and the ped sits in car 9: 5 is given back if it was taken
        // from the traffic or a car park, then 9 is stored and, if it is such a car itself, taken.
        // A ped on foot has handle -1, so car 5 is given back and nothing is remembered.
        if (missionThread && ped != nullptr && handle != CTheScripts::storedCarHandle) {
            CVehicle* stored = CTheScripts::storedCarHandle == -1
                                   ? nullptr
                                   : CPools::GetVehicle(static_cast<PoolHandle>(CTheScripts::storedCarHandle));
            if (stored != nullptr) {
                CTraffic::ForgetKeptVehicle(stored);
                // The flag tells whether the stored car was borrowed here. A car the mission had
                // made or taken by other means has the flag at 0 and stays the mission's when
                // replaced.
                if (stored->m_nCreationType == VEHICLE_CREATION_MISSION && CTheScripts::releaseReplacedMissionCar) {
                    SetCreationType(stored, VEHICLE_CREATION_TRAFFIC);
                    stored->m_bRemovalExempt = false;
                    // Uses the old handle, so it has to run before storedCarHandle is overwritten
                    // below.
                    script::GiveUpFromMission(*this, CTheScripts::storedCarHandle, CLEANUP_VEHICLE);
                }
            }
            CTheScripts::storedCarHandle = handle;
            if (vehicle != nullptr) {
                if (vehicle->m_nCreationType == VEHICLE_CREATION_TRAFFIC ||
                    vehicle->m_nCreationType == VEHICLE_CREATION_PARKED) {
                    TakeVehicle(*this, vehicle);
                    // Remembers that this car was borrowed, so that a later store may hand it back
                    // to the traffic.
                    CTheScripts::releaseReplacedMissionCar = 1;
                } else {
                    CTheScripts::releaseReplacedMissionCar = 0;
                }
            }
        }
        // The result is the remembered car, not necessarily the one the ped sits in: outside a
        // mission thread, or without a ped, it is whatever was stored before.
        SetIntArg(0, CTheScripts::storedCarHandle);
        StoreResults(1);
        return 0;
    }
    case 561:  // SWITCH_SPECIAL_HELI
        CollectArguments(1);
        if (!mFaulted)
            CHelicopter::ActivatePoliceScriptHeli(IntArg(0) != 0);
        return 0;
    case 807:    // GET_RANDOM_CAR_OF_TYPE_IN_AREA
    case 808: {  // GET_RANDOM_CAR_OF_TYPE_IN_ZONE
        script::WalkArea area;
        bool known = true;
        if (command == 807) {
            CollectArguments(5);
            area.x1 = FloatArg(0), area.y1 = FloatArg(1), area.x2 = FloatArg(2), area.y2 = FloatArg(3);
        } else {
            // The zone is read by its own call, after which the model arrives in slot 0; it is
            // moved to slot 4, where the other command has it, so that both can share the search
            // below. The model is read even if the zone is unknown, which keeps the script at the
            // right place.
            area.zone = ReadZoneOperand("a random car of a zone no zone is named");
            known = area.zone != nullptr;
            CollectArguments(1);
            SetIntArg(4, IntArg(0));
        }
        if (mFaulted)
            return 0;
        SetIntArg(0, known ? TakeRandomCar(*this, area, IntArg(4)) : -1);
        StoreResults(1);
        return 0;
    }
    case 965: {  // CREATE_RANDOM_CAR_FOR_CAR_PARK
        CollectArguments(4);
        // The operands are consumed before the limit is tested, so a full street skips the car
        // without upsetting the script. At 30 traffic cars none is made.
        if (mFaulted || CTraffic::trafficCount >= kMaxRandomForCarPark)
            return 0;
        // The random number is scaled to a place in the ring, so 16384 starts halfway round.
        // Starting at a random place keeps the first suitable model in the ring from being chosen
        // each time.
        const int32_t start = static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f *
                                                   CModelStreamer::kCarModelRingPlaces);
        int32_t model = -1;
        for (int32_t i = 0; i < CModelStreamer::kCarModelRingPlaces && model < 0; i++) {
            // The modulo wraps the walk past the end of the ring, so each place is tried once at
            // most; the loop stops at the first model a car park takes.
            const int32_t candidate = CModelStreamer::carModelRing[(start + i) % CModelStreamer::kCarModelRingPlaces];
            if (candidate < 0)
                continue;  // an empty place of the ring
            const CModelInfo* info = CModelInfoStore::GetModelInfo(candidate);
            if (info == nullptr || info->kind != MODEL_KIND_VEHICLE ||
                static_cast<const CVehicleModelInfo*>(info)->vehicleKind != VEHICLE_KIND_CAR)
                continue;
            bool known = false;
            if (script::IsCarParkModel(candidate, known))
                model = candidate;
            else if (!known)
                TraceMessage("CREATE_RANDOM_CAR_FOR_CAR_PARK - Unknown car model %d\n", candidate);
        }
        if (model < 0)
            return 0;
        // Made as traffic, so it goes on no mission's cleanup list and the script gets no handle
        // back. The model was checked to be a car's above, which is why CCar can be made directly.
        auto* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
        if (car == nullptr) {
            Refuse("a car park's car to make while the vehicle pool is full");
            return 0;
        }
        // The z operand is taken as it stands, with the ride height added; the rule that -100
        // means the ground does not apply here.
        const CVector at(FloatArg(0), FloatArg(1), FloatArg(2) + car->GetRideHeight());
        car->TurnToHeading(FloatArg(3) * kPi / 180.0f);
        car->matrix.position = at;
        CTheScripts::ClearSpaceForMissionEntity(at, car);
        car->status = STATUS_ABANDONED;
        // The opposite of CreateMissionVehicle: this car may be removed again like other traffic.
        car->m_bRemovalExempt = false;
        car->m_bEngineOn = false;
        car->m_bLongRemovalRange = true;  // parked
        CTraffic::AttachCarToRoadNodes(car);
        car->m_autoDriver.m_nMission = MISSION_NONE;
        car->m_autoDriver.m_nCruiseSpeed = kNewCarCruiseSpeed;
        CWorld::AddEntity(car);
        return 0;
    }
    case 1149: {  // GET_NUMBER_OF_SEATS_IN_MODEL
        CollectArguments(1);
        if (mFaulted)
            return 0;
        int32_t model = 0;
        const bool named = CTheScripts::ResolveModel(IntArg(0), model);
        // The extra one is the driver's seat: a model with 3 passengers has 4 seats. A model that
        // cannot be resolved gives -1.
        SetIntArg(0, named ? CVehicleModelInfo::GetMaximumNumberOfPassengers(model) + 1 : -1);
        StoreResults(1);
        return 0;
    }
    default:
        return -1;
    }
}
