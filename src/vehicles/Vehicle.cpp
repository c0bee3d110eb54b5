/*
 * Carries what the vehicle kinds share: creation and teardown, weapon damage and the timed
 * blow-up, the seats and their occupants, state tests, and packing of flags. Damage runs through
 * InflictWeaponDamage, which lowers health and at 0 either blows the vehicle up at once or starts
 * a countdown that UpdateBlowUpCountdown finishes. Seating keeps the passenger array and its count
 * in step, and the seat and door tests read both. Sound and blips are reached through one shared
 * set of links, which the constructor already calls, so SetLinks belongs before the first vehicle.
 * SetAside and PutBack form a pair around the loss of the render instance.
 */
#include "vehicles/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

CVehicleLinks CVehicle::sLinks;

namespace {

// The damage kinds (eDamageKind) the weapon damage tells apart: the weapon types 0..13, then the
// vehicle and blast kinds.
constexpr int32_t kDamageUnarmed = WEAPONTYPE_UNARMED;
constexpr int32_t kDamageBat = WEAPONTYPE_BASEBALLBAT;
constexpr int32_t kDamageHitByVehicle = 16;
constexpr int32_t kDamageExplosion = 18;
constexpr int32_t kDamageDriveBy = 19;
constexpr int32_t kDamageDestroyedWithVehicle = 22;

constexpr float kAbandonHealth = 200.0f;     // random traffic hit below this is left by its crew
constexpr float kEngineFireHealth = 250.0f;  // a car hit below this loses its engine
constexpr uint32_t kEngineBurning = 225;     // the engine status of that
// Statuses above this count as burning when a fire is put out: 225 drops to 215, while 224 and
// below are left alone.
constexpr uint32_t kEngineStopsBurning = 224;
constexpr uint32_t kEngineExtinguished = 215;
// Lies above kEngineFireHealth, so a car that was put out can cross that limit again and catch
// fire anew.
constexpr float kExtinguishedHealth = 300.0f;

constexpr uint32_t kOpenTopFlag = 0x2000;  // handling model flag: no roof unless one is fitted
constexpr uint8_t kRoofComponent = 0;

// A random car damaged while cruising drives off when its random number is below this (of 65536):
// always, for an entity's random number is 0..32767.
constexpr uint16_t kFleeChance = 35000;

// The car's door of passenger seats 0, 1 and 2, and the doors-in-use bit of a door.
constexpr int16_t kSeatDoors[3] = {11, 16, 12};
// Gives 0 for a door without a bit, so masking with it finds such a door never in use. Seat 1 has
// door 16, which is bit value 2.
uint8_t DoorBit(int16_t door)
{
    switch (door) {
    case 15:
        return 1;
    case 16:
        return 2;
    case 11:
        return 4;
    case 12:
        return 8;
    default:
        return 0;
    }
}

// Whole milliseconds of `perStep` x the frame's time step, never below 0.
int32_t FrameMilliseconds(float perStep)
{
    // With a time step of 1, 16.666666 rounds to 17 and 20 stays 20. A product below 0.5 rounds to
    // 0, so a timer stands still for that frame. The floor at 0 keeps a negative step from
    // lengthening a countdown.
    return std::max(0, static_cast<int32_t>(std::lround(perStep * CTimer::timeStep)));
}

}  // namespace

void CVehicle::SetLinks(const CVehicleLinks& links)
{
    sLinks = links;
}

// ---- construction and destruction -----------------------------------------------------------------

CVehicle::CVehicle(uint8_t creationType)
    : m_autoDriver(CTimer::timeInMilliseconds), m_nCreationType(creationType)
{
    type = ENTITY_TYPE_VEHICLE;
    // The destructor makes the matching call with true, so each vehicle passes through the counts
    // once on the way in and once on the way out.
    CTraffic::UpdateCarCounts(this, false);
    // A negative result means there is no audio entity; it is then neither activated here nor
    // destroyed later.
    audioEntity = sLinks.CreateAudioEntity(kAudioEntityType, this);
    if (audioEntity >= 0)
        sLinks.SetAudioEntityActive(audioEntity, true);
    m_nRadioStation = static_cast<uint8_t>(GetRandomNumber() % 10);
}

CVehicle::~CVehicle()
{
    m_nAlarmTimer = 0;
    if (audioEntity >= 0)
        sLinks.DestroyAudioEntity(audioEntity);
    audioEntity = CVehicleLinks::kNoAudioEntity;

    // Blips are found by pool handle, so this must happen while the vehicle still holds its slot.
    // A vehicle outside the pool has no handle to look up.
    if (CPools::CVehiclePool* pool = CPools::GetVehiclePool(); pool && pool->Holds(this))
        sLinks.RemoveEntityBlips(kBlipKindVehicle, static_cast<int32_t>(pool->GetHandle(this)));

    // Occupants go with their vehicle: every seat, not only those of the model (a train seats its
    // passengers past them). A ped marked for deletion leaves its seat itself.
    if (CPed* driver = m_pDriver)
        driver->MarkForDeletion();
    for (CPed* passenger : m_apPassengers) {
        if (passenger)
            passenger->MarkForDeletion();
    }

    if (m_pFire)
        m_pFire->Extinguish();
    // The player's copied collision model outlives the car that used it; the next one copies
    // into it again.
    for (CPlayerState& player : gPlayers) {
        if (player.borrowingVehicle == this)
            player.borrowingVehicle = nullptr;
    }
    CTraffic::UpdateCarCounts(this, true);
    // A vehicle that goes while still on duty gives its place in the duty count back; clearing the
    // flag ties the decrement to one use.
    if (m_bAmbulanceOnDuty) {
        CTraffic::ambulancesOnDuty--;
        m_bAmbulanceOnDuty = false;
    }
    if (m_bFireTruckOnDuty) {
        CTraffic::fireEnginesOnDuty--;
        m_bFireTruckOnDuty = false;
    }
}

void CVehicle::AssignModel(int32_t model)
{
    // The base call comes first because creating the instance is what fills the chosen components
    // read below. They are shared statics, so another instance created in between would replace
    // them.
    CEntity::AssignModel(model);
    // The extras are those the model's instance creation chose for this vehicle; without a new
    // instance there are none (the bytes would still hold another vehicle's choice).
    m_nExtraComponent1 = renderObject ? CVehicleModelInfo::chosenComponent1 : kNoExtraComponent;
    m_nExtraComponent2 = renderObject ? CVehicleModelInfo::chosenComponent2 : kNoExtraComponent;
    // The clamp keeps the model's figure within the seat array, whatever the model data says.
    m_nMaxPassengers =
        static_cast<uint8_t>(std::clamp(CVehicleModelInfo::GetMaximumNumberOfPassengers(model), 0, kPassengerSeats));
}

// Gives up the audio entity and the render instance while the vehicle record itself lives on.
// PutBack makes both again from the model index and the extras that stay in the record.
void CVehicle::SetAside()
{
    if (audioEntity >= 0)
        sLinks.DestroyAudioEntity(audioEntity);
    audioEntity = CVehicleLinks::kNoAudioEntity;
    DestroyRenderObject();
    // The frame pointers refer into the instance just destroyed, so they are nulled at once. Each
    // cast relies on m_nVehicleKind naming the object's real class.
    const auto forget = [](auto& frames) { std::fill(std::begin(frames), std::end(frames), nullptr); };
    switch (m_nVehicleKind) {
    case VEHICLE_KIND_CAR:
        forget(static_cast<CCar*>(this)->m_apComponentFrames);
        break;
    case VEHICLE_KIND_BOAT:
        forget(static_cast<CBoat*>(this)->m_apModelFrames);
        break;
    case VEHICLE_KIND_TRAIN:
        forget(static_cast<CTrain*>(this)->m_apDoorFrames);
        break;
    case VEHICLE_KIND_HELICOPTER:
        forget(static_cast<CHelicopter*>(this)->m_apComponents);
        break;
    default:
        break;
    }
}

void CVehicle::PutBack()
{
    // AssignModel works the seat count out from the model again, so the vehicle's own count is
    // held here and restored afterwards.
    const uint8_t seats = m_nMaxPassengers;
    // The instance fits the extras the vehicle had (-1 fits none).
    const auto forced = [](uint8_t extra) { return extra == kNoExtraComponent ? int8_t(-1) : static_cast<int8_t>(extra); };
    // The forced extras must be set before AssignModel, which creates the instance and then
    // overwrites the two members read here.
    CVehicleModelInfo::forcedComponent1 = forced(m_nExtraComponent1);
    CVehicleModelInfo::forcedComponent2 = forced(m_nExtraComponent2);
    AssignModel(modelIndex);
    // The forced values are shared by all vehicles; left in place they would decide the extras of
    // the next one created.
    CVehicleModelInfo::forcedComponent1 = CVehicleModelInfo::kNoForcedComponent;
    CVehicleModelInfo::forcedComponent2 = CVehicleModelInfo::kNoForcedComponent;
    m_nMaxPassengers = seats;
    audioEntity = sLinks.CreateAudioEntity(kAudioEntityType, this);
    if (audioEntity >= 0)
        sLinks.SetAudioEntityActive(audioEntity, true);
}

// ---- the vehicle's own operations ---------------------------------------------------------------

void CVehicle::GetComponentWorldPosition(int32_t, CVector&)
{}

void CVehicle::OpenDoor(int32_t, int32_t, float)
{}

void CVehicle::ForgetPed(CEntity*)
{}

void CVehicle::BlowUp(CEntity*)
{}

float CVehicle::GetRideHeight()
{
    return GetCentreHeight();
}

// ---- damage ---------------------------------------------------------------------------------------

void CVehicle::InflictWeaponDamage(CEntity* culprit, int32_t kind, float amount)
{
    // The refusals come first, and each returns before health, the last damage kind or the wanted
    // level is touched. A hit stopped by a proof therefore leaves no trace at all.
    if (!m_bCanBeDamaged)
        return;
    CPlayerPed* player = GetPlayerPed();
    // Only the player's ped or vehicle may hurt it; no culprit is neither.
    const bool byPlayer = culprit && (culprit == player || culprit == GetPlayerVehicle());
    if (flags.onlyDamagedByPlayer && !byPlayer)
        return;

    // Each proof covers a group of kinds, so a new damage kind has to be added to its group here
    // or it falls to the default and gets through.
    switch (kind) {
    case kDamageUnarmed:
    case kDamageBat:
        if (flags.meleeProof)
            return;
        break;
    case WEAPONTYPE_COLT45:
    case WEAPONTYPE_UZI:
    case WEAPONTYPE_SHOTGUN:
    case WEAPONTYPE_AK47:
    case WEAPONTYPE_M16:
    case WEAPONTYPE_SNIPERRIFLE:
    case WEAPONTYPE_HELICANNON:
    case kDamageDriveBy:
        if (flags.bulletProof)
            return;
        break;
    case WEAPONTYPE_ROCKETLAUNCHER:
    case WEAPONTYPE_MOLOTOV:
    case WEAPONTYPE_GRENADE:
    case kDamageExplosion:
        if (flags.explosionProof)
            return;
        break;
    case WEAPONTYPE_FLAMETHROWER:
        if (flags.fireProof)
            return;
        break;
    case kDamageHitByVehicle:
        if (flags.collisionProof)
            return;
        break;
    default:  // 12, 14, 15, 17 and the rest: no proof stops them
        break;
    }

    // At health 0 nothing in this block runs again. Further hits during a blow-up countdown
    // therefore neither restart the timer nor change who gets the blame.
    if (m_fHealth > 0.0f) {
        const bool randomTraffic = m_nCreationType == VEHICLE_CREATION_TRAFFIC;
        const bool aiDriven = status == STATUS_SIMPLE || status == STATUS_PHYSICS;
        // A cruising random car drives off.
        if (randomTraffic && m_pDriver && aiDriven && m_autoDriver.m_nMission == MISSION_CRUISE &&
            randomSeed < kFleeChance) {
            CVehicleAI::SetCruiseMission(this);
            // Style, speed and status are set after the cruise mission is given, so these values
            // are the ones that stand.
            m_autoDriver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
            if (m_pHandling) {
                // The cruise speed's byte holds at most 127 units a second.
                const long speed = std::lround(60.0f * m_pHandling->m_transmission.m_fTopSpeed);
                // A top speed of 1.5 gives 90. One of 2.5 gives 150, which would turn negative in
                // the signed byte and is held at 127.
                m_autoDriver.m_nCruiseSpeed = static_cast<int8_t>(
                    std::clamp<long>(speed, 0, std::numeric_limits<int8_t>::max()));
            }
            status = STATUS_PHYSICS;
        }
        m_nLastDamageKind = static_cast<uint8_t>(kind);

        // A hit equal to the remaining health is fatal: health 100 with amount 100 goes to the
        // other branch.
        if (m_fHealth > amount) {
            const float before = m_fHealth;
            m_fHealth -= amount;
            // A random car badly hit is abandoned by its crew.
            if (randomTraffic && m_fHealth < kAbandonHealth && (status == STATUS_SIMPLE || status == STATUS_PHYSICS)) {
                if (m_pDriver) {
                    // Leaving the AI-driven statuses also keeps the next hit from ordering the
                    // crew out a second time.
                    status = STATUS_ABANDONED;
                    m_pDriver->SetPedFlag(PEDFLAG_F0);
                    m_pDriver->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, this);
                }
                for (CPed* passenger : m_apPassengers) {
                    // Without a driver the status is not changed, so later hits come through here
                    // again; a passenger already leaving is not given the order twice.
                    if (passenger && passenger->m_nObjective != OBJ_LEAVE_VEHICLE) {
                        passenger->SetPedFlag(PEDFLAG_F0);
                        passenger->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, this);
                    }
                }
            }
            // Tests for crossing the limit, not for being below it. A hit of 30 at health 260
            // leaves 230 and lights the engine; the next hit starts from 230 and leaves status and
            // culprit as they are.
            if (before >= kEngineFireHealth && m_fHealth < kEngineFireHealth && m_nVehicleKind == VEHICLE_KIND_CAR) {
                CCar* car = static_cast<CCar*>(this);
                car->m_damageState.SetEngineStatus(kEngineBurning);
                car->m_pFireCulprit = culprit;
                if (culprit)
                    culprit->WatchPointer(&car->m_pFireCulprit);
            }
        } else {
            m_fHealth = 0.0f;
            if (kind == kDamageExplosion) {
                // The delay is 1000 to 3047 milliseconds, so cars caught in one blast go up one
                // after another. Other kinds of damage blow the vehicle up at once.
                m_nBlowUpTimer = static_cast<uint16_t>((GetRandomNumber() & 2047) + 1000);
                m_pBlowUpCulprit = culprit;
                if (culprit)
                    culprit->WatchPointer(&m_pBlowUpCulprit);
            } else {
                BlowUp(culprit);
            }
        }
    }

    // Stands outside the health test, so the player's hit counts even on a vehicle already at
    // health 0, as long as no check above refused it.
    if (modelIndex == 116 && player && culprit == player)
        player->SetWantedLevelNoDrop(1);
}

void CVehicle::UpdateBlowUpCountdown()
{
    // 0 means no countdown is running, which also makes the calls after the blow-up return here.
    if (m_nBlowUpTimer == 0)
        return;
    // A 60th of a second a step here, where the alarm counts a 50th.
    const int32_t step = FrameMilliseconds(16.666666f);
    const uint16_t before = m_nBlowUpTimer;
    // The comparison comes before the subtraction because the timer is unsigned in 16 bits: 10
    // less a step of 17 must give 0, not wrap to a long wait.
    m_nBlowUpTimer = before > step ? static_cast<uint16_t>(before - step) : 0;
    // The shift by 9 splits the time into blocks of 512 milliseconds, and a tick sounds when a
    // step enters a new block. Going from 1030 to 1013 passes 1024 and ticks; from 1013 to 996
    // does not.
    if (m_nVehicleKind == VEHICLE_KIND_CAR && static_cast<const CCar*>(this)->m_nBombType == kBombTimedRunning &&
        (before >> 9) != (m_nBlowUpTimer >> 9))
        sLinks.QueueAudioEvent(audioEntity, kAudioBombTick, 0.0f);
    if (m_nBlowUpTimer != 0)
        return;
    CPlayerPed* player = GetPlayerPed();
    // The player is rewarded for a vehicle destroyed from outside, not for the one the player is
    // in. The reward comes before BlowUp, while the vehicle is still as the countdown left it.
    if (this != GetPlayerVehicle() && player && m_pBlowUpCulprit == player)
        gPlayers[FocusPlayerIndex].RewardDestroyedVehicle(this);
    BlowUp(m_pBlowUpCulprit);
}

void CVehicle::UpdateAlarm()
{
    // kAlarmArmed is a state kept in the timer, not a time, so it must not be counted down.
    if (m_nAlarmTimer == 0 || m_nAlarmTimer == kAlarmArmed)
        return;
    const int32_t step = FrameMilliseconds(0.02f * 1000.0f);
    m_nAlarmTimer = m_nAlarmTimer > step ? static_cast<uint16_t>(m_nAlarmTimer - step) : 0;
}

void CVehicle::ExtinguishCarFire()
{
    // Only ever raises health: 120 becomes 300, while 500 stays 500.
    m_fHealth = std::max(m_fHealth, kExtinguishedHealth);
    if (m_pFire)
        m_pFire->Extinguish();
    if (m_nVehicleKind == VEHICLE_KIND_CAR) {
        CCar* car = static_cast<CCar*>(this);
        if (car->m_damageState.GetEngineStatus() > kEngineStopsBurning)
            car->m_damageState.SetEngineStatus(kEngineExtinguished);
        car->m_fBurnTimer = 0.0f;
    }
}

void CVehicle::DestroyWithOccupants(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    // Every seat, as the destructor: a train seats peds past its count.
    auto kill = [](CPed* ped) {
        if (!ped)
            return;
        // The kill is reported for each occupant before the ped is marked for deletion, while its
        // details can still be read.
        CKillFrenzy::PedKilledByPlayer(ped, kDamageDestroyedWithVehicle, false);
        ped->MarkForDeletion();
    };
    kill(vehicle->m_pDriver);
    for (int32_t seat = 0; seat < kPassengerSeats; seat++)
        kill(vehicle->m_apPassengers[seat]);
    // The vehicle leaves the world's lists before it is freed. The caller's pointer is invalid
    // once this returns.
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}

// ---- seats ----------------------------------------------------------------------------------------

void CVehicle::PushForPedGettingIn(const CPed* ped)
{
    const CVector& at = ped->matrix.position;
    // A downward push of a fifth of the ped's mass, applied at the ped's horizontal offset from
    // the centre, tips the vehicle towards the side the ped is on. A mass of 70 gives a push of
    // -14.
    PushAngular(CVector(0.0f, 0.0f, -0.2f * ped->mass),
                CVector(at.x - matrix.position.x, at.y - matrix.position.y, 0.0f));
}

bool CVehicle::AddPassenger(CPed* ped)
{
    // The push comes before the search, so the vehicle rocks even when no seat is free and the
    // result is false.
    PushForPedGettingIn(ped);
    // The model's count limits who may sit here, and the array size limits what may be written.
    const int32_t seats = std::min<int32_t>(m_nMaxPassengers, kPassengerSeats);
    for (int32_t seat = 0; seat < seats; seat++) {
        if (!m_apPassengers[seat]) {
            m_apPassengers[seat] = ped;
            m_nPassengerCount++;
            return true;
        }
    }
    return false;
}

bool CVehicle::AddPassengerAtSeat(CPed* ped, int32_t seat)
{
    // Such a vehicle ignores the seat asked for and takes the first free one, so the seat number
    // is not even checked.
    if (m_bPassengersAnySeat)
        return AddPassenger(ped);
    PushForPedGettingIn(ped);
    // An occupied seat is refused rather than overwritten, which would leave the earlier ped
    // without a seat but still counted.
    if (seat < 0 || seat >= std::min<int32_t>(m_nMaxPassengers, kPassengerSeats) || m_apPassengers[seat])
        return false;
    m_apPassengers[seat] = ped;
    m_nPassengerCount++;
    return true;
}

void CVehicle::RemovePassenger(CPed* ped)
{
    // A train holds passengers past its model's count, so its whole array is searched; the second
    // limit in the loop guards the array for the other kinds.
    const int32_t seats = m_nVehicleKind == VEHICLE_KIND_TRAIN ? kPassengerSeats : m_nMaxPassengers;
    for (int32_t seat = 0; seat < seats && seat < kPassengerSeats; seat++) {
        if (m_apPassengers[seat] == ped) {
            m_apPassengers[seat] = nullptr;
            if (m_nPassengerCount > 0)
                m_nPassengerCount--;
            return;
        }
    }
}

void CVehicle::SetDriver(CPed* ped)
{
    // A null ped empties the seat and leaves the status alone, unlike RemoveDriver.
    m_pDriver = ped;
    if (!ped)
        return;
    // The ped is given the address of m_pDriver itself, so this registration belongs to the
    // vehicle's memory and is dropped in FreeToPool.
    ped->WatchPointer(reinterpret_cast<CEntity**>(&m_pDriver));

    if (m_bFirstEntryBonus && ped == GetPlayerPed()) {
        switch (modelIndex) {
        case 106:
            // Up by 20 to at most 100; health above 100 is left as it is.
            if (ped->m_fHealth < 100.0f)
                ped->m_fHealth = std::min(ped->m_fHealth + 20.0f, 100.0f);
            break;
        case 110:
        case 128:
        case 148:
            gPlayers[FocusPlayerIndex].AddMoney(25);
            break;
        case 116:
            ped->GiveWeapon(WEAPONTYPE_SHOTGUN, 5);
            break;
        case 117:
            ped->m_fArmour = std::max(ped->m_fArmour, 100.0f);
            break;
        default:
            break;
        }
        // Used up by the player's first entry whatever the model, so the switch gives its bonus at
        // most once for each time the flag is set.
        m_bFirstEntryBonus = false;
    }
    PushForPedGettingIn(ped);
}

void CVehicle::RemoveDriver()
{
    if (status != STATUS_WRECKED)  // a wreck stays one
        status = STATUS_ABANDONED;
    m_pDriver = nullptr;
}

CPed* CVehicle::MakePedForCar()
{
    CPed* ped = CPopulation::AddPedInCar(this);
    if (!ped)
        return nullptr;
    ped->Watch(ped->m_pVehicle, this);
    ped->m_bInVehicle = 1;
    // Passengers get the driving state too. IsRemovable depends on it, for an occupant that is
    // neither driving nor dead keeps the vehicle in place.
    ped->m_nPedState = PED_DRIVING;
    if (m_bPassengersAnySeat)
        ped->ClearPedFlag(PEDFLAG_C2);
    return ped;
}

CPed* CVehicle::SetUpDriver()
{
    if (m_pDriver)
        return m_pDriver;
    // Only traffic vehicles get a driver made for them; for others an empty driver's seat stays
    // empty and the result is null.
    if (m_nCreationType != VEHICLE_CREATION_TRAFFIC)
        return nullptr;
    CPed* ped = MakePedForCar();
    // The seat is filled directly, not through SetDriver, so a made driver neither uses up the
    // first entry bonus nor rocks the vehicle.
    m_pDriver = ped;
    if (ped)
        ped->WatchPointer(reinterpret_cast<CEntity**>(&m_pDriver));
    return ped;
}

CPed* CVehicle::SetUpPassenger(int32_t seat)
{
    // A seat outside the model's gives null, as does a failure to make the ped, so the caller must
    // allow for null. Unlike SetUpDriver, this does not ask how the vehicle was created.
    if (seat < 0 || seat >= std::min<int32_t>(m_nMaxPassengers, kPassengerSeats))
        return nullptr;
    if (m_apPassengers[seat])
        return m_apPassengers[seat];
    CPed* ped = MakePedForCar();
    if (!ped)
        return nullptr;
    m_apPassengers[seat] = ped;
    m_nPassengerCount++;
    return ped;
}

// A passenger of seat 0, 1 or 2 moves so that a door comes free: seat 1's (door 16) to seat 2 or
// else 0, failing that seat 2's (door 12) to seat 1 or else 0, failing that seat 0's (door 11) to
// seat 1 or else 2. The passenger moves only when its door is not in use by a ped getting in and
// its way out is clear, to a free seat whose door is not in use either; the ped takes the new
// seat's door. Seats past the model's are never used.
bool CVehicle::MovePassengerToFreeSeat()
{
    if (m_nPassengerCount >= m_nMaxPassengers)
        return false;
    const int32_t seats = std::min<int32_t>(m_nMaxPassengers, kPassengerSeats);
    auto usable = [&](int32_t seat) { return (m_nDoorsInUseEntering & DoorBit(kSeatDoors[seat])) == 0; };
    auto taken = [&](int32_t seat) { return seat < seats && m_apPassengers[seat] != nullptr; };
    auto open = [&](int32_t seat) { return seat < seats && m_apPassengers[seat] == nullptr && usable(seat); };

    struct Move
    {
        int32_t from, first, second;
    };
    // Each row is the seat to empty, then its two targets in order of preference. With seats 0 and
    // 1 taken and seat 2 free, the passenger of seat 1 goes to seat 2 and gets door 12.
    static constexpr Move kMoves[] = {{1, 2, 0}, {2, 1, 0}, {0, 1, 2}};
    for (const Move& move : kMoves) {
        // A passenger who cannot get out passes the turn to the next row.
        if (!taken(move.from) || !usable(move.from) || !IsDoorExitClear(kSeatDoors[move.from], nullptr))
            continue;
        for (const int32_t to : {move.first, move.second}) {
            if (!open(to))
                continue;
            CPed* ped = m_apPassengers[move.from];
            m_apPassengers[to] = ped;
            // The passenger count is left alone, since the ped only changes seats.
            m_apPassengers[move.from] = nullptr;
            ped->m_nVehicleDoor = kSeatDoors[to];
            return true;
        }
        // Once a passenger able to move is found, the search ends with that row, even if neither
        // target seat is open.
        return false;
    }
    return false;
}

// ---- tests ------------------------------------------------------------------------------------------

bool CVehicle::IsRemovable() const
{
    // A ped on the way in or out still refers to the vehicle, so it has to stay until both are
    // done.
    if (m_nPedsGettingIn != 0 || m_nDoorsInUseExiting != 0)
        return false;
    auto keeps = [](const CPed* ped) {
        // An occupant holds the vehicle if a mission made it, or if it is doing anything but
        // driving or being dead.
        return ped && (ped->m_nCreator == PED_CREATOR_MISSION ||
                       (ped->m_nPedState != PED_DRIVING && ped->m_nPedState != PED_DEAD));
    };
    if (keeps(m_pDriver))
        return false;
    for (const CPed* passenger : m_apPassengers) {
        if (keeps(passenger))
            return false;
    }
    return m_nCreationType != VEHICLE_CREATION_MISSION && m_nCreationType != VEHICLE_CREATION_SYSTEM;
}

bool CVehicle::UsesSiren(int32_t model)
{
    switch (model) {
    case 97:
    case 106:
    case 107:
    case 113:
    case 116:
    case 117:
    case 120:
        return true;
    default:
        return false;
    }
}

bool CVehicle::IsLawEnforcementModel() const
{
    switch (modelIndex) {
    case 107:
    case 116:
    case 117:
    case 120:
    case 122:
    case 123:
        return true;
    default:
        return false;
    }
}

bool CVehicle::IsPlainCarWithDriverOnly() const
{
    if (!m_pDriver || m_nPassengerCount != 0 || status == STATUS_WRECKED)
        return false;
    // This list is separate from the siren and law lists: 107 and 120 are in both of those and
    // still count as plain here.
    switch (modelIndex) {
    case 97:
    case 106:
    case 110:
    case 116:
    case 117:
    case 121:
    case 122:
    case 123:
    case 126:
    case 127:
    case 128:
    case 131:
    case 148:
        return false;
    default:
        return true;
    }
}

void CVehicle::SetLawOfficerAboard(bool aboard)
{
    // Returning on an unchanged value keeps lawCount to one step per real change, so repeated
    // calls with true add 1 in total.
    if (m_bLawOfficerAboard == aboard)
        return;
    m_bLawOfficerAboard = aboard;
    CTraffic::lawCount += aboard ? 1 : -1;
}

bool CVehicle::CanPedEnter(const CPed* ped) const
{
    switch (m_nDoorLock) {
    case CARLOCK_LOCKED:
    case CARLOCK_NO_ENTRY_NO_EXIT:
    case CARLOCK_NO_ENTRY:
        return false;
    case CARLOCK_LOCKED_PLAYER_INSIDE:
        // Only a player is refused by this lock; a null ped is treated as someone other than a
        // player.
        return ped == nullptr || !ped->IsPlayer();
    default:
        return true;
    }
}

bool CVehicle::IsStillNotOnSide() const
{
    const float upZ = matrix.GetUp().z;
    // The up axis is nearly level here, a tilt of about 84 to 96 degrees. A vehicle lying on its
    // roof has a value near -1 and passes.
    if (upZ >= -0.1f && upZ <= 0.1f)
        return false;
    // The limits are on squared lengths, so 0.04 means a speed below 0.2.
    return moveSpeed.MagnitudeSqr() < 0.04f && turnSpeed.MagnitudeSqr() < 0.04f;
}

bool CVehicle::IsAtRest() const
{
    // Much stricter than IsStillNotOnSide, with a speed limit of about 0.07, but it does not look
    // at how the vehicle lies.
    return moveSpeed.MagnitudeSqr() < 0.005f && std::fabs(turnSpeed.x) < 0.01f && std::fabs(turnSpeed.y) < 0.01f &&
           std::fabs(turnSpeed.z) < 0.01f;
}

bool CVehicle::IsPointWithinBox(float x, float y, float z, float margin) const
{
    const CModelInfo* model = GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col)
        return false;
    const CVector d = CVector(x, y, z) - matrix.position;
    // Projecting the offset on the vehicle's own axes lets the point be compared with the model's
    // unrotated box.
    const float along[3] = {DotProduct(d, matrix.GetRight()), DotProduct(d, matrix.GetForward()),
                            DotProduct(d, matrix.GetUp())};
    const CVector& min = col->boundingBox.min;
    const CVector& max = col->boundingBox.max;
    const float lows[3] = {min.x, min.y, min.z};
    const float highs[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; axis++) {
        // The low side is exclusive and the high side inclusive: for -1 to 1 with a margin of 0.5,
        // -1.5 is outside and 1.5 inside. Written as a negated test, it also rejects a coordinate
        // that is not a number.
        if (!(along[axis] > lows[axis] - margin && along[axis] <= highs[axis] + margin))
            return false;
    }
    return true;
}

bool CVehicle::HasRoof() const
{
    // Without a handling record the vehicle counts as having a roof.
    const bool openTop = m_pHandling && (m_pHandling->m_nModelFlags & kOpenTopFlag);
    return !openTop || m_nExtraComponent1 == kRoofComponent || m_nExtraComponent2 == kRoofComponent;
}

uint8_t CVehicle::GetVehicleFlags(int set) const
{
    auto pack = [](bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7) {
        // The first argument becomes the lowest bit. The order in each set must match
        // SetVehicleFlags, or a value read here is put back into the wrong flags.
        return static_cast<uint8_t>(b0 | b1 << 1 | b2 << 2 | b3 << 3 | b4 << 4 | b5 << 5 | b6 << 6 | b7 << 7);
    };
    switch (set) {
    case 1:
        return pack(m_bLawOfficerAboard, m_bAmbulanceOnDuty, m_bFireTruckOnDuty, m_bRemovalExempt, m_bEngineOn,
                    m_bHandbrake, m_bLightsOn, m_bFirstEntryBonus);
    case 2:
        return pack(m_bHandlingFlag20, m_bPassengersAnySeat, m_bHandlingFlag4000, m_bHandlingFlag80, m_bSteerWobble,
                    m_bAvoidanceSeen, m_bRemoteControlled, m_bRoadBlockCar);
    case 3:
        return pack(m_bScriptFlag0, m_bScriptFlag1, m_bGarageFlag, m_bFadingOut, m_bBeingEntered,
                    m_bRoadBlockCopsPending, m_bCanBeDamaged, m_bUsePlayerColModel);
    case 4:
        // The top three bits of this set are unused and read as 0. m_bLawCrewMade with
        // m_bLongRemovalRange gives 1 + 8 = 9.
        return pack(m_bLawCrewMade, m_bGunFlag, m_bCollisionProcessed, m_bLongRemovalRange, m_bPlayerCannotLeave,
                    false, false, false);
    default:
        return 0;
    }
}

void CVehicle::SetVehicleFlags(int set, uint8_t value)
{
    auto bit = [value](int n) { return ((value >> n) & 1) != 0; };
    switch (set) {
    case 1:
        // Only the flags are written. lawCount and the duty counts do not follow, so
        // SetLawOfficerAboard is the way to change this flag together with its count.
        m_bLawOfficerAboard = bit(0);
        m_bAmbulanceOnDuty = bit(1);
        m_bFireTruckOnDuty = bit(2);
        m_bRemovalExempt = bit(3);
        m_bEngineOn = bit(4);
        m_bHandbrake = bit(5);
        m_bLightsOn = bit(6);
        m_bFirstEntryBonus = bit(7);
        break;
    case 2:
        m_bHandlingFlag20 = bit(0);
        m_bPassengersAnySeat = bit(1);
        m_bHandlingFlag4000 = bit(2);
        m_bHandlingFlag80 = bit(3);
        m_bSteerWobble = bit(4);
        m_bAvoidanceSeen = bit(5);
        m_bRemoteControlled = bit(6);
        m_bRoadBlockCar = bit(7);
        break;
    case 3:
        m_bScriptFlag0 = bit(0);
        m_bScriptFlag1 = bit(1);
        m_bGarageFlag = bit(2);
        m_bFadingOut = bit(3);
        m_bBeingEntered = bit(4);
        m_bRoadBlockCopsPending = bit(5);
        m_bCanBeDamaged = bit(6);
        m_bUsePlayerColModel = bit(7);
        break;
    case 4:
        m_bLawCrewMade = bit(0);
        m_bGunFlag = bit(1);
        m_bCollisionProcessed = bit(2);
        m_bLongRemovalRange = bit(3);
        m_bPlayerCannotLeave = bit(4);
        break;
    default:
        break;
    }
}

// ---- records from the vehicle pool ---------------------------------------------------------------

void* CVehicle::AllocateFromPool()
{
    return CPools::GetVehiclePool()->New();
}

void CVehicle::FreeToPool(void* vehicle)
{
    // Watched pointers such as m_pDriver and m_pBlowUpCulprit lie inside the slot. They are
    // forgotten over its full size, which covers the derived classes too, before the slot can go
    // to another vehicle.
    CEntityWatchPool::ForgetVariablesIn(vehicle, CPools::CVehiclePool::kSlotSize);
    CPools::GetVehiclePool()->Delete(static_cast<CVehicle*>(vehicle));
}

void* CVehicle::AllocateAtHandle(PoolHandle handle)
{
    return CPools::GetVehiclePool()->NewAt(handle);
}

void CVehicle::SetUpSystemVehicle(int32_t kind, int32_t model)
{
    constexpr float kHeavy = 100000000.0f;
    m_nVehicleKind = kind;
    // Kind and handling are in place before AssignModel runs; the mass and resistance values
    // follow it, so they are the ones that stand.
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    AssignModel(model);
    // So large a mass makes pushes from peds and ordinary vehicles count for next to nothing.
    mass = kHeavy;
    turnMass = kHeavy;
    airResistance = 0.9994f;
    elasticity = 0.05f;
}
