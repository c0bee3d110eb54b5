// The replay's playback: the live world set aside while the recorded frames are shown, the
// recorded vehicles and peds re-created and posed frame by frame, the replay cameras, and the
// game state put back when the newest frame has been shown.
//
// The live vehicles and peds are set aside whole: they leave the world, and their pools hand
// their storage to a spare pool, so the records, their slots, flag bytes, render objects, clips,
// audio entities and the pointers others keep to them stay exactly as they were while the
// playback fills fresh storage. The restore hands the storage back and puts the entities into
// the world again.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/CompressedMatrix.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Radar.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/CivilPed.h"
#include "peds/ClipCallbackTable.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Kit.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "render/Skidmarks.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "save/Replay.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

// Plays a recorded replay back through the game's own pools. TriggerPlayback stores the live state
// and starts at the oldest buffer in use. PlayBackThisFrame then has PlayFrame consume packets up
// to one end-of-frame packet, making, posing and deleting entities by pool slot, after which the
// mouse may take over the camera. PlaybackBuffer and PlaybackOffset carry the position between
// frames, and gSnapshot holds the stored state until RestoreGameState. Live storage must be
// swapped out before the pools are emptied for playback, and playback entities must be deleted
// before it is swapped back.
uint8_t CReplay::ReplayCameraMode = 0;
CVector CReplay::ReplayCameraPoint;
// Blended from the general packets by PlayFrame. The top-down, fixed-point and look-around cameras
// all aim at it, so they must run after the frame's packets have been read.
CVector CReplay::FocusPoint;
uint8_t CReplay::RemoteControlRecorded = 0;
uint8_t CReplay::ReloadSceneOnFinish = 0;
// Camera position from before the playback moved it. FinishPlayback reloads the level around this
// point when ReloadSceneOnFinish is set.
CVector CReplay::SceneCentre;
int32_t CReplay::SavedRadioStation = 0;
// Frames the look-around camera still holds after the last mouse movement. At 0 the camera set by
// PlayFrame is left as it is.
int32_t CReplay::LookAroundFrames = 0;
float CReplay::LookAroundHeading = 0.0f;
float CReplay::LookAroundPitch = 0.0f;
float CReplay::LookAroundDistance = 0.0f;

// MakeVehicle builds these classes with placement new inside a pool slot, so a class larger than
// kSlotSize would write over the neighbouring slot.
static_assert(sizeof(CPlane) <= CPools::CVehiclePool::kSlotSize && sizeof(CHelicopter) <= CPools::CVehiclePool::kSlotSize,
              "every vehicle class the playback makes fits a vehicle slot");
// Plain std::copy takes the blips out in StoreGameState and back in RestoreGameState, which needs
// a type without copy logic of its own.
static_assert(std::is_trivially_copyable_v<RadarBlip>, "the blips are kept as copies");

namespace {

// Applied to signed bytes, so -128 gives -3.14 and the byte spans about one full turn.
constexpr float kByteToAngle = 0.02453125f;
constexpr float kByteToSteer = 0.02f;
constexpr float kByteToSuspension = 0.02f;
// Applied to signed bytes: 127 gives 6.28, about a full turn.
constexpr float kByteToDoor = 0.04944882f;
// Health is kept in steps of 4: a byte of 250 gives 1000, and 255 gives the ceiling of 1020.
constexpr float kByteToHealth = 4.0f;
constexpr float kByteToThrottle = 0.01f;
// A byte of 255 gives 4 seconds, in steps of about 0.016. RestorePedClips uses the same scales as
// the packets, so clips set aside come back rounded to these steps.
constexpr float kByteToClipTime = 1.0f / 63.75f;
constexpr float kByteToClipSpeed = 1.0f / 85.0f;
// Covers 0 to 2: a byte of 255 gives 2.0 and 51 gives 0.4.
constexpr float kByteToClipBlend = 1.0f / 127.5f;
constexpr int16_t kTankModel = 122;
constexpr uint8_t kNoWeaponModel = 255;
constexpr uint8_t kDoorOpen = 2;
constexpr uint8_t kDoorMissing = 3;
constexpr uint8_t kFadeFull = 127;
constexpr float kPurgeEverywhere = 999999.875f;
constexpr float kTopDownHeight = 15.0f;
constexpr float kMouseScale = 0.005f;
constexpr float kMouseThreshold = 0.01f;
constexpr int32_t kLookAroundFrames = 60;
constexpr float kLookAroundStartDistance = 9.0f;
constexpr float kOrbitOffset = 0.25f;

// The door components of the damage looks, doors 0..5.
constexpr int32_t kDoorComponents[CCar::kDoors] = {CAR_BONNET, CAR_BOOT, CAR_DOOR_LF, CAR_DOOR_RF, CAR_DOOR_LR, CAR_DOOR_RR};
// The components of the panels 0..6.
constexpr int32_t kPanelComponents[7] = {CAR_WING_LF, CAR_WING_RF, CAR_WING_LR, CAR_WING_RR, CAR_WINDSCREEN, CAR_BUMP_FRONT, CAR_BUMP_REAR};

// What the playback sets aside and puts back.
struct CReplaySnapshot
{
    // Null outside a playback. RestoreGameState uses this and peds to tell whether there is
    // anything to put back.
    CPools::CVehiclePool* vehicles = nullptr;  // holds the live vehicles' storage while a playback runs
    CPools::CPedPool* peds = nullptr;
    // Entities may exist without being in the world, so this decides which ones RestoreGameState
    // adds again.
    uint8_t* vehicleInWorld = nullptr;  // per slot: the vehicle was in the world
    uint8_t* pedInWorld = nullptr;
    PedClipState* pedClips = nullptr;  // per ped slot: the clips of the ped set aside there
    // The id stands in for the clip pointer, which cannot outlive the clump the ped lets go of.
    // RestoreGameState looks the clip up again by this id.
    int32_t* actionClips = nullptr;    // per ped slot: the id of that ped's action clip, or -1
    CCameraState* camera = nullptr;
    CMatrix cameraMatrix;
    RadarBlip blips[CRadar::kNumBlips];
    uint32_t timeInMilliseconds = 0;
    uint32_t previousTimeInMilliseconds = 0;
    uint32_t timeInMillisecondsNonClipped = 0;
    uint32_t timeInMillisecondsPauseMode = 0;
    float timeScale = 1.0f;
    float timeStep = 1.0f;
    float timeStepNonClipped = 1.0f;
    uint32_t frameCounter = 0;
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint16_t seconds = 0;
    uint32_t lastMinuteTime = 0;
    int16_t oldWeatherType = 0;
    int16_t newWeatherType = 0;
    float interpolation = 0.0f;
};

CReplaySnapshot gSnapshot;

// An entity counts as in the world when it is on the moving list or has at least one sector entry.
// Either link alone is enough, so both are tested.
bool InWorld(const CPhysicalEntity* entity)
{
    return entity->movingNode != nullptr || !entity->entryInfo.IsEmpty();
}

// Swapping is its own inverse: the same call sets the live storage aside and later brings it back.
// The pool objects stay where they are, so pool pointers held by callers remain good.
template <class Pool> void SwapStorage(Pool* live, Pool* aside)
{
    if (live && aside)
        live->SwapStorage(*aside);
}

// At f = 1 the recorded value replaces the current one outright, which is how PlayBackThisFrame
// uses it. With f = 0.25, a current 10 and a recorded 20 give 7.5 + 5 = 12.5.
CVector Blend(const CVector& current, const CVector& recorded, float f)
{
    return current * (1.0f - f) + recorded * f;
}

// The matrix made (1 - f) x itself + f x the recorded one, written through to its kit matrix.
void BlendMatrix(CMatrix& matrix, const CMatrix& recorded, float f)
{
    matrix.GetRight() = Blend(matrix.GetRight(), recorded.GetRight(), f);
    matrix.GetForward() = Blend(matrix.GetForward(), recorded.GetForward(), f);
    matrix.GetUp() = Blend(matrix.GetUp(), recorded.GetUp(), f);
    matrix.GetPosition() = Blend(matrix.GetPosition(), recorded.GetPosition(), f);
    matrix.UpdateRwMatrix();
}

// Unpacks the compressed matrix of a vehicle or ped packet. The caller must pass the address of
// the matrix inside the packet, with kSize bytes readable from there.
CMatrix PacketMatrix(const uint8_t* at)
{
    CBoundedReader in(at, CCompressedMatrix::kSize);
    CCompressedMatrix packed;
    packed.Read(in);
    CMatrix matrix;
    packed.Decompress(matrix);
    return matrix;
}

float Float(const uint8_t* at)
{
    CBoundedReader in(at, 4);
    return in.F32();
}

// Packet bytes arrive unsigned, so 255 has to become -1 before it is scaled to an angle or a
// speed.
int8_t Signed(uint8_t byte)
{
    return static_cast<int8_t>(byte);
}

// The camera looking from `position` at `target`: forward toward it, right level.
void LookAt(CMatrix& matrix, const CVector& position, const CVector& target)
{
    CVector forward = target - position;
    forward.Normalise();
    // Crossing world up with forward keeps this axis horizontal, so the camera never rolls. For
    // forward (0, 1, 0) it gives (-1, 0, 0), and the next product gives up (0, 0, 1). The position
    // and target must differ and must not lie on one vertical line, or the product has no
    // direction.
    CVector right = CrossProduct(CVector(0.0f, 0.0f, 1.0f), forward);
    right.Normalise();
    CVector up = CrossProduct(forward, right);
    up.Normalise();
    matrix.GetRight() = right;
    matrix.GetForward() = forward;
    matrix.GetUp() = up;
    matrix.GetPosition() = position;
}

// TheCamera.matrix is the game's copy. Changes to it reach the kit camera through this call, which
// is skipped while there is no render camera.
void ShowCameraMatrix()
{
    if (TheCamera.renderCamera)
        TheCamera.WriteKitCameraMatrix();
}

CVehicle* MakeVehicle(int32_t slot, int32_t model)
{
    // The slot goes in the bits above the low byte, so slot 5 becomes handle 0x500. The vehicle
    // must land in its recorded slot because later packets, and the vehicle byte of ped packets,
    // find it by that number.
    void* at = CVehicle::AllocateAtHandle(static_cast<PoolHandle>(slot) << 8);
    if (!at)
        return nullptr;
    const uint8_t creation = VEHICLE_CREATION_SYSTEM;
    // The model decides the class, and the class decides which parts of ProcessVehicleUpdate
    // apply. A model not listed here is built as a car, so a new boat or aircraft model needs its
    // own case.
    switch (model) {
    case 140:
    case 141:
        return new (at) CPlane(model, creation);
    case 124:
        return new (at) CTrain(model, creation);
    case 120:
    case 142:
    case 143:
    case 150:
        return new (at) CBoat(model, creation);
    case 125:
    case 147:
        return new (at) CHelicopter(model, creation);
    default:
        return new (at) CCar(model, creation);
    }
}

void DeleteVehicle(CVehicle* vehicle)
{
    // Leaves the world before its storage is released, so that no sector or moving list keeps a
    // link to a deleted record.
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}

void DeletePed(CPed* ped)
{
    CWorld::RemoveEntity(ped);
    delete ped;
}

// The vehicles, then the peds, of the slots from..to (exclusive) removed and deleted.
void DeleteVehicles(int32_t from, int32_t to)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    // Callers pass slot numbers straight from packet bytes, so the end is held to the pool's size
    // before the slots are walked.
    to = std::min(to, pool->GetSize());
    // The next slot is searched from i + 1 after the deletion, so freeing slot i does not disturb
    // the walk.
    for (int32_t i = pool->NextUsedSlot(from); i < to; i = pool->NextUsedSlot(i + 1))
        DeleteVehicle(pool->GetSlot(i));
}

void DeletePeds(int32_t from, int32_t to)
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    to = std::min(to, pool->GetSize());
    for (int32_t i = pool->NextUsedSlot(from); i < to; i = pool->NextUsedSlot(i + 1))
        DeletePed(pool->GetSlot(i));
}

bool ModelLoaded(int32_t model)
{
    return CModelStreamer::records[model].loadState == STREAMSTATE_LOADED;
}

// Walks the packets of buffer `index` through the checker until its end or a bad packet.
template <class Visit> void WalkBuffer(int32_t index, Visit visit)
{
    uint32_t offset = 0;
    uint8_t type = 0;
    const char* fault = nullptr;
    // The checker runs before the visitor, so a visitor sees only packets that passed it. The end
    // packet stops the walk without being visited.
    while (CReplay::CheckPacket(index, offset, type, fault) && type != REPLAYPACKET_END) {
        // A visitor returns false to stop early, as FindFirstFocusPoint does at its first match.
        if (!visit(type, CReplay::Buffers + static_cast<uint32_t>(index) * CReplay::kBufferSize + offset))
            return;
        offset += CReplay::PacketSize(type);
    }
}

// The first buffer in use after the current one, which holds the oldest frames.
int32_t OldestBuffer()
{
    // Walks the ring forward from the slot after RecordBuffer. With RecordBuffer at 2 and only
    // buffers 0 to 2 in use, the unused ones above are passed over and the walk wraps round to 0.
    // The last step reaches RecordBuffer itself, which is the answer when no other buffer is in
    // use.
    for (int32_t step = 1; step <= CReplay::kNumBuffers; step++) {
        const int32_t index = (CReplay::RecordBuffer + step) % CReplay::kNumBuffers;
        if (CReplay::BufferStatus[index] != CReplay::REPLAYBUFFER_UNUSED)
            return index;
    }
    return CReplay::RecordBuffer;
}

}  // namespace

// ---- starting and ending --------------------------------------------------------------------------------

void CReplay::TriggerPlayback(uint8_t cameraMode, float x, float y, float z, bool keepScene)
{
    // A trigger during a running playback is ignored; storing the state twice would overwrite the
    // snapshot that holds the live world.
    if (Mode != MODE_RECORD || !CPools::GetVehiclePool() || !CPools::GetPedPool())
        return;
    ReplayCameraPoint = CVector(x, y, z);
    Mode = MODE_PLAYBACK;
    LookAroundFrames = 0;
    // Cleared on every accepted trigger, so code that wants FinishPlayback to take its
    // PlayingFromFile branch has to set the flag after this call.
    PlayingFromFile = 0;
    ReplayCameraMode = cameraMode;

    // Read before the music mode changes below, so that the station the player had on is the one
    // saved.
    SavedRadioStation = CGameAudio::GetVehicleRadioStation();
    CGameAudio::SetMusicMode(0);
    CGameAudio::SetEffectsFadeVolume(0);
    CGameAudio::SetMusicFadeVolume(0);

    // Each buffer is played only up to its last whole frame of good packets.
    for (int32_t i = 0; i < kNumBuffers; i++) {
        if (BufferStatus[i] != REPLAYBUFFER_UNUSED)
            CheckBuffer(i);
    }
    PlaybackBuffer = static_cast<uint8_t>(OldestBuffer());
    PlaybackOffset = 0;

    // The huge radius around the origin takes in the whole map, so temporary objects go before the
    // world is stored.
    CObject::PurgeTemporariesNear(CVector(0.0f, 0.0f, 0.0f), kPurgeEverywhere);
    // Must come before the pools are emptied. It leaves the pools with fresh storage; emptying
    // them first would delete the live vehicles and peds instead of setting them aside.
    StoreGameState();
    EmptyPedsAndVehiclePools();
    CSkidmarks::Clear();
    // Loads the recorded models up front. PlayFrame skips an entity whose model is not loaded, so
    // without this the first frames could lack vehicles and peds.
    StreamAllNecessaryModels();

    if (!keepScene) {
        ReloadSceneOnFinish = 1;
        // Taken now, as the first general packet played will overwrite the camera matrix.
        SceneCentre = TheCamera.GetPosition();
        CVector focus;
        FindFirstFocusPoint(focus);
        // The level is set from the recorded scene before SwitchActiveLevel and the preload, so
        // both work for the place the replay shows and not for where the player stands.
        CGameLevel::SetCurrentLevel(CZoneSet::LevelAt(focus));
        SwitchActiveLevel();
        CModelStreamer::PreloadAroundPoint(focus);
    } else {
        ReloadSceneOnFinish = 0;
    }
    if (cameraMode == 0)
        TheCamera.carZoomLevel = 5.0f;
}

void CReplay::FinishPlayback()
{
    if (Mode != MODE_PLAYBACK)
        return;
    // Runs while the pools still hold the playback's storage. After RestoreGameState the same call
    // would delete the live world.
    EmptyPedsAndVehiclePools();
    RestoreGameState();
    Mode = MODE_RECORD;
    if (ReloadSceneOnFinish) {
        // The stored camera position brings back the level the player was in, undoing the switch
        // made by TriggerPlayback.
        CGameLevel::SetCurrentLevel(CZoneSet::LevelAt(SceneCentre));
        SwitchActiveLevel();
        CModelStreamer::PreloadAroundPoint(SceneCentre);
    }
    ReloadSceneOnFinish = 0;
    // The buffers are reset before recording goes on, so new frames are not appended to the ones
    // just shown.
    if (PlayingFromFile) {
        Init();
        MarkEverythingAsNew();
    }
    CGameAudio::SetEffectsFadeVolume(kFadeFull);
    CGameAudio::SetMusicFadeVolume(kFadeFull);
}

// ---- the snapshot ---------------------------------------------------------------------------------------

void CReplay::StoreGameState()
{
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CPools::CPedPool* peds = CPools::GetPedPool();
    // The trailing parentheses zero the array, so slots without a vehicle read as not in the
    // world.
    gSnapshot.vehicleInWorld = new uint8_t[vehicles->GetSize()]();
    gSnapshot.pedInWorld = new uint8_t[peds->GetSize()]();
    for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1)) {
        CVehicle* vehicle = vehicles->GetSlot(i);
        // Asked before the removal below, which clears the very links InWorld looks at.
        gSnapshot.vehicleInWorld[i] = InWorld(vehicle);
        if (gSnapshot.vehicleInWorld[i])
            CWorld::RemoveEntity(vehicle);
    }
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        CPed* ped = peds->GetSlot(i);
        gSnapshot.pedInWorld[i] = InWorld(ped);
        if (gSnapshot.pedInWorld[i])
            CWorld::RemoveEntity(ped);
    }
    // Each record lets go of what it owns of the kit and the audio; a ped's clips are kept.
    gSnapshot.pedClips = new PedClipState[peds->GetSize()];
    gSnapshot.actionClips = new int32_t[peds->GetSize()];
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        CPed* ped = peds->GetSlot(i);
        // The clips hang on the ped's clump, so they are read before SetAside lets the render
        // object go. The action clip's id is taken in the same window and the pointer cleared, so
        // that it cannot dangle.
        StorePedClips(ped, gSnapshot.pedClips[i]);
        gSnapshot.actionClips[i] = ped->m_pActionClip ? ped->m_pActionClip->animId : -1;
        ped->m_pActionClip = nullptr;
        ped->SetAside();
    }
    for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1))
        vehicles->GetSlot(i)->SetAside();
    // The spare pools must match the live ones in size, since slot numbers and the per-slot arrays
    // are used unchanged after the storage is swapped back.
    gSnapshot.vehicles = new CPools::CVehiclePool(vehicles->GetSize());
    gSnapshot.peds = new CPools::CPedPool(peds->GetSize());
    SwapStorage(vehicles, gSnapshot.vehicles);
    SwapStorage(peds, gSnapshot.peds);

    // Copies just the CCameraState part of the camera. The matrix lies outside what this copy is
    // relied on for and is kept separately below.
    gSnapshot.camera = new CCameraState(static_cast<const CCameraState&>(TheCamera));
    gSnapshot.cameraMatrix.CopyOnlyMatrix(TheCamera.matrix);
    std::copy(std::begin(CRadar::blips), std::end(CRadar::blips), std::begin(gSnapshot.blips));

    gSnapshot.timeInMilliseconds = CTimer::timeInMilliseconds;
    gSnapshot.previousTimeInMilliseconds = CTimer::previousTimeInMilliseconds;
    gSnapshot.timeInMillisecondsNonClipped = CTimer::timeInMillisecondsNonClipped;
    gSnapshot.timeInMillisecondsPauseMode = CTimer::timeInMillisecondsPauseMode;
    gSnapshot.timeScale = CTimer::timeScale;
    gSnapshot.timeStep = CTimer::timeStep;
    gSnapshot.timeStepNonClipped = CTimer::timeStepNonClipped;
    gSnapshot.frameCounter = CTimer::frameCounter;
    gSnapshot.hours = CClock::gameHours;
    gSnapshot.minutes = CClock::gameMinutes;
    gSnapshot.seconds = CClock::gameSeconds;
    gSnapshot.lastMinuteTime = CClock::lastMinuteTime;
    gSnapshot.oldWeatherType = CWeather::oldWeatherType;
    gSnapshot.newWeatherType = CWeather::newWeatherType;
    gSnapshot.interpolation = CWeather::interpolation;
}

void CReplay::RestoreGameState()
{
    // With nothing set aside the live pools already hold the game's entities, so there is nothing
    // to swap.
    if (!gSnapshot.vehicles || !gSnapshot.peds)
        return;
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CPools::CPedPool* peds = CPools::GetPedPool();
    // The live records return to the pools, and the playback's storage moves to the spare pools,
    // which are deleted next. FinishPlayback has already emptied that storage.
    SwapStorage(vehicles, gSnapshot.vehicles);
    SwapStorage(peds, gSnapshot.peds);
    delete gSnapshot.vehicles;
    delete gSnapshot.peds;
    gSnapshot.vehicles = nullptr;
    gSnapshot.peds = nullptr;

    // Every model loaded at once (the playback may have let them go), then, highest slot first,
    // each ped's render object, weapon, clips and audio entity, and each vehicle's render object,
    // damage looks and audio entity.
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        CModelStreamer::QueueModelLoad(peds->GetSlot(i)->modelIndex, 0);
        // A negative weapon model means the ped holds none, and it must not reach the streamer as
        // a model index.
        if (peds->GetSlot(i)->m_nWeaponModelId >= 0)
            CModelStreamer::QueueModelLoad(peds->GetSlot(i)->m_nWeaponModelId, 0);
    }
    for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1))
        CModelStreamer::QueueModelLoad(vehicles->GetSlot(i)->modelIndex, 0);
    // Waits for the queued models here, because the PutBack calls that follow rebuild render
    // objects from them.
    CModelStreamer::FlushModelRequests();
    for (int32_t i = peds->GetSize() - 1; i >= 0; i--) {
        if (CPed* ped = peds->GetSlot(i)) {
            // The render object must exist before the clips can be blended into it, and the clips
            // must be in before the action clip can be found among them.
            ped->PutBack();
            RestorePedClips(ped, gSnapshot.pedClips[i]);
            kit::Clump* clump = ped->GetClump();
            if (clump && gSnapshot.actionClips[i] >= 0)
                ped->m_pActionClip = FindClipAssociation(clump, gSnapshot.actionClips[i]);
        }
    }
    delete[] gSnapshot.pedClips;
    delete[] gSnapshot.actionClips;
    gSnapshot.pedClips = nullptr;
    gSnapshot.actionClips = nullptr;
    for (int32_t i = vehicles->GetSize() - 1; i >= 0; i--) {
        CVehicle* vehicle = vehicles->GetSlot(i);
        if (!vehicle)
            continue;
        vehicle->PutBack();
        if (vehicle->m_nVehicleKind != VEHICLE_KIND_CAR)
            continue;
        // The looks shown again; setting a look marks the car as showing damage, which only a
        // car that did before may keep.
        CCar* car = static_cast<CCar*>(vehicle);
        const bool showedDamage = car->m_bScriptFlag1;
        const uint32_t panels = car->m_damageState.m_nPanelStatus;
        // ApplyPanelDamage skips panels whose status already matches. Clearing the word first
        // makes every damaged panel count as changed, so the rebuilt render object gets its look;
        // the statuses are written again from the saved word.
        car->m_damageState.m_nPanelStatus = 0;
        ApplyPanelDamage(panels, car, true);
        // Doors have no such change test: the look is set for each one directly, with flying parts
        // turned off so that the restore throws no debris.
        for (int32_t door = 0; door < CCar::kDoors; door++)
            car->SetDoorDamageLook(kDoorComponents[door], door, true);
        car->m_bScriptFlag1 = showedDamage;
    }
    // Vehicles and peds go back into the world after their render objects are rebuilt, and only
    // those that were in it before.
    for (int32_t i = vehicles->NextUsedSlot(0); i < vehicles->GetSize(); i = vehicles->NextUsedSlot(i + 1)) {
        if (gSnapshot.vehicleInWorld[i])
            CWorld::AddEntity(vehicles->GetSlot(i));
    }
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1)) {
        if (gSnapshot.pedInWorld[i])
            CWorld::AddEntity(peds->GetSlot(i));
    }
    delete[] gSnapshot.vehicleInWorld;
    delete[] gSnapshot.pedInWorld;
    gSnapshot.vehicleInWorld = nullptr;
    gSnapshot.pedInWorld = nullptr;

    // The camera's watched references point where they did; they are watched again in case a
    // stale watch was dropped while the playback ran.
    static_cast<CCameraState&>(TheCamera) = *gSnapshot.camera;
    delete gSnapshot.camera;
    gSnapshot.camera = nullptr;
    TheCamera.matrix.CopyOnlyMatrix(gSnapshot.cameraMatrix);
    // Registers the address of the camera's own field with the entity it points to. This has to
    // follow the storage swap, as before it the pointers would lead to slots that held playback
    // entities.
    auto rewatch = [](auto*& field) {
        if (field)
            field->WatchPointer(reinterpret_cast<CEntity**>(&field));
    };
    rewatch(TheCamera.targetEntity);
    rewatch(TheCamera.pickupShotVehicle);
    // The view is taken by reference on purpose: a copy would register the address of a loop
    // variable that is gone after the iteration.
    for (CCameraView& view : TheCamera.views)
        rewatch(view.targetEntity);
    std::copy(std::begin(gSnapshot.blips), std::end(gSnapshot.blips), std::begin(CRadar::blips));

    // The timer, clock and weather packets wrote over these values during the playback, so the
    // game would otherwise go on at the recorded time and weather.
    CTimer::timeInMilliseconds = gSnapshot.timeInMilliseconds;
    CTimer::previousTimeInMilliseconds = gSnapshot.previousTimeInMilliseconds;
    CTimer::timeInMillisecondsNonClipped = gSnapshot.timeInMillisecondsNonClipped;
    CTimer::timeInMillisecondsPauseMode = gSnapshot.timeInMillisecondsPauseMode;
    CTimer::timeScale = gSnapshot.timeScale;
    CTimer::timeStep = gSnapshot.timeStep;
    CTimer::timeStepNonClipped = gSnapshot.timeStepNonClipped;
    CTimer::frameCounter = gSnapshot.frameCounter;
    CClock::gameHours = gSnapshot.hours;
    CClock::gameMinutes = gSnapshot.minutes;
    CClock::gameSeconds = gSnapshot.seconds;
    CClock::lastMinuteTime = gSnapshot.lastMinuteTime;
    CWeather::oldWeatherType = gSnapshot.oldWeatherType;
    CWeather::newWeatherType = gSnapshot.newWeatherType;
    CWeather::interpolation = gSnapshot.interpolation;

    // The station is put back while the music mode is 0, and the mode is then set to 1, the
    // reverse of the steps in TriggerPlayback.
    CGameAudio::SetMusicMode(0);
    CGameAudio::SetVehicleRadioStation(static_cast<uint8_t>(SavedRadioStation));
    CGameAudio::SetMusicMode(1);
}

// Acts on whatever storage the pools hold at the time, so its place relative to the swaps in
// StoreGameState and RestoreGameState decides whose entities are deleted.
void CReplay::EmptyPedsAndVehiclePools()
{
    if (CPools::GetVehiclePool())
        DeleteVehicles(0, CPools::GetVehiclePool()->GetSize());
    if (CPools::GetPedPool())
        DeletePeds(0, CPools::GetPedPool()->GetSize());
}

// ---- walking the buffers --------------------------------------------------------------------------------

void CReplay::StreamAllNecessaryModels()
{
    for (int32_t i = 0; i < kNumBuffers; i++) {
        if (BufferStatus[i] == REPLAYBUFFER_UNUSED)
            continue;
        WalkBuffer(i, [](uint8_t type, const uint8_t* packet) {
            // Model numbers are stored low byte first: bytes 44 and 1 give 44 + 256 = 300. Vehicle
            // packets hold theirs at bytes 26 and 27, ped headers at 2 and 3.
            if (type == REPLAYPACKET_VEHICLE)
                CModelStreamer::QueueModelLoad(static_cast<int16_t>(packet[26] | packet[27] << 8), 0);
            else if (type == REPLAYPACKET_PED_HEADER)
                CModelStreamer::QueueModelLoad(static_cast<int16_t>(packet[2] | packet[3] << 8), 0);
            return true;
        });
    }
    // The requests of all buffers are queued first and loaded in one go.
    CModelStreamer::FlushModelRequests();
}

void CReplay::FindFirstFocusPoint(CVector& point)
{
    // Remains the answer when no buffer in use holds a general packet.
    point = CVector(0.0f, 0.0f, 0.0f);
    bool found = false;
    for (int32_t i = 0; i < kNumBuffers && !found; i++) {
        if (BufferStatus[i] == REPLAYBUFFER_UNUSED)
            continue;
        WalkBuffer(i, [&](uint8_t type, const uint8_t* packet) {
            if (type != REPLAYPACKET_GENERAL)
                return true;
            point = CVector(Float(packet + 76), Float(packet + 80), Float(packet + 84));
            // Ends the loop over the buffers, while the false returned below ends the walk inside
            // this one.
            found = true;
            return false;
        });
    }
}

// ---- the frame ------------------------------------------------------------------------------------------

void CReplay::PlayBackThisFrame()
{
    // PlayFrame advances these copies, and they are stored only when the playback goes on. Once it
    // returns true, FinishPlayback has already run and the stored position must be left alone.
    uint8_t buffer = PlaybackBuffer;
    uint32_t offset = PlaybackOffset;
    if (PlayFrame(buffer, offset, 1.0f, nullptr)) {
        CGameAudio::SetEffectsFadeVolume(kFadeFull);
        CGameAudio::SetMusicFadeVolume(kFadeFull);
        return;
    }
    PlaybackBuffer = buffer;
    PlaybackOffset = offset;
    // Runs after the frame's packets, since it aims at the new FocusPoint and overrides the camera
    // matrix they set.
    ProcessLookAroundCamera();
    CGameAudio::SetEffectsFadeVolume(0);
    CGameAudio::SetMusicFadeVolume(0);
}

bool CReplay::PlayFrame(uint8_t& buffer, uint32_t& offset, float f, uint32_t* gameTime)
{
    // Traces are sent afresh with each frame, so the previous frame's must not linger.
    CSpecialEffects::ClearBulletTraces();
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CPools::CPedPool* peds = CPools::GetPedPool();
    // The first slot not yet accounted for in this frame. Slots passed over by the packets hold
    // vehicles that no longer exist in the recording, and they are deleted.
    int32_t nextVehicle = 0;
    int32_t nextPed = 0;
    for (;;) {
        uint8_t type = REPLAYPACKET_END;
        const char* fault = nullptr;
        if (!CheckPacket(buffer, offset, type, fault)) {
            TraceMessage("Replay: bad packet in buffer %d at byte %u: %s", buffer, offset, fault);
            // A bad packet is handled as the end of its buffer, because its size cannot be trusted
            // for finding the next one.
            type = REPLAYPACKET_END;
        }
        const uint8_t* packet = Buffer(buffer) + offset;
        switch (type) {
        case REPLAYPACKET_END:
            // A frame cut short by a bad packet ends its buffer too.
            if (BufferStatus[buffer] != REPLAYBUFFER_PLAYBACK) {
                // This buffer is the last one to play. FinishPlayback swaps the pools' storage, so
                // the function returns at once without touching any entity again.
                FinishPlayback();
                return true;
            }
            // Goes on with the next buffer of the ring. The continue skips the advance at the
            // loop's end, which would move past the first packet, and nextVehicle and nextPed keep
            // their values.
            buffer = static_cast<uint8_t>((buffer + 1) % kNumBuffers);
            offset = 0;
            continue;
        case REPLAYPACKET_VEHICLE: {
            const int32_t slot = packet[1];
            const int16_t model = static_cast<int16_t>(packet[26] | packet[27] << 8);
            // With nextVehicle at 4, a packet for slot 7 deletes slots 4, 5 and 6 and moves
            // nextVehicle to 8. This relies on a frame listing its vehicles in rising slot order.
            DeleteVehicles(nextVehicle, slot);
            nextVehicle = slot + 1;
            CVehicle* vehicle = vehicles->GetSlot(slot);
            if (!vehicle) {
                if (ModelLoaded(model)) {
                    vehicle = MakeVehicle(slot, model);
                    if (vehicle) {
                        vehicle->status = STATUS_PLAYBACK;
                        // A new vehicle takes the recorded matrix whole, so that a blend with f
                        // below 1 does not start from the constructor's position. It is placed
                        // before it is added to the world.
                        vehicle->matrix.CopyOnlyMatrix(PacketMatrix(packet + 4));
                        vehicle->matrix.UpdateRwMatrix();
                        vehicle->m_nPrimaryColour = packet[45];
                        vehicle->m_nSecondaryColour = packet[46];
                        CWorld::AddEntity(vehicle);
                    }
                } else {
                    // The vehicle is left out for now; a later packet for the same slot tries
                    // again once the model is in.
                    CModelStreamer::QueueModelLoad(model, 0);
                }
            }
            if (vehicle)
                ProcessVehicleUpdate(vehicle, f, packet);
            break;
        }
        case REPLAYPACKET_PED_HEADER: {
            const int32_t slot = packet[1];
            const int16_t model = static_cast<int16_t>(packet[2] | packet[3] << 8);
            // The header only makes the ped. Pose, clips and weapon come from the update packet,
            // which has to follow the header or it finds an empty slot.
            if (!peds->GetSlot(slot)) {
                if (ModelLoaded(model)) {
                    // The recorded player comes back as a plain pedestrian: nothing of the
                    // player's own record belongs to it.
                    int32_t pedType = packet[4];
                    if (pedType >= PEDTYPE_PLAYER1 && pedType <= PEDTYPE_PLAYER4)
                        pedType = PEDTYPE_CIVMALE;
                    if (void* at = CPed::PoolNewAtIndex(static_cast<PoolHandle>(slot) << 8)) {
                        CPed* ped = new (at) CCivilPed(pedType, model);
                        ped->status = STATUS_PLAYBACK;
                        // The header carries no matrix, so the ped stands at the origin until its
                        // update packet places it.
                        ped->matrix.SetIdentity();
                        ped->matrix.UpdateRwMatrix();
                        CWorld::AddEntity(ped);
                    }
                } else {
                    CModelStreamer::QueueModelLoad(model, 0);
                }
            }
            break;
        }
        case REPLAYPACKET_PED_UPDATE: {
            const int32_t slot = packet[1];
            // The same sweep as for vehicles, done on updates and not on headers: slots skipped
            // between two updates are deleted, while the ped just made in this slot stays.
            DeletePeds(nextPed, slot);
            nextPed = slot + 1;
            ProcessPedUpdate(peds->GetSlot(slot), f, packet);
            break;
        }
        case REPLAYPACKET_GENERAL: {
            CMatrix recorded;
            // The 64 bytes are sixteen four-byte words, four to a row. The U32 reads step over the
            // fourth word of the first three rows, and the last word is left unread.
            CBoundedReader in(packet + 4, 64);
            recorded.GetRight() = in.Vector();
            in.U32();
            recorded.GetForward() = in.Vector();
            in.U32();
            recorded.GetUp() = in.Vector();
            in.U32();
            recorded.GetPosition() = in.Vector();
            BlendMatrix(TheCamera.matrix, recorded, f);
            ShowCameraMatrix();
            FocusPoint = Blend(FocusPoint, CVector(Float(packet + 76), Float(packet + 80), Float(packet + 84)), f);
            RemoteControlRecorded = packet[1] != 0;
            break;
        }
        case REPLAYPACKET_CLOCK:
            CClock::SetGameClock(packet[1], packet[2]);
            break;
        case REPLAYPACKET_WEATHER:
            CWeather::oldWeatherType = packet[1];
            CWeather::newWeatherType = packet[2];
            CWeather::interpolation = Float(packet + 4);
            break;
        case REPLAYPACKET_TIMER: {
            CBoundedReader in(packet + 4, 4);
            CTimer::timeInMilliseconds = in.U32();
            // Hands the recorded time to a caller that asked for it; PlayBackThisFrame passes
            // null.
            if (gameTime)
                *gameTime = CTimer::timeInMilliseconds;
            break;
        }
        case REPLAYPACKET_BULLET_TRACES: {
            CBulletTrace& trace = CSpecialEffects::bulletTraces[packet[3]];
            trace.inUse = 1;
            trace.framesAlive = packet[1];
            trace.lifetime = packet[2];
            CBoundedReader in(packet + 4, 24);
            trace.start = in.Vector();
            trace.end = in.Vector();
            break;
        }
        case REPLAYPACKET_ENDOFFRAME:
            // Steps over this packet before returning, as the return bypasses the shared advance
            // below. Without it the next call would read the same end of frame again and delete
            // every entity.
            offset += PacketSize(type);
            // Slots beyond the last one listed belong to entities the recording no longer has, so
            // a frame without vehicles clears the whole pool.
            DeleteVehicles(nextVehicle, vehicles->GetSize());
            DeletePeds(nextPed, peds->GetSize());
            // Comes last in the frame, so the replay camera overrides the recorded matrix and uses
            // the focus point just read.
            ProcessReplayCamera();
            return false;
        default:
            break;
        }
        offset += PacketSize(type);
    }
}

void CReplay::ProcessPedUpdate(CPed* ped, float f, const uint8_t* packet)
{
    if (!ped) {
        TraceMessage("Replay:Ped wasn't there");
        return;
    }
    // Headings are set outright and are not blended with f, unlike the matrix.
    ped->m_fHeading = static_cast<float>(Signed(packet[2])) * kByteToAngle;
    ped->m_fWantedHeading = ped->m_fHeading;
    BlendMatrix(ped->matrix, PacketMatrix(packet + 16), f);
    // The byte is the vehicle's slot plus one, so that 0 can mean on foot: a 5 refers to slot 4.
    if (packet[3] != 0) {
        ped->Watch(ped->m_pVehicle, CPools::GetVehiclePool()->GetSlot(packet[3] - 1));
        ped->m_bInVehicle = 1;
    } else {
        ped->m_pVehicle = nullptr;
        ped->m_bInVehicle = 0;
    }
    // Set before the clips are retrieved, since the group is what picks the clips with ids 0 to 3.
    ped->m_nClipGroup = packet[36];
    RetrievePedClips(ped, packet);
    // The model is taken off and added again on each update, so a change of weapon in the
    // recording needs no comparison.
    ped->RemoveWeaponModel(-1);
    if (packet[37] != kNoWeaponModel)
        ped->AddWeaponModel(packet[37]);
    // Taken out and added again because the matrix has moved, so that the world lists the ped at
    // its new position.
    CWorld::RemoveEntity(ped);
    CWorld::AddEntity(ped);
}

void CReplay::RetrievePedClips(CPed* ped, const uint8_t* packet)
{
    if (!ped->renderObject || ped->renderObject->type != kit::ObjectType::Clump)
        return;
    auto* clump = static_cast<kit::Clump*>(ped->renderObject);
    // Clips 0 to 3 differ between clip groups and are taken from the ped's own. Higher ids come
    // from group 0.
    const auto groupOf = [ped](uint8_t id) { return id <= 3 ? ped->m_nClipGroup : 0; };
    if (CClipInstance* main = BlendInClip(clump, groupOf(packet[4]), packet[4], 100.0f)) {
        // Time, speed and blend are overwritten straight after the blend-in, so the recorded pose
        // shows at once and does not fade in.
        main->currentTime = packet[5] * kByteToClipTime;
        main->speed = packet[6] * kByteToClipSpeed;
        main->SetBlendLevels(1.0f, 1.0f);
        // A clip shown from a recording must not run game logic when it ends.
        main->callbackType = CClipInstance::kNoCallback;
    }
    // The second clip is optional: a zero id or a zero blend in the packet means there is none.
    if (packet[10] != 0 && packet[7] != 0) {
        if (CClipInstance* second = BlendInClip(clump, groupOf(packet[7]), packet[7], 100.0f)) {
            second->currentTime = packet[8] * kByteToClipTime;
            second->speed = packet[9] * kByteToClipSpeed;
            second->SetBlendLevels(packet[10] * kByteToClipBlend, 1.0f);
            second->callbackType = CClipInstance::kNoCallback;
        }
    }
    // Partial clips are cleared on each update, so one that the recording has dropped disappears.
    // The one in the packet, if any, is then added anew.
    DeleteClipsWithFlags(clump, CClipInstance::kPartial);
    const float partialBlend = packet[14] * kByteToClipBlend;
    if (packet[11] != 0 && partialBlend > 0.0f && packet[11] != 3) {
        if (CClipInstance* partial = BlendInClip(clump, 0, packet[11], 1000.0f)) {
            partial->currentTime = packet[12] * kByteToClipTime;
            partial->speed = packet[13] * kByteToClipSpeed;
            partial->SetBlendLevels(partialBlend, 0.0f);
        }
    }
}

void CReplay::RestorePedClips(CPed* ped, const PedClipState& state)
{
    kit::Clump* clump = ped->GetClump();
    if (!clump)
        return;
    struct Kept
    {
        uint8_t id, time, speed, blend, callback;
        uint16_t flags;
    };
    Kept kept[PedClipState::kWholeClips + PedClipState::kPartialClips];
    int32_t count = 0;
    for (int32_t i = 0; i < PedClipState::kWholeClips; i++)
        kept[count++] = {state.ids[i], state.times[i], state.speeds[i], state.blends[i], state.callbacks[i], state.flags[i]};
    for (int32_t i = 0; i < PedClipState::kPartialClips; i++)
        kept[count++] = {state.partialIds[i], state.partialTimes[i], state.partialSpeeds[i], state.partialBlends[i],
                         state.partialCallbacks[i], state.partialFlags[i]};
    // Blended in last first, so that the clump lists them in their kept order; their values are
    // set once all are in, as each blend-in fades the others.
    CClipInstance* clips[PedClipState::kWholeClips + PedClipState::kPartialClips] = {};
    // Whole clips come first in the array and partial ones after them. Unused entries leave a null
    // in clips, which the second loop passes over.
    for (int32_t i = count - 1; i >= 0; i--) {
        if (kept[i].id != PedClipState::kNoClip)
            clips[i] = BlendInClip(clump, kept[i].id <= 3 ? ped->m_nClipGroup : 0, kept[i].id, 100.0f);
    }
    for (int32_t i = 0; i < count; i++) {
        CClipInstance* clip = clips[i];
        if (!clip)
            continue;
        clip->currentTime = kept[i].time * kByteToClipTime;
        clip->speed = kept[i].speed * kByteToClipSpeed;
        clip->SetBlendLevels(kept[i].blend * kByteToClipBlend, 1.0f);
        clip->flags = kept[i].flags;
        // The handler is cleared first and then set again from the kept id, with this ped as its
        // data, so a clip kept without a handler ends up with none.
        clip->callbackType = CClipInstance::kNoCallback;
        clip->callback = nullptr;
        clip->callbackData = nullptr;
        // One bit of the kept byte tells an end handler from a delete handler. It is masked off
        // for the lookup and tested again to choose the setter.
        if (const ClipCallback handler = GetClipCallback(kept[i].callback & ~PedClipState::kAtTheEnd)) {
            if (kept[i].callback & PedClipState::kAtTheEnd)
                SetClipEndHandler(clip, handler, ped);
            else
                SetClipDeleteHandler(clip, handler, ped);
        }
    }
}

void CReplay::ProcessVehicleUpdate(CVehicle* vehicle, float f, const uint8_t* packet)
{
    // The matrix starts at byte 4, the two door angles follow at 24 and the model at 26. From 28
    // come the panel word, move speed, steering, suspension, wheel angles and missing-door bits,
    // with the colours at 45 and 46.
    BlendMatrix(vehicle->matrix, PacketMatrix(packet + 4), f);
    vehicle->turnSpeed = CVector(0.0f, 0.0f, 0.0f);
    vehicle->m_fHealth = packet[2] * kByteToHealth;
    vehicle->m_fGasPedal = packet[3] * kByteToThrottle;
    // Null for every other kind of vehicle. Panels, wheels and doors exist on cars alone, so the
    // cast must not be used without this test.
    CCar* car = vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
    if (car) {
        CBoundedReader in(packet + 28, 4);
        ApplyPanelDamage(in.U32(), car, true);
    }
    vehicle->moveSpeed = CVector(Signed(packet[32]), Signed(packet[33]), Signed(packet[34])) * (1.0f / kMoveSpeedScale);
    // Byte 35 has two uses. For the tank it is the cannon heading, where 100 gives about 2.45, and
    // for other vehicles the steering angle, where 100 gives 2.0.
    if (vehicle->modelIndex == kTankModel && car) {
        car->m_fCannonHeading = Signed(packet[35]) * kByteToAngle;
        vehicle->m_fSteerAngle = 0.0f;
    } else {
        vehicle->m_fSteerAngle = Signed(packet[35]) * kByteToSteer;
    }
    if (car) {
        for (int i = 0; i < CCar::kWheels; i++) {
            car->m_afSuspensionRatio[i] = Signed(packet[36 + i]) * kByteToSuspension;
            car->m_afWheelRotation[i] = Signed(packet[40 + i]) * kByteToAngle;
        }
        const int32_t sideDoors[2] = {CARDOOR_FRONT_LEFT, CARDOOR_FRONT_RIGHT};
        for (int i = 0; i < 2; i++) {
            CCarDoor& door = car->m_aDoors[sideDoors[i]];
            door.m_fAngle = Signed(packet[24 + i]) * kByteToDoor;
            // Equal angles leave the door with no swing between frames, as its position comes from
            // the packet.
            door.m_fPrevAngle = door.m_fAngle;
            if (packet[24 + i] != 0)
                car->m_damageState.SetDoorStatus(sideDoors[i], kDoorOpen);
        }
        // Bit n stands for door n, so 5 means that doors 0 and 2 are gone. This runs after the
        // open status is set above, so missing wins over open. The status test avoids removing the
        // same door on every frame.
        for (int door = 0; door < CCar::kDoors; door++) {
            if ((packet[44] & (1 << door)) != 0 && car->m_damageState.GetDoorStatus(door) != kDoorMissing) {
                car->m_damageState.SetDoorStatus(door, kDoorMissing);
                car->SetDoorDamageLook(kDoorComponents[door], door, true);
            }
        }
    }
    vehicle->m_bEngineOn = true;
    if (car)
        car->m_nWheelsOnGround = 4;
    // Added again so that the world lists the vehicle at the position just blended in.
    CWorld::RemoveEntity(vehicle);
    CWorld::AddEntity(vehicle);
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT)
        static_cast<CBoat*>(vehicle)->m_bAnchored = false;
}

void CReplay::ApplyPanelDamage(uint32_t word, CCar* car, bool noFlyingParts)
{
    for (int32_t panel = 0; panel < 7; panel++) {
        // Four bits per panel, panel 0 lowest. The word 0x02000001 wants status 1 for panel 0 and
        // status 2 for panel 6, the rear bumper.
        const uint32_t wanted = word >> (4 * panel) & 0xF;
        // Vehicle updates bring the whole word every frame, so unchanged panels are skipped to
        // avoid setting their looks again.
        if (car->m_damageState.GetPanelStatus(panel) == wanted)
            continue;
        car->m_damageState.SetPanelStatus(panel, wanted);
        if (panel < CARPANEL_BUMP_FRONT)
            car->SetPanelDamageLook(kPanelComponents[panel], panel, noFlyingParts);
        else
            car->SetBumperDamageLook(kPanelComponents[panel], panel, noFlyingParts);
    }
}

// ---- the replay cameras ---------------------------------------------------------------------------------

bool CReplay::ShouldStandardCameraBeProcessed()
{
    // During a playback the recorded frames hold the camera: the player's own record, set aside
    // with the live world, is not the one played back, so the standard views would follow it.
    return Mode != MODE_PLAYBACK;
}

void CReplay::ProcessReplayCamera()
{
    CMatrix& matrix = TheCamera.matrix;
    // Mode 1 looks straight down from 15 units above the focus point, and mode 2 looks at it from
    // the fixed point given to TriggerPlayback. Any other mode keeps the recorded matrix.
    if (ReplayCameraMode == 1) {
        matrix.GetPosition() = FocusPoint + CVector(0.0f, 0.0f, kTopDownHeight);
        matrix.GetForward() = CVector(0.0f, 0.0f, -1.0f);
        matrix.GetUp() = CVector(0.0f, 1.0f, 0.0f);
        matrix.GetRight() = CVector(1.0f, 0.0f, 0.0f);
    } else if (ReplayCameraMode == 2) {
        LookAt(matrix, ReplayCameraPoint, FocusPoint);
    }
    if (ReplayCameraMode == 1 || ReplayCameraMode == 2)
        ShowCameraMatrix();
    // Done in every mode, so the game position and the view frustum agree with the matrix even
    // when it came from the packets.
    TheCamera.gamePosition = matrix.GetPosition();
    if (TheCamera.renderCamera)
        TheCamera.CalculateViewFrustum();
}

void CReplay::ProcessLookAroundCamera()
{
    const float dx = kMouseScale * CPad::mouseNew.X;
    const float dy = kMouseScale * CPad::mouseNew.Y;
    // At a scale of 0.005 the threshold of 0.01 means more than 2 mouse units: a move of 3 gives
    // 0.015 and starts the camera, a move of 2 does not.
    if (std::fabs(dx) > kMouseThreshold || std::fabs(dy) > kMouseThreshold) {
        // The distance is reset only when the camera takes over, so a zoom lasts as long as the
        // mouse keeps it active. Heading and pitch carry over from the last time.
        if (LookAroundFrames == 0)
            LookAroundDistance = kLookAroundStartDistance;
        LookAroundFrames = kLookAroundFrames;
    }
    // Remote control in the recording switches the mouse camera off, even in the middle of its
    // hold time.
    if (RemoteControlRecorded)
        LookAroundFrames = 0;
    if (LookAroundFrames == 0)
        return;
    LookAroundHeading += dx;
    LookAroundFrames--;
    // Vertical movement changes the pitch, or the distance while both buttons are held. The upper
    // limit of 1.5 stays short of a right angle, so the view is never vertical, which LookAt
    // depends on.
    if (!(CPad::mouseNew.Left && CPad::mouseNew.Right))
        LookAroundPitch = std::clamp(LookAroundPitch + dy, 0.1f, 1.5f);
    else
        LookAroundDistance = std::clamp(2.0f * dy + LookAroundDistance, 3.0f, 15.0f);

    const float d = LookAroundDistance;
    const float h = LookAroundHeading;
    const float p = LookAroundPitch;
    // A point on a sphere round the focus. With heading 0, pitch 0.1 and distance 9 it lies about
    // 8.96 along Y and 0.9 above.
    CVector target = FocusPoint + CVector(std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p)) * d;
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    // When something blocks the line from the focus, the camera moves to the hit point and 0.25
    // back toward the focus, so a hit at 6 units puts it at 5.75.
    if (CWorld::CastLine(FocusPoint, target, hit, entity, true, false, false, false, false, true, false)) {
        CVector back = FocusPoint - hit.point;
        back.Normalise();
        target = hit.point + back * kOrbitOffset;
    }
    LookAt(TheCamera.matrix, target, FocusPoint);
    ShowCameraMatrix();
    TheCamera.gamePosition = target;
    if (TheCamera.renderCamera)
        TheCamera.CalculateViewFrustum();
}
