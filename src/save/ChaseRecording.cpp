/*
 * Plays back recorded car chases and, separately, sets the player up with a remote-controlled car.
 * StartChaseScene makes the cars first, since a path is read only for a slot that holds a car, and
 * leaves the state at kStarting. PlaybackUpdate then turns chase time into a fractional frame
 * number, decodes the two frames around it and writes the blended pose straight into each car's
 * matrix. The slot arrays cars and paths run in parallel, and a car is posed only while both
 * entries are set. Cars belong to their slots until they are deleted or released, and path blocks
 * live until FreePaths runs.
 */
#include "save/ChaseRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/General.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"
#include "world/World.h"

uint8_t CChaseRecording::state = CChaseRecording::kOff;
CVehicle* CChaseRecording::cars[kNumSlots] = {};
uint8_t* CChaseRecording::paths[kNumSlots] = {};
float CChaseRecording::chaseTime = 0.0f;
float CChaseRecording::speed = 0.0f;

namespace {

constexpr const char* kPathFolder = "data\\paths";
constexpr const char* kPathName = "chase%d.dat";
constexpr float kDegreesToRadians = 0.0174533f;
constexpr float kStepToSeconds = 0.02f;       // a step unit is a fiftieth of a second
// Must stay one below kFramesInBlock: below this value the blend reads frame i + 1, so i is at
// most 1198 and the last read is frame 1199. At 15 frames a second the cars come to rest after
// about 79.93 s, just before kPlaybackSeconds.
constexpr float kLastFrame = 1199.0f;         // from here on the cars rest on the last frame
// The largest stored value, 32767, decodes to 2.0, so a recorded speed component covers about -2
// to 2.
constexpr float kSpeedScale = 16383.5f;       // int16 move speed per unit of speed
constexpr float kAxisScale = 127.0f;          // int8 axis component per unit
constexpr float kSteerStep = 0.05f;           // radians per unit of the stored steering angle
constexpr float kPedalStep = 0.01f;           // per unit of a stored pedal
constexpr float kLeaderLift = 0.2f;           // slot 0's car stands this much higher at rest
constexpr int32_t kRecolouredSlot = 14;       // its car always jumps into these colours
constexpr uint8_t kRecolouredPrimary = 58;
constexpr uint8_t kRecolouredSecondary = 1;
constexpr uint8_t kChaseRoadsLevel = 2;       // the level the chase roads belong to

// The cars of the scene, in the order they are made.
struct ChaseCarPlace
{
    int32_t slot;
    int32_t model;
    float x, y, z;
    float heading;  // degrees
    uint8_t colour1, colour2;
};

// A slot may appear only once and must lie in 0..19: SetUpChaseCars indexes with it unchecked, and
// a second car in the same slot would overwrite the pointer to the first. Slots 5, 8, 9, 12, 13,
// 15 and 17 have no entry, so they stay null and playback passes them over.
constexpr ChaseCarPlace kChaseCars[] = {
    {0, 116, 273.5422f, -1167.1907f, 24.9906f, 63.0f, 2, 1},
    {1, 117, 231.1783f, -1388.8322f, 25.9782f, 90.0f, 2, 1},
    {4, 110, 184.3156f, -1473.2510f, 25.9782f, 0.0f, 6, 6},
    {6, 105, 173.8868f, -1377.6514f, 25.9782f, 0.0f, 4, 5},
    {7, 92, 102.5946f, -943.9363f, 25.9781f, 270.0f, 53, 53},
    {10, 105, 177.7157f, -862.1865f, 25.9782f, 155.0f, 41, 1},
    {11, 92, 170.5698f, -889.0236f, 25.9782f, 154.0f, 10, 10},
    {14, 111, 402.6081f, -917.4963f, 37.3810f, 90.0f, 34, 1},
    {16, 110, -33.4962f, -938.4563f, 25.9781f, 266.0f, 6, 6},
    {18, 111, 49.3631f, -987.6050f, 25.9781f, 0.0f, 51, 1},
    {19, 110, 179.0049f, -1154.6686f, 25.9781f, 0.0f, 6, 76},
    {2, 130, -28.9762f, -1031.3367f, 25.9906f, 242.0f, 1, 75},
    {3, 96, 114.1564f, -796.6938f, 24.9782f, 180.0f, 0, 0},
};

// The road models whose collision the chase keeps.
constexpr const char* kChaseRoads[] = {
    "rd_SrRoad2A50",   "rd_SrRoad2A20",   "rd_CrossRda1w22", "rd_CrossRda1rw22", "road_broadway02", "road_broadway01",
    "com_21way5",      "com_21way50",     "cm1waycrosscom",  "com_21way20",      "com_21way10",     "road_broadway04",
    "com_rvroads52",   "com_roadsrv",     "com_roadkb23",    "com_roadkb22",
};

CVector VectorOf(const float (&v)[3])
{
    return CVector(v[0], v[1], v[2]);
}

// Linear blend: fraction 0 gives `from`, 1 gives `to`. Axes blended this way are not brought back
// to unit length.
CVector Toward(const CVector& from, const CVector& to, float fraction)
{
    return from + (to - from) * fraction;
}

bool IsSlot(int32_t n)
{
    return n >= 0 && n < CChaseRecording::kNumSlots;
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------------

void CChaseRecording::Init()
{
    // The blocks are freed before anything else is reset, because paths holds the pointers to
    // them. The cars are only forgotten here, not deleted, unlike in CleanUpChaseScene.
    FreePaths();
    std::fill(std::begin(cars), std::end(cars), nullptr);
    state = kOff;
    chaseTime = 0.0f;
    speed = 0.0f;
}

void CChaseRecording::Shutdown()
{
    Init();
}

void CChaseRecording::FreePaths()
{
    // Each pointer is nulled after its delete, so the function can run again at once, as when Init
    // follows a clean-up; delete[] on null does nothing.
    for (uint8_t*& block : paths) {
        delete[] block;
        block = nullptr;
    }
}

// ---- the scene --------------------------------------------------------------------------------------

void CChaseRecording::StartChaseScene(float startSpeed)
{
    // A second start would make a second set of cars over the first and lose its paths.
    CleanUpChaseScene();
    speed = startSpeed;
    // Cars come before paths: the loop below opens a file only for a slot that received a car.
    SetUpChaseCars();
    state = kStarting;
    KeepChaseRoadCollision();
    CModelStreamer::RemoveUnneededIslandLods(3);
    NoOpHookTwoArgs(true, true);
    CModelStreamer::BeginDirectRead();
    CFileAccess::SetDir(kPathFolder);
    for (int32_t n = 0; n < kNumSlots; n++) {
        // A null result is kept as it is. PlaybackUpdate then skips the slot, and the car stays
        // where CreateChaseCar put it.
        if (cars[n] != nullptr)
            paths[n] = ReadPath(n);
    }
    CFileAccess::SetDir("");
    CModelStreamer::EndDirectRead();
    chaseTime = 0.0f;
}

// Reads one 28-byte record and skips the next, so block frame n comes from file offset 56 * n;
// frame 1199 starts at 67144 and ends at 67172. A short file gives up the whole block, so a
// returned block is always completely filled. The caller owns it and must release it with
// delete[], as FreePaths does.
uint8_t* CChaseRecording::ReadPath(int32_t n)
{
    char name[32];
    std::snprintf(name, sizeof(name), kPathName, n);
    os::File* file = CFileAccess::OpenFile(name, "rb");
    if (file == nullptr)
        return nullptr;
    uint8_t* block = new uint8_t[kBlockSize];
    bool whole = true;
    for (int32_t frame = 0; frame < kFramesInBlock && whole; frame++) {
        whole = CFileAccess::Read(file, block + frame * kFrameSize, kFrameSize) == static_cast<uint32_t>(kFrameSize);
        // The record after each used one is passed over; after the last it need not be there.
        if (whole && frame + 1 < kFramesInBlock)
            whole = !CFileAccess::Seek(file, kFrameSize, 1);
    }
    CFileAccess::CloseFile(file);
    if (!whole) {
        TraceMessage("ChaseRecording: %s is shorter than its %d frames; that car keeps its place\n", name,
                     kFramesInBlock);
        delete[] block;
        return nullptr;
    }
    // Positions are the only floats stored as such. The other values are decoded from integers and
    // cannot come out infinite or NaN, so they need no test. Checking every frame once here spares
    // playback from testing each pose.
    for (int32_t frame = 0; frame < kFramesInBlock; frame++) {
        const Frame decoded = DecodeFrame(block, frame);
        if (!std::isfinite(decoded.position[0]) || !std::isfinite(decoded.position[1]) ||
            !std::isfinite(decoded.position[2])) {
            TraceMessage("ChaseRecording: frame %d of %s is at no place; that car keeps its place\n", frame, name);
            delete[] block;
            return nullptr;
        }
    }
    return block;
}

void CChaseRecording::SetUpChaseCars()
{
    for (const ChaseCarPlace& place : kChaseCars)
        CreateChaseCar(place.model, place.x, place.y, place.z, place.heading, cars[place.slot], place.colour1,
                       place.colour2);
}

void CChaseRecording::KeepChaseRoadCollision()
{
    // Remembers which roads were found and moved to level 0, so that the last loop raises exactly
    // those again. A null entry marks a name without a model or without collision.
    CColModel* roads[std::size(kChaseRoads)] = {};
    for (size_t i = 0; i < std::size(kChaseRoads); i++) {
        CModelInfo* model = CModelInfoStore::FindByName(kChaseRoads[i]);
        if (model != nullptr && model->colModel != nullptr) {
            roads[i] = model->colModel;
            roads[i]->level = 0;
        }
    }
    // Level 0 is the one passed as the level to keep, so the roads must already be in it when this
    // call is made.
    CModelInfoStore::FreeOtherLevelsCollision(0);
    for (CColModel* road : roads) {
        if (road != nullptr)
            road->level = kChaseRoadsLevel;
    }
}

void CChaseRecording::CreateChaseCar(int32_t model, float x, float y, float z, float heading, CVehicle*& slot,
                                     uint8_t colour1, uint8_t colour2)
{
    CModelStreamer::QueueModelLoad(model, STREAMFLAGS_KEEP_REQUEST);
    // Flushing the queue right after the request makes the load finish here, so the test below
    // sees its result instead of a request still waiting.
    CModelStreamer::FlushModelRequests();
    if (!CModelStreamer::IsLoaded(model)) {
        TraceMessage("ChaseRecording: model %d could not be loaded; no chase car\n", model);
        return;
    }
    // An id without an archive entry counts as loaded; a car needs a vehicle model behind it.
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (info == nullptr || info->kind != MODEL_KIND_VEHICLE) {
        TraceMessage("ChaseRecording: model %d is no vehicle; no chase car\n", model);
        return;
    }
    CCar* car = new CCar(model, VEHICLE_CREATION_MISSION);
    if (car == nullptr) {
        TraceMessage("ChaseRecording: the vehicle pool is full; no chase car of model %d\n", model);
        return;
    }
    car->matrix.position = CVector(x, y, z);
    car->status = STATUS_PLAYBACK;
    // The table gives degrees while TurnToHeading takes radians: 90 becomes about 1.5708.
    car->TurnToHeading(heading * kDegreesToRadians);
    // A new car has no driver.
    car->m_nPrimaryColour = colour1;
    car->m_nSecondaryColour = colour2;
    CWorld::AddEntity(car);
    // The slot is written only once the car is in the world, so the earlier returns leave it
    // untouched. `slot` is a reference into cars, so the address watched below is that of the
    // array element itself and not of a local copy.
    slot = car;
    if (!car->WatchPointer(reinterpret_cast<CEntity**>(&slot))) {
        // Unwatched, the slot would be left pointing at a car deleted elsewhere.
        TraceMessage("ChaseRecording: no watch for the chase car of model %d; it is not kept\n", model);
        DeleteCar(slot);
    }
}

void CChaseRecording::CleanUpChaseScene()
{
    // With no scene running this does nothing, which lets StartChaseScene call it unconditionally.
    // Cars handed out by ReleaseChaseCar are no longer in a slot and so survive the clean-up,
    // though their path blocks are freed with the rest.
    if (state != kStarting && state != kPlaying)
        return;
    state = kOff;
    RemoveAllChaseCars();
    FreePaths();
}

void CChaseRecording::DeleteCar(CVehicle*& slot)
{
    // The local copy is needed because `slot` refers to the array element, which is cleared before
    // the car goes. The car leaves the world before its memory is freed, so the world does not
    // keep a deleted entity.
    CVehicle* car = slot;
    if (car == nullptr)
        return;
    slot = nullptr;
    CWorld::RemoveEntity(car);
    delete car;
}

void CChaseRecording::RemoveAllChaseCars()
{
    for (CVehicle*& slot : cars)
        DeleteCar(slot);
}

// The path block of the slot stays allocated until FreePaths; playback ignores it once the car is
// null.
void CChaseRecording::RemoveChaseCar(int32_t n)
{
    if (IsSlot(n))
        DeleteCar(cars[n]);
}

CVehicle* CChaseRecording::ReleaseChaseCar(int32_t n)
{
    if (!IsSlot(n) || cars[n] == nullptr)
        return nullptr;
    CVehicle* car = cars[n];
    // The slot is emptied before DropStaleWatchers runs, so by then it no longer points at the
    // car. From here on the caller has the car, and neither playback nor clean-up touches it.
    cars[n] = nullptr;
    car->DropStaleWatchers();
    car->status = STATUS_PHYSICS;
    return car;
}

// ---- playback ---------------------------------------------------------------------------------------

CChaseRecording::Frame CChaseRecording::DecodeFrame(const uint8_t* block, int32_t index)
{
    // The fields are read in stored order, and the order of these loops is the file format: 6
    // bytes of velocity, 3 of right, 3 of forward, then steer, gas, brake and handbrake at one
    // byte each, then 12 of position, 28 in all. A stored steer of 20 gives 1.0 radian, and a
    // pedal of 100 gives 1.0.
    CBoundedReader record(block + index * kFrameSize, kFrameSize);
    Frame frame{};
    for (float& v : frame.velocity)
        v = record.I16() / kSpeedScale;
    for (float& v : frame.right)
        v = record.I8() / kAxisScale;
    for (float& v : frame.forward)
        v = record.I8() / kAxisScale;
    frame.steer = record.I8() * kSteerStep;
    frame.gas = record.I8() * kPedalStep;
    frame.brake = record.I8() * kPedalStep;
    frame.handbrake = record.U8() != 0;
    for (float& v : frame.position)
        v = record.F32();
    return frame;
}

void CChaseRecording::ApplyChaseFrame(CVehicle* car, const Frame& frame, bool stop)
{
    // Saved before the pose is overwritten, since the jump test needs it. During playback it is
    // the blended position left by the previous update, not a recorded one.
    const CVector was = car->matrix.position;
    car->matrix.right = VectorOf(frame.right);
    car->matrix.forward = VectorOf(frame.forward);
    // The up axis is not stored; it is rebuilt from the other two, so right and forward must be
    // set first.
    car->matrix.up = CrossProduct(car->matrix.right, car->matrix.forward);
    car->matrix.position = VectorOf(frame.position);
    car->moveSpeed = VectorOf(frame.velocity);
    car->turnSpeed = CVector(0.0f, 0.0f, 0.0f);
    car->m_fSteerAngle = frame.steer;
    car->m_fGasPedal = frame.gas;
    car->m_fBrakePedal = frame.brake;
    car->m_bHandbrake = frame.handbrake;

    // The comparison is strict: a move of (9, 12, 0) is exactly 15 long and keeps the colours.
    if ((car->matrix.position - was).Magnitude() > kJumpDistance) {
        if (car == cars[kRecolouredSlot]) {
            car->m_nPrimaryColour = kRecolouredPrimary;
            car->m_nSecondaryColour = kRecolouredSecondary;
        } else if (CModelInfo* info = car->GetModelInfo(); info && info->kind == MODEL_KIND_VEHICLE) {
            // The car's colour fields are handed over directly for the model to fill in. The kind
            // test above is what makes the cast to CVehicleModelInfo valid.
            static_cast<CVehicleModelInfo*>(info)->ChooseNextColours(car->m_nPrimaryColour, car->m_nSecondaryColour);
        }
    }
    car->m_fHealth = std::max(car->m_fHealth, kHealthFloor);
    // Runs last so that it overrides the pedals, speed and handbrake just taken from the frame.
    // The steering angle stays as recorded.
    if (stop) {
        car->m_fGasPedal = 0.0f;
        car->m_fBrakePedal = 0.0f;
        car->moveSpeed = CVector(0.0f, 0.0f, 0.0f);
        car->m_bHandbrake = false;
    }
}

void CChaseRecording::PlaybackUpdate()
{
    // This call only switches the state: no time is added and no car is posed. The first pose
    // comes with the next call, already one step into the recording.
    if (state == kStarting) {
        state = kPlaying;
        return;
    }
    if (state != kPlaying)
        return;
    chaseTime += CTimer::timeStepNonClipped * kStepToSeconds;
    // Capping the time keeps d at 1200 or less however long the scene stays up, while chaseTime
    // itself goes on counting. For example, a chaseTime of 10.05 s gives d = 150.75, so frame 150
    // is blended three quarters of the way to frame 151.
    const float d = std::min(chaseTime, kPlaybackSeconds) * kFramesPerSecond;
    for (int32_t n = 0; n < kNumSlots; n++) {
        CVehicle* car = cars[n];
        if (car == nullptr || paths[n] == nullptr)
            continue;
        if (d < kLastFrame) {
            const int32_t i = static_cast<int32_t>(d);
            const float fraction = d - static_cast<float>(i);
            // Puts frame i into the matrix, which the blend below then uses as its starting point,
            // so this call must come first. Speed, steering and pedals stay those of frame i; only
            // axes and position are blended.
            ApplyChaseFrame(car, DecodeFrame(paths[n], i), false);
            const Frame next = DecodeFrame(paths[n], i + 1);
            CMatrix& m = car->matrix;
            const CVector nextRight = VectorOf(next.right);
            const CVector nextForward = VectorOf(next.forward);
            m.right = Toward(m.right, nextRight, fraction);
            m.forward = Toward(m.forward, nextForward, fraction);
            m.up = Toward(m.up, CrossProduct(nextRight, nextForward), fraction);
            m.position = Toward(m.position, VectorOf(next.position), fraction);
        } else {
            ApplyChaseFrame(car, DecodeFrame(paths[n], kFramesInBlock - 1), true);
            if (n == 0)
                car->matrix.position.z += kLeaderLift;
        }
    }
    // The poses above were written directly into the matrices, so the drawn frame and the sector
    // lists still hold the old place until these calls. This happens only after all cars have been
    // posed.
    for (int32_t n = 0; n < kNumSlots; n++) {
        CVehicle* car = cars[n];
        if (car == nullptr || paths[n] == nullptr)
            continue;
        car->matrix.UpdateRwMatrix();
        car->SyncFrame();
        car->RelinkToSectors();
    }
}

void CChaseRecording::DriveRecordedCars()
{
    if (state != kPlaying)
        return;
    // Cars without a path are stepped too; unlike PlaybackUpdate, this asks only for a car in the
    // slot.
    for (CVehicle* car : cars) {
        if (car != nullptr)
            car->StepLogic();
    }
}

void CChaseRecording::RecordUpdate()
{}

// ---- the remote-controlled car ---------------------------------------------------------------------

void CPlayerState::GiveRemoteControlledCar(float x, float y, float z, float heading, int32_t model)
{
    // The model must be loaded beforehand; unlike CreateChaseCar, this neither requests it nor
    // waits for it.
    if (CModelStreamer::GetLoadState(model) != STREAMSTATE_LOADED) {
        TraceMessage("Model %d is not loaded: no remote-controlled car\n", model);
        return;
    }
    CCar* car = new CCar(model, VEHICLE_CREATION_MISSION);
    if (car == nullptr) {
        TraceMessage("The vehicle pool is full: no remote-controlled car\n");
        return;
    }
    bool found = false;
    // The search starts 2 units above z, so a point given slightly under the surface can still
    // meet the ground. The centre height is added below because the matrix position is the car's
    // centre: ground at 10 and a centre height of 0.5 put it at 10.5.
    const float ground = CWorld::GroundHeightBelow(x, y, z + 2.0f, &found);
    car->matrix.SetRotateZ(heading);
    car->matrix.position = CVector(x, y, ground + car->GetCentreHeight());
    car->status = STATUS_PLAYER_REMOTE;
    car->m_bRemoteControlled = true;
    CTraffic::AttachCarToRoadNodes(car);
    // Set after AttachCarToRoadNodes, so these values hold whatever that call left in the same
    // fields.
    CAutoDriver& driving = car->m_autoDriver;
    driving.m_nOnLinkDir = 0;
    driving.m_nOnLane = 0;
    driving.m_nDriveStyle = 0;
    driving.m_nMission = 0;
    driving.m_nTempAction = 0;
    driving.m_nCruiseSpeed = 9;
    car->m_bEngineOn = true;
    CWorld::AddEntity(car);
    // The vehicle the player sits in is put into the disabled status, as the new car takes over
    // the control. A player on foot has nothing to switch.
    if (ped != nullptr && ped->m_bInVehicle && ped->m_pVehicle)
        ped->m_pVehicle->status = STATUS_PLAYER_DISABLED;
    remoteVehicle = car;
    car->WatchPointer(reinterpret_cast<CEntity**>(&remoteVehicle));
    TheCamera.TakeControl(car, 3, 1, 1);
}
