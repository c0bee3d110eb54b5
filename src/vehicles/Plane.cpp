/*
 * Flies airliners and light aircraft along fixed paths, placed by the clock and not by physics.
 * UpdatePathDistances turns the game time into shared distances and speeds, one per path slot or
 * script aircraft; an aircraft's StepLogic reads its entry, samples the path at three points and
 * builds its matrix from them. InitPlanes must have loaded the paths first, as an aircraft without
 * its path is not moved. A rocket hit only marks a light aircraft, whose later steps play out the
 * explosions and the deletion.
 */
#include "vehicles/Plane.h"

#include <cmath>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Plugin.h"
#include "render/Coronas.h"
#include "vehicles/AircraftDebris.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

static_assert(sizeof(CPlane) <= CPools::CVehiclePool::kRecordBytes && alignof(CPlane) <= CPools::CVehiclePool::kAlign,
              "an aircraft fits a slot of the vehicle pool");

CPlane::FlightPath CPlane::paths[PATH_COUNT];
// Distances along the airport path, found by GroundAirportPath; -1 means that no such change
// between ground and air was found.
float CPlane::takeOffDistance = -1.0f;
float CPlane::landingDistance = -1.0f;
CSpeedStage CPlane::airportStages[kAirportStages];
float CPlane::airportCycleTime = 0.0f;
// Indexed by path slot: written by UpdatePathDistances, read by the aircraft that carry the slot
// number.
float CPlane::airportDistance[kPathSlots] = {};
float CPlane::airportPreviousDistance[kPathSlots] = {};
float CPlane::airportSpeed[kPathSlots] = {};
float CPlane::loopDuration = 0.0f;
float CPlane::loopDistance[kPathSlots] = {};
float CPlane::loopSpeed[kPathSlots] = {};
CPlane::ScriptPlane CPlane::incoming;
CPlane::ScriptPlane CPlane::dropOff;
uint8_t CPlane::debrisCounter[2] = {};

namespace {

constexpr float kFarSquared = 90000.0f;  // 300 units
constexpr float kRocketReachSquared = 25.0f;
constexpr int32_t kAudioTouchDown = 28;
constexpr int32_t kCrimeAircraftDestroyed = 16;
constexpr uint32_t kCrimeIdBase = 1983;
constexpr float kCastUpTo = 1000.0f;

const char* const kPathFiles[CPlane::PATH_COUNT] = {
    "data\\paths\\flight.dat",
    "data\\paths\\flight2.dat",
    "data\\paths\\flight3.dat",
    "data\\paths\\flight4.dat",
};

const CRGBA kLightAircraftDebris[8] = {
    {0, 0, 0, 255},     {224, 230, 238, 255}, {224, 230, 238, 255}, {0, 0, 0, 255},
    {252, 66, 66, 255}, {0, 0, 0, 255},       {0, 0, 0, 255},       {252, 66, 66, 255},
};

CVector Normalised(CVector v)
{
    v.Normalise();
    return v;
}

// The dummy's position of the aircraft's model (zero without one).
CVector DummyOf(const CVehicle& vehicle, int32_t index)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(vehicle.modelIndex);
    if (!info || info->kind != MODEL_KIND_VEHICLE)
        return CVector();
    return static_cast<CVehicleModelInfo*>(info)->dummyPositions[index];
}

}  // namespace

// ---- the aircraft -------------------------------------------------------------------------------

CPlane::CPlane(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    SetUpSystemVehicle(VEHICLE_KIND_PLANE, model);
    flags.usesCollision = false;
    status = STATUS_PLANE;
    flags.isBigBuilding = true;
    level = 0;
}

CPlane::~CPlane() = default;

void CPlane::StepLogic()
{
    if (m_bDestroyed && modelIndex == kLightAircraftModel)
        StepDestruction();

    // Airliners and near light aircraft move on every step, a far light aircraft on one frame in
    // eight, with randomSeed spreading the work. m_nFar is refreshed only by such a move, so
    // coming near is noticed some frames late.
    const bool everyFrame = modelIndex == kAirlinerModel || m_nFar == 0;
    if (everyFrame || ((randomSeed + CTimer::frameCounter) & 7) == 0) {
        if (modelIndex == kAirlinerModel)
            FlyAirportPath();
        else
            FlyLightAircraftPath();
    }

    flags.collisionsResolved = true;
    matrix.UpdateRwMatrix();
    SyncFrame();
    PickLevelOfDetail();
}

// Plays the destruction by the frames passed since the hit: first blast and debris at 20, burnt at
// 30, a chain of blasts from 41 to 59, deletion at 62. The equality tests need a call on every
// frame, as a skipped frame would lose its event.
void CPlane::StepDestruction()
{
    const uint32_t f = CTimer::frameCounter - m_nDestructionFrame;
    CEntity* player = GetPlayerPed();
    if (f == 20) {
        CExplosion::AddExplosion(nullptr, player, EXPLOSION_HELI, matrix.position, 0);
        aircraftdebris::Emit(matrix.position, kLightAircraftDebris, debrisCounter[1], false);
    }
    // Odd frames alone pass, which gives ten blasts. Their y offset grows from 0.3 at frame 41 to
    // 5.7 at frame 59, so they travel along the aircraft's own y axis.
    if (f >= 40 && f <= 60 && (f & 1)) {
        const float x = static_cast<float>((GetRandomNumber() % 64) - 32) * 0.1f;
        const float y = static_cast<float>(f - 40) * 0.3f;
        const float z = static_cast<float>((GetRandomNumber() % 64) - 32) * 0.1f;
        CExplosion::AddExplosion(nullptr, player, EXPLOSION_HELI, matrix * CVector(x, y, z), 0);
    }
    if (f == 30)
        flags.isBurnt = true;
    if (f == 62) {
        GetLinks().FlashScreenWhite();
        if (m_bIncoming) {
            incoming.state = SCRIPT_PLANE_SHOT_DOWN;
            incoming.plane = nullptr;
        }
        if (m_bDropOff) {
            dropOff.state = SCRIPT_PLANE_SHOT_DOWN;
            dropOff.plane = nullptr;
        }
        MarkForDeletion();
    }
}

void CPlane::FlyAirportPath()
{
    const FlightPath& path = paths[PATH_AIRPORT];
    if (!path.points)
        return;
    const int32_t s = m_nPathSlot >= 0 && m_nPathSlot < kPathSlots ? m_nPathSlot : 0;
    // The first two samples lie 30 behind and 30 ahead of the slot's distance, so the midpoint
    // that PlaceOnPath takes lies about at that distance.
    const float d = pathpoints::Wrap(airportDistance[s] - 30.0f, path.total);

    float pitch = 0.0f;
    // Distance past take-off. The nose rises over the 70 units before it and settles over the 100
    // after: x = -35 and x = 50 both give a pitch of 0.5.
    const float x = d + 30.0f - takeOffDistance;
    if (x > -70.0f && x <= 0.0f)
        pitch = 1.0f + x / 70.0f;
    if (x >= 0.0f && x < 100.0f)
        pitch = 1.0f - x / 100.0f;
    // The same for landing, with a longer approach: the nose comes up over 200 units and drops
    // over 70, so y = -50 gives 0.75.
    const float y = d + 30.0f - landingDistance;
    if (y > -200.0f && y <= 0.0f)
        pitch = 1.0f + y / 200.0f;
    if (y >= 0.0f && y < 70.0f)
        pitch = 1.0f - y / 70.0f;

    // Keeping the segment lets the next search start where this one ended. The call must also
    // precede the ground test, which reads the updated m_nSegment.
    const CVector a = pathpoints::PointAlong(path.points, path.count, path.total, d, m_nSegment, true);
    const int16_t next = m_nSegment + 1 < path.count ? m_nSegment + 1 : 0;
    const bool onGround = path.points[m_nSegment].onGround && path.points[next].onGround;

    // Holds for the update that carries the slot across the landing point: with landing at 3000, a
    // move from 2990 to 3005 qualifies, and the next one, from 3005, does not.
    if (airportDistance[s] >= landingDistance && landingDistance > airportPreviousDistance[s])
        GetLinks().QueueAudioEvent(audioEntity, kAudioTouchDown, 0.0f);

    const float dB = pathpoints::Wrap(d + 60.0f, path.total);
    const CVector b = pathpoints::PointAlong(path.points, path.count, path.total, dB, m_anAheadSegments[0], true);
    const float dC = pathpoints::Wrap(dB + 60.0f, path.total);
    const CVector c = pathpoints::PointAlong(path.points, path.count, path.total, dC, m_anAheadSegments[1], true);
    PlaceOnPath(a, b, c, 4.3f, pitch, onGround, airportSpeed[s]);
}

void CPlane::FlyLightAircraftPath()
{
    const FlightPath* path = &paths[PATH_LOOP];
    float distance = 0.0f;
    float speedValue = 0.0f;
    const int32_t s = m_nPathSlot >= 0 && m_nPathSlot < kPathSlots ? m_nPathSlot : 0;
    if (m_bIncoming) {
        path = &paths[PATH_INCOMING];
        distance = incoming.distance;
        speedValue = incoming.speed;
        if (incoming.state == SCRIPT_PLANE_ARRIVED) {
            incoming.plane = nullptr;
            MarkForDeletion();
        }
    } else if (m_bDropOff) {
        path = &paths[PATH_DROP_OFF];
        distance = dropOff.distance;
        speedValue = dropOff.speed;
        if (dropOff.state == SCRIPT_PLANE_ARRIVED) {
            dropOff.plane = nullptr;
            MarkForDeletion();
        }
    } else {
        distance = loopDistance[s];
        speedValue = loopSpeed[s];
    }
    if (!path->points)
        return;

    const float d = pathpoints::Wrap(distance - 10.0f, path->total);
    const CVector a = pathpoints::PointAlong(path->points, path->count, path->total, d, m_nSegment, true);
    const float dB = pathpoints::Wrap(d + 20.0f, path->total);
    const CVector b = pathpoints::PointAlong(path->points, path->count, path->total, dB, m_anAheadSegments[0], true);
    const float dC = pathpoints::Wrap(dB + 30.0f, path->total);
    const CVector c = pathpoints::PointAlong(path->points, path->count, path->total, dC, m_anAheadSegments[1], true);
    PlaceOnPath(a, b, c, 1.0f, 0.0f, false, speedValue);
}

// Builds the matrix from three path points: a and b give the position and heading, while c,
// farther on, shows which way the path bends.
void CPlane::PlaceOnPath(const CVector& a, const CVector& b, const CVector& c, float lift, float pitch, bool onGround,
                         float speedValue)
{
    CVector position = (a + b) * 0.5f;
    position.z += lift;
    CVector forward = Normalised(b - a);
    if (pitch != 0.0f) {
        forward.z += 0.4f * pitch;
        forward.Normalise();
    }
    const CVector look = Normalised(c - a);
    // In a bend to the left turn.z is positive, which lifts the right axis and rolls the aircraft
    // into the bend. A turn.z of 0.1 raises a level right axis by 0.3 before it is normalised. On
    // the ground the wings stay level.
    const CVector turn = CrossProduct(forward, look);
    CVector right = CrossProduct(forward, CVector(0.0f, 0.0f, 1.0f));
    if (!onGround)
        right.z += 3.0f * turn.z;
    right.Normalise();
    const CVector up = CrossProduct(right, forward);
    matrix.right = right;
    matrix.forward = forward;
    matrix.up = up;
    matrix.position = position;

    moveSpeed = forward * (speedValue / 60.0f);
    m_fStepSpeed = speedValue / 60.0f;
    turnSpeed = CVector();

    const CVector camera = GetLinks().CameraPosition();
    // Height is left out, so an aircraft straight above the camera counts as near however high it
    // flies.
    const float dx = b.x - camera.x;
    const float dy = b.y - camera.y;
    m_nFar = dx * dx + dy * dy < kFarSquared ? 0 : 1;
}

// Swaps between the detailed model, a clump, for a near aircraft and a single atomic for a far
// one. The object of the wrong type is destroyed first, because a new one is made only when none
// is attached. A near aircraft keeps its far object until the detailed model has loaded.
void CPlane::PickLevelOfDetail()
{
    if (m_nFar == 0) {
        if (CModelStreamer::IsLoaded(modelIndex)) {
            if (renderObject && renderObject->type == kit::ObjectType::Atomic)
                DestroyRenderObject();
            if (!renderObject)
                CVehicle::AssignModel(modelIndex);
        } else {
            CModelStreamer::QueueModelLoad(modelIndex, STREAMFLAGS_KEEP_REQUEST);
        }
        return;
    }
    if (renderObject && renderObject->type == kit::ObjectType::Clump)
        DestroyRenderObject();
    CModelInfo* info = CModelInfoStore::GetModelInfo(modelIndex);
    if (renderObject || !info || info->kind != MODEL_KIND_VEHICLE)
        return;
    const int32_t farModel = static_cast<CVehicleModelInfo*>(info)->wheelModelId;
    CModelInfo* far = farModel != -1 ? CModelInfoStore::GetModelInfo(farModel) : nullptr;
    if (!far)
        return;
    kit::Object* instance = far->CreateInstance();
    if (!instance)
        return;
    // Adopting the instance takes its frame's matrix; the aircraft's own is written back.
    const CVector right = matrix.right, forward = matrix.forward, up = matrix.up, position = matrix.position;
    AttachRenderObject(instance);
    matrix.right = right;
    matrix.forward = forward;
    matrix.up = up;
    matrix.position = position;
    matrix.UpdateRwMatrix();
    SyncFrame();
}

void CPlane::PrepareDraw()
{
    const CVector v = matrix.position - GetLinks().CameraPosition();
    const float length = v.Magnitude();
    const CVector dir = length > 0.0f ? v * (1.0f / length) : CVector(1.0f, 0.0f, 0.0f);
    // Cosine between the line of sight and the heading: 0 from the side, -1 when the aircraft
    // flies straight at the camera.
    const float f = DotProduct(dir, matrix.forward);
    const EffectId id = reinterpret_cast<EffectId>(this);
    if (f < 0.0f) {
        const CVector dummy = DummyOf(*this, 1);
        const CVector w = matrix * dummy;
        // One dummy serves both lights of the pair: stepping back by twice its x offset along the
        // right axis mirrors it to the other side.
        const CVector m = w - matrix.right * (2.0f * dummy.x);
        // Brightness and size grow as the nose turns to the camera: f = -0.5 gives a grey of 178
        // and a size of 1.5.
        const uint8_t grey = static_cast<uint8_t>(255.0f * (0.4f - 0.6f * f));
        const float size = 1.0f - f;
        const uint8_t flare = f < -0.9f && length < 50.0f ? 2 : 0;
        CCoronas::Register(id + 10, grey, grey, grey, 255, m, size, 240.0f, 1, flare, 1, 0, 1, 0.0f);
        CCoronas::Register(id + 11, grey, grey, grey, 255, w, size, 240.0f, 1, flare, 1, 0, 1, 0.0f);
    }
    // Bit 512 of the clock toggles every 512 milliseconds, so the red light is on for that long,
    // then off for as long.
    if (CTimer::timeInMilliseconds & 512)
        CCoronas::Register(id + 12, 255, 0, 0, 255, matrix * DummyOf(*this, 2), 1.0f, 120.0f, 1, 0, 1, 0, 1, 0.0f);
}

// ---- the paths ------------------------------------------------------------------------------------

CFlightPathPoint* CPlane::LoadFlightPath(const char* fileName, int32_t& count, float& totalLength, bool looping)
{
    // The returned array belongs to the caller; a refused file gives null, with the count and
    // length at 0.
    std::vector<CVector> read;
    count = 0;
    totalLength = 0.0f;
    if (!pathpoints::ReadFile(fileName, kMaxPathPoints, read))
        return nullptr;
    count = static_cast<int32_t>(read.size());
    auto* points = new CFlightPathPoint[read.size()];
    float total = 0.0f;
    for (int32_t k = 0; k < count; k++) {
        points[k].x = read[k].x;
        points[k].y = read[k].y;
        points[k].z = read[k].z;
        points[k].distance = total;
        // A looping path also counts the stretch from its last point back to the first. The
        // corners of a square with sides of 100 lie at 0, 100, 200 and 300; the total is 400 when
        // looping and 300 when open.
        if (k + 1 < count || looping) {
            const CVector& next = read[(k + 1) % count];
            const float dx = next.x - read[k].x;
            const float dy = next.y - read[k].y;
            total += std::sqrt(dx * dx + dy * dy);
        }
    }
    totalLength = total;
    return points;
}

namespace {

// The airport path's points on what lies above them (buildings and dummies up to 1000), and the
// distances where the path leaves and meets the ground (the last change of each kind wins).
void GroundAirportPath(CPlane::FlightPath& path)
{
    for (int32_t k = 0; k < path.count; k++) {
        CFlightPathPoint& point = path.points[k];
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastDown(CVector(point.x, point.y, point.z), kCastUpTo, hit, entity, true, false, false, false,
                             true, false, nullptr)) {
            point.z = hit.point.z;
            point.onGround = 1;
        } else {
            point.onGround = 0;
        }
    }
    CPlane::takeOffDistance = -1.0f;
    CPlane::landingDistance = -1.0f;
    // Starting from the last point's flag catches a change across the seam of the loop: last point
    // on the ground and first in the air puts take-off at 0.
    uint8_t before = path.points[path.count - 1].onGround;
    for (int32_t k = 0; k < path.count; k++) {
        const uint8_t now = path.points[k].onGround;
        if (now && !before)
            CPlane::landingDistance = path.points[k].distance;
        if (!now && before)
            CPlane::takeOffDistance = path.points[k].distance;
        before = now;
    }
}

// Lays out one circuit: taxi at 5, speed up over the 600 units before take-off, cruise at 50, slow
// down over the 600 after landing, taxi again. Evaluate needs start times that rise, so take-off
// must lie at least 600 along the path, landing after it, and 600 more before the end.
void BuildAirportProfile(float total)
{
    const float t = CPlane::takeOffDistance;
    const float l = CPlane::landingDistance;
    CSpeedStage* stage = CPlane::airportStages;
    stage[0] = {CSpeedStage::kConstantSpeed, 0.0f, 0.0f, 5.0f, 0.0f};
    // The factor 0.2 is 1 / 5, the time per unit at taxi speed. Over 21.818182 time units the
    // distance is 5 x t + 1.03125 x t^2 = 109.09 + 490.91 = 600 and the speed reaches 5 + 2 x
    // 1.03125 x t = 50, so the stage meets the next without a jump.
    stage[1] = {CSpeedStage::kConstantAcceleration, stage[0].startTime + (t - 600.0f) * 0.2f, t - 600.0f, 5.0f,
                1.03125f};
    stage[2] = {CSpeedStage::kConstantSpeed, stage[1].startTime + 21.818182f, t, 50.0f, 0.0f};
    stage[3] = {CSpeedStage::kConstantAcceleration, stage[2].startTime + (l - t) * 0.02f, l, 50.0f, -1.03125f};
    stage[4] = {CSpeedStage::kConstantSpeed, stage[3].startTime + 21.818182f, l + 600.0f, 5.0f, 0.0f};
    stage[5] = {CSpeedStage::kHold, stage[4].startTime + (total - (l + 600.0f)) * 0.2f, 0.0f, 0.0f, 0.0f};
    CPlane::airportCycleTime = stage[5].startTime;
}

// A system-owned aircraft of the model at the origin, at rest in the world; null when the pool
// is full.
CPlane* MakeAircraft(int32_t model, int16_t slot)
{
    auto* plane = new CPlane(model, VEHICLE_CREATION_SYSTEM);
    if (!plane) {
        TraceMessage("No vehicle record left for an aircraft of model %d\n", model);
        return nullptr;
    }
    plane->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
    plane->status = STATUS_ABANDONED;
    plane->m_bRemovalExempt = true;
    plane->m_nPathSlot = slot;
    plane->m_nSegment = 0;
    CWorld::AddEntity(plane);
    return plane;
}

}  // namespace

// A path already in memory is kept and one that failed to load is tried again, but the aircraft
// are made anew on each call.
void CPlane::InitPlanes()
{
    incoming.state = SCRIPT_PLANE_NONE;
    dropOff.state = SCRIPT_PLANE_NONE;

    FlightPath& airport = paths[PATH_AIRPORT];
    if (!airport.points) {
        airport.points = LoadFlightPath(kPathFiles[PATH_AIRPORT], airport.count, airport.total, true);
        if (airport.points) {
            GroundAirportPath(airport);
            BuildAirportProfile(airport.total);
        }
    }
    for (int32_t p = PATH_LOOP; p < PATH_COUNT; p++) {
        FlightPath& path = paths[p];
        if (!path.points)
            path.points = LoadFlightPath(kPathFiles[p], path.count, path.total, p == PATH_LOOP);
    }
    loopDuration = paths[PATH_LOOP].total * 0.02f;
    incoming.duration = paths[PATH_INCOMING].total * 0.02f;
    dropOff.duration = paths[PATH_DROP_OFF].total * 0.02f;

    CModelStreamer::FlushModelRequests();
    if (airport.points) {
        // The request is flushed before the aircraft are made, since their constructor sets them
        // up from this model.
        CModelStreamer::QueueModelLoad(kAirlinerModel, 0);
        CModelStreamer::FlushModelRequests();
        for (int16_t slot = 0; slot < kPathSlots; slot++)
            MakeAircraft(kAirlinerModel, slot);
    }
    if (paths[PATH_LOOP].points) {
        CModelStreamer::QueueModelLoad(kLightAircraftModel, 0);
        CModelStreamer::FlushModelRequests();
        for (int16_t slot = 0; slot < kPathSlots; slot++)
            MakeAircraft(kLightAircraftModel, slot);
    }
}

// Resetting a record clears its pointer, the test by which InitPlanes reads a path again and a
// flight step knows that it has no points to use.
void CPlane::FreeFlightPaths()
{
    for (FlightPath& path : paths) {
        delete[] path.points;
        path = FlightPath();
    }
    takeOffDistance = -1.0f;
    landingDistance = -1.0f;
    // The scripts' two aircraft go with the paths they fly: a plane shot down in one game is not
    // reported shot down to the next.
    incoming.state = SCRIPT_PLANE_NONE;
    dropOff.state = SCRIPT_PLANE_NONE;
}

void CPlane::UpdatePathDistances()
{
    const CWorldLinks& world = CWorld::GetLinks();
    if (world.isReplayPlaying && world.isReplayPlaying())
        return;
    const uint32_t now = CTimer::timeInMilliseconds;

    if (paths[PATH_AIRPORT].points) {
        // airportCycleTime profile units pass in kLoopCycle milliseconds, so this is profile units
        // per second, and a profile speed times it is a speed per second.
        const float scale = 1000.0f * airportCycleTime / static_cast<float>(kLoopCycle);
        for (uint32_t i = 0; i < kPathSlots; i++) {
            const float t = airportCycleTime * static_cast<float>((now + i * kSlotSpacing) % kLoopCycle) /
                            static_cast<float>(kLoopCycle);
            // Must be saved before Evaluate overwrites it, or FlyAirportPath could not see the
            // landing point crossed.
            airportPreviousDistance[i] = airportDistance[i];
            pathpoints::Evaluate(airportStages, kAirportStages, t, scale, airportDistance[i], airportSpeed[i]);
        }
    }
    for (uint32_t i = 0; i < kPathSlots; i++) {
        // 50 x loopDuration is the path's total, so this is the total times the part of the cycle
        // gone: with a total of 5000, halfway gives 50 x 0.5 x 100 = 2500.
        loopDistance[i] = 50.0f * static_cast<float>((now + i * kSlotSpacing) % kLoopCycle) * loopDuration /
                          static_cast<float>(kLoopCycle);
        loopSpeed[i] = 50.0f * loopDuration / static_cast<float>(kLoopCycle);
    }
    const auto fly = [now](ScriptPlane& script, uint32_t cycle, uint32_t arrival) {
        if (script.state != SCRIPT_PLANE_FLYING)
            return;
        // Unsigned subtraction gives the right elapsed time even when the millisecond clock wraps
        // past zero.
        const uint32_t e = now - script.startTime;
        script.distance = 50.0f * static_cast<float>(e % cycle) * script.duration / static_cast<float>(cycle);
        script.speed = 50.0f * script.duration / static_cast<float>(cycle);
        // Arrival only changes the state; the aircraft marks itself for deletion in its next
        // flight step.
        if (e >= arrival)
            script.state = SCRIPT_PLANE_ARRIVED;
    };
    fly(incoming, kIncomingCycle, kIncomingArrival);
    fly(dropOff, kDropOffCycle, kDropOffArrival);
}

// Marks at most one light aircraft per call, the one in the highest pool slot within 5 units of
// the point; aircraft already going down are passed over, so a hit is not counted twice.
bool CPlane::TestProjectileAgainstPlanes(const CVector& point)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return false;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; slot--) {
        CVehicle* vehicle = pool->GetSlot(slot);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_PLANE || vehicle->modelIndex != kLightAircraftModel)
            continue;
        auto* plane = static_cast<CPlane*>(vehicle);
        if (plane->m_bDestroyed || (plane->matrix.position - point).MagnitudeSqr() >= kRocketReachSquared)
            continue;
        plane->m_nDestructionFrame = CTimer::frameCounter;
        plane->m_bDestroyed = 1;
        // The id follows the pool slot, so aircraft in different slots report different ones: slot
        // 3 gives 1986.
        if (CPlayerPed* player = GetPlayerPed())
            player->m_Wanted.QueueCrimeAndReport(kCrimeAircraftDestroyed, plane->matrix.position,
                                                 kCrimeIdBase + static_cast<uint32_t>(slot), false);
        return true;
    }
    return false;
}

// ---- the scripts' aircraft ----------------------------------------------------------------------------

CPlane* CPlane::CreateScriptPlane(ScriptPlane& script, bool incomingFlag)
{
    // A request made while the earlier aircraft still flies replaces it; the old one leaves the
    // world before it is deleted.
    if (script.state == SCRIPT_PLANE_FLYING && script.plane) {
        CPlane* old = script.plane;
        CWorld::RemoveEntity(old);
        delete old;
        script.plane = nullptr;
    }
    const int32_t path = incomingFlag ? PATH_INCOMING : PATH_DROP_OFF;
    if (!paths[path].points) {
        TraceMessage("No flight path for the script's aircraft: %s was not read\n", kPathFiles[path]);
        return nullptr;
    }
    CPlane* plane = MakeAircraft(kLightAircraftModel, 0);
    if (!plane)
        return nullptr;
    plane->m_bIncoming = incomingFlag ? 1 : 0;
    plane->m_bDropOff = incomingFlag ? 0 : 1;
    script.plane = plane;
    plane->WatchPointer(reinterpret_cast<CEntity**>(&script.plane));
    // UpdatePathDistances advances the record only in this state and counts its elapsed time from
    // this start.
    script.state = SCRIPT_PLANE_FLYING;
    script.startTime = CTimer::timeInMilliseconds;
    return plane;
}

void CPlane::CreateIncomingCesna()
{
    CreateScriptPlane(incoming, true);
    DebugOutput("CPlane::CreateIncomingCesna(void)\n");
}

void CPlane::CreateDropOffCesna()
{
    CreateScriptPlane(dropOff, false);
    DebugOutput("CPlane::CreateDropOffCesna(void)\n");
}

// Leaves the point untouched when there is no aircraft, so the caller has to give it a starting
// value.
void CPlane::GetIncomingCesnaPosition(CVector& point)
{
    if (incoming.plane)
        point = incoming.plane->matrix.position;
}

void CPlane::GetDropOffCesnaPosition(CVector& point)
{
    if (dropOff.plane)
        point = dropOff.plane->matrix.position;
}
