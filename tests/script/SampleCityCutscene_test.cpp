// The sample city's cutscene played through the game's frames on its own data folder, as the
// mission script will play it: its clips bind to the player's and the officer's models, the
// player walks up to the officer by the clip's root motion, the talking head sits on the player's
// head bone and talks, the camera flies its path from the origin until the path ends, and the
// delete gives the game back.
#include <gtest/gtest.h>

#include <string>

#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "camera/Camera.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Hierarchy.h"
#include "platform/kit/Skin.h"
#include "platform/os/Os.h"
#include "render/KitHelpers.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "shell/EnginePlugins.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "script/TheScripts.h"
#include "sampledata/Script.h"
#include "support/GameFixture.h"
#include "support/ScriptAssembler.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

class SampleCityCutsceneTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        // The kit starts with the game's plug-ins, as the game's engine start attaches them.
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        CTimer::Initialise();
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        for (int32_t id : {sample::kPlayerPedId, sample::kCopPedId, sample::kCutsceneHeadId})
            CModelStreamer::QueueModelLoad(id, 0x01);
        CModelStreamer::FlushModelRequests(false);
        TakeTraces();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        GameFixture::TearDown();
    }

    // Game frames of 50 ms for `ms` of game time.
    static void PlayFor(uint32_t ms)
    {
        for (uint32_t played = 0; played < ms; played += 50) {
            os::AdvanceNullTime(50);
            RunGameFrame(false);
        }
    }
};

TEST_F(SampleCityCutsceneTest, TheStakeOutPlaysFromItsArchiveToTheEndOfItsPath)
{
    CCutsceneDirector::LoadCutscene("B1_STAKE");
    ASSERT_EQ(CCutsceneDirector::clipsLoaded, 1);
    for (const char* clip : {"player", "cop"}) {
        const CClipInstance* bound = CCutsceneDirector::clipGroup.FindTemplateByName(clip);
        ASSERT_NE(bound, nullptr) << clip;
        EXPECT_GT(bound->boneCount, 0) << clip;
    }
    CCutsceneActor* player = CCutsceneDirector::CreateActor(sample::kPlayerPedId);
    CCutsceneActor* cop = CCutsceneDirector::CreateActor(sample::kCopPedId);
    ASSERT_TRUE(player && cop);
    CCutsceneDirector::SetActorClip("player", player);
    CCutsceneDirector::SetActorClip("cop", cop);
    CCutsceneHeadActor* face = CCutsceneDirector::CreateHeadActor(sample::kCutsceneHeadId, player);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->headFrame, nullptr);
    CCutsceneDirector::SetHeadAnim("PLAYER", face);
    kit::Hierarchy* skeleton = kit::AtomicGetSkinHierarchy(GetFirstAtomic(static_cast<kit::Clump*>(face->renderObject)));
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->animation, nullptr);

    // A street corner of the city, at the pavement's height.
    const CVector origin(sample::kBlockPitch * 0.5f, sample::kBlockPitch * 0.5f, sample::kKerbHeight);
    CCutsceneDirector::origin = origin;
    CCutsceneDirector::startState = 1;
    PlayFor(50);
    ASSERT_EQ(CCutsceneDirector::running, 1);
    EXPECT_TRUE(!player->entryInfo.IsEmpty() && !cop->entryInfo.IsEmpty());
    const CVector start = player->matrix.GetPosition();
    EXPECT_NEAR(start.x, origin.x, 1e-3f);
    EXPECT_NEAR(start.y, origin.y - 4.0f, 0.2f);
    EXPECT_NEAR(start.z, origin.z + 1.0f, 1e-3f);

    // Three seconds on, the walk has ended 1.2 short of the officer; the face rides the head.
    PlayFor(3100);
    EXPECT_EQ(TheCamera.GetActiveView().mode, CutscenePath);
    EXPECT_NEAR(player->matrix.GetPosition().y, origin.y - 1.2f, 0.05f);
    EXPECT_NEAR(player->matrix.GetPosition().x, origin.x, 1e-3f);
    const kit::Matrix* head = kit::FrameGetWorldMatrix(face->headFrame);
    EXPECT_NEAR(face->matrix.GetPosition().x, head->pos.x, 1e-4f);
    EXPECT_NEAR(face->matrix.GetPosition().z, head->pos.z, 1e-4f);
    EXPECT_GT(face->matrix.GetPosition().z, player->matrix.GetPosition().z + 0.5f);
    EXPECT_GT(skeleton->animationTime, 0.0f);
    EXPECT_FALSE(CCutsceneDirector::HasFinished());
    const int32_t ms = CCutsceneDirector::GetTimeMs();
    EXPECT_GT(ms, 3000);
    EXPECT_LT(ms, 3300);
    // The camera is on its path, 4 to 6 units from the pair, in front of the origin.
    const CVector toCamera = TheCamera.GetPosition() - origin;
    EXPECT_GT(toCamera.Magnitude(), 3.0f);
    EXPECT_LT(toCamera.Magnitude(), 7.0f);
    EXPECT_LT(toCamera.y, 0.0f);

    // The path lasts six seconds.
    PlayFor(3000);
    EXPECT_TRUE(CCutsceneDirector::HasFinished());
    CCutsceneDirector::DeleteLoadedCutscene();
    EXPECT_EQ(CCutsceneDirector::running, 0);
    // None of the cutscene's objects is left (the map's objects near by live as the population
    // keeps them).
    int cutsceneObjects = 0;
    CPools::CObjectPool* objects = CPools::GetObjectPool();
    for (int32_t i = 0; i < objects->GetSize(); i++) {
        const CObject* object = objects->GetSlot(i);
        cutsceneObjects += object && object->creationKind == OBJECT_KIND_CUTSCENE;
    }
    EXPECT_EQ(cutsceneObjects, 0);
    PlayFor(100);
    EXPECT_NE(TheCamera.GetActiveView().mode, CutscenePath);
}

// The sample script's stake-out: a player at the corner while no mission runs gets mission 1,
// which loads the cutscene, makes the player, the officer and the talking face in it, starts it,
// watches its time until the camera's path ends and clears it, giving the game back.
TEST_F(SampleCityCutsceneTest, TheSampleScriptPlaysTheStakeOutFromLoadToClear)
{
    test::AssembledScript script;
    std::string error;
    ASSERT_TRUE(test::AssembleScript(sample::SampleMainScript(), script, error)) << error;
    const auto global = [&script](const char* name) {
        return CScriptThread::ReadCell(CTheScripts::scriptSpace + script.Global(name));
    };
    ASSERT_TRUE(CTheScripts::IsScriptLoaded());
    CPlayerPed* ped = gPlayers[0].ped;
    ASSERT_NE(ped, nullptr);
    ped->MoveTo(50.0f, 50.0f, 1.0f);

    PlayFor(1000);
    ASSERT_EQ(CCutsceneDirector::loaded, 1);
    EXPECT_EQ(CCutsceneDirector::running, 1);
    EXPECT_EQ(global("onMission"), 1);
    EXPECT_EQ(global("courierRuns"), 0) << "the stake-out came first";
    EXPECT_EQ(CCutsceneDirector::actorCount, 3);
    EXPECT_EQ(CCutsceneDirector::origin, CVector(50.0f, 50.0f, 1.125f)) << "the offset, raised by 1 as it starts";
    for (const char* name : {"stakePlayer", "stakeCop", "stakeFace"}) {
        CObject* object = CPools::GetObject(static_cast<PoolHandle>(global(name)));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_FALSE(object->entryInfo.IsEmpty()) << name << " stands in the world";
    }
    EXPECT_GT(global("stakeTime"), 0);
    EXPECT_LT(global("stakeTime"), 1000);

    PlayFor(6000);
    EXPECT_EQ(CCutsceneDirector::loaded, 0);
    EXPECT_EQ(CCutsceneDirector::running, 0);
    EXPECT_EQ(global("stakeSeen"), 1);
    EXPECT_GE(global("stakeTime"), 5500);
    EXPECT_EQ(CPools::GetObject(static_cast<PoolHandle>(global("stakePlayer"))), nullptr);
    EXPECT_NE(TheCamera.GetActiveView().mode, CutscenePath);
}

}  // namespace
