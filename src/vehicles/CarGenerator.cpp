/*
 * Parks vehicles at fixed spots. Scripts set up a record, switch it on, and ProcessAll then visits
 * a quarter of the records per call. A visit either watches the vehicle already made, through its
 * pool handle, or checks time, switch and player distance and then tries to make one. The static
 * counters and the record array are shared by it all: numActive has to move whenever a record's
 * remaining goes to or from 0, whether by a switch or by its last vehicle. Save and Load copy that
 * whole state in one fixed field order, so the two must change together.
 */
#include "vehicles/CarGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CCarGenerator CCarGenerator::generators[kMaxGenerators];
int32_t CCarGenerator::numGenerators = 0;
int32_t CCarGenerator::numActive = 0;
uint8_t CCarGenerator::visitIndex = 0;
int32_t CCarGenerator::forcedCountdown = 0;

namespace {

constexpr float kAskGround = -100.0f;  // a z at or below it asks for the ground
constexpr uint32_t kRetryDelay = 4;
constexpr char kTag[4] = {'C', 'G', 'N', 0};

// A car or a boat: the vehicles a generator can park.
bool IsParkableModel(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info || info->kind != MODEL_KIND_VEHICLE)
        return false;
    // The kind test above must come first: the cast is valid only for a vehicle's model info.
    const int32_t kind = static_cast<const CVehicleModelInfo*>(info)->vehicleKind;
    return kind == VEHICLE_KIND_CAR || kind == VEHICLE_KIND_BOAT;
}

// r = random / 32768 x 100, truncated: the roll against a per-cent chance.
bool RollBelow(uint8_t chance)
{
    // The product is taken before the division, so the roll stays in whole per cents: 16384 gives
    // 50, which passes a chance of 51 but not one of 50. A chance of 0 does not pass.
    return GetRandomNumber() * 100 / 32768 < chance;
}

}  // namespace

void CCarGenerator::InitAll()
{
    // Only the records are reset, to model -1 and handle -1. Vehicles already parked are not
    // deleted here, just no longer tracked.
    std::fill(std::begin(generators), std::end(generators), CCarGenerator{});
    numGenerators = 0;
    numActive = 0;
    visitIndex = 0;
    forcedCountdown = 0;
}

void CCarGenerator::ShutdownAll()
{
    InitAll();
}

void CCarGenerator::ProcessAll()
{
    // Returning here also freezes the visit index and the forced countdown, so no forced frames
    // are lost meanwhile.
    if (GetPlayerTrain() || CTraffic::GetLinks().IsCutsceneRunning())
        return;
    // Each record gets its turn every fourth call. With 10 records, index 2 visits 2 and 6, and
    // the next call visits 3 and 7.
    visitIndex = static_cast<uint8_t>((visitIndex + 1) % 4);
    for (int32_t i = visitIndex; i < numGenerators; i += 4)
        generators[i].Process();
    // Counted down after the visits, so a value of 1 still forces this call's quarter. A start of
    // 20 gives every record five forced visits.
    if (forcedCountdown > 0)
        forcedCountdown--;
}

void CCarGenerator::Process()
{
    // A record that holds a handle only watches that vehicle. Its switch and due time are not
    // consulted until the handle is dropped, so switching off leaves the parked vehicle tracked.
    if (vehicleHandle == -1) {
        const bool due = forcedCountdown > 0 || CTimer::timeInMilliseconds >= nextTime;
        // The range check comes last and runs only for a record that is due and on. As it also
        // clears playerTookIt, the player's absence is noticed only on such a visit.
        if (due && remaining != 0 && IsPlayerInRange())
            DoInternalProcessing();
        return;
    }
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    CVehicle* vehicle = pool ? pool->GetAt(static_cast<PoolHandle>(vehicleHandle)) : nullptr;
    // The handle no longer resolves, so the vehicle is gone. Only the handle is cleared on this
    // visit; a replacement can come on the next one at the earliest.
    if (!vehicle) {
        vehicleHandle = -1;
        return;
    }
    if (vehicle->status == STATUS_PLAYER) {
        // From now: the wait added to the old due time would mostly lie in the past already.
        nextTime = CTimer::timeInMilliseconds + kTakenWait;
        vehicleHandle = -1;
        playerTookIt = 1;
        vehicle->m_bRoadBlockCar = false;
    }
}

bool CCarGenerator::IsPlayerInRange()
{
    const CVector centre = *GetCentreOfWorldForPlayer(FocusPlayerIndex);
    const float dx = centre.x - position.x;
    const float dy = centre.y - position.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float range = kRange * CTraffic::GetLinks().DistanceFactor();
    // This test stands before the others so that playerTookIt is cleared even while the countdown
    // is forcing vehicles.
    if (distance >= range) {
        playerTookIt = 0;
        return false;
    }
    // Forcing skips the taken flag, the ring and the direction test; only the outer range still
    // applies.
    if (forcedCountdown > 0)
        return true;
    if (playerTookIt)
        return false;
    // Leaves a ring where a vehicle may appear: with a distance factor of 1, from 100 up to but
    // not including 120 units.
    if (distance < range - kUnseenRing)
        return false;
    const CVector speed = *GetPlayerSpeed();
    // (dx, dy) points from the spot to the player, so a positive product means moving away.
    // Standing still gives 0 and passes.
    return dx * speed.x + dy * speed.y <= 0.0f;
}

bool CCarGenerator::IsSpaceBlocked() const
{
    int16_t count = 0;
    // A sphere is tested, so the heading plays no part. Its radius is the one Setup worked out or
    // Load read back.
    CWorld::GatherTouchingSphere(position, radius, false, count, 2, nullptr, false, true, true, false, false);
    return count > 0;
}

void CCarGenerator::DoInternalProcessing()
{
    // The plain returns from here on leave remaining alone, so a blocked spot, a full car park or
    // an unloaded model does not use up one of a limited number.
    if (IsSpaceBlocked()) {
        nextTime += kRetryDelay;
        return;
    }
    if (CTraffic::parkedCount >= kMaxParkedVehicles)
        return;
    if (!IsParkableModel(model))
        return;  // a loaded game's record of another model makes nothing
    // Asked for on each try. If the model is not in yet, the record stays due and the next visit
    // that passes the checks asks again.
    CModelStreamer::QueueModelLoad(model, 4);
    if (!CModelStreamer::IsLoaded(model))
        return;

    CVehicle* vehicle = nullptr;
    float height = 0.0f;
    bool made = true;
    if (CModelInfoStore::IsBoatModel(model)) {
        height = position.z <= kAskGround ? CWorld::GroundHeightAt(position.x, position.y) : position.z;
        vehicle = new CBoat(model, VEHICLE_CREATION_PARKED);
        if (!vehicle)
            return;  // a full vehicle pool: tried again on a later visit
    } else {
        bool found = false;
        if (position.z <= kAskGround) {
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            found = CWorld::CastDown(CVector(position.x, position.y, 1000.0f), -1000.0f, hit, entity, true, false,
                                     false, false, false, false, nullptr);
            // Read before found is checked, but the height is used only when something was hit.
            height = hit.point.z;
        } else {
            height = CWorld::GroundHeightBelow(position.x, position.y, position.z, &found);
        }
        if (!found) {
            TraceMessage("CCarGenerator::DoInternalProcessing - can't find ground z for new car x = %f y = %f \n",
                         position.x, position.y);
            // No return here: the try goes on to the counting below, so a limited generator
            // without ground under it runs out. With 3 remaining it is off after three such tries.
            made = false;
        } else {
            auto* car = new CCar(model, VEHICLE_CREATION_PARKED);
            if (!car)
                return;
            car->m_bLightsOn = false;
            vehicle = car;
        }
    }

    if (made) {
        vehicle->m_bEngineOn = false;
        vehicle->flags.isStatic = false;
        vehicle->matrix.SetRotateZ(heading * (3.14159265f / 180.0f));
        // The matrix position is the vehicle's centre, so it is raised by the centre height to
        // stand on the surface rather than in it.
        vehicle->matrix.position = CVector(position.x, position.y, height + vehicle->GetCentreHeight());
        vehicle->status = STATUS_ABANDONED;
        vehicle->m_nDoorLock = CARLOCK_UNLOCKED;
        CWorld::AddEntity(vehicle);
        if (RollBelow(alarmChance))
            vehicle->m_nAlarmTimer = CVehicle::kAlarmArmed;
        // A roll of its own, independent of the alarm's, that overrides the unlocked state set
        // above.
        if (RollBelow(lockChance))
            vehicle->m_nDoorLock = CARLOCK_LOCKED;
        // Both colours must be given: 5 with -1 leaves the vehicle its own pair.
        if (colour1 != -1 && colour2 != -1) {
            vehicle->m_nPrimaryColour = static_cast<uint8_t>(colour1);
            vehicle->m_nSecondaryColour = static_cast<uint8_t>(colour2);
        }
        // A handle is kept instead of a pointer, so that Process can find out when the vehicle has
        // been deleted.
        vehicleHandle = static_cast<int32_t>(CPools::GetVehiclePool()->GetHandle(vehicle));
    }

    if (remaining != kUnlimited)
        remaining--;
    CalcNextGen();
    // Running out counts as switching off. The active count must fall here, because a later
    // SwitchOff finds remaining at 0 and does not lower it again.
    if (remaining == 0)
        numActive = std::max(numActive - 1, 0);
}

// ---- the records ------------------------------------------------------------------------------------

int32_t CCarGenerator::CreateCarGenerator(float x, float y, float z, float heading, int32_t model, int32_t colour1,
                                          int32_t colour2, int32_t spare, int32_t alarmChance, int32_t lockChance,
                                          int32_t minDelay, int32_t maxDelay)
{
    if (numGenerators >= kMaxGenerators) {
        TraceMessage("CreateCarGenerator: all %d car generators are in use\n", kMaxGenerators);
        return -1;
    }
    if (!IsParkableModel(model)) {
        TraceMessage("CreateCarGenerator: model %d is neither a car nor a boat\n", model);
        return -1;
    }
    generators[numGenerators].Setup(x, y, z, heading, model, colour1, colour2, spare, alarmChance, lockChance,
                                    minDelay, maxDelay);
    // Returns the number before the increment, which is the index of the record just filled and
    // the one SwitchCarGenerator takes.
    return numGenerators++;
}

void CCarGenerator::SwitchCarGenerator(int32_t index, int32_t count)
{
    if (index < 0 || index >= numGenerators) {
        TraceMessage("SwitchCarGenerator: no car generator %d\n", index);
        return;
    }
    CCarGenerator& generator = generators[index];
    if (count == 0) {
        generator.SwitchOff();
        return;
    }
    // Must precede the limit: SwitchOn raises the active count while remaining is still 0 and sets
    // it to endless, which a count of 1 to 100 then replaces. A count of 101 stays endless.
    generator.SwitchOn();
    if (count <= kLimitedCounts)
        generator.remaining = static_cast<int16_t>(count);
}

void CCarGenerator::Setup(float x, float y, float z, float heading_, int32_t model_, int32_t colour1_,
                          int32_t colour2_, int32_t spare, int32_t alarm, int32_t lock, int32_t minDelay_,
                          int32_t maxDelay_)
{
    model = model_;
    position = CVector(x, y, z);
    heading = heading_;
    colour1 = static_cast<int16_t>(colour1_);
    colour2 = static_cast<int16_t>(colour2_);
    spareByte = static_cast<uint8_t>(spare);
    alarmChance = static_cast<uint8_t>(alarm);
    lockChance = static_cast<uint8_t>(lock);
    minDelay = static_cast<int16_t>(minDelay_);
    maxDelay = static_cast<int16_t>(maxDelay_);
    nextTime = CTimer::timeInMilliseconds + 1;
    vehicleHandle = -1;
    // Set directly, without lowering numActive, so Setup is meant for a record that is off.
    remaining = 0;
    playerTookIt = 0;
    boxMin = boxMax = CVector();
    radius = 0.0f;
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (info && info->colModel) {
        boxMin = info->colModel->boundingBox.min;
        boxMax = info->colModel->boundingBox.max;
        // For corners (-1, -2.5, -0.7) and (1, 2.5, 0.9) the lengths are about 2.78 and 2.84, so
        // the radius is 2.84. Without a collision model it stays 0.
        radius = std::max(boxMin.Magnitude(), boxMax.Magnitude());
    }
}

void CCarGenerator::SwitchOn()
{
    if (remaining == 0)
        numActive++;
    // Switching on a generator that is already on drops what was left of a limited count and,
    // through CalcNextGen, cuts short a wait in progress. playerTookIt is kept.
    remaining = kUnlimited;
    CalcNextGen();
}

void CCarGenerator::SwitchOff()
{
    if (remaining != 0)
        numActive = std::max(numActive - 1, 0);
    remaining = 0;
}

void CCarGenerator::CalcNextGen()
{
    nextTime = CTimer::timeInMilliseconds + kRetryDelay;
}

// ---- the save block ---------------------------------------------------------------------------------

bool CCarGenerator::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Zeroed first, so a refused call reports no bytes.
    length = 0;
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    CBoundedWriter out(buffer, kSaveBlockSize);
    out.Bytes(kTag, 4);
    // The size that follows the tag leaves out the tag and itself: 11548 - 8 = 11540.
    out.U32(kSaveBlockSize - 8);
    out.U32(kCountersSize);
    out.I32(numGenerators);
    out.I32(numActive);
    out.U8(visitIndex);
    // One byte in the block, so only a countdown of 0 to 255 survives a save.
    out.U8(static_cast<uint8_t>(forcedCountdown));
    out.I16(0);
    out.U32(kRecordsSize);
    // All 160 records are written, used or not, which keeps the block's size fixed. Each takes 72
    // bytes, counting the two zero bytes that fill it out.
    for (const CCarGenerator& g : generators) {
        out.I32(g.model);
        out.Vector(g.position);
        out.F32(g.heading);
        out.I16(g.colour1);
        out.I16(g.colour2);
        out.U8(g.spareByte);
        out.U8(g.alarmChance);
        out.U8(g.lockChance);
        out.U8(0);
        out.I16(g.minDelay);
        out.I16(g.maxDelay);
        out.U32(g.nextTime);
        out.I32(g.vehicleHandle);
        out.I16(g.remaining);
        out.U8(g.playerTookIt);
        out.U8(0);
        out.Vector(g.boxMin);
        out.Vector(g.boxMax);
        out.F32(g.radius);
    }
    length = static_cast<uint32_t>(out.Position());
    // The length test also catches a field added or dropped here without the size constants being
    // changed.
    return !out.Failed() && length == kSaveBlockSize;
}

bool CCarGenerator::Load(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length != kSaveBlockSize) {
        TraceMessage("The car generators' saved block of %u bytes is not their %u: not read\n", length,
                     kSaveBlockSize);
        return false;
    }
    CBoundedReader in(buffer, length);
    char tag[4] = {};
    for (char& c : tag)
        c = static_cast<char>(in.U8());
    const uint32_t size = in.U32();
    const uint32_t countersSize = in.U32();
    const int32_t count = in.I32();
    const int32_t active = in.I32();
    const uint8_t visit = in.U8();
    const uint8_t countdown = in.U8();
    in.Skip(2);
    const uint32_t recordsSize = in.U32();
    if (in.Failed() || std::memcmp(tag, kTag, 4) != 0 || size != kSaveBlockSize - 8 ||
        countersSize != kCountersSize || recordsSize != kRecordsSize) {
        TraceMessage("The car generators' saved block has another tag or part sizes: not read\n");
        return false;
    }
    // Checked before InitAll, so a refused block leaves the running state untouched. The count
    // bounds the loop in ProcessAll and must not pass the array's end.
    if (count < 0 || count > kMaxGenerators || active < 0 || active > count) {
        TraceMessage("The car generators' saved block counts %d generators, %d on, of %d: not read\n", count, active,
                     kMaxGenerators);
        return false;
    }
    InitAll();
    numGenerators = count;
    numActive = active;
    // Taken as read: ProcessAll adds 1 and wraps it to 0..3 before using it as an index.
    visitIndex = visit;
    forcedCountdown = countdown;
    for (CCarGenerator& g : generators) {
        g.model = in.I32();
        g.position = in.Vector();
        g.heading = in.F32();
        g.colour1 = in.I16();
        g.colour2 = in.I16();
        g.spareByte = in.U8();
        g.alarmChance = in.U8();
        g.lockChance = in.U8();
        in.Skip(1);
        g.minDelay = in.I16();
        g.maxDelay = in.I16();
        g.nextTime = in.U32();
        // Kept as saved. If it names no vehicle in the pool, the record's next visit drops it.
        g.vehicleHandle = in.I32();
        g.remaining = in.I16();
        g.playerTookIt = in.U8();
        in.Skip(1);
        g.boxMin = in.Vector();
        g.boxMax = in.Vector();
        g.radius = in.F32();
    }
    return !in.Failed();
}
