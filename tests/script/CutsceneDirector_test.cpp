// The cutscene director and its actors: a cutscene loaded from an archive of its own (two clips
// named like two models, a camera path, a head animation), its actors made, given clips, placed
// at the raised origin plus their clips' root offsets and moved by the clips' root motion, the
// heads on their characters' head bones, the clock, the three counting frames and the skip, the
// music track table, the delete, and what a damaged or missing archive entry leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/ClipFile.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Skin.h"
#include "platform/kit/Stream.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "render/Shadows.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "script/TheScripts.h"
#include "shell/EnginePlugins.h"
#include "support/CutsceneArchiveWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/PadFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

void ExpectNear(const CVector& actual, const CVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A trace holding the text.
bool Traced(const test::TraceCapture& traces, const std::string& part)
{
    for (const std::string& trace : traces.Traces())
        if (trace.find(part) != std::string::npos)
            return true;
    return false;
}

constexpr int32_t kGuard = 100;  // a character with a head bone
constexpr int32_t kCrate = 101;  // a prop without one
constexpr int32_t kFace = 102;   // a head: a skinned atomic on a one-bone skeleton
constexpr int32_t kUnloaded = 103;
constexpr int32_t kSpecial = 185;  // the first special cutscene model
const char* const kCutscene = "B1_STAKE";  // a cutscene with a music track

using test::NamedFrame;

test::FixtureClump GuardClump(const std::string& name)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames = {NamedFrame(name, -1), NamedFrame("Smid", 0), NamedFrame("Shead", 1, 0, 0, 0.8f),
                    NamedFrame("Supperarml", 1, 0.3f, 0, 0.4f)};
    clump.geometries = {test::FixtureGeometry{}, test::FixtureGeometry{}};
    clump.atomics = {test::FixtureAtomic{2, 0, 0x05, false}, test::FixtureAtomic{1, 1, 0x05, false}};
    return clump;
}

test::FixtureClump CrateClump()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames = {NamedFrame("crate", -1), NamedFrame("lid", 0, 0, 0, 0.5f)};
    clump.geometries = {test::FixtureGeometry{}};
    clump.atomics = {test::FixtureAtomic{1, 0, 0x05, false}};
    return clump;
}

test::FixtureClump FaceClump()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    test::FixtureFrame jaw = NamedFrame("jaw", 0, 0, 0, 0.1f);
    jaw.boneId = 0;
    jaw.hierarchyBones = 1;
    clump.frames = {NamedFrame("guardface", -1), jaw};
    test::FixtureGeometry skinned;
    skinned.vertices = 6;
    skinned.triangles = 4;
    skinned.skinBones = 1;
    clump.geometries = {skinned};
    clump.atomics = {test::FixtureAtomic{1, 0, 0x05, false}};
    return clump;
}

// The guard walks 4 along y in 2 s from (1, 2, 0), nodding; the crate's lid rises.
std::vector<test::ClipFixture> Clips()
{
    test::ClipKeyFixture from, to, still;
    from.translation[0] = 1.0f, from.translation[1] = 2.0f;
    to.translation[0] = 1.0f, to.translation[1] = 6.0f, to.time = 2.0f;
    test::ClipTrackFixture walk{"Smid", "KRT0", {from, to}, {}, {}};
    test::ClipTrackFixture nod{"Shead", "KR00", {still, still}, {}, {}};
    nod.keys[1].time = 2.0f;
    test::ClipKeyFixture shut, open;
    shut.translation[2] = 0.5f;
    open.translation[2] = 1.0f, open.time = 1.0f;
    test::ClipTrackFixture lid{"lid", "KRT0", {shut, open}, {}, {}};
    return {test::ClipFixture{"guard", {walk, nod}, {}}, test::ClipFixture{"crate", {lid}, {}}};
}

test::FixtureHierarchyAnimation Talk()
{
    test::FixtureHierarchyAnimation talk;
    talk.duration = 1.0f;
    talk.tracks = {{{0.0f, test::TurnAboutZ(0.0f), {0.0f, 0.0f, 0.1f}}, {1.0f, test::TurnAboutZ(40.0f), {0.0f, 0.0f, 0.3f}}}};
    return talk;
}

test::CutsceneFixture Cutscene(const std::string& name = kCutscene)
{
    test::CutsceneFixture cutscene;
    cutscene.name = name;
    cutscene.clips = Clips();
    cutscene.paths = test::StillCutscenePaths({0.0f, -10.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, 60.0f, 3.0f);
    cutscene.heads = {{"FACE", Talk()}};
    return cutscene;
}

class CutsceneDirectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        ASSERT_TRUE(kit::EngineInit(0) && AttachEnginePlugins());
        test::StartWorldStores();
        CTimer::Initialise();
        test::ResetPadsAndWhatTheyRead();
        CClipStore::Init();
        CMusicManager::Initialise();
        mFolder.MakeFolder("game/ANIM");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path("game").c_str()));
        CFileAccess::Initialise();
        AddClumpModel(kGuard, "guard", GuardClump("guard"));
        AddClumpModel(kCrate, "crate", CrateClump());
        AddClumpModel(kFace, "guardface", FaceClump());
        CModelInfoStore::AddHierarchyModel(kUnloaded)->SetName("ghost");
        player.flags.isVisible = true;
        gPlayers[0].ped = &player;
    }

    void TearDown() override
    {
        CCutsceneDirector::DeleteLoadedCutscene();
        CCutsceneDirector::Shutdown();
        CTheScripts::Shutdown();
        CMusicManager::Terminate();
        CClipStore::Shutdown();
        test::ResetPadsAndWhatTheyRead();
        test::StopWorldStores();
        kit::EngineTerm();
        os::Shutdown();
    }

    static void AddClumpModel(int32_t id, const char* name, const test::FixtureClump& clump)
    {
        ASSERT_NE(test::LoadClumpModel(id, name, clump), nullptr) << name;
    }

    void WriteArchive(const test::ArchiveWriter& archive)
    {
        ASSERT_TRUE(archive.Write(mFolder.Path(std::string("game/") + test::kCutsceneImage),
                                  mFolder.Path(std::string("game/") + test::kCutsceneDirectory)));
    }
    void WriteArchive(const std::vector<test::CutsceneFixture>& cutscenes)
    {
        test::ArchiveWriter archive;
        for (const test::CutsceneFixture& cutscene : cutscenes)
            test::AddCutscene(archive, cutscene);
        WriteArchive(archive);
    }

    // The cutscene loaded, the guard with its clip and its talking head, the crate with its clip,
    // and a guard without a clip; the origin set.
    void LoadAndCast(const CVector& at = CVector(10.0f, 20.0f, 5.0f))
    {
        CCutsceneDirector::LoadCutscene(kCutscene);
        guard = CCutsceneDirector::CreateActor(kGuard);
        crate = CCutsceneDirector::CreateActor(kCrate);
        extra = CCutsceneDirector::CreateActor(kGuard);
        ASSERT_TRUE(guard && crate && extra);
        CCutsceneDirector::SetActorClip("guard", guard);
        CCutsceneDirector::SetActorClip("CRATE", crate);
        face = CCutsceneDirector::CreateHeadActor(kFace, guard);
        ASSERT_NE(face, nullptr);
        CCutsceneDirector::SetHeadAnim("FACE", face);
        CCutsceneDirector::origin = at;
    }

    // The script's start, then the director's frames.
    static void Start()
    {
        CCutsceneDirector::startState = 1;
        CCutsceneDirector::Update();
    }

    static kit::Clump* ClumpOf(CEntity* entity) { return static_cast<kit::Clump*>(entity->renderObject); }
    static bool InWorld(const CEntity* entity) { return !static_cast<const CPhysicalEntity*>(entity)->entryInfo.IsEmpty(); }

    // A frame of an actor as the world runs it: its skeleton by the clip, then its logic.
    static void StepActor(CCutsceneActor* actor, float step)
    {
        CTimer::timeStep = step;
        CTimer::timeStepNonClipped = step;
        if (GetFirstClipInstance(ClumpOf(actor)))
            InterpolateClumpBones(ClumpOf(actor), 0.02f * step);
        actor->StepLogic();
        actor->matrix.UpdateRwMatrix();
        actor->SyncFrame();
    }

    test::TempFolder mFolder;
    CPlayerPed player;
    CCutsceneActor* guard = nullptr;
    CCutsceneActor* crate = nullptr;
    CCutsceneActor* extra = nullptr;
    CCutsceneHeadActor* face = nullptr;
};

TEST_F(CutsceneDirectorTest, LoadingReadsTheClipsAndThePathAndTakesThePlayerAway)
{
    WriteArchive({Cutscene("A1_ROOF"), Cutscene()});
    player.m_Wanted.crimeQueue[3].type = 5;
    player.m_fAimPitch = 0.25f;
    test::TraceCapture traces;
    const int32_t banks = CClipStore::bankCount;
    CCutsceneDirector::LoadCutscene("b1_stake");

    EXPECT_EQ(CCutsceneDirector::loaded, 1);
    EXPECT_EQ(CCutsceneDirector::processing, 1);
    EXPECT_EQ(CCutsceneDirector::running, 0);
    EXPECT_EQ(CCutsceneDirector::clipsLoaded, 1);
    EXPECT_EQ(CCutsceneDirector::firstCutscene, 0);
    EXPECT_STREQ(CCutsceneDirector::cutsceneName, "b1_stake");
    EXPECT_EQ(CClipStore::bankCount, banks + 1);
    ASSERT_EQ(CCutsceneDirector::clipGroup.count, 2);
    EXPECT_NE(CCutsceneDirector::clipGroup.FindTemplateByName("GUARD"), nullptr);
    EXPECT_NE(CCutsceneDirector::clipGroup.FindTemplateByName("crate"), nullptr);
    // The camera's paths of this cutscene (its camera 10 behind the origin), the clock at 0.
    EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[2][3], -10.0f);
    EXPECT_EQ(TheCamera.cutscenePathFlag, 0);
    EXPECT_EQ(CCutsceneDirector::time, 0.0f);
    // Its music: the cutscene mode and its track.
    EXPECT_EQ(CMusicManager::mode, 2);
    EXPECT_TRUE(Traced(traces, "Start preload audio b1_stake\n"));
    EXPECT_TRUE(Traced(traces, "End preload audio b1_stake\n"));
    // The player: hidden, no crime waiting, the aiming angles lined up, without control.
    EXPECT_FALSE(player.flags.isVisible);
    EXPECT_EQ(player.m_Wanted.crimeQueue[3].type, 0);
    EXPECT_EQ(player.m_fStrafeAngle, 0.25f);
    EXPECT_EQ(CPad::pads[0].DisabledFlags, CPad::DISABLED_CUTSCENE | CPad::DISABLED_SAFE_MODE);
}

TEST_F(CutsceneDirectorTest, TheSpecialNamesAndTheTrackTable)
{
    struct Case
    {
        const char* name;
        int32_t track;
    };
    const Case cases[] = {{"jb", 15}, {"BET", 16}, {"D4_KRV", 67}, {"d4_krv2", 68}, {"WISP_PH4", 92},
                          {"D4_KR", -1}, {"end", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CCutsceneDirector::FindAudioTrack(c.name), c.track) << c.name;
    // 78 rows, tracks 15..92 in order, each the name of its streamed track's file.
    int32_t rows = 0;
    for (const CCutsceneTrack* row = CCutsceneDirector::kTracks; row->name; row++, rows++) {
        EXPECT_EQ(row->track, 15 + rows);
        const std::string file = kStreamedFileNames[row->track];
        EXPECT_TRUE(file == std::string("AUDIO\\") + row->name + ".MP3" || file == std::string("AUDIO\\") + row->name + ".WAV")
            << row->name << " against " << file;
        EXPECT_LE(std::strlen(row->name), size_t(CCutsceneDirector::kNameLength));
    }
    EXPECT_EQ(rows, CCutsceneDirector::kTrackRows);

    // "jb" is the first cutscene; "end" plays no music; "bet" leaves the music mode at its end.
    WriteArchive(std::vector<test::CutsceneFixture>{});
    struct Special
    {
        const char* name;
        uint8_t firstCutscene;
        uint8_t modeWhileLoaded;
        uint8_t modeAfter;
    };
    const Special specials[] = {{"JB", 1, 2, 1}, {"end", 0, 0, 0}, {"Bet", 0, 2, 2}, {"A3_RACE", 0, 2, 1}};
    for (const Special& s : specials) {
        SCOPED_TRACE(s.name);
        CMusicManager::SetMode(0);
        test::TraceCapture traces;
        CCutsceneDirector::LoadCutscene(s.name);
        EXPECT_EQ(CCutsceneDirector::firstCutscene, s.firstCutscene);
        EXPECT_EQ(CMusicManager::mode, s.modeWhileLoaded);
        EXPECT_EQ(Traced(traces, "Start preload audio"), s.modeWhileLoaded == 2);
        CCutsceneDirector::DeleteLoadedCutscene();
        EXPECT_EQ(CCutsceneDirector::firstCutscene, 0);
        EXPECT_EQ(CMusicManager::mode, s.modeAfter);
    }
}

TEST_F(CutsceneDirectorTest, ActorsAreObjectsTheirClipsMoveAndAreRefusedPastTheListOrThePool)
{
    WriteArchive({Cutscene()});
    CCutsceneDirector::LoadCutscene(kCutscene);
    CCutsceneActor* actor = CCutsceneDirector::CreateActor(kGuard);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->type, ENTITY_TYPE_OBJECT);
    EXPECT_EQ(actor->status, 2);
    EXPECT_EQ(actor->creationKind, OBJECT_KIND_CUTSCENE);
    EXPECT_FALSE(actor->flags.usesCollision);
    EXPECT_TRUE(actor->flags.streamingExempt);
    EXPECT_EQ(actor->mass, 1.0f);
    EXPECT_EQ(actor->turnMass, 1.0f);
    EXPECT_FALSE(InWorld(actor));
    const CClumpClipData* data = GetClumpClipData(ClumpOf(actor));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->rootDisplacement, &actor->moveSpeed);
    EXPECT_TRUE(data->bones[0].flags & CClumpBone::kExtractAllAxes);
    EXPECT_EQ(CCutsceneDirector::actors[0], actor);

    // A model that is not loaded, or no model, gives none.
    EXPECT_EQ(CCutsceneDirector::CreateActor(kUnloaded), nullptr);
    EXPECT_EQ(CCutsceneDirector::CreateActor(4999), nullptr);
    EXPECT_EQ(CCutsceneDirector::CreateHeadActor(kFace, nullptr), nullptr);
    EXPECT_EQ(CCutsceneDirector::actorCount, 1);

    // The root motion the clip hands over is a speed of that much per step, or of 100 times it
    // when the step is below 0.01.
    struct Case
    {
        float step;
        float moved;  // by a displacement of 0.02 along x
    };
    for (const Case& c : {Case{1.0f, 0.02f}, Case{2.5f, 0.02f}, Case{0.005f, 0.01f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.step);
        actor->matrix.GetPosition() = CVector();
        actor->moveSpeed = CVector(0.02f, 0.0f, 0.0f);
        CTimer::timeStep = c.step;
        actor->StepLogic();
        EXPECT_NEAR(actor->matrix.GetPosition().x, c.moved, 1e-6f);
    }

    // 50 objects at most in one cutscene.
    while (CCutsceneDirector::actorCount < CCutsceneDirector::kMaxActors)
        ASSERT_NE(CCutsceneDirector::CreateActor(kCrate), nullptr);
    test::TraceCapture traces;
    EXPECT_EQ(CCutsceneDirector::CreateActor(kCrate), nullptr);
    EXPECT_EQ(CCutsceneDirector::CreateHeadActor(kFace, actor), nullptr);
    EXPECT_EQ(CCutsceneDirector::actorCount, CCutsceneDirector::kMaxActors);
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);

    // A full pool gives none either.
    CCutsceneDirector::LoadCutscene(kCutscene);
    std::vector<CObject*> filling;
    while (CObject* object = new CObject())
        filling.push_back(object);
    EXPECT_EQ(CCutsceneDirector::CreateActor(kGuard), nullptr);
    EXPECT_EQ(CCutsceneDirector::actorCount, 0);
    for (CObject* object : filling)
        delete object;
}

TEST_F(CutsceneDirectorTest, StartingPlacesTheActorsAtTheRaisedOriginAndTheClipsWalkThem)
{
    WriteArchive({Cutscene()});
    LoadAndCast();
    Start();

    // The camera has the origin as the script gave it; the actors stand 1 higher.
    EXPECT_EQ(TheCamera.cutsceneOrigin.z, 5.0f);
    EXPECT_EQ(CCutsceneDirector::origin.z, 6.0f);
    EXPECT_EQ(TheCamera.requestedMode, CutscenePath);
    EXPECT_EQ(TheCamera.switchStyle, 2);
    EXPECT_EQ(TheCamera.letterboxOn, 1);
    EXPECT_EQ(CCutsceneDirector::running, 1);
    EXPECT_EQ(CCutsceneDirector::startState, 2);
    // The clock starts at 0 and counts the starting frame already.
    EXPECT_FLOAT_EQ(CCutsceneDirector::time, CTimer::timeStepNonClipped * 0.02f);

    // With a clip: at the origin plus the clip's root offset, in the world, playing; without one:
    // at the origin, out of the world. The head was put in the world when it was made.
    ExpectNear(guard->matrix.GetPosition(), CVector(11.0f, 22.0f, 6.0f));
    ExpectNear(crate->matrix.GetPosition(), CVector(10.0f, 20.0f, 6.5f));
    ExpectNear(extra->matrix.GetPosition(), CVector(10.0f, 20.0f, 6.0f));
    EXPECT_TRUE(InWorld(guard));
    EXPECT_TRUE(InWorld(crate));
    EXPECT_FALSE(InWorld(extra));
    EXPECT_TRUE(InWorld(face));
    const CClipInstance* walk = GetFirstClipInstance(ClumpOf(guard));
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->flags & CClipInstance::kPlaying);
    EXPECT_TRUE(walk->flags & CClipInstance::kRootMotion);
    EXPECT_EQ(GetFirstClipInstance(ClumpOf(extra)), nullptr);

    // 50 ms frames walk the guard by the clip's root motion, 2 along y a second; each frame's
    // skeleton shows the clip at the time the frame began.
    for (int frame = 0; frame < 21; frame++)
        StepActor(guard, 2.5f);
    ExpectNear(guard->matrix.GetPosition(), CVector(11.0f, 24.0f, 6.0f), 1e-3f);
}

TEST_F(CutsceneDirectorTest, TheHeadSitsOnTheHeadBoneAndTalks)
{
    WriteArchive({Cutscene()});
    LoadAndCast();
    Start();

    kit::Clump* body = ClumpOf(guard);
    const CClumpBone* head = GetClumpBoneByName(body, "Shead");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(face->headFrame, head->frame);
    // The guard's own head is hidden; its body is not.
    const auto* ownHead = static_cast<kit::Atomic*>(GetFirstFrameObject(head->frame));
    EXPECT_FALSE(kit::AtomicGetFlags(ownHead) & kit::ATOMIC_RENDER);
    EXPECT_TRUE(kit::AtomicGetFlags(body->atomics[1]) & kit::ATOMIC_RENDER);
    // The face's atomic is skinned by its skeleton, which has the talk.
    kit::Atomic* faceAtomic = GetFirstAtomic(ClumpOf(face));
    kit::Hierarchy* skeleton = kit::AtomicGetSkinHierarchy(faceAtomic);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->animation, nullptr);
    ASSERT_EQ(skeleton->bones.size(), 1u);
    EXPECT_NE(skeleton->bones[0].frame, nullptr);

    StepActor(guard, 2.5f);
    CTimer::timeStepNonClipped = 12.5f;  // a quarter of a second
    face->StepLogic();
    EXPECT_FLOAT_EQ(skeleton->animationTime, 0.25f);
    // On the head bone, turned a quarter about y: its x runs down, its z along the bone's x.
    const kit::Matrix* bone = kit::FrameGetWorldMatrix(head->frame);
    ExpectNear(face->matrix.GetPosition(), CVector(bone->pos.x, bone->pos.y, bone->pos.z));
    ExpectNear(face->matrix.GetRight(), CVector(-bone->at.x, -bone->at.y, -bone->at.z));
    ExpectNear(face->matrix.GetUp(), CVector(bone->right.x, bone->right.y, bone->right.z));
    ExpectNear(face->matrix.GetPosition(), guard->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.8f), 1e-3f);

    // Drawn, its jaw takes the talk's pose at that time: a quarter of the way up.
    face->Draw();
    EXPECT_NEAR(kit::FrameGetMatrix(skeleton->bones[0].frame)->pos.z, 0.15f, 1e-5f);
}

TEST_F(CutsceneDirectorTest, AHeadWithoutAHeadBoneOrAnimationFollowsItsCharacter)
{
    test::CutsceneFixture quiet = Cutscene();
    quiet.heads.clear();
    WriteArchive({quiet});
    CCutsceneDirector::LoadCutscene(kCutscene);
    CCutsceneActor* box = CCutsceneDirector::CreateActor(kCrate);
    test::TraceCapture traces;
    CCutsceneHeadActor* head = CCutsceneDirector::CreateHeadActor(kFace, box);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(Traced(traces, "has no head bone"));
    EXPECT_EQ(head->headFrame, kit::ClumpGetFrame(ClumpOf(box)));
    CCutsceneDirector::SetHeadAnim("FACE", head);  // no such entry
    kit::Hierarchy* skeleton = kit::AtomicGetSkinHierarchy(GetFirstAtomic(ClumpOf(head)));
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->animation, nullptr);

    box->matrix.SetTranslate(3.0f, 4.0f, 5.0f);
    box->matrix.UpdateRwMatrix();
    box->SyncFrame();
    head->StepLogic();
    ExpectNear(head->matrix.GetPosition(), CVector(3.0f, 4.0f, 5.0f));
    head->Draw();  // nothing to pose, and no failure
}

TEST_F(CutsceneDirectorTest, TheClockCountsAndTheSkipWaitsForThreeFramesAndTheCameraPath)
{
    WriteArchive({Cutscene(), Cutscene("end")});
    LoadAndCast();
    TheCamera.GetActiveView().mode = CutscenePath;
    TheCamera.GetActiveView().duration = 3000;

    // The starting frame and the two after it refuse a skip.
    CPad::pads[0].NewState.FaceButton3 = 255;
    Start();
    const float started = CCutsceneDirector::time;
    CTimer::timeStepNonClipped = 1.5f;
    for (int32_t expected : {3, 4}) {
        EXPECT_FALSE(CCutsceneDirector::HasFinished());
        CCutsceneDirector::Update();
        EXPECT_EQ(CCutsceneDirector::startState, expected);
    }
    EXPECT_FALSE(CCutsceneDirector::HasFinished());
    CPad::pads[0].NewState.FaceButton3 = 0;
    // The clock counts every frame's unclipped step, in fiftieths of a second.
    EXPECT_FLOAT_EQ(CCutsceneDirector::time, started + 2 * 1.5f * 0.02f);

    struct Case
    {
        const char* what;
        void (*press)();
        bool skips;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"face button 3 held since the last frame", [] { CPad::pads[0].NewState.FaceButton3 = CPad::pads[0].OldState.FaceButton3 = 255; }, false},
        {"Start without the hold flag", [] { CPad::pads[0].NewState.Start = 255; }, false},
        {"face button 3", [] { CPad::pads[0].NewState.FaceButton3 = 255; }, true},
        {"Start with the hold flag", [] { CTheScripts::holdFlag = 1; CPad::pads[0].NewState.Start = 255; }, true},
        {"the left mouse button", [] { CPad::mouseNew.Left = 1; }, true},
        {"Return", [] { CPad::keyboardNew.Set(KEY_RETURN, 255); }, true},
        {"keypad Enter", [] { CPad::keyboardNew.Set(KEY_NUM_ENTER, 255); }, true},
        {"the space bar", [] { CPad::keyboardNew.Set(' ', 255); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TheCamera.cutsceneCamStarted = 0;
        TheCamera.cutsceneCamState = 0.5f;
        player.flags.isVisible = false;
        c.press();
        CCutsceneDirector::Update();
        EXPECT_EQ(CCutsceneDirector::HasFinished(), c.skips);
        EXPECT_EQ(player.flags.isVisible, c.skips);
        if (c.skips) {
            EXPECT_EQ(CCutsceneDirector::GetTimeMs(), 3000);
            EXPECT_EQ(TheCamera.cutsceneCamStarted, 1);
        }
        CPad::ResetAll();
        CTheScripts::holdFlag = 0;
    }

    // Nor is a cutscene skipped outside its camera path, or the cutscene "end".
    TheCamera.cutsceneCamState = 0.5f;
    TheCamera.GetActiveView().mode = FixedPoint;
    CPad::pads[0].NewState.FaceButton3 = 255;
    CCutsceneDirector::Update();
    EXPECT_FALSE(CCutsceneDirector::HasFinished());
    CPad::ResetAll();
    CCutsceneDirector::LoadCutscene("end");
    Start();
    for (int frame = 0; frame < 3; frame++)
        CCutsceneDirector::Update();
    TheCamera.GetActiveView().mode = CutscenePath;
    TheCamera.cutsceneCamState = 0.5f;
    CPad::pads[0].NewState.FaceButton3 = 255;
    CCutsceneDirector::Update();
    EXPECT_FALSE(CCutsceneDirector::HasFinished());
}

TEST_F(CutsceneDirectorTest, TheTimeInMillisecondsIsTruncated)
{
    struct Case
    {
        float seconds;
        int32_t ms;
    };
    for (const Case& c : {Case{0.0019f, 1}, Case{0.0009f, 0}, Case{2.5f, 2500}, Case{-1.0f, 0}, Case{1e10f, INT32_MAX}}) {
        CCutsceneDirector::time = c.seconds;
        EXPECT_EQ(CCutsceneDirector::GetTimeMs(), c.ms) << c.seconds;
    }
    CCutsceneDirector::time = 0.0f;
}

TEST_F(CutsceneDirectorTest, DeletingTakesEverythingDownAndLoadingAgainDeletesFirst)
{
    // With nothing loaded nothing happens: the camera is not given back, the pad keeps its flags.
    CPad::pads[0].DisabledFlags = CPad::DISABLED_CUTSCENE;
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(TheCamera.restoreWithCut, 0);
    EXPECT_EQ(CPad::pads[0].DisabledFlags, CPad::DISABLED_CUTSCENE);
    CPad::ResetAll();

    WriteArchive({Cutscene(), Cutscene("A1_ROOF")});
    const int32_t banks = CClipStore::bankCount;
    LoadAndCast();
    Start();
    ASSERT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 4);

    // A second load over the first: the first goes, no second bank stacks.
    CCutsceneDirector::LoadCutscene("A1_ROOF");
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CCutsceneDirector::actorCount, 0);
    EXPECT_EQ(CClipStore::bankCount, banks + 1);
    EXPECT_EQ(CCutsceneDirector::loaded, 1);
    EXPECT_STREQ(CCutsceneDirector::cutsceneName, "A1_ROOF");

    CCutsceneActor* actor = CCutsceneDirector::CreateActor(kGuard);
    CCutsceneDirector::SetActorClip("guard", actor);
    Start();
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CClipStore::bankCount, banks);
    EXPECT_EQ(CCutsceneDirector::clipGroup.count, 0);
    EXPECT_EQ(CCutsceneDirector::loaded, 0);
    EXPECT_EQ(CCutsceneDirector::processing, 0);
    EXPECT_EQ(CCutsceneDirector::running, 0);
    EXPECT_EQ(CCutsceneDirector::clipsLoaded, 0);
    EXPECT_EQ(TheCamera.restoreWithCut, 1);
    EXPECT_EQ(TheCamera.followsPlayer, 1);
    EXPECT_EQ(TheCamera.letterboxOffRequested, 1);
    EXPECT_TRUE(player.flags.isVisible);
    EXPECT_EQ(CPad::pads[0].DisabledFlags, 0);
    EXPECT_EQ(CMusicManager::mode, 1);
}

TEST_F(CutsceneDirectorTest, MissingOrDamagedEntriesAreLeftOut)
{
    // The camera keeps the previous cutscene's path when the next has none; a cutscene without
    // clips leaves its actors out of the world at the origin; a damaged clip file adds no bank,
    // and the ped clips are not dropped for it at the end.
    const std::vector<uint8_t> pedClips = test::WriteClipPackFile(test::ClipPackFixture{"ped", Clips(), {}});
    mFolder.WriteFile("game/ANIM/PED.IFP", std::string(pedClips.begin(), pedClips.end()));
    LoadClipFile("ANIM\\PED.IFP");
    ASSERT_EQ(CClipStore::bankCount, 1);

    test::ArchiveWriter archive;
    test::AddCutscene(archive, Cutscene("A1_ROOF"));
    test::CutsceneFixture bare;
    bare.name = "A2_BRIBE";
    test::AddCutscene(archive, bare);
    archive.Add("A3_RACE.IFP", std::string("ANPK") + std::string(40, '\x7f'));
    // A path text that fills its sector without a byte 0, its last number not yet ended, and after
    // it an entry of numbers that must not be read.
    std::string unended = test::WriteCutscenePathText(test::StillCutscenePaths({1, 2, 3}, {4, 5, 6}, 50, 2), false);
    unended.resize(unended.size() - 2);  // the look-at path's last ";" and line end
    unended = std::string(2048 - unended.size(), ' ') + unended;
    archive.Add("A4_LOAN.DAT", unended);
    archive.Add("A4_LOAN.IFP", std::string(2047, '7') + ",");
    archive.AddDirectoryOnly("A5_TRUCK.DAT", 400, 2);  // past the archive's end
    WriteArchive(archive);

    CCutsceneDirector::LoadCutscene("A1_ROOF");
    CCutsceneDirector::DeleteLoadedCutscene();
    const float previousCamera = TheCamera.cutsceneSplines[2][3];
    ASSERT_EQ(previousCamera, -10.0f);

    test::TraceCapture traces;
    CCutsceneDirector::LoadCutscene("A2_BRIBE");
    EXPECT_EQ(CCutsceneDirector::clipsLoaded, 0);
    EXPECT_EQ(TheCamera.cutsceneSplines[2][3], previousCamera);
    CCutsceneActor* actor = CCutsceneDirector::CreateActor(kGuard);
    CCutsceneDirector::SetActorClip("guard", actor);
    CCutsceneDirector::origin = CVector(1.0f, 2.0f, 3.0f);
    Start();
    EXPECT_FALSE(InWorld(actor));
    ExpectNear(actor->matrix.GetPosition(), CVector(1.0f, 2.0f, 4.0f));
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(CClipStore::bankCount, 1);

    CCutsceneDirector::LoadCutscene("A3_RACE");
    EXPECT_EQ(CCutsceneDirector::clipsLoaded, 0);
    EXPECT_TRUE(Traced(traces, "holds no clips"));
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(CClipStore::bankCount, 1);
    EXPECT_STREQ(CClipStore::banks[0].name, "ped");

    // The path text ends with its entry: the look-at path's last number, which the entry's end
    // cut off before its ";", is dropped, and the sevens of the next entry are not read into it.
    CCutsceneDirector::LoadCutscene("A4_LOAN");
    EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[2][3], 2.0f);
    EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[3][19], 5.0f);
    EXPECT_EQ(TheCamera.cutsceneSplines[3][20], 0.0f);
    CCutsceneDirector::DeleteLoadedCutscene();

    CCutsceneDirector::LoadCutscene("A5_TRUCK");
    EXPECT_TRUE(Traced(traces, "Cutscene archive entry A5_TRUCK.DAT runs past the archive; it is left out\n"));
    EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[2][3], 2.0f);
}

TEST_F(CutsceneDirectorTest, TheClipsAndTheHeadAnimationAreReadWithinTheirEntries)
{
    // A clip file of a long clip and a short one, and a head animation of many keys, each longer
    // than one sector; the directory gives each entry its first sector only, and the rest follows
    // in the archive.
    std::vector<test::ClipFixture> clips = Clips();
    test::ClipKeyFixture key;
    for (int i = 0; i < 200; i++) {
        key.time = 0.01f * i;
        clips[0].tracks[0].keys.push_back(key);
    }
    const std::vector<uint8_t> clipFile = test::WriteClipPackFile(test::ClipPackFixture{"A6_CAFE", clips, {}});
    test::FixtureHierarchyAnimation talk = Talk();
    for (int i = 0; i < 100; i++)
        talk.tracks[0].push_back({1.0f + 0.01f * i, test::TurnAboutZ(0.0f), {0.0f, 0.0f, 0.2f}});
    talk.duration = 2.0f;
    const std::vector<uint8_t> anm = test::WriteHierarchyAnimation(talk);
    ASSERT_GT(clipFile.size(), 2048u);
    ASSERT_GT(anm.size(), 2048u);

    test::ArchiveWriter archive;
    test::CutsceneFixture cut = Cutscene("A6_CAFE");
    cut.clips.clear();
    cut.heads.clear();
    test::AddCutscene(archive, cut);
    const uint32_t clipSector = archive.Add("spare1", std::string(clipFile.begin(), clipFile.end()));
    const uint32_t anmSector = archive.Add("spare2", std::string(anm.begin(), anm.end()));
    archive.AddDirectoryOnly("A6_CAFE.IFP", clipSector, 1);
    archive.AddDirectoryOnly("A6_CAFE_FACE.anm", anmSector, 1);
    WriteArchive(archive);

    test::TraceCapture traces;
    const int32_t clipsBefore = CClipStore::clipCount;
    CCutsceneDirector::LoadCutscene("A6_CAFE");
    // The long clip is cut by the entry's end: the clips read before it are all there is.
    EXPECT_EQ(CClipStore::clipCount, clipsBefore);
    CCutsceneActor* body = CCutsceneDirector::CreateActor(kGuard);
    CCutsceneHeadActor* head = CCutsceneDirector::CreateHeadActor(kFace, body);
    ASSERT_NE(head, nullptr);
    CCutsceneDirector::SetHeadAnim("FACE", head);
    EXPECT_EQ(kit::AtomicGetSkinHierarchy(GetFirstAtomic(ClumpOf(head)))->animation, nullptr);
    EXPECT_TRUE(Traced(traces, "Cutscene head animation A6_CAFE_FACE.anm cannot be read"));

    // Given their whole sectors, both are read.
    CCutsceneDirector::DeleteLoadedCutscene();
    test::ArchiveWriter whole;
    test::AddCutscene(whole, cut);
    whole.Add("A6_CAFE.IFP", std::string(clipFile.begin(), clipFile.end()));
    whole.Add("A6_CAFE_FACE.anm", std::string(anm.begin(), anm.end()));
    WriteArchive(whole);
    CCutsceneDirector::LoadCutscene("A6_CAFE");
    EXPECT_EQ(CClipStore::clipCount, clipsBefore + 2);
    body = CCutsceneDirector::CreateActor(kGuard);
    head = CCutsceneDirector::CreateHeadActor(kFace, body);
    CCutsceneDirector::SetHeadAnim("FACE", head);
    const kit::Hierarchy* skeleton = kit::AtomicGetSkinHierarchy(GetFirstAtomic(ClumpOf(head)));
    ASSERT_NE(skeleton->animation, nullptr);
    EXPECT_EQ(skeleton->animation->tracks[0].size(), 102u);
}

TEST_F(CutsceneDirectorTest, ActorsOfPedModelsStoreAPedShadow)
{
    CShadows::Init();
    ASSERT_NE(test::LoadClumpModel(89, "lastped", GuardClump("lastped"), true), nullptr);
    TheCamera.CalculateViewFrustum();
    WriteArchive({Cutscene()});
    CCutsceneDirector::LoadCutscene(kCutscene);
    struct Case
    {
        int32_t model;
        int shadows;
    };
    for (const Case& c : {Case{89, 1}, Case{kGuard, 0}, Case{kCrate, 0}}) {
        SCOPED_TRACE(c.model);
        CCutsceneActor* actor = CCutsceneDirector::CreateActor(c.model);
        ASSERT_NE(actor, nullptr);
        actor->matrix.SetTranslate(0.0f, 5.0f, 0.0f);  // in front of the camera, near it
        const uint16_t before = CShadows::frameShadowCount;
        actor->PrepareDraw();
        EXPECT_EQ(CShadows::frameShadowCount - before, c.shadows);
    }
    CShadows::Shutdown();
}

TEST_F(CutsceneDirectorTest, TheSpecialModelsTakeTheirBoundsFromTheirClumps)
{
    AddClumpModel(kSpecial + 2, "special", GuardClump("special"));
    CModelInfo* model = CModelInfoStore::GetModelInfo(kSpecial + 2);
    kit::Clump* clump = static_cast<kit::Clump*>(model->GetRenderObject());
    // The body's sphere, placed by its frame's parents, reaches farthest.
    float reach = 0.0f;
    for (kit::Atomic* atomic : clump->atomics) {
        kit::V3d centre = atomic->boundingSphere.centre;
        for (kit::Frame* frame = kit::AtomicGetFrame(atomic); frame; frame = kit::FrameGetParent(frame))
            centre = kit::TransformPoint(*kit::FrameGetMatrix(frame), centre);
        reach = std::max(reach, std::sqrt(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z) +
                                    atomic->boundingSphere.radius);
    }
    ASSERT_GT(reach, 0.0f);
    WriteArchive({Cutscene()});
    CCutsceneDirector::LoadCutscene(kCutscene);
    ASSERT_NE(CCutsceneDirector::CreateActor(kSpecial + 2), nullptr);
    const CColModel& bounds = CCollisionTests::cutsceneModels[2];
    EXPECT_EQ(model->colModel, &bounds);
    EXPECT_EQ(model->ownsColModel, 0);
    EXPECT_FLOAT_EQ(bounds.boundingSphere.radius, reach);
    ExpectNear(bounds.boundingSphere.centre, CVector());
    ExpectNear(bounds.boundingBox.min, CVector(-reach, -reach, -reach));
    ExpectNear(bounds.boundingBox.max, CVector(reach, reach, reach));
}

}  // namespace
