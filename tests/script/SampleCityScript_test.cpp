// The game's level load on its own sample data folder reads the folder's mission script and starts
// it; game frames then run its threads: the main thread offers the courier run, which loads into
// the mission part, shows its title, briefs and blip, is passed after three drops and hands the
// mission flag back.
#include <gtest/gtest.h>

#include <string>

#include "core/Timer.h"
#include "frontend/Messages.h"
#include "frontend/Radar.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "platform/os/Os.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "script/TheScripts.h"
#include "support/GameFixture.h"
#include "support/ScriptAssembler.h"
#include "world/LiftBridge.h"

namespace {

class SampleCityScriptTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(test::AssembleScript(sample::SampleMainScript(), mScript, error)) << error;
        // As the program starts: the disc reader, without which the streamer's reads fail and
        // hold the game as a disc error would.
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        CTimer::Initialise();  // as the core set-up starts it: running, at normal speed
        TakeTraces();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        GameFixture::TearDown();
    }

    int32_t Global(const char* name) const
    {
        return CScriptThread::ReadCell(CTheScripts::scriptSpace + mScript.Global(name));
    }

    // Game frames of 50 ms until the game time has moved on by `ms`.
    static void PlayFor(uint32_t ms)
    {
        const uint32_t end = CTimer::timeInMilliseconds + ms;
        for (uint32_t frame = 0; frame < ms / 10 && CTimer::timeInMilliseconds < end; frame++) {
            os::AdvanceNullTime(50);
            RunGameFrame(false);
        }
        ASSERT_GE(CTimer::timeInMilliseconds, end);
    }

    test::AssembledScript mScript;
};

TEST_F(SampleCityScriptTest, TheLevelLoadStartsTheScriptAndTheCourierRunIsPassed)
{
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    for (const test::StagedTrace& trace : TakeTraces())
        EXPECT_EQ(trace.text.find("main.scm"), std::string::npos) << trace.text;
    ASSERT_TRUE(CTheScripts::IsScriptLoaded());
    EXPECT_EQ(CTheScripts::numMissions, 3);  // the courier run, the stake-out and the chase
    // The load's one pass: the main thread has named itself, declared the flags and started
    // the clock keeper.
    ASSERT_NE(CTheScripts::activeThreads, nullptr);
    EXPECT_EQ(CTheScripts::onMissionFlag, mScript.Global("onMission"));
    EXPECT_EQ(CTheScripts::contacts[0].flagOffset, mScript.Global("courierFlag"));
    EXPECT_EQ(CTheScripts::contacts[0].baseTextNumber, 100);

    PlayFor(1000);
    EXPECT_EQ(Global("courierRuns"), 1);
    EXPECT_EQ(CTheScripts::missionLoaded, 1);
    EXPECT_TRUE(CTheScripts::IsPlayerOnMission());
    // The run's title shows, and its drop point is on the radar.
    EXPECT_EQ(CMessages::bigMessages[1][0].text, CTextTable::Get("COURIER"));
    const int32_t blip = CRadar::SlotOfBlipHandle(Global("courierBlip"));
    ASSERT_GE(blip, 0);
    EXPECT_EQ(CRadar::blips[blip].type, BLIP_COORD);
    EXPECT_EQ(CRadar::blips[blip].worldPosition, CVector(-50.0f, -160.0f, 3.0f));

    PlayFor(4000);
    EXPECT_EQ(Global("courierPassed"), 1);
    // Each drop was told, the last one newest among the briefs; the blip is gone and the pass shows.
    EXPECT_EQ(CMessages::previousBriefs[0].text, CTextTable::Get("COUR_DR"));
    EXPECT_EQ(CMessages::previousBriefs[0].numbers[0], 3);
    EXPECT_EQ(CMessages::previousBriefs[1].numbers[0], 2);
    EXPECT_EQ(CMessages::previousBriefs[2].numbers[0], 1);
    EXPECT_EQ(CRadar::blips[blip].inUse, 0);
    EXPECT_EQ(CMessages::bigMessages[0][0].text, CTextTable::Get("M_PASS"));
    EXPECT_EQ(Global("courierRuns"), 1);  // offered no more once passed
    EXPECT_FALSE(CTheScripts::IsPlayerOnMission());
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    EXPECT_GE(Global("minutes"), 4);
    int active = 0;
    for (CScriptThread* thread = CTheScripts::activeThreads; thread != nullptr; thread = thread->next)
        active++;
    EXPECT_EQ(active, 2);  // the main thread and the clock keeper
    for (const test::StagedTrace& trace : TakeTraces())
        EXPECT_EQ(trace.text.find("Script "), std::string::npos) << trace.text;
    ASSERT_NE(CLiftBridge::liftSection, nullptr);
    CGame::Shutdown();
    // The bridge's pieces went with the level's buildings: no frame may reach them now.
    EXPECT_EQ(CLiftBridge::liftSection, nullptr);
    EXPECT_EQ(CLiftBridge::counterweight, nullptr);
    // Nor may the script: its threads and tables went with the level, so a frame after it runs
    // none of them.
    EXPECT_EQ(CTheScripts::activeThreads, nullptr);
    EXPECT_FALSE(CTheScripts::IsScriptLoaded());
    os::AdvanceNullTime(50);
    RunGameFrame(false);
    EXPECT_EQ(CTheScripts::threadsRun, 0);
    EXPECT_EQ(CTheScripts::commandsExecuted, 0);
}

}  // namespace
