// A cutscene drawn through the game's frames on the OpenGL device: one bright actor walked by its
// clip shows where the camera path's view puts the origin (raised by 1) plus the clip's root
// offset at the clip's time, and its talking head, a skinned face on the actor's head bone, shows
// there in place of the actor's own head.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "frontend/FrontendMenu.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Stream.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "shell/EnginePlugins.h"
#include "support/CutsceneArchiveWriter.h"
#include "support/GameFixture.h"
#include "support/ModelStoresFixture.h"
#include "support/RenderWorld.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/TimeCycleWriter.h"

namespace {

constexpr std::array<uint8_t, 3> kSky{30, 40, 70};
constexpr std::array<uint8_t, 3> kBody{235, 45, 40};
constexpr std::array<uint8_t, 3> kOwnHead{250, 250, 250};  // hidden while the face sits on it
constexpr std::array<uint8_t, 3> kFace{40, 225, 70};
constexpr int32_t kBeacon = 300;
constexpr int32_t kBeaconFace = 301;
constexpr float kHeadBone = 1.2f;  // the head bone's height above the hips

test::FixtureFrame Frame(const std::string& name, int parent, float z)
{
    return test::NamedFrame(name, parent, 0.0f, 0.0f, z);
}

test::FixtureGeometry Geometry(test::FixtureMesh mesh)
{
    test::FixtureGeometry geometry;
    geometry.mesh = std::move(mesh);
    return geometry;
}

// The actor: a body on the hips from 1 below them to 1 above, and its own head on the head bone.
test::FixtureClump BeaconClump()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames = {Frame("beacon", -1, 0.0f), Frame("Smid", 0, 0.0f), Frame("Shead", 1, kHeadBone)};
    clump.geometries = {Geometry(test::PrelitBoxMesh({-0.45f, -0.3f, 0.0f}, {0.45f, 0.3f, 0.6f}, kOwnHead)),
                        Geometry(test::PrelitBoxMesh({-0.5f, -0.5f, -1.0f}, {0.5f, 0.5f, 1.0f}, kBody))};
    clump.atomics = {test::FixtureAtomic{2, 0, 0x05, false}, test::FixtureAtomic{1, 1, 0x05, false}};
    return clump;
}

// The face: skinned by a one-bone skeleton. On the head bone it is turned a quarter about y, so
// its top (0.6 above the bone) lies along its own -x and its width across the picture along z.
test::FixtureClump FaceClump()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    test::FixtureFrame bone = Frame("face", 0, 0.0f);
    bone.boneId = 0;
    bone.hierarchyBones = 1;
    clump.frames = {Frame("beaconface", -1, 0.0f), bone};
    test::FixtureGeometry face = Geometry(test::PrelitBoxMesh({-0.6f, -0.2f, -0.2f}, {0.0f, 0.2f, 0.2f}, kFace));
    face.skinBones = 1;
    clump.geometries = {face};
    clump.atomics = {test::FixtureAtomic{1, 0, 0x05, false}};
    return clump;
}

// The walk: the hips from 1.5 to -1.5 along x over 20 s.
float WalkX(float seconds)
{
    return 1.5f - 0.15f * seconds;
}

class CutsceneBackend : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mDevice = "gl";
        mBackend = os::BackendKind::Sdl;
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        kit::KeepShownFrames(true);
        mFolder.MakeFolder("game/DATA");
        mFolder.MakeFolder("game/ANIM");
        mFolder.WriteFile("game/DATA/TIMECYC.DAT", test::WriteTimeCycle(test::PlainSkyTimeCycle(kSky)));

        test::ClipKeyFixture from, to;
        from.translation[0] = WalkX(0.0f);
        to.translation[0] = WalkX(20.0f);
        to.time = 20.0f;
        test::CutsceneFixture cutscene;
        cutscene.name = "A1_ROOF";
        cutscene.clips = {test::ClipFixture{"beacon", {test::ClipTrackFixture{"Smid", "KRT0", {from, to}, {}, {}}}, {}}};
        // From 8 in front of the origin at the actor's middle, looking back along +y.
        cutscene.paths = test::StillCutscenePaths({0.0f, -8.0f, 1.8f}, {0.0f, 0.0f, 1.8f}, 60.0f, 20.0f);
        test::FixtureHierarchyAnimation still;
        still.duration = 1.0f;
        still.tracks = {{{0.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}}};
        cutscene.heads = {{"FACE", still}};
        test::ArchiveWriter archive;
        test::AddCutscene(archive, cutscene);
        ASSERT_TRUE(archive.Write(mFolder.Path("game/ANIM/CUTS.IMG"), mFolder.Path("game/ANIM/CUTS.DIR")));

        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        AddClumpModel(kBeacon, "beacon", BeaconClump());
        AddClumpModel(kBeaconFace, "beaconface", FaceClump());
    }

    void TearDown() override
    {
        kit::KeepShownFrames(false);
        GameFixture::TearDown();
    }

    static void AddClumpModel(int32_t id, const char* name, const test::FixtureClump& clump)
    {
        CHierarchyModelInfo* model = test::LoadClumpModel(id, name, clump);
        ASSERT_NE(model, nullptr) << name;
        test::GiveBounds(model, 2.0f);
    }

    static kit::Rgba PixelAt(const test::ShownFrame& shown, const CVector& point)
    {
        int x = 0, y = 0;
        test::ProjectToFrame(CGame::renderCamera, point, 640, 448, x, y);
        EXPECT_TRUE(x > 0 && x < 640 && y > 100 && y < 348) << x << ", " << y;
        return shown.Pixel(x, y);
    }

    static void ExpectColour(const kit::Rgba& pixel, const std::array<uint8_t, 3>& colour, const char* what)
    {
        EXPECT_LE(std::abs(pixel.red - colour[0]), 3) << what << ": red " << int(pixel.red);
        EXPECT_LE(std::abs(pixel.green - colour[1]), 3) << what << ": green " << int(pixel.green);
        EXPECT_LE(std::abs(pixel.blue - colour[2]), 3) << what << ": blue " << int(pixel.blue);
    }
};

TEST_F(CutsceneBackend, TheActorShowsAtTheOriginPlusItsRootOffsetAndItsFaceOnItsHeadBone)
{
    CCutsceneDirector::LoadCutscene("A1_ROOF");
    CCutsceneActor* actor = CCutsceneDirector::CreateActor(kBeacon);
    ASSERT_NE(actor, nullptr);
    CCutsceneDirector::SetActorClip("beacon", actor);
    CCutsceneHeadActor* face = CCutsceneDirector::CreateHeadActor(kBeaconFace, actor);
    ASSERT_NE(face, nullptr);
    CCutsceneDirector::SetHeadAnim("FACE", face);
    const CVector origin(20.0f, 30.0f, 4.0f);
    CCutsceneDirector::origin = origin;
    CCutsceneDirector::startState = 1;

    // The display brightness at normal: nothing darkens the picture. The first frames cut the
    // camera to its path and give the render camera the time cycle's clip distances.
    CFrontendMenu::SetBrightness(256);
    for (int frame = 0; frame < 6; frame++)
        RunGameFrame(true);
    ASSERT_EQ(TheCamera.GetActiveView().mode, CutscenePath);
    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    ASSERT_EQ(shown.Width(), 640);

    // The actor stood where the clip had its hips when the frame was drawn: the origin raised by
    // 1, plus the clip's root offset at that time.
    const CClipInstance* walk = GetFirstClipInstance(static_cast<kit::Clump*>(actor->renderObject));
    ASSERT_NE(walk, nullptr);
    const float shownAt = walk->currentTime - walk->timeStep;
    const CVector hips = actor->matrix.GetPosition();
    EXPECT_NEAR(hips.x, origin.x + WalkX(shownAt), 1e-3f);
    EXPECT_NEAR(hips.y, origin.y, 1e-4f);
    EXPECT_NEAR(hips.z, origin.z + 1.0f, 1e-4f);
    EXPECT_GT(CCutsceneDirector::GetTimeMs(), 0);

    ExpectColour(PixelAt(shown, hips), kBody, "the body's middle");
    ExpectColour(PixelAt(shown, hips + CVector(0.0f, 0.0f, -0.8f)), kBody, "the body's foot");
    ExpectColour(PixelAt(shown, hips + CVector(1.0f, 0.0f, 0.0f)), kSky, "beside the body");
    // The face on the head bone; where the actor's own, wider head would show, the sky.
    const CVector headBone = hips + CVector(0.0f, 0.0f, kHeadBone);
    ExpectColour(PixelAt(shown, headBone + CVector(0.0f, 0.0f, 0.3f)), kFace, "the face");
    ExpectColour(PixelAt(shown, headBone + CVector(0.35f, 0.0f, 0.3f)), kSky, "the own head, hidden");
    ExpectColour(PixelAt(shown, headBone + CVector(0.0f, 0.0f, 0.75f)), kSky, "above the face");
}

}  // namespace
