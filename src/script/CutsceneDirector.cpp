/*
 * Loads, plays and removes one cutscene at a time, with its state in static members. LoadCutscene
 * reads the archive, builds clip templates from the cutscene's clip file and hands the camera its
 * paths; actors are made afterwards and get copies of those templates. Once startState is 1, the
 * next Update places the actors, starts clips, camera and sound, and from then on counts the time.
 * DeleteLoadedCutscene takes it all down, the actors first, then the templates and the clip bank
 * they play, and gives the player back control.
 */
#include "script/CutsceneDirector.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/Clip.h"
#include "anim/ClipFile.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "loading/ImageDirectory.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "script/CutsceneActor.h"
#include "script/TheScripts.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"

// Owned here: made by Init, or by LoadCutscene when there is none, and deleted by Shutdown.
CImageDirectory* CCutsceneDirector::directory = nullptr;
CClipGroup CCutsceneDirector::clipGroup;
char CCutsceneDirector::cutsceneName[kNameLength + 1] = {};
CCutsceneActor* CCutsceneDirector::actors[kMaxActors] = {};
int32_t CCutsceneDirector::actorCount = 0;
// 1 only when this cutscene's clip file added a bank to the clip store; DeleteLoadedCutscene drops
// the last bank on the strength of it.
uint8_t CCutsceneDirector::clipsLoaded = 0;
uint8_t CCutsceneDirector::loaded = 0;
uint8_t CCutsceneDirector::processing = 0;
uint8_t CCutsceneDirector::running = 0;
uint8_t CCutsceneDirector::firstCutscene = 0;
// 0 at rest, 1 to ask for the start; 2 to 4 count the updates after it, during which a skip is not
// accepted.
int32_t CCutsceneDirector::startState = 0;
// In seconds, counted by Update while running is set.
float CCutsceneDirector::time = 0.0f;
// Where the clips' root keys are measured from. LoadCutscene sets it to zero, so it has to be set
// after the load and before the start.
CVector CCutsceneDirector::origin;

// The cutscenes of our data, in the order of their music tracks 15..92 (the streamed tracks of the
// same codes): the opening two, the missions' cutscenes by their mission codes, and the phone
// calls of four contacts.
const CCutsceneTrack CCutsceneDirector::kTracks[kTrackRows + 1] = {
    {"JB", 15},       {"BET", 16},      {"A3_RACE", 17},  {"A4_LOAN", 18},  {"A5_TRUCK", 19}, {"A6_CAFE", 20},
    {"A1_ROOF", 21},  {"A2_BRIBE", 22}, {"A3_TRAIN", 23}, {"A4_FERRY", 24}, {"B1_STAKE", 25}, {"B2_GHOST", 26},
    {"B3_SPAN", 27},  {"B4_VAULT", 28}, {"B5_TIPS", 29},  {"B6_CRANE", 30}, {"B1_SMOKE", 31}, {"B2_RELAY", 32},
    {"B3_DRIFT", 33}, {"B4_HEIST", 34}, {"C1_ALIBI", 35}, {"C2_BAIT", 36},  {"C3_CHASE", 37}, {"C4_DEBT", 38},
    {"C5_EDGE", 39},  {"C6_FLARE", 40}, {"C1_GRAIN", 41}, {"C2_HOOK", 42},  {"C3_INK", 43},   {"C4_JOLT", 44},
    {"D1_KILN", 45},  {"D2_LURE", 46},  {"D3_MINT", 47},  {"D4_NEON", 48},  {"D5_ORBIT", 49}, {"D6_PIER", 50},
    {"D1_QUAY", 51},  {"D2_RUST", 52},  {"D3_SILO", 53},  {"D4_TIDE", 54},  {"E1_URN", 55},   {"E2_VEIL", 56},
    {"E3_WHARF", 57}, {"E4_YARD", 58},  {"E5_ZINC", 59},  {"E6_AMBER", 60}, {"E1_BLAZE", 61}, {"E2_COIL", 62},
    {"E3_DUSK", 63},  {"E4_EMBER", 64}, {"F1_FROST", 65}, {"F2_GLINT", 66}, {"D4_KRV", 67},   {"D4_KRV2", 68},
    {"F5_HAZE", 69},  {"F6_IVORY", 70}, {"F1_JADE", 71},  {"F2_KNOT", 72},  {"F3_LATCH", 73}, {"F4_MOSS", 74},
    {"NOVA_PH1", 75}, {"NOVA_PH2", 76}, {"NOVA_PH3", 77}, {"NOVA_PH4", 78}, {"NOVA_PH5", 79}, {"OAK_PH1", 80},
    {"OAK_PH2", 81},  {"OAK_PH3", 82},  {"OAK_PH4", 83},  {"RIDGE_P1", 84}, {"RIDGE_P2", 85}, {"RIDGE_P3", 86},
    {"RIDGE_P4", 87}, {"RIDGE_P5", 88}, {"WISP_PH1", 89}, {"WISP_PH2", 90}, {"WISP_PH3", 91}, {"WISP_PH4", 92},
    {nullptr, 0},
};

namespace {

constexpr int32_t kFirstSpecialModel = 185;
// The directory counts in sectors: an entry at sector 3 starts at byte 6144.
constexpr uint32_t kSectorSize = 2048;

// Compares without regard to case and stops at the first difference or the common end, so it reads
// past neither text. Both must be non-null. The casts to unsigned char are needed because tolower
// is undefined for negative values other than EOF.
bool SameName(const char* a, const char* b)
{
    for (;; a++, b++) {
        const char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(*a)));
        const char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(*b)));
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

kit::Clump* ClumpOf(kit::Object* object)
{
    return object && object->type == kit::ObjectType::Clump ? static_cast<kit::Clump*>(object) : nullptr;
}

// The radius, from the clump's root, of every atomic's bounding sphere placed by the frames from
// its own up to the root.
struct ReachSearch
{
    float reach = 0.0f;
};

bool GrowReach(kit::Atomic* atomic, void* data)
{
    auto* search = static_cast<ReachSearch*>(data);
    kit::V3d centre = atomic->boundingSphere.centre;
    // Each pass takes the centre from one frame's space into its parent's, the root's own matrix
    // included. A centre that ends at (3, 4, 0) with a radius of 0.5 gives a reach of 5.5.
    for (kit::Frame* frame = kit::AtomicGetFrame(atomic); frame; frame = kit::FrameGetParent(frame))
        centre = kit::TransformPoint(*kit::FrameGetMatrix(frame), centre);
    const float reach = std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z) +
                        atomic->boundingSphere.radius;
    if (reach > search->reach)
        search->reach = reach;
    return true;
}

// A button, key or mouse button went down this frame.
bool WentDown(int16_t now, int16_t before)
{
    return now != 0 && before == 0;
}

bool KeyWentDown(int32_t key)
{
    return WentDown(CPad::keyboardNew.Get(key), CPad::keyboardOld.Get(key));
}

// Each input counts only in the frame it goes down, so a button still held from before the
// cutscene does not skip it. Start counts only while the scripts' holdFlag is set.
bool SkipPressed()
{
    const CPad* pad = CPad::ForIndex(0);
    return WentDown(pad->NewState.FaceButton3, pad->OldState.FaceButton3) ||
           (CTheScripts::holdFlag && WentDown(pad->NewState.Start, pad->OldState.Start)) ||
           (CPad::mouseNew.Left != 0 && CPad::mouseOld.Left == 0) || KeyWentDown(KEY_RETURN) ||
           KeyWentDown(KEY_NUM_ENTER) || KeyWentDown(' ');
}

// The offset the actor stands at from the origin: the first key of its clip's first track.
CVector RootOffset(const CClipInstance* instance)
{
    // A clip without a usable first key gives a zero offset, which puts the actor at the origin
    // itself.
    const CClip* clip = instance->clip;
    if (!clip || clip->trackCount <= 0 || !clip->tracks || clip->tracks[0].keyCount <= 0 || !clip->tracks[0].keys)
        return CVector();
    return clip->tracks[0].keys[0].translation;
}

void ShowPlayer()
{
    if (CPlayerPed* player = GetPlayerPed())
        player->flags.isVisible = true;
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------

void CCutsceneDirector::ForgetCutscene()
{
    // This resets the fields and no more: the actor pointers are dropped, not deleted. Taking the
    // objects out of the world and deleting them is the work of DeleteLoadedCutscene.
    loaded = 0;
    processing = 0;
    running = 0;
    clipsLoaded = 0;
    firstCutscene = 0;
    startState = 0;
    time = 0.0f;
    origin = CVector();
    cutsceneName[0] = '\0';
    for (CCutsceneActor*& actor : actors)
        actor = nullptr;
    actorCount = 0;
}

void CCutsceneDirector::Init()
{
    ForgetCutscene();
    // Deleting first lets Init run again without leaking the earlier directory; on the first run
    // the pointer is null and the delete does nothing.
    delete directory;
    directory = new CImageDirectory(kDirectoryCapacity);
    directory->ReadFile(kDirectoryPath);
}

void CCutsceneDirector::Shutdown()
{
    delete directory;
    directory = nullptr;
    clipGroup.DestroyTemplates();
    ForgetCutscene();
}

bool CCutsceneDirector::IsNamed(const char* name)
{
    return SameName(cutsceneName, name);
}

// ---- the archive ------------------------------------------------------------------------------------

bool CCutsceneDirector::FindArchiveEntry(const char* name, int64_t imageSize, uint32_t& offset, uint32_t& size)
{
    uint32_t sector = 0, sectors = 0;
    if (!directory || !directory->FindEntry(name, sector, sectors))
        return false;
    // The product is made in 64 bits: sector 2097152 would give 4294967296, which wraps to 0 in 32
    // bits and would pass the bounds test below.
    const uint64_t start = uint64_t(sector) * kSectorSize;
    const uint64_t length = uint64_t(sectors) * kSectorSize;
    // An entry the archive does not hold whole is read as far as the archive goes no more than a
    // missing one: its end may lie in the next entry or past the file.
    if (imageSize < 0 || start + length > uint64_t(imageSize) || start + length > INT32_MAX) {
        TraceMessage("Cutscene archive entry %s runs past the archive; it is left out\n", name);
        return false;
    }
    // Nothing is lost in the casts, since the end was found to be at most INT32_MAX; the bound
    // also lets callers seek with a signed 32-bit offset. On failure both outputs keep their old
    // values.
    offset = static_cast<uint32_t>(start);
    size = static_cast<uint32_t>(length);
    return true;
}

// ---- loading ------------------------------------------------------------------------------------------

void CCutsceneDirector::LoadCutscene(const char* name)
{
    // One cutscene at a time: what is still loaded goes first, so that no second clip bank stacks.
    DeleteLoadedCutscene();
    if (!name)
        name = "";

    processing = 1;
    if (SameName(name, "jb"))
        firstCutscene = 1;
    CTimer::SyncPreviousTime();
    if (!directory)
        directory = new CImageDirectory(kDirectoryCapacity);
    // The directory is read afresh for each cutscene, and cleared first so that it does not hold
    // the entries of the earlier read as well.
    directory->Clear();
    directory->ReadFile(kDirectoryPath);

    // A name longer than kNameLength is cut here, and the archive entries, the track lookup and
    // IsNamed all work with the cut copy.
    std::snprintf(cutsceneName, sizeof(cutsceneName), "%s", name);
    char entryName[kNameLength + 8];
    if (os::File* archive = CFileAccess::OpenFile(kImagePath, "rb")) {
        const int64_t imageSize = CFileAccess::GetFileSize(archive);
        uint32_t offset = 0, size = 0;

        std::snprintf(entryName, sizeof(entryName), "%s.IFP", cutsceneName);
        clipsLoaded = 0;
        if (FindArchiveEntry(entryName, imageSize, offset, size)) {
            CModelStreamer::MakeRoomFor(size);
            // The count before the read is what shows whether the file really added a bank.
            const int32_t banksBefore = CClipStore::bankCount;
            // A seek that returns nonzero has failed, and the file is then not read. The entry's
            // size goes along as the length of the clip data.
            if (!CFileAccess::Seek(archive, static_cast<int32_t>(offset), 0))
                ReadClipFile(archive, false, size);
            // Only a bank the file added is the cutscene's to drop again.
            if (CClipStore::bankCount > banksBefore) {
                clipGroup.BuildFromBankWithModels(cutsceneName);
                clipsLoaded = 1;
            } else {
                TraceMessage("Cutscene clip file %s holds no clips\n", entryName);
            }
        }

        std::snprintf(entryName, sizeof(entryName), "%s.DAT", cutsceneName);
        if (FindArchiveEntry(entryName, imageSize, offset, size) &&
            !CFileAccess::Seek(archive, static_cast<int32_t>(offset), 0))
            TheCamera.LoadCutscenePaths(archive, size);
        CFileAccess::CloseFile(archive);
    } else {
        clipsLoaded = 0;
    }

    // The cutscene named "end" has no track of its own started or stopped here; Update and
    // DeleteLoadedCutscene make the same test, and the three must agree.
    if (!IsNamed("end")) {
        CGameAudio::SetMusicMode(2);
        const int32_t track = FindAudioTrack(cutsceneName);
        if (track != -1) {
            TraceMessage("Start preload audio %s\n", cutsceneName);
            CGameAudio::LoadCutsceneTrack(static_cast<uint8_t>(track));
            TraceMessage("End preload audio %s\n", cutsceneName);
        }
    }

    time = 0.0f;
    origin = CVector();
    // Set even when the archive or its entries were not found: the player is hidden and the
    // controls disabled below all the same, and DeleteLoadedCutscene gives them back only when
    // this is set.
    loaded = 1;

    CTimer::Update();
    if (CPlayerPed* player = GetPlayerPed()) {
        player->m_Wanted.ClearCrimeQueue();
        player->flags.isVisible = false;
        player->m_fStrafeAngle = player->m_fAimPitch;
    }
    // One bit among the pad's disabling flags; the others stay as they are, here and when it is
    // cleared again.
    CPad::ForIndex(0)->DisabledFlags |= CPad::DISABLED_CUTSCENE;
    gPlayers[FocusPlayerIndex].SetSafeMode(true);
}

// ---- actors ---------------------------------------------------------------------------------------

bool CCutsceneDirector::AddActor(CCutsceneActor* actor)
{
    if (actorCount >= kMaxActors)
        return false;
    actors[actorCount++] = actor;
    return true;
}

// The model must lie in the range CreateActor tests, because the index into cutsceneModels is the
// model less 185: model 187 takes entry 2.
void CCutsceneDirector::SetSpecialModelBounds(int32_t model)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    CColModel& bounds = CCollisionTests::cutsceneModels[model - kFirstSpecialModel];
    // The shared entry belongs to a static table, so it must not be deleted when an earlier
    // cutscene already gave it to this model.
    if (info->colModel != &bounds)
        info->DeleteCollisionModel();
    info->SetColModel(&bounds, false);
    ReachSearch search;
    if (kit::Clump* clump = ClumpOf(info->GetRenderObject()))
        kit::ClumpForAllAtomics(clump, GrowReach, &search);
    // The bounds are centred on the root: a reach of 1.2 gives a sphere of that radius and a box
    // from -1.2 to 1.2 on each axis. Without a clump the reach stays 0 and the bounds shrink to a
    // point.
    const float r = search.reach;
    bounds.boundingSphere.centre = CVector();
    bounds.boundingSphere.radius = r;
    bounds.boundingBox.min = CVector(-r, -r, -r);
    bounds.boundingBox.max = CVector(r, r, r);
}

CCutsceneActor* CCutsceneDirector::CreateActor(int32_t model)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (actorCount >= kMaxActors || !info || !info->GetRenderObject()) {
        TraceMessage("Cutscene actor of model %d cannot be made\n", model);
        return nullptr;
    }
    if (model >= kFirstSpecialModel && model < kFirstSpecialModel + CCollisionTests::kNumCutsceneModels)
        SetSpecialModelBounds(model);
    CCutsceneActor* actor = new CCutsceneActor();
    // Actors live in the slots of the Objects pool, so a full pool shows as a null here.
    if (!actor) {
        TraceMessage("Cutscene actor of model %d cannot be made: the object pool is full\n", model);
        return nullptr;
    }
    actor->AssignModel(model);
    // This cannot fail, as room in the table was checked before the object was made. The actor is
    // not in the world yet; SetUpAndStart puts it there once it has a clip.
    AddActor(actor);
    return actor;
}

CCutsceneHeadActor* CCutsceneDirector::CreateHeadActor(int32_t model, CCutsceneActor* parent)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (actorCount >= kMaxActors || !parent || !info || !info->GetRenderObject()) {
        TraceMessage("Cutscene head of model %d cannot be made\n", model);
        return nullptr;
    }
    CCutsceneHeadActor* head = new CCutsceneHeadActor(parent);
    if (!head) {
        TraceMessage("Cutscene head of model %d cannot be made: the object pool is full\n", model);
        return nullptr;
    }
    head->AssignModel(model);
    // A head goes into the world at once, unlike a plain actor: SetUpAndStart adds only actors
    // with a clip instance, and a head plays its animation through its skin's hierarchy instead.
    CWorld::AddEntity(head);
    AddActor(head);
    return head;
}

void CCutsceneDirector::SetActorClip(const char* clipName, CCutsceneActor* actor)
{
    kit::Clump* clump = actor ? ClumpOf(actor->renderObject) : nullptr;
    if (!clump)
        return;
    // The old clips go before the new one is looked up, so an unknown name leaves the actor with
    // no clip at all.
    DeleteAllClips(clump);
    CClipInstance* instance = clipGroup.CopyInstanceByName(clipName);
    if (!instance) {
        TraceMessage("Cutscene clip %s is not in the cutscene\n", clipName ? clipName : "");
        return;
    }
    // The clip waits at its first moment with root motion on and playing off. SetUpAndStart sets
    // kPlaying on all actors in one pass, so they start together; the clip must therefore be given
    // before the start.
    SetClipTime(instance, 0.0f);
    instance->flags |= CClipInstance::kRootMotion;
    instance->flags &= ~CClipInstance::kPlaying;
    // The instance is a copy that belongs to this method until it is linked, so it is deleted when
    // the clump does not take it.
    if (!LinkClipFirst(clump, instance))
        delete instance;
}

void CCutsceneDirector::SetHeadAnim(const char* headName, CCutsceneHeadActor* head)
{
    if (!head)
        return;
    char name[64];
    // For the cutscene "BET" and the head name "a" this gives "BET_a", and LoadAnim looks for
    // "BET_a.anm".
    std::snprintf(name, sizeof(name), "%s_%s", cutsceneName, headName ? headName : "");
    head->LoadAnim(name);
}

// ---- playing ------------------------------------------------------------------------------------------

void CCutsceneDirector::SetUpAndStart()
{
    // The camera must get the origin before it is raised below. With an origin at height 10 and a
    // first root key at 0.2, the camera works from 10 while the actor stands at 11.2. The raise
    // stays in origin, so a second call for the same load would lift the actors again.
    TheCamera.SetCutsceneOrigin(origin);
    TheCamera.TakeControlForCutscene(2);
    TheCamera.EnableLetterbox();
    origin.z += 1.0f;

    for (int32_t i = actorCount - 1; i >= 0; i--) {
        CCutsceneActor* actor = actors[i];
        if (!actor)
            continue;
        kit::Clump* clump = ClumpOf(actor->renderObject);
        CClipInstance* instance = clump ? GetFirstClipInstance(clump) : nullptr;
        if (instance) {
            actor->matrix.GetPosition() = origin + RootOffset(instance);
            // An empty entryInfo means the actor is in no sector list; the test keeps one already
            // in the world, such as a head, from being added twice.
            if (actor->entryInfo.IsEmpty())
                CWorld::AddEntity(actor);
            instance->flags |= CClipInstance::kPlaying;
        } else {
            actor->matrix.GetPosition() = origin;
        }
        actor->matrix.UpdateRwMatrix();
        actor->SyncFrame();
    }

    CTimer::Update();
    CTimer::Update();
    running = 1;
    time = 0.0f;
}

void CCutsceneDirector::Update()
{
    switch (startState) {
    case 1:
        SetUpAndStart();
        if (!IsNamed("end"))
            CGameAudio::PlayCutsceneTrack();
        // The update that starts the cutscene and the two after it refuse a skip; the fourth sets
        // the state to 0 and can accept one, since the test comes after the switch.
        startState = 2;
        break;
    case 2:
        startState = 3;
        break;
    case 3:
        startState = 4;
        break;
    case 4:
        startState = 0;
        break;
    default:
        break;
    }
    if (!running)
        return;
    // The unclipped step is used, so the clock follows the full frame time; the factor 0.02 makes
    // seconds of it.
    time += CTimer::timeStepNonClipped * 0.02f;
    if (!IsNamed("end") && TheCamera.GetActiveView().mode == CutscenePath && startState == 0 && SkipPressed())
        SkipToEnd();
}

void CCutsceneDirector::SkipToEnd()
{
    // The camera gives its length in milliseconds: 45000 puts the clock at 45 seconds. The actors,
    // the loaded clips and the pad's cutscene flag stay until DeleteLoadedCutscene.
    time = static_cast<float>(TheCamera.GetCutsceneCamDuration()) * 0.001f;
    TheCamera.StartCutsceneCam();
    ShowPlayer();
    gPlayers[FocusPlayerIndex].SetSafeMode(false);
}

int32_t CCutsceneDirector::GetTimeMs()
{
    const float ms = time * 1000.0f;
    // Written as a negated comparison so that a NaN gives 0 as well as zero and negative times.
    if (!(ms > 0.0f))
        return 0;
    // 2147483520 is the largest float below 2 to the 31st; from there on the result is held at
    // INT32_MAX, because converting a float beyond the integer's range is undefined. A time of
    // 12.5 gives 12500.
    return ms >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(ms);
}

bool CCutsceneDirector::HasFinished()
{
    // The end is read from the camera's state, not from the time counted here.
    return TheCamera.GetCutsceneCamState() == 1.0f;
}

void CCutsceneDirector::DeleteLoadedCutscene()
{
    // With nothing loaded this returns at once, which is why LoadCutscene can call it without a
    // test.
    if (!loaded)
        return;
    processing = 0;
    firstCutscene = 0;

    // Backwards, because a head is added after the parent it was made with and borrows a frame of
    // that parent's clump: the head has to go first.
    for (int32_t i = actorCount - 1; i >= 0; i--) {
        CCutsceneActor* actor = actors[i];
        actors[i] = nullptr;
        if (!actor)
            continue;
        // An actor that never had a clip was never put into the world.
        if (!actor->entryInfo.IsEmpty())
            CWorld::RemoveEntity(actor);
        // The clump's clip data points at the actor's moveSpeed, so the render object goes while
        // the actor still exists.
        actor->DestroyRenderObject();
        delete actor;
    }
    actorCount = 0;

    if (clipsLoaded) {
        // The templates play the bank's clips; they go with it.
        clipGroup.DestroyTemplates();
        // This drops whichever bank is last, so it is right only while no other bank has been
        // added on top of the cutscene's.
        CClipStore::DropLastBank();
        clipsLoaded = 0;
    }

    TheCamera.RestoreToPlayerWithCut();
    TheCamera.DisableLetterbox();
    running = 0;
    loaded = 0;

    ShowPlayer();
    CPad::ForIndex(0)->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_CUTSCENE);
    gPlayers[FocusPlayerIndex].SetSafeMode(false);

    // cutsceneName still holds the name at this point; clearing it earlier would make these tests
    // fail to match. After "bet" the track is stopped but the music mode is left alone.
    if (!IsNamed("end")) {
        CGameAudio::StopCutsceneTrack();
        if (!IsNamed("bet"))
            CGameAudio::SetMusicMode(1);
    }
    CTimer::SyncPreviousTime();
    CTimer::Update();
}

int32_t CCutsceneDirector::FindAudioTrack(const char* name)
{
    if (!name)
        return -1;
    // The table ends with a row whose name is null. A name without a row gives -1, and
    // LoadCutscene then loads no track.
    for (const CCutsceneTrack* row = kTracks; row->name; row++) {
        if (SameName(row->name, name))
            return row->track;
    }
    return -1;
}
