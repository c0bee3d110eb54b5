/*
 * Lets a user stage peds and vehicles with the pad, record the steps as a movie and play it back.
 * Process runs one step a frame: EditStep walks the menu or hands the frame to RunCommand, which
 * carries a command over many frames in gRun and appends a MovieCommand when it is confirmed;
 * PlaybackStep works through those records by playbackIndex, with gOrderGiven marking an order
 * already sent. Records name actors and vehicles by slot, so playback must fill the same slots
 * that editing did. SaveMovie and ReadMovieFile share one fixed layout and have to change
 * together.
 */
#include "script/MovieEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/TextTable.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/VehicleModelInfo.h"
#include "peds/CivilPed.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "render/KitHelpers.h"
#include "script/ScriptEntities.h"
#include "vehicles/AutoDriver.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/VehicleKind.h"
#include "world/World.h"

bool CMovieEditor::active = false;
bool CMovieEditor::editing = true;
// The menu moves this through 1..23; 0 is a valid index into the names but is not reached by the
// menu and is not started by a confirm.
int16_t CMovieEditor::command = 1;
bool CMovieEditor::commandRunning = false;
CPed* CMovieEditor::actors[kMaxActors] = {};
int16_t CMovieEditor::actorCount = 0;
CVehicle* CMovieEditor::vehicles[kMaxVehicles] = {};
int16_t CMovieEditor::vehicleCount = 0;
int16_t CMovieEditor::selectedActor = -1;
int16_t CMovieEditor::secondActor = -1;
int16_t CMovieEditor::selectedVehicle = -1;
int32_t CMovieEditor::currentPedModel = 7;
int32_t CMovieEditor::currentVehicleModel = 101;
int16_t CMovieEditor::weapon = 1;
CVector CMovieEditor::cursor;
CVector CMovieEditor::gotoTarget;
MovieCommand CMovieEditor::movie[kMaxCommands];
int16_t CMovieEditor::movieCount = 0;
int16_t CMovieEditor::playbackIndex = 0;

// Indexed by command number, so the order here must follow the command values. The first entry
// belongs to 0, which makes 24 names for 23 menu commands.
const char* const CMovieEditor::kCommandNames[kNumMenuCommands + 1] = {
    "do-nothing",     "New Actor",  "Move Actor",        "Select Actor",       "Delete Actor",
    "New Vehicle",    "Move Vehicle", "Select Vehicle",  "Delete Vehicle",     "Give Weapon",
    "Goto",           "Goto (wait)", "Get In Car",       "Get Out Car",        "Kill",
    "Flee",           "Wait",       "Position Camera",   "Set Camera Target",  "Select Camera Mode",
    "Save Movie",     "Load Movie", "Play Movie",        "END",
};

namespace {

constexpr int32_t kFirstPedModel = 7;
constexpr int32_t kFirstVehicleModel = 101;
constexpr int32_t kLastModelId = 5499;
constexpr int16_t kLastWeapon = 11;
// A stick value of 100 moves the cursor 0.4 units in a frame with a time step of 1.
constexpr float kCursorSpeed = 0.004f;       // world units a unit of stick and of time step
constexpr float kCameraLookDistance = 7.0f;  // what the free camera looks at without a target
constexpr int32_t kMenuLines = 9;
constexpr float kLineStep = 16.0f;           // design units between the menu's lines
constexpr float kMenuLeft = 40.0f;
constexpr float kMenuTop = 60.0f;
constexpr float kLabelTop = 36.0f;
constexpr float kSelectedLeft = 320.0f;
const CRGBA kCurrentColour(156, 91, 40, 255);
const CRGBA kOtherColour(193, 164, 120, 255);
const CRGBA kLabelColour(0, 0, 0, 255);

// What a running command has got to: its step, the thing it places, and the slots it picked.
struct CRunning
{
    // 0 while the first thing is picked, 1 in the second stage: moving it, choosing the weapon, or
    // picking the vehicle or second actor.
    int32_t step = 0;
    CEntity* placing = nullptr;  // New Actor, New Vehicle (watched)
    int16_t pick = -1;           // the slot the shoulder buttons walk
};
// Has to outlive the frame: RunCommand continues from it, and the address of its placing field is
// handed to the entity as a watched pointer.
CRunning gRun;
bool gOrderGiven = false;  // playback: the record's order has gone out

const CPad& Pad1()
{
    return *CPad::ForIndex(1);
}

bool JustDown(int16_t CPadState::* button)
{
    // Down now and up in the last pad state, so a button that is held counts for one frame only.
    // The member pointer selects which button is read.
    const CPad& pad = Pad1();
    return pad.NewState.*button != 0 && pad.OldState.*button == 0;
}
bool Confirmed()
{
    return JustDown(&CPadState::FaceButton2);
}
bool Cancelled()
{
    return JustDown(&CPadState::FaceButton4);
}
int32_t ShoulderStep()
{
    // When both shoulders go down in the same frame, the left one wins.
    if (JustDown(&CPadState::LeftShoulder1))
        return -1;
    if (JustDown(&CPadState::RightShoulder1))
        return 1;
    return 0;
}

bool ValidActorSlot(int32_t slot)
{
    // The null test matters as much as the range, since a slot number kept in a selection or a
    // record can outlive what stood in it.
    return slot >= 0 && slot < CMovieEditor::kMaxActors && CMovieEditor::actors[slot] != nullptr;
}
bool ValidVehicleSlot(int32_t slot)
{
    return slot >= 0 && slot < CMovieEditor::kMaxVehicles && CMovieEditor::vehicles[slot] != nullptr;
}

// The occupied slot after `from` in the direction, wrapping; -1 when every slot is empty.
template <typename T> int16_t NextOccupied(T* const* slots, int32_t count, int32_t from, int32_t step)
{
    // Starts one step past `from` and reaches `from` itself last, so a lone occupied slot is found
    // again. With 5 slots, from 3 going up tries 4, 0, 1, 2, 3; from -1 going up begins at 0, and
    // going down at 4. Adding count * count keeps the left side of % from going negative.
    for (int32_t i = 1; i <= count; i++) {
        const int32_t slot = ((from < 0 ? (step > 0 ? -1 : 0) : from) + step * i + count * count) % count;
        if (slots[slot])
            return static_cast<int16_t>(slot);
    }
    return -1;
}
template <typename T> int16_t FirstFree(T* const* slots, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (!slots[i])
            return static_cast<int16_t>(i);
    // -1 means full; callers have to rule that out before they index with the result.
    return -1;
}

// A watched pointer let go: its watch node goes stale and is taken back by the entity.
template <typename T> void Forget(T*& pointer)
{
    pointer = nullptr;
}

// The free camera looks at the entity (null: straight ahead). The editor's slots are watched, so
// it asks again every frame from them, and lets go of an entity before deleting it.
void LookAt(CEntity* entity)
{
    TheCamera.GetActiveView().SetTarget(entity);
}

// Takes the entity out of the camera's views before it goes.
void LetGoOf(CEntity* entity)
{
    // Every view is searched, not just the active one, since any of them may hold the entity as
    // its target.
    for (CCameraView& view : TheCamera.views)
        if (view.targetEntity == entity)
            view.targetEntity = nullptr;
}

void RemoveVehicle(CVehicle* vehicle)
{
    // The order matters: the views let go and the world drops the vehicle while it still exists,
    // and only then is it deleted.
    LetGoOf(vehicle);
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}
void RemoveActor(CPed* ped)
{
    LetGoOf(ped);
    // RemovePed also disposes of the ped, so there is no delete here as there is for a vehicle.
    CPopulation::RemovePed(ped);
}

// Empties the slot and deletes what it held.
template <typename T> void DeleteFromSlot(T** slots, int32_t slot, int16_t& count, void (*remove)(T*))
{
    // An empty slot returns before the count is touched, so deleting it again does not lower the
    // count twice.
    T* held = slots[slot];
    if (!held)
        return;
    // The slot is emptied before the entity goes, so it does not point at a dying entity while
    // `remove` runs.
    Forget(slots[slot]);
    remove(held);
    count--;
}
void DeleteActor(int32_t slot)
{
    DeleteFromSlot(CMovieEditor::actors, slot, CMovieEditor::actorCount, RemoveActor);
}
void DeleteVehicle(int32_t slot)
{
    DeleteFromSlot(CMovieEditor::vehicles, slot, CMovieEditor::vehicleCount, RemoveVehicle);
}

// The actor or vehicle being placed goes.
void RemovePlacing()
{
    // Does nothing when nothing is being placed, so callers need not test first. The thing placed
    // is in no slot yet, and the actor and vehicle counts stay as they are.
    CEntity* placing = gRun.placing;
    if (!placing)
        return;
    Forget(gRun.placing);
    if (placing->type == ENTITY_TYPE_PED)
        RemoveActor(static_cast<CPed*>(placing));
    else
        RemoveVehicle(static_cast<CVehicle*>(placing));
}

bool IsPedModel(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->kind == MODEL_KIND_PED;
}
bool IsVehicleModel(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    // The kind is checked before the cast below, which is valid for vehicle models only.
    if (!info || info->kind != MODEL_KIND_VEHICLE)
        return false;
    // Limited to the two kinds that MakeVehicle can build.
    const int32_t kind = static_cast<const CVehicleModelInfo*>(info)->vehicleKind;
    return kind == VEHICLE_KIND_CAR || kind == VEHICLE_KIND_BOAT;
}

// True once the model is in memory; until then it is asked for.
bool ModelReady(int32_t model)
{
    // Callers simply return and ask again next frame, so the request may be queued several times
    // while the model is on its way.
    if (CModelStreamer::IsLoaded(model))
        return true;
    CModelStreamer::QueueModelLoad(model, STREAMFLAGS_KEEP_REQUEST);
    return false;
}

// A civilian of the model at the point, in the world; null when the pool is full.
CPed* MakeActor(int32_t model, const CVector& at)
{
    // The cast needs a ped model, which both callers check with IsPedModel first.
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    const int32_t modelType = info ? static_cast<const CPedModelInfo*>(info)->pedType : PEDTYPE_CIVMALE;
    // Whatever type the model carries, the actor is a civilian: a female type stays female and
    // every other one becomes male.
    const int32_t pedType = modelType == PEDTYPE_CIVFEMALE ? PEDTYPE_CIVFEMALE : PEDTYPE_CIVMALE;
    CPed* ped = new CCivilPed(pedType, model);
    if (!ped)
        return nullptr;
    ped->m_nCreator = PED_CREATOR_MISSION;
    ped->matrix.SetTranslate(at.x, at.y, at.z);
    CWorld::AddEntity(ped);
    return ped;
}
CVehicle* MakeVehicle(int32_t model, const CVector& at)
{
    // The info is used without a null test, so callers must have passed the model through
    // IsVehicleModel.
    const auto* info = static_cast<const CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(model));
    CVehicle* vehicle = nullptr;
    if (info->vehicleKind == VEHICLE_KIND_BOAT)
        vehicle = new CBoat(model, VEHICLE_CREATION_MISSION);
    else
        vehicle = new CCar(model, VEHICLE_CREATION_MISSION);
    if (!vehicle)
        return nullptr;
    vehicle->matrix.SetTranslate(at.x, at.y, at.z + vehicle->GetCentreHeight());
    CWorld::AddEntity(vehicle);
    return vehicle;
}

// Held in place while it is being placed: no collision, no movement of its own.
void Hold(CEntity* entity, bool held)
{
    // Both flags are switched as a pair; the same function with false gives the entity back to
    // collision and movement when it is confirmed.
    entity->flags.usesCollision = !held;
    entity->flags.isStatic = held;
}

void Place(CEntity* entity, const CVector& at)
{
    entity->MoveTo(at.x, at.y, at.z);
}

// The ped (or the vehicle it sits in) sent to the point.
void SendToPoint(CPed* ped, const CVector& target)
{
    // The seat is not looked at: a passenger's order moves the vehicle just as a driver's does.
    if (ped->m_bInVehicle && ped->m_pVehicle)
        script::SendVehicleToPoint(ped->m_pVehicle, target, MISSION_GOTO_ROUTE, MISSION_GOTO_DIRECT);
    else
        ped->GiveObjectiveToPoint(OBJ_GO_TO_POINT_ON_FOOT, target.x, target.y, target.z);
}

CVector WhereIs(const CPed* ped)
{
    // Matches SendToPoint: the arrival test in playback has to measure whatever was sent, which is
    // the vehicle when the actor sits in one.
    return ped->m_bInVehicle && ped->m_pVehicle ? ped->m_pVehicle->matrix.position : ped->matrix.position;
}

// The free camera's position and what it looks at, as an offset from it.
void CameraPlacement(CVector& position, CVector& offset)
{
    const CCameraView& view = TheCamera.GetActiveView();
    position = view.source;
    // With a target the offset reaches to it, otherwise 7 units straight ahead. PlaceCamera uses
    // only its direction, so the two lengths need not agree.
    offset = view.targetEntity ? view.targetEntity->matrix.position - view.source : kCameraLookDistance * view.front;
}

// The free camera put at the position, turned to look along the offset.
void PlaceCamera(const CVector& position, const CVector& offset)
{
    CCameraView& view = TheCamera.GetActiveView();
    view.source = position;
    const float length = offset.Magnitude();
    // An offset without length has no direction, so the view then moves but keeps its angles; this
    // also avoids dividing by 0.
    if (length > 0.0f) {
        // The heading is measured from the y axis towards x: an offset of (0, 1, 0) gives 0 and
        // (1, 0, 0) gives a quarter turn. For (0, 3, 4) the length is 5 and the pitch asin(0.8),
        // about 0.93 radians. The clamp keeps rounding from pushing the argument beyond what asin
        // accepts.
        view.beta = std::atan2(offset.x, offset.y);
        view.alpha = std::asin(std::clamp(offset.z / length, -1.0f, 1.0f));
        view.front = offset * (1.0f / length);
    }
}

// The cursor follows pad 1's left stick across the ground, along the camera's heading.
void MoveCursor()
{
    const CPad& pad = Pad1();
    const float stepX = static_cast<float>(pad.NewState.LeftStickX) * kCursorSpeed * CTimer::timeStep;
    // Negated, so a negative stick value moves the cursor ahead.
    const float stepY = -static_cast<float>(pad.NewState.LeftStickY) * kCursorSpeed * CTimer::timeStep;
    if (stepX == 0.0f && stepY == 0.0f)
        return;
    const CVector2D ahead = TheCamera.forward2D;
    // The sideways direction is the heading turned a quarter, (ahead.y, -ahead.x). With the camera
    // facing along y, ahead is (0, 1), so stepX changes only x and stepY only y.
    CMovieEditor::cursor.x += stepY * ahead.x + stepX * ahead.y;
    CMovieEditor::cursor.y += stepY * ahead.y - stepX * ahead.x;
    bool found = false;
    // The probe starts 10 units above the cursor, so it can climb rising ground. Where nothing is
    // found the old height stays; otherwise the cursor floats 1 above the ground.
    const float ground = FindGroundZFor3DCoord(CMovieEditor::cursor.x, CMovieEditor::cursor.y,
                                               CMovieEditor::cursor.z + 10.0f, &found);
    if (found)
        CMovieEditor::cursor.z = ground + 1.0f;
}

// Appends the record; refused (traced) with the list full.
bool Record(const MovieCommand& record)
{
    // ListFull is the test made beforehand, so that a command can be refused before it takes
    // effect; this one guards the array itself.
    if (CMovieEditor::movieCount >= CMovieEditor::kMaxCommands) {
        TraceMessage("CMovieEditor: the movie holds %d commands; \"%s\" is not recorded\n", CMovieEditor::kMaxCommands,
                     CMovieEditor::kCommandNames[record.command]);
        return false;
    }
    CMovieEditor::movie[CMovieEditor::movieCount++] = record;
    return true;
}
bool ListFull()
{
    if (CMovieEditor::movieCount < CMovieEditor::kMaxCommands)
        return false;
    TraceMessage("CMovieEditor: the movie holds %d commands; \"%s\" is refused\n", CMovieEditor::kMaxCommands,
                 CMovieEditor::kCommandNames[CMovieEditor::command]);
    return true;
}

MovieCommand Order(int32_t number)
{
    // The other fields keep the struct's defaults, and the caller fills in those that playback
    // reads for this command.
    MovieCommand record;
    record.command = number;
    return record;
}

// The shoulder buttons walk the occupied slots; the camera looks at the one picked.
template <typename T> void Pick(T* const* slots, int32_t count)
{
    // Covers a fresh command, where pick is -1, and a picked slot that has been emptied since:
    // both move on to the next occupied one, or to -1 when there is none.
    if (gRun.pick < 0 || !slots[gRun.pick])
        gRun.pick = NextOccupied(slots, count, gRun.pick, 1);
    if (const int32_t step = ShoulderStep())
        gRun.pick = NextOccupied(slots, count, gRun.pick, step);
    LookAt(gRun.pick >= 0 ? slots[gRun.pick] : nullptr);
}
void PickActor()
{
    Pick(CMovieEditor::actors, CMovieEditor::kMaxActors);
}
void PickVehicle()
{
    Pick(CMovieEditor::vehicles, CMovieEditor::kMaxVehicles);
}

void ShowWeapon(CPed* ped, int16_t weapon)
{
    // One round is enough to show the weapon while editing; playback hands out kPlaybackRounds
    // instead.
    ped->GiveWeapon(weapon, 1);
    ped->SetCurrentWeapon(weapon);
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------------

namespace {

// Inactive, edit mode, command 1, the models offered first, no selections, empty slots, the
// cursor at the origin.
void ClearState()
{
    using E = CMovieEditor;
    // Only nulls the slots and deletes nothing. Used on a scene in play it would leave peds and
    // vehicles in the world with no slot naming them; ResetScene is the one that removes them. The
    // recorded movie is not touched either.
    E::active = false;
    E::editing = true;
    E::command = 1;
    E::commandRunning = false;
    E::currentPedModel = kFirstPedModel;
    E::currentVehicleModel = kFirstVehicleModel;
    E::selectedActor = E::secondActor = E::selectedVehicle = -1;
    E::actorCount = E::vehicleCount = 0;
    for (CPed*& actor : E::actors)
        Forget(actor);
    for (CVehicle*& vehicle : E::vehicles)
        Forget(vehicle);
    Forget(gRun.placing);
    gRun = CRunning();
    gOrderGiven = false;
    E::weapon = 1;
    E::gotoTarget = CVector();
    E::cursor = CVector();
}

}  // namespace

void CMovieEditor::Init()
{
    ClearState();
    // Without a player yet, the cursor stays at the origin.
    if (const CPlayerPed* player = GetPlayerPed())
        cursor = player->matrix.position;
}

// Init's state without asking for the player, who may be gone already, and no records.
void CMovieEditor::Shutdown()
{
    ClearState();
    for (MovieCommand& record : movie)
        record = MovieCommand();
    movieCount = 0;
    playbackIndex = 0;
}

void CMovieEditor::ResetScene()
{
    // Also switches the editor on and back to editing, so a caller that wants playback must set
    // editing to false afterwards. The records are kept.
    active = true;
    editing = true;
    command = 1;
    commandRunning = false;
    selectedActor = secondActor = selectedVehicle = -1;
    // Must come before gRun is reset, which would lose the only pointer to the entity being
    // placed.
    RemovePlacing();
    gRun = CRunning();
    gOrderGiven = false;
    for (int32_t slot = 0; slot < kMaxActors; slot++)
        DeleteActor(slot);
    for (int32_t slot = 0; slot < kMaxVehicles; slot++)
        DeleteVehicle(slot);
    // Set outright, because deleting an empty slot does not count down.
    actorCount = vehicleCount = 0;
}

void CMovieEditor::ResetMovie()
{
    ResetScene();
    for (MovieCommand& record : movie)
        record = MovieCommand();
    movieCount = 0;
}

// ---- the file ---------------------------------------------------------------------------------------

bool CMovieEditor::ReadMovieFile(const char* path, MovieCommand* records, int16_t& count)
{
    uint8_t bytes[kFileSize + 1];
    const int32_t size = CFileAccess::LoadFile(path, bytes, sizeof bytes, "rb");
    if (size < 0) {
        TraceMessage("CMovieEditor: no %s\n", path);
        return false;
    }
    // Only a short file is refused. Of a longer one, the reader below sees the first kFileSize
    // bytes.
    if (size < kFileSize) {
        TraceMessage("CMovieEditor: %s holds %d bytes, not %d: refused\n", path, size, kFileSize);
        return false;
    }
    // Read into a local array first, so a refused file leaves the caller's records and count as
    // they were.
    MovieCommand read[kMaxCommands];
    CBoundedReader in(bytes, kFileSize);
    // One field after another: the reads' order is the file's.
    const auto vector = [&in] {
        CVector v;
        v.x = in.F32();
        v.y = in.F32();
        v.z = in.F32();
        return v;
    };
    // A record takes 36 bytes: 4 for the command, 24 for the two vectors and 8 for four 16-bit
    // numbers. All kMaxCommands of them are in the file, used or not, and the count follows the
    // last.
    for (MovieCommand& record : read) {
        record.command = in.I32();
        record.position = vector();
        record.cameraOffset = vector();
        record.actor = in.I16();
        record.secondActor = in.I16();
        record.vehicle = in.I16();
        record.model = in.I16();
    }
    const int16_t readCount = in.I16();
    if (readCount < 0 || readCount > kMaxCommands) {
        TraceMessage("CMovieEditor: %s counts %d commands, outside 0..%d: refused\n", path, readCount, kMaxCommands);
        return false;
    }
    // Slots are checked in every record, those past the count included; -1 stands for none.
    // Commands and models are not checked here, so playback tests them when it reaches them.
    for (const MovieCommand& record : read) {
        for (const int16_t slot : {record.actor, record.secondActor, record.vehicle}) {
            if (slot < -1 || slot >= kMaxActors) {
                TraceMessage("CMovieEditor: %s names slot %d, outside -1..4: refused\n", path, slot);
                return false;
            }
        }
    }
    std::copy(std::begin(read), std::end(read), records);
    count = readCount;
    return true;
}

bool CMovieEditor::SaveMovie()
{
    uint8_t bytes[kFileSize];
    CBoundedWriter out(bytes, sizeof bytes);
    // Unused records are written too, which keeps the file at a fixed size whatever movieCount is.
    for (const MovieCommand& record : movie) {
        out.I32(record.command);
        for (const CVector& v : {record.position, record.cameraOffset}) {
            out.F32(v.x);
            out.F32(v.y);
            out.F32(v.z);
        }
        out.I16(record.actor);
        out.I16(record.secondActor);
        out.I16(record.vehicle);
        out.I16(record.model);
    }
    out.I16(movieCount);

    static constexpr const char* kTempName = "movie.dat.tmp";
    // The directory is changed for the file calls and put back below on success and failure alike.
    CFileAccess::SetDir("DATA");
    os::File* file = CFileAccess::OpenFileForWriting(kTempName);
    // The movie goes to a temporary name first and takes the real one only after a full write and
    // a clean close, so a failed save does not leave a half-written movie under the real name.
    const bool written = file && CFileAccess::Write(file, bytes, sizeof bytes) == sizeof bytes;
    // A statement of its own rather than part of `written`, so the file is closed even when the
    // write fell short.
    const bool closed = file && CFileAccess::CloseFile(file) == 0;
    const bool saved = written && closed && CFileAccess::RenameFile(kTempName, kFileName);
    if (!saved) {
        // With no file opened there is no temporary one to remove.
        if (file)
            CFileAccess::RemoveFile(kTempName);
        TraceMessage("CMovieEditor: DATA\\%s cannot be written\n", kFileName);
    }
    CFileAccess::SetDir("");
    playbackIndex = 0;
    return saved;
}

bool CMovieEditor::LoadMovie()
{
    // The scene and the records in memory go before the file is read, so a load that fails leaves
    // an empty movie rather than the earlier one.
    ResetMovie();
    CFileAccess::SetDir("DATA");
    const bool loaded = ReadMovieFile(kFileName, movie, movieCount);
    CFileAccess::SetDir("");
    playbackIndex = 0;
    return loaded;
}

int32_t CMovieEditor::NextModel(int32_t from, int32_t step, bool forVehicle)
{
    // Only the sign of the step counts, so the search visits each id in turn.
    step = step < 0 ? -1 : 1;
    int32_t id = std::clamp(from, 0, kLastModelId);
    // To one end, back across every id to the other: two sweeps at most.
    for (int32_t tries = 0; tries < 2 * (kLastModelId + 1); tries++) {
        // The search turns round at an end instead of wrapping. If 150 is the highest id that
        // fits, stepping up from it runs to 5499, comes back down and returns 150 again, so the
        // choice stops at the last model. With no model that fits, `from` comes back unchanged.
        if ((id == 0 && step < 0) || (id == kLastModelId && step > 0))
            step = -step;
        id += step;
        if (forVehicle ? IsVehicleModel(id) : IsPedModel(id))
            return id;
    }
    return from;
}

// ---- the frame ---------------------------------------------------------------------------------------

void CMovieEditor::Process()
{
    if (!active)
        return;
    if (editing)
        EditStep();
    else
        PlaybackStep();
}

void CMovieEditor::EndCommand()
{
    // Resetting gRun only forgets the entity being placed; a caller that gives up on it must call
    // RemovePlacing first.
    commandRunning = false;
    gRun = CRunning();
}

void CMovieEditor::EditStep()
{
    // Runs before the command, so whatever follows the cursor uses this frame's position.
    MoveCursor();
    if (commandRunning) {
        RunCommand();
        return;
    }
    if (JustDown(&CPadState::DPadUp))
        command = static_cast<int16_t>(command <= 1 ? kNumMenuCommands : command - 1);
    else if (JustDown(&CPadState::DPadDown))
        command = static_cast<int16_t>(command >= kNumMenuCommands ? 1 : command + 1);
    else if (Confirmed() && command != 0) {
        // RunCommand starts in the next frame. By then the button that opened the menu entry is no
        // longer newly pressed, so the same press cannot also confirm the command's first step.
        commandRunning = true;
        gRun = CRunning();
    }
}

// A picking command ends when it is cancelled or has nothing to pick; true while it goes on.
bool CMovieEditor::GoesOn(bool cancelled)
{
    // When this returns false the command has already ended and gRun is reset, so the caller must
    // return without using pick.
    if (!cancelled && gRun.pick >= 0)
        return true;
    EndCommand();
    return false;
}

void CMovieEditor::RunCommand()
{
    const bool confirmed = Confirmed();
    const bool cancelled = Cancelled();
    switch (command) {
    case NEW_ACTOR:
    case NEW_VEHICLE: {
        const bool forVehicle = command == NEW_VEHICLE;
        // A reference, so the model chosen with the shoulders is still the one offered the next
        // time the command runs.
        int32_t& model = forVehicle ? currentVehicleModel : currentPedModel;
        // Asked only while nothing is being placed. The entity in hand is not counted until it is
        // confirmed, so a fifth can be placed but a sixth is refused.
        if (!gRun.placing && (forVehicle ? vehicleCount >= kMaxVehicles : actorCount >= kMaxActors)) {
            TraceMessage("CMovieEditor: five %s already: \"%s\" is refused\n", forVehicle ? "vehicles" : "actors",
                         kCommandNames[command]);
            EndCommand();
            return;
        }
        if (cancelled) {
            RemovePlacing();
            EndCommand();
            return;
        }
        if (const int32_t step = ShoulderStep()) {
            model = NextModel(model, step, forVehicle);
            RemovePlacing();  // the next model is placed instead
        }
        if (!gRun.placing) {
            // While the model loads the command just waits here, still open to a cancel or another
            // model.
            if (!(forVehicle ? IsVehicleModel(model) : IsPedModel(model)) || !ModelReady(model))
                return;
            CEntity* made = forVehicle ? static_cast<CEntity*>(MakeVehicle(model, cursor))
                                       : static_cast<CEntity*>(MakeActor(model, cursor));
            if (!made)
                return;
            Hold(made, true);
            gRun.placing = made;
            // Watched like the slots, because the entity stays in the world for many frames before
            // it gets one.
            made->WatchPointer(&gRun.placing);
        }
        Place(gRun.placing, cursor);
        if (!confirmed)
            return;
        // A full movie leaves the command open with the entity still held, so it can be cancelled
        // and removed.
        if (ListFull())
            return;
        CEntity* placed = gRun.placing;
        // The temporary watch ends before the slot takes over, so the EndCommand below has nothing
        // left to lose.
        Forget(gRun.placing);
        Hold(placed, false);
        MovieCommand record = Order(command);
        record.position = cursor;
        record.model = static_cast<int16_t>(model);
        if (forVehicle) {
            // The count was below the limit when placing began and is not below the number of
            // filled slots, so a free one is found.
            const int16_t slot = FirstFree(vehicles, kMaxVehicles);
            vehicles[slot] = static_cast<CVehicle*>(placed);
            placed->WatchPointer(reinterpret_cast<CEntity**>(&vehicles[slot]));
            vehicleCount++;
            selectedVehicle = slot;
            // The slot goes into the record so that later commands naming it find the same vehicle
            // in playback.
            record.vehicle = slot;
        } else {
            const int16_t slot = FirstFree(actors, kMaxActors);
            actors[slot] = static_cast<CPed*>(placed);
            placed->WatchPointer(reinterpret_cast<CEntity**>(&actors[slot]));
            actorCount++;
            selectedActor = slot;
            record.actor = slot;
        }
        Record(record);
        EndCommand();
        return;
    }

    case MOVE_ACTOR:
    case SELECT_ACTOR:
    case DELETE_ACTOR:
    case MOVE_VEHICLE:
    case SELECT_VEHICLE:
    case DELETE_VEHICLE: {
        // Relies on the vehicle commands being numbered after the three actor ones.
        const bool forVehicle = command >= MOVE_VEHICLE;
        // Picking stops after the first confirm, otherwise the shoulders could swap the entity
        // while it is being moved.
        if (gRun.step == 0)
            forVehicle ? PickVehicle() : PickActor();
        // Cancelling during a move ends the command but leaves the entity where the cursor took
        // it. None of these six commands adds a record, so moves and deletions are not part of the
        // movie.
        if (!GoesOn(cancelled))
            return;
        CEntity* picked = forVehicle ? static_cast<CEntity*>(vehicles[gRun.pick]) : actors[gRun.pick];
        if (gRun.step == 1)
            Place(picked, cursor);
        if (!confirmed)
            return;
        if (command == MOVE_ACTOR || command == MOVE_VEHICLE) {
            if (gRun.step == 0) {
                gRun.step = 1;  // now it follows the cursor until the next confirm
                return;
            }
        } else if (command == SELECT_ACTOR) {
            selectedActor = gRun.pick;
        } else if (command == SELECT_VEHICLE) {
            selectedVehicle = gRun.pick;
        } else if (command == DELETE_ACTOR) {
            // A selection pointing at the deleted slot is dropped with it, so it does not pass to
            // the next actor put there.
            DeleteActor(gRun.pick);
            if (selectedActor == gRun.pick)
                selectedActor = -1;
        } else {
            DeleteVehicle(gRun.pick);
            if (selectedVehicle == gRun.pick)
                selectedVehicle = -1;
        }
        EndCommand();
        return;
    }

    case GIVE_WEAPON:
        if (gRun.step == 0)
            PickActor();
        // Also catches an actor that goes while his weapon is being chosen, before the slot is
        // used below.
        if (cancelled || gRun.pick < 0 || !actors[gRun.pick]) {
            EndCommand();
            return;
        }
        if (gRun.step == 0) {
            if (confirmed) {
                gRun.step = 1;
                ShowWeapon(actors[gRun.pick], weapon);
            }
            return;
        }
        if (const int32_t step = ShoulderStep()) {
            // Wraps through 1..11: from 11 a step up gives (10 + 1 + 11) % 11 + 1 = 1, and from 1
            // a step down gives (0 - 1 + 11) % 11 + 1 = 11.
            weapon = static_cast<int16_t>((weapon - 1 + step + kLastWeapon) % kLastWeapon + 1);
            ShowWeapon(actors[gRun.pick], weapon);
        }
        if (confirmed && !ListFull()) {
            MovieCommand record = Order(GIVE_WEAPON);
            record.actor = gRun.pick;
            // The record has no field for a weapon, so its number travels in the model field and
            // playback reads it from there.
            record.model = weapon;
            Record(record);
            EndCommand();
        }
        return;

    case GOTO:
    case GOTO_WAIT:
    case GET_OUT_CAR:
    case WAIT:
    case SET_CAMERA_TARGET:
        PickActor();
        if (!GoesOn(cancelled) || !confirmed)
            return;
        if (!ListFull()) {
            CPed* actor = actors[gRun.pick];
            MovieCommand record = Order(command);
            record.actor = gRun.pick;
            if (command == GOTO || command == GOTO_WAIT) {
                gotoTarget = cursor;
                record.position = cursor;
                // The order is carried out at once as well as recorded, so the actor sets off
                // while editing goes on.
                SendToPoint(actor, cursor);
            } else if (command == GET_OUT_CAR && !actor->m_bInVehicle) {
                TraceMessage("CMovieEditor: actor %d sits in no vehicle: \"Get Out Car\" is not recorded\n", gRun.pick);
                EndCommand();
                return;
            } else if (command == SET_CAMERA_TARGET) {
                selectedActor = gRun.pick;
            }
            Record(record);
        }
        EndCommand();
        return;

    case GET_IN_CAR:
    case KILL:
    case FLEE: {
        // First the actor, then the vehicle (or the second actor).
        const bool wantsVehicle = command == GET_IN_CAR;
        if (gRun.step == 0)
            PickActor();
        else if (wantsVehicle)
            PickVehicle();
        else
            PickActor();
        if (!GoesOn(cancelled) || !confirmed)
            return;
        if (gRun.step == 0) {
            // Kept in selectedActor because gRun.pick is needed again for the second choice.
            selectedActor = gRun.pick;
            gRun.step = 1;
            // An actor's slot number says nothing about the vehicles, so their search starts
            // afresh. For a second actor it goes on from the first.
            if (wantsVehicle)
                gRun.pick = -1;
            return;
        }
        if (!ListFull()) {
            MovieCommand record = Order(command);
            record.actor = selectedActor;
            if (wantsVehicle) {
                record.vehicle = gRun.pick;
                selectedVehicle = gRun.pick;
            } else {
                record.secondActor = gRun.pick;
                secondActor = gRun.pick;
            }
            Record(record);
        }
        EndCommand();
        return;
    }

    case POSITION_CAMERA:
        if (cancelled) {
            EndCommand();
            return;
        }
        if (confirmed) {
            if (!ListFull()) {
                MovieCommand record = Order(POSITION_CAMERA);
                CameraPlacement(record.position, record.cameraOffset);
                Record(record);
            }
            EndCommand();
        }
        return;

    case SELECT_CAMERA_MODE:
        EndCommand();
        return;
    case SAVE_MOVIE:
        SaveMovie();
        EndCommand();
        return;
    case LOAD_MOVIE:
        LoadMovie();
        EndCommand();
        return;
    case PLAY_MOVIE:
        // Playback uses the file, not the records in memory: LoadMovie replaces them, so steps
        // that were not saved are gone.
        ResetScene();
        LoadMovie();
        // Has to follow the two calls above, since ResetScene turns editing back on.
        editing = false;
        playbackIndex = 0;
        gOrderGiven = false;
        EndCommand();
        return;
    case END:
        editing = false;
        gOrderGiven = false;
        EndCommand();
        return;
    default:
        EndCommand();
        return;
    }
}

// ---- playback --------------------------------------------------------------------------------------

void CMovieEditor::PlaybackStep()
{
    // Aimed again each frame from the slot, so a target that has gone is not followed.
    if (ValidActorSlot(selectedActor))
        LookAt(actors[selectedActor]);
    // After the last record the scene stays as it is until a confirm clears it and returns to
    // editing. An empty movie arrives here at once.
    if (playbackIndex >= movieCount) {
        if (Confirmed())
            ResetScene();
        return;
    }
    const MovieCommand& record = movie[playbackIndex];
    bool advance = false;
    // Only traces and marks the record as done; the case still has to break so that nothing after
    // it uses the missing actor or vehicle.
    const auto skip = [&](const char* why) {
        TraceMessage("CMovieEditor: command %d of the movie (%d) is skipped: %s\n", playbackIndex, record.command, why);
        advance = true;
    };
    CPed* actor = ValidActorSlot(record.actor) ? actors[record.actor] : nullptr;
    switch (record.command) {
    case NEW_ACTOR:
    case NEW_VEHICLE: {
        const bool forVehicle = record.command == NEW_VEHICLE;
        const int32_t slot = forVehicle ? record.vehicle : record.actor;
        // Model and slot come from the file and are tested before either is used.
        if (slot < 0 || !(forVehicle ? IsVehicleModel(record.model) : IsPedModel(record.model))) {
            skip(forVehicle ? "not a vehicle model, or no slot" : "not a ped model, or no slot");
            break;
        }
        // Leaves the switch without advancing, so the same record is tried again next frame until
        // its model is in memory.
        if (!ModelReady(record.model))
            break;
        if (forVehicle) {
            // A slot can be used by more than one record, because editing fills a slot again after
            // a deletion. The earlier holder goes first, so it is not left in the world without a
            // slot.
            DeleteVehicle(slot);
            // If no vehicle can be made the movie still moves on, and later records naming this
            // slot are skipped.
            if (CVehicle* vehicle = MakeVehicle(record.model, record.position)) {
                vehicles[slot] = vehicle;
                vehicle->WatchPointer(reinterpret_cast<CEntity**>(&vehicles[slot]));
                vehicleCount++;
            }
        } else {
            DeleteActor(slot);
            if (CPed* ped = MakeActor(record.model, record.position)) {
                actors[slot] = ped;
                ped->WatchPointer(reinterpret_cast<CEntity**>(&actors[slot]));
                actorCount++;
            }
        }
        advance = true;
        break;
    }
    case GIVE_WEAPON:
        if (!actor)
            skip("its actor is gone");
        else if (record.model < 1 || record.model > kLastWeapon)
            skip("a weapon outside 1..11");
        else {
            actor->GiveWeapon(record.model, kPlaybackRounds);
            actor->SetCurrentWeapon(record.model);
            advance = true;
        }
        break;
    case GOTO:
    case GOTO_WAIT:
        if (!actor) {
            skip("its actor is gone");
            break;
        }
        // The record stays current for as many frames as the order takes, and the flag keeps it
        // from being given again in each of them.
        if (!gOrderGiven) {
            SendToPoint(actor, record.position);
            gOrderGiven = true;
        }
        // A plain Goto moves on in the frame it is given, so the next record runs while the actor
        // is still on his way. The waiting kind holds the movie until he, or his vehicle, is
        // within kGotoReach.
        advance = record.command == GOTO || (WhereIs(actor) - record.position).Magnitude() < kGotoReach;
        break;
    case GET_IN_CAR:
        if (!actor || !ValidVehicleSlot(record.vehicle)) {
            skip("its actor or vehicle is gone");
            break;
        }
        if (!gOrderGiven) {
            actor->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, vehicles[record.vehicle]);
            gOrderGiven = true;
        }
        // Being in some vehicle is not enough; it must be the one the record names.
        advance = actor->m_bInVehicle && actor->m_pVehicle == vehicles[record.vehicle];
        break;
    case GET_OUT_CAR:
        if (!actor) {
            skip("its actor is gone");
            break;
        }
        if (!gOrderGiven) {
            // An actor already on foot gets no order, and the test below finishes the record in
            // the same frame.
            if (actor->m_bInVehicle)
                actor->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, actor->m_pVehicle);
            gOrderGiven = true;
        }
        advance = !actor->m_bInVehicle;
        break;
    case KILL:
    case FLEE: {
        CPed* other = ValidActorSlot(record.secondActor) ? actors[record.secondActor] : nullptr;
        if (!actor || !other) {
            skip("its actor or target is gone");
            break;
        }
        if (!gOrderGiven) {
            actor->GiveObjectiveOnEntity(record.command == KILL ? OBJ_KILL_PED_ON_FOOT : OBJ_FLEE_PED, other);
            gOrderGiven = true;
        }
        // Flee is only given and the movie goes on. Kill holds it until the target has no health
        // or is dead; if the target's slot empties first, the next frame skips the record.
        advance = record.command == FLEE || other->m_fHealth <= 0.0f || other->m_nPedState == PED_DEAD;
        break;
    }
    case WAIT:
        if (!actor) {
            skip("its actor is gone");
            break;
        }
        // Waits for whatever objective the actor has from earlier records to end; with none, it
        // passes at once.
        advance = actor->m_nObjective == OBJ_NONE;
        break;
    case POSITION_CAMERA:
        PlaceCamera(record.position, record.cameraOffset);
        advance = true;
        break;
    case SET_CAMERA_TARGET:
        if (!actor) {
            skip("its actor is gone");
            break;
        }
        // Stored as the selection so that the top of this function keeps the camera on the actor
        // in the frames that follow.
        selectedActor = record.actor;
        LookAt(actor);
        advance = true;
        break;
    default:
        skip("not a command of a movie");
        break;
    }
    if (advance) {
        // At most one record is finished in a frame. The flag is cleared together with the step,
        // or the next record would take its own order as already given.
        playbackIndex++;
        gOrderGiven = false;
    }
}

// ---- the overlay ------------------------------------------------------------------------------------

void CMovieEditor::Draw()
{
    if (!editing)
        return;
    // Positions are given on a 640 by 448 design screen and scaled up: at a width of 1280 the
    // menu's left edge, 40, lands at 80.
    const float sx = static_cast<float>(GetScreenWidth()) / 640.0f;
    const float sy = static_cast<float>(GetScreenHeight()) / 448.0f;
    CFont::SetFade(255.0f);
    CFont::SetFontStyle(2);
    CFont::SetProportionalOn();
    CFont::SetTextScale(0.5f * sx, 0.5f * sy);
    CFont::SetJustifyOff();
    CFont::SetCentreOff();
    CFont::SetRightJustifyOff();
    CFont::SetBackgroundOff();
    CFont::SetShadowOffset(0);
    CFont::SetWrapX(static_cast<float>(GetScreenWidth()));
    // Shared by every string drawn below, so a new command name has to fit in 32 characters with
    // its end mark.
    char16_t text[32];
    const auto print = [&](float x, float y, const CRGBA& colour, const char* ascii) {
        AsciiToWide(ascii, text);
        CFont::SetTextColour(colour);
        CFont::DrawText(x * sx, y * sy, text);
    };
    // The labels in black, a light copy one unit up and left.
    for (const auto& [label, left] : {std::pair{"Action", kMenuLeft}, std::pair{"Selected", kSelectedLeft}}) {
        // The black label is drawn first so that the light copy lies on top of it.
        print(left, kLabelTop, kLabelColour, label);
        print(left - 1.0f, kLabelTop - 1.0f, kOtherColour, label);
    }
    // Nine names around the current command, wrapping through 1..23.
    for (int32_t line = 0; line < kMenuLines; line++) {
        const int32_t offset = line - kMenuLines / 2;
        const int32_t base = command < 1 ? 1 : command;
        // Works from 0 and adds 1 at the end, because the commands start at 1. With command 1 the
        // top line has offset -4: (0 - 4 + 207) % 23 + 1 = 20, so the list reads 20 to 23 and then
        // 1 to 5. The added 207 keeps the left side of % positive.
        const int32_t shown = (base - 1 + offset + kNumMenuCommands * kMenuLines) % kNumMenuCommands + 1;
        print(kMenuLeft, kMenuTop + kLineStep * static_cast<float>(line), offset == 0 ? kCurrentColour : kOtherColour,
              kCommandNames[shown]);
    }
}
