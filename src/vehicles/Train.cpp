/*
 * Runs trains round two closed tracks by the clock instead of by physics. InitTrains reads the
 * tracks, turns their stations into speed stages and creates the carriages. UpdateTrackDistances
 * then converts game time into a distance and speed per train, kept in the shared tracks array. A
 * carriage's StepLogic reads those values, so they must be updated first, and derives from them
 * its pose, doors, level of detail and the marks it puts on vehicles and peds ahead. PrepareDraw
 * only registers lights, and a track without points leaves its carriages idle.
 */
#include "vehicles/Train.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Debug.h"
#include "core/Matrix.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/Coronas.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/PtrNode.h"
#include "world/World.h"

CTrain::Track CTrain::tracks[kTracks];

namespace {

constexpr float kRunSpeed = 15.0f;
constexpr float kBrakeDistance = 40.0f;
// These three values depend on each other: slowing evenly from 15 to 0 over 40 units takes 2 * 40
// / 15 = 5.3333, the deceleration is 15 / 5.3333 = 2.8125, and kHalfBrake is half of that, the
// factor of t squared in the distance formula. Change one and the others must follow, or the
// stages no longer meet.
constexpr float kBrakeTime = 5.333333f;
constexpr float kHaltTime = 25.0f;
constexpr float kHalfBrake = 1.40625f;
constexpr float kStandingSpeed = 0.001f;
constexpr float kFarSquared = 62500.0f;  // 250 units
constexpr int32_t kAudioDoorsOpen = 24;
constexpr int32_t kAudioDoorsClose = 25;

constexpr float kFirstStations[] = {873.0f, 1522.0f, 2481.0f};
constexpr float kSecondStations[] = {55.0f, 1388.0f, 2337.0f, 3989.0f};

const char* const kTrackFiles[CTrain::kTracks] = {"data\\paths\\tracks.dat", "data\\paths\\tracks2.dat"};

// The first track's trains move on only while the camera is in this area.
bool InFirstTrackArea(const CVector& at)
{
    return at.x > 200.0f && at.x < 1600.0f && at.y > -1000.0f && at.y < 500.0f;
}

CVector Normalised(CVector v)
{
    v.Normalise();
    return v;
}

// The trains of a track from the clock: `cycle` ms of game time once round.
void MoveTrains(CTrain::Track& track, int32_t trains, uint32_t now, uint32_t cycle)
{
    // Profile time units per second of game time, which relates speeds in the profile to the game
    // clock, since a lap is stretched to last exactly `cycle` ms.
    const float scale = 1000.0f * track.cycleTime / static_cast<float>(cycle);
    for (int32_t n = 0; n < trains; n++) {
        // Trains differ only by a time offset: two at 65536 ms split a 131072 ms lap in half, four
        // split 262144 ms in quarters. Both cycles are powers of two, so the position stays
        // continuous even when the 32-bit sum wraps.
        const uint32_t at = (now + static_cast<uint32_t>(n) * CTrain::kTrainSpacing) % cycle;
        const float t = track.cycleTime * static_cast<float>(at) / static_cast<float>(cycle);
        pathpoints::Evaluate(track.stages, track.stageCount, t, scale, track.distance[n], track.speed[n]);
    }
}

// The sector index of a coordinate, within the grid (a coordinate that is not a number gives 0).
int32_t SectorIndex(float coordinate)
{
    // Sectors are 40 units wide and coordinate 0 lies at index 50: 100 gives 52.5, so sector 52.
    // The limits are tested on the float, before the cast, because converting an out-of-range
    // float to an integer is undefined.
    const float index = coordinate * 0.025f + 50.0f;
    if (!(index > 0.0f))
        return 0;
    return index < 99.0f ? static_cast<int32_t>(index) : 99;
}

}  // namespace

CTrain::CTrain(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    // The signs of the two limits make the doors slide in opposite directions for the same opening
    // ratio.
    m_aDoors[0].m_fMaxPosition = 0.8f;
    m_aDoors[0].m_nFlags = 1;
    m_aDoors[1].m_fMinPosition = -0.8f;
    SetUpSystemVehicle(VEHICLE_KIND_TRAIN, model);
    m_bDoorsArmed = 1;
    m_bAtStation = 0;
    m_nTrackId = 0;
    m_nMaxPassengers = kSeats;
    m_nDoorTimer = CTimer::timeInMilliseconds;
    m_nDoorState = kDoorsClosed;
    flags.usesCollision = true;
    status = STATUS_TRAIN_MOVING;
}

void CTrain::AssignModel(int32_t model)
{
    CVehicle::AssignModel(model);
    // The model's seat count is that of its stored seat positions; a carriage seats five, and
    // AddPassenger fills seats 0..4, so the count must cover them all.
    m_nMaxPassengers = kSeats;
    // The old frames belong to the previous render object, so they are cleared before the new
    // clump is searched. Without a clump they stay null, and OpenDoors then moves just the door
    // records.
    for (kit::Frame*& frame : m_apDoorFrames)
        frame = nullptr;
    if (renderObject && renderObject->type == kit::ObjectType::Clump)
        CHierarchyModelInfo::CollectComponentFrames(kit::ClumpGetFrame(static_cast<kit::Clump*>(renderObject)),
                                                    m_apDoorFrames, 3);
}

// ---- the step ----------------------------------------------------------------------------------------

void CTrain::StepLogic()
{
    // 1.
    if (m_nFar == 1 && ((m_nCarriageIndex + CTimer::frameCounter) & 15) != 0)
        return;
    // Any nonzero track id selects the second track, and the train number is clamped below, so
    // neither can index outside its array.
    const Track& track = tracks[m_nTrackId ? 1 : 0];
    if (!track.points)
        return;
    const int32_t train = std::clamp<int32_t>(m_nTrainNumber, 0, kMaxTrains - 1);
    const float speedValue = track.speed[train];

    // 2.
    const float d = pathpoints::Wrap(track.distance[train] - m_fCarriageOffset, track.total);
    // The carriage hangs between two points of the track, one at its own distance and one 20
    // further on. Both distances are wrapped, so a carriage 20 behind a train at distance 10 sits
    // near the end of the lap.
    const CVector a = pathpoints::PointAlong(track.points, track.count, track.total, d, m_nSegment, true);
    const CVector b = pathpoints::PointAlong(track.points, track.count, track.total,
                                             pathpoints::Wrap(d + 20.0f, track.total), m_nAheadSegment, true);

    // 3.
    const CVector forward = Normalised(b - a);
    // The cross product with world up keeps the right axis horizontal, so a carriage pitches on
    // slopes but does not roll. For a forward of (0, 1, 0) it gives (1, 0, 0).
    const CVector right = Normalised(CrossProduct(forward, CVector(0.0f, 0.0f, 1.0f)));
    matrix.right = right;
    matrix.forward = forward;
    matrix.up = CrossProduct(right, forward);
    // The midpoint of the two track points, so the carriage's origin lies about 10 units further
    // along than its distance d.
    matrix.position = (a + b) * 0.5f;
    // Velocity per time step unit of 1/60 second, the form ClearTrackAhead multiplies by
    // CTimer::timeStep; a speed value of 15 becomes 0.25.
    moveSpeed = forward * (speedValue / 60.0f);
    m_fStepSpeed = speedValue / 60.0f;
    turnSpeed = CVector();

    // 4.
    if (speedValue <= kStandingSpeed) {
        status = STATUS_TRAIN_NOT_MOVING;
        m_bAtStation = 1;
    } else {
        status = STATUS_TRAIN_MOVING;
        m_bAtStation = 0;
        // Moving arms the doors again, so a standing train whose doors have closed keeps them shut
        // until it has moved.
        m_bDoorsArmed = 1;
    }

    // 5.
    const CVector camera = GetLinks().CameraPosition();
    // Measured from the point 20 ahead and without height. The result governs the skip at the top
    // of the next step, so a far carriage may notice up to 15 frames late that the camera has come
    // near.
    const float dx = b.x - camera.x;
    const float dy = b.y - camera.y;
    m_nFar = dx * dx + dy * dy < kFarSquared ? 0 : 1;

    // 6. The middle or rear carriage at 20 rumbles the pad of a player nearby.
    if (m_fCarriageOffset == 20.0f && m_fStepSpeed > 0.0001f && std::fabs(matrix.position.z - camera.z) < 15.0f)
        CPad::ForIndex(0)->StartShakeByDistance(matrix.position.x, matrix.position.y);

    // 7.
    if (m_bDoorsArmed)
        StepDoors();

    // 8.
    matrix.UpdateRwMatrix();
    SyncFrame();
    RelinkToSectors();
    // The track alone dictates the pose, so the step itself reports collisions as resolved and
    // asks for no second pass.
    flags.wasStuck = false;
    flags.collisionsResolved = true;
    flags.needsSecondLogicPass = false;

    // 9, 10.
    PickLevelOfDetail();
    if (m_bFrontCarriage && status == STATUS_TRAIN_MOVING)
        ClearTrackAhead();
}

// Advances the door state by at most one transition per step. Movement follows the clock and not
// the number of steps, so a far carriage that steps once in 16 frames still finishes on time.
void CTrain::StepDoors()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    switch (m_nDoorState) {
    case kDoorsClosed:
        if (m_bAtStation) {
            m_nDoorTimer = now + 1000;
            m_nDoorState = kDoorsOpening;
            GetLinks().QueueAudioEvent(audioEntity, kAudioDoorsOpen, 0.0f);
        }
        break;
    case kDoorsOpening:
        if (now < m_nDoorTimer) {
            // With 250 ms left the doors are 0.75 open. The unsigned subtraction cannot wrap,
            // because this branch requires now to be below the timer.
            OpenDoors(1.0f - static_cast<float>(m_nDoorTimer - now) * 0.001f);
        } else {
            // The exact end value is set before the state changes, since the last timed step will
            // usually stop short of it.
            OpenDoors(1.0f);
            m_nDoorState = kDoorsOpen;
        }
        break;
    case kDoorsOpen:
        // Closing starts only once the train is moving, so the doors are still sliding shut during
        // its first second of travel.
        if (!m_bAtStation) {
            m_nDoorTimer = now + 1000;
            m_nDoorState = kDoorsClosing;
            GetLinks().QueueAudioEvent(audioEntity, kAudioDoorsClose, 0.0f);
        }
        break;
    case kDoorsClosing:
        if (now < m_nDoorTimer) {
            OpenDoors(static_cast<float>(m_nDoorTimer - now) * 0.001f);
        } else {
            OpenDoors(0.0f);
            m_nDoorState = kDoorsClosed;
            m_bDoorsArmed = 0;
        }
        break;
    default:
        break;
    }
}

void CTrain::PickLevelOfDetail()
{
    if (m_nFar == 0) {
        if (CModelStreamer::IsLoaded(kTrainModel)) {
            if (!renderObject) {
                // The index already holds this model's number from before the render object was
                // destroyed; it is reset so that the model is assigned afresh.
                modelIndex = -1;
                AssignModel(kTrainModel);
            }
        } else {
            CVector player;
            GetPlayerCoords(player);
            // The product is negative when player and carriage are on opposite sides of height 0,
            // for example 20 and -15, and then the model is not requested. Otherwise a later step
            // picks it up once loaded.
            if (player.z * matrix.position.z >= 0.0f)
                CModelStreamer::QueueModelLoad(kTrainModel, STREAMFLAGS_KEEP_REQUEST);
        }
    } else if (renderObject) {
        DestroyRenderObject();
        // These frames were part of the destroyed object; left in place, OpenDoors would follow
        // dangling pointers after the next assignment of an object without them.
        for (kit::Frame*& frame : m_apDoorFrames)
            frame = nullptr;
    }
}

void CTrain::ClearTrackAhead()
{
    float reach = 0.0f;
    if (CModelInfo* info = GetModelInfo(); info && info->colModel)
        reach = info->colModel->boundingBox.max.y;
    // The nose of the carriage, from the model's bounding box, moved on by one step of travel.
    // Without a collision model the search starts from the carriage's origin.
    const CVector p = matrix.position + matrix.forward * reach + moveSpeed * CTimer::timeStep;
    // A box of 3 units either way touches at most two sectors per axis: around x = 79 it spans 76
    // to 82, sectors 51 and 52. Everything listed in those sectors is considered, not just what is
    // inside the box.
    const int32_t x0 = SectorIndex(p.x - 3.0f);
    const int32_t x1 = SectorIndex(p.x + 3.0f);
    const int32_t y0 = SectorIndex(p.y - 3.0f);
    const int32_t y1 = SectorIndex(p.y + 3.0f);
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            CWorldSector* sector = CWorld::GetSector(x, y);
            for (int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_VEHICLES_OVERLAP, SECTOR_LIST_PEDS,
                                 SECTOR_LIST_PEDS_OVERLAP}) {
                for (CPtrNode* node = sector->lists[list].first; node; node = node->next) {
                    CEntity* entity = node->entity;
                    if (entity == this || std::fabs(entity->matrix.position.z - matrix.position.z) >= 1.5f)
                        continue;
                    // Nothing is moved or removed here; the entity is only marked for a final
                    // collision test. Finding it again through an overlap list is harmless, as the
                    // flag is simply set again. The cast relies on these four lists holding only
                    // vehicles and peds.
                    static_cast<CPhysicalEntity*>(entity)->physicalFlags.forceFinalCollisionTest = true;
                }
            }
        }
    }
}

// ---- doors, passengers and lights ----------------------------------------------------------------

void CTrain::OpenDoors(float ratio)
{
    for (int32_t side = 0; side < 2; side++) {
        // The record moves even without a render object, so AreDoorsFullyOpen also answers for far
        // carriages.
        m_aDoors[side].Open(ratio);
        kit::Frame* frame = renderObject ? m_apDoorFrames[side + 1] : nullptr;
        if (!frame)
            continue;
        // The matrix works directly on the frame's own, so only the sideways slide along local y
        // changes while x and z are kept.
        CMatrix local(kit::FrameGetMatrix(frame), false);
        const CVector at = local.position;
        local.SetTranslate(at.x, m_aDoors[side].m_fPosition, at.z);
        local.UpdateRwMatrix();
        kit::FrameUpdateObjects(frame);
    }
}

bool CTrain::AddPassenger(CPed* ped)
{
    int32_t seat = ped->m_nVehicleDoor;
    // The range is tested before the seat is looked up, so an unexpected door code never indexes
    // the array; it falls through to the search. Code 3 with seat 3 taken and seat 0 free gives
    // seat 0.
    if (seat < 2 || seat > 4 || m_apPassengers[seat]) {
        seat = 0;
        while (seat < kSeats && m_apPassengers[seat])
            seat++;
        if (seat == kSeats)
            return false;
    }
    m_apPassengers[seat] = ped;
    m_nPassengerCount++;
    return true;
}

void CTrain::PrepareDraw()
{
    const CVector v = matrix.position - GetLinks().CameraPosition();
    const float length = v.Magnitude();
    const CVector dir = length > 0.0f ? v * (1.0f / length) : CVector(1.0f, 0.0f, 0.0f);
    // The cosine between the view direction and the carriage's heading: -1 when it comes straight
    // at the camera, positive when it points away.
    const float f = DotProduct(dir, matrix.forward);
    const EffectId id = reinterpret_cast<EffectId>(this);
    CVehicleModelInfo* model = nullptr;
    if (CModelInfo* info = GetModelInfo(); info && info->kind == MODEL_KIND_VEHICLE)
        model = static_cast<CVehicleModelInfo*>(info);
    // The model stores one lamp position; the other is its mirror image across the centre line,
    // reached by going back twice its x along the right axis. The ids build on the carriage's
    // address, with 10 and 11 for the front and 12 and 13 for the rear, so lamps do not share an
    // id.
    const auto lightPair = [&](int32_t dummyIndex, EffectId first, uint8_t red, uint8_t green, uint8_t blue,
                               float size, uint8_t flare) {
        const CVector dummy = model ? model->dummyPositions[dummyIndex] : CVector();
        const CVector w = matrix * dummy;
        const CVector m = w - matrix.right * (2.0f * dummy.x);
        CCoronas::Register(id + first, red, green, blue, 255, m, size, 80.0f, 1, flare, 1, 0, 1, 0.0f);
        CCoronas::Register(id + first + 1, red, green, blue, 255, w, size, 80.0f, 1, flare, 1, 0, 1, 0.0f);
    };
    if (m_bFrontCarriage && f < 0.0f) {
        // Brightness and size grow as the train turns to face the camera: f = -1 gives grey 153
        // and size 2, while f near 0 gives 51 and size 1.
        const uint8_t grey = static_cast<uint8_t>(255.0f * (0.2f - 0.4f * f));
        lightPair(0, 10, grey, grey, grey, 1.0f - f, f < -0.9f && length < 35.0f ? 2 : 0);
    }
    if (m_bRearCarriage)
        lightPair(1, 12, 255, 0, 0, 1.0f, 0);
}

// ---- the tracks ----------------------------------------------------------------------------------------

void CTrain::LoadTrack(const char* fileName, Track& track, int32_t stationCount, const float* stations, float side)
{
    if (track.points)
        return;
    std::vector<CVector> read;
    if (!pathpoints::ReadFile(fileName, kMaxTrackPoints, read))
        return;
    const int32_t count = static_cast<int32_t>(read.size());
    auto* points = new CTrainTrackPoint[read.size()];

    // Shifted sideways from the recorded line, each by the direction to the next recorded point.
    for (int32_t k = 0; k < count; k++) {
        // The modulo makes the last point look towards the first, closing the loop. A positive
        // side shifts left of the direction of travel, a negative one right.
        const CVector d = read[(k + 1) % count] - read[k];
        const CVector r = Normalised(CrossProduct(d, CVector(0.0f, 0.0f, 1.0f)));
        const CVector at = read[k] - r * side;
        points[k].x = at.x;
        points[k].y = at.y;
        points[k].z = at.z;
    }
    // Distances are summed only after all points are shifted, since the shift changes segment
    // lengths on curves. They ignore height, so putting the points on the ground afterwards does
    // not affect them.
    float total = 0.0f;
    for (int32_t k = 0; k < count; k++) {
        points[k].distance = total;
        const CTrainTrackPoint& next = points[(k + 1) % count];
        const float dx = next.x - points[k].x;
        const float dy = next.y - points[k].y;
        total += std::sqrt(dx * dx + dy * dy);
    }
    for (int32_t k = 0; k < count; k++) {
        CTrainTrackPoint& point = points[k];
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        const bool found = CWorld::CastDown(CVector(point.x, point.y, point.z + 1.0f), point.z - 0.5f, hit, entity,
                                            true, false, false, false, true, false, nullptr);
        // Where the cast finds no ground between 1 above and 0.5 below, the recorded height is
        // used; either way the track lies 0.2 higher.
        point.z = (found ? hit.point.z : point.z) + 0.2f;
    }
    track.points = points;
    track.count = static_cast<int16_t>(count);
    track.total = total;

    // The profile: run, brake over the last 40 before a station, stand, pull away over the 40
    // after it; after the last station run on round to the start.
    track.stationCount = 0;
    for (int32_t s = 0; s < stationCount && s < kMaxStations; s++) {
        // The pull-away needs 40 units after the station; without this test the closing run could
        // get a negative length. The loop's limit of kMaxStations keeps the stages within
        // kMaxStages.
        if (stations[s] > total - kBrakeDistance) {
            TraceMessage("Station at %.1f of %s dropped: the track is only %.1f long\n", stations[s], fileName, total);
            continue;
        }
        track.stations[track.stationCount++] = stations[s];
    }
    // e is the profile time and f the distance at which the next run begins. With a first station
    // at 873, the run of 833 ends at 55.53, braking at 60.87, the halt at 85.87 and the pull-away
    // at 91.2, at distance 913. Stations must ascend, at least 80 apart and the first at 40 or
    // more, or a run would last a negative time.
    float e = 0.0f;
    float f = 0.0f;
    int32_t n = 0;
    for (int32_t s = 0; s < track.stationCount; s++) {
        const float station = track.stations[s];
        track.stages[n++] = {CSpeedStage::kConstantSpeed, e, f, kRunSpeed, 0.0f};
        e += (station - kBrakeDistance - f) / kRunSpeed;
        track.stages[n++] = {CSpeedStage::kConstantAcceleration, e, station - kBrakeDistance, kRunSpeed, -kHalfBrake};
        e += kBrakeTime;
        track.stages[n++] = {CSpeedStage::kHold, e, station, 0.0f, 0.0f};
        e += kHaltTime;
        track.stages[n++] = {CSpeedStage::kConstantAcceleration, e, station, 0.0f, kHalfBrake};
        e += kBrakeTime;
        f = station + kBrakeDistance;
    }
    track.stages[n++] = {CSpeedStage::kConstantSpeed, e, f, kRunSpeed, 0.0f};
    // The lap ends at full speed at the total length, which is point 0 again, so it joins the
    // first stage without a jump.
    track.cycleTime = e + (total - f) / kRunSpeed;
    track.stages[n++] = {CSpeedStage::kHold, track.cycleTime, 0.0f, 0.0f, 0.0f};
    track.stageCount = n;
}

namespace {

// One carriage to create. Its row number becomes the carriage index that staggers far updates, and
// `train` selects the distance it follows.
struct CarriageRow
{
    float offset;
    uint8_t front;
    uint8_t rear;
    int16_t train;
};

constexpr CarriageRow kFirstTrackCarriages[] = {
    {0.0f, 1, 0, 0}, {20.0f, 0, 0, 0}, {40.0f, 0, 1, 0}, {0.0f, 1, 0, 1}, {20.0f, 0, 1, 1},
};

constexpr CarriageRow kSecondTrackCarriages[] = {
    {0.0f, 1, 0, 0}, {20.0f, 0, 1, 0}, {0.0f, 1, 0, 1}, {20.0f, 0, 1, 1},
    {0.0f, 1, 0, 2}, {20.0f, 0, 1, 2}, {0.0f, 1, 0, 3}, {20.0f, 0, 1, 3},
};

template <size_t N> void MakeCarriages(const CarriageRow (&rows)[N], uint8_t trackId)
{
    for (size_t i = 0; i < N; i++) {
        auto* carriage = new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_SYSTEM);
        // A carriage that could not be allocated is skipped and the remaining rows are still
        // tried, so a train may run incomplete.
        if (!carriage) {
            TraceMessage("No vehicle record left for carriage %d of track %d\n", static_cast<int>(i), trackId + 1);
            continue;
        }
        // The origin and the status are placeholders: m_nFar starts at 0, so the first step is not
        // skipped and puts the carriage on its track.
        carriage->matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        carriage->status = STATUS_ABANDONED;
        carriage->m_bRemovalExempt = true;
        carriage->m_nCarriageIndex = static_cast<int16_t>(i);
        carriage->m_nSegment = 0;
        carriage->m_fCarriageOffset = rows[i].offset;
        carriage->m_bFrontCarriage = rows[i].front;
        carriage->m_bRearCarriage = rows[i].rear;
        carriage->m_nTrainNumber = rows[i].train;
        carriage->m_nTrackId = trackId;
        CWorld::AddEntity(carriage);
    }
}

}  // namespace

// A second call keeps tracks that are already loaded but creates a full set of carriages again, so
// the earlier ones must be gone by then.
void CTrain::InitTrains()
{
    LoadTrack(kTrackFiles[0], tracks[0], 3, kFirstStations, -0.9f);
    LoadTrack(kTrackFiles[1], tracks[1], 4, kSecondStations, 0.9f);

    CModelStreamer::FlushModelRequests();
    int32_t trainModel = -1;
    if (CModelInfoStore::FindByName("train", &trainModel) && trainModel >= 0)
        CModelStreamer::QueueModelLoad(trainModel, 0);
    // Flushed between the request and the constructors, so that the model is dealt with before
    // carriages are built on it.
    CModelStreamer::FlushModelRequests();

    if (tracks[0].points)
        MakeCarriages(kFirstTrackCarriages, 0);
    if (tracks[1].points)
        MakeCarriages(kSecondTrackCarriages, 1);
}

void CTrain::FreeTracks()
{
    for (Track& track : tracks) {
        delete[] track.points;
        // Resetting the whole record also nulls points, which lets LoadTrack read the file again
        // and makes StepLogic return early.
        track = Track();
    }
}

void CTrain::UpdateTrackDistances()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    // While the camera is outside the area, distance and speed keep their last values; when it
    // returns, the trains jump to where the clock puts them.
    if (tracks[0].points && InFirstTrackArea(GetLinks().CameraPosition()))
        MoveTrains(tracks[0], 2, now, kFirstTrackCycle);
    if (tracks[1].points)
        MoveTrains(tracks[1], 4, now, kSecondTrackCycle);
}
