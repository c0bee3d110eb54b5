// The game's level load on its own sample data folder reads the folder's mission script and starts
// it; game frames then run its threads. The main thread makes the player, parks two saloons and
// puts the courier's contact on the radar; a player who steps into the contact's marker starts the
// courier run, which loads into the mission part, shows its title and brief and marks the taxi it
// names; in the taxi, the drop point goes on the radar with the pager's message and the countdown;
// stopping there passes the run (money, statistics), while a wrecked taxi or the time run out fail
// it with their reasons and the contact offers it again.
#include <gtest/gtest.h>

#include <string>

#include "core/Timer.h"
#include "frontend/Messages.h"
#include "frontend/Pager.h"
#include "frontend/ScreenCountdown.h"
#include "gameplay/Stats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "frontend/Radar.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "platform/os/Os.h"
#include "core/Pools.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "script/TheScripts.h"
#include "support/GameFixture.h"
#include "support/SampleCourier.h"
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

    // A blip of the handle is on the radar.
    static bool BlipShown(int32_t handle)
    {
        const int32_t slot = CRadar::SlotOfBlipHandle(handle);
        return slot >= 0 && CRadar::blips[slot].inUse != 0;
    }

    void StartTheCourierRun();
    void TakeTheTaxi();

    test::AssembledScript mScript;
};

// The run's start by the contact's marker, common to the tests below: the run loaded, its title
// and brief shown, the named taxi made across the road and marked on the radar.
void SampleCityScriptTest::StartTheCourierRun()
{
    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    PlayFor(1000);
    ASSERT_FALSE(CTheScripts::IsPlayerOnMission()) << "the run waits for its contact";
    EXPECT_EQ(Global("courierRuns"), 0);
    const int32_t contact = CRadar::SlotOfBlipHandle(Global("contactBlip"));
    ASSERT_GE(contact, 0);
    EXPECT_EQ(CRadar::blips[contact].type, BLIP_COORD);
    EXPECT_FLOAT_EQ(CRadar::blips[contact].worldPosition.x, test::kCourierContact.x);
    EXPECT_FLOAT_EQ(CRadar::blips[contact].worldPosition.y, test::kCourierContact.y);

    test::StepIntoCourierContact();
    PlayFor(1000);
    EXPECT_EQ(Global("courierRuns"), 1);
    ASSERT_EQ(CTheScripts::missionLoaded, 1);
    EXPECT_TRUE(CTheScripts::IsPlayerOnMission());
    EXPECT_FALSE(BlipShown(Global("contactBlip"))) << "the contact's blip goes while the run is on";
    EXPECT_EQ(CMessages::bigMessages[1][0].text, CTextTable::Get("COURIER"));
    EXPECT_EQ(CMessages::briefs[0].text, CTextTable::Get("COUR_CR"));
    CVehicle* taxi = test::CourierTaxi(mScript);
    ASSERT_NE(taxi, nullptr);
    EXPECT_EQ(taxi->modelIndex, sample::kTaxiId);
    const int32_t blip = CRadar::SlotOfBlipHandle(Global("courierBlip"));
    ASSERT_GE(blip, 0);
    EXPECT_EQ(CRadar::blips[blip].type, BLIP_CAR);
    EXPECT_EQ(CScreenCountdown::timerVariable, 0) << "no countdown before the player is in the taxi";
}

// In the taxi: the drop on the radar, the pager's message and 60 s on the countdown.
void SampleCityScriptTest::TakeTheTaxi()
{
    CVehicle* taxi = test::CourierTaxi(mScript);
    ASSERT_NE(taxi, nullptr);
    test::SeatPlayerAtWheel(taxi);
    PlayFor(200);
    const int32_t blip = CRadar::SlotOfBlipHandle(Global("courierBlip"));
    ASSERT_GE(blip, 0);
    EXPECT_EQ(CRadar::blips[blip].type, BLIP_COORD);
    EXPECT_FLOAT_EQ(CRadar::blips[blip].worldPosition.x, test::kCourierDrop.x);
    EXPECT_FLOAT_EQ(CRadar::blips[blip].worldPosition.y, test::kCourierDrop.y);
    EXPECT_EQ(CScreenCountdown::timerVariable, mScript.Global("courierTime"));
    EXPECT_GT(Global("courierTime"), 59000);
    EXPECT_EQ(CPager::entries[0].text, CTextTable::Get("COUR_PG"));
    EXPECT_EQ(CMessages::briefs[0].text, CTextTable::Get("COUR_GO"));
}

TEST_F(SampleCityScriptTest, TheCourierRunIsOfferedAtItsContactAndPassedAtTheDropInTheTaxi)
{
    ASSERT_NO_FATAL_FAILURE(StartTheCourierRun());
    for (const test::StagedTrace& trace : TakeTraces())
        EXPECT_EQ(trace.text.find("main.scm"), std::string::npos) << trace.text;
    EXPECT_EQ(CTheScripts::numMissions, 3);  // the courier run, the stake-out and the chase
    EXPECT_EQ(CTheScripts::onMissionFlag, mScript.Global("onMission"));
    EXPECT_EQ(CTheScripts::contacts[0].flagOffset, mScript.Global("courierFlag"));
    EXPECT_EQ(CTheScripts::contacts[0].baseTextNumber, 100);
    // The two parked saloons of the new game stand at the west kerb.
    for (const char* parked : {"parkedNorth", "parkedSouth"}) {
        const CVehicle* car = CPools::GetVehicle(static_cast<PoolHandle>(Global(parked)));
        ASSERT_NE(car, nullptr) << parked;
        EXPECT_EQ(car->modelIndex, sample::kSaloonId);
        EXPECT_NEAR(car->matrix.GetPosition().x, -52.5f, 0.1f);
    }
    ASSERT_NO_FATAL_FAILURE(TakeTheTaxi());

    const int32_t money = gPlayers[0].money;
    const int32_t passed = CStats::missionsPassed;
    const int32_t progress = CStats::progressMade;
    test::ParkVehicleAt(test::CourierTaxi(mScript), test::kCourierDrop.x, test::kCourierDrop.y);
    PlayFor(3000);
    EXPECT_EQ(Global("courierPassed"), 1);
    EXPECT_EQ(Global("courierResult"), 1);
    EXPECT_FALSE(CTheScripts::IsPlayerOnMission());
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    EXPECT_EQ(CMessages::bigMessages[0][0].text, CTextTable::Get("M_PASS"));
    EXPECT_EQ(CMessages::briefs[0].text, CTextTable::Get("COUR_PD"));
    EXPECT_EQ(CMessages::briefs[0].numbers[0], 1000);
    EXPECT_EQ(gPlayers[0].money, money + 1000);
    EXPECT_EQ(CStats::missionsPassed, passed + 1);
    EXPECT_EQ(CStats::progressMade, progress + 1);
    EXPECT_EQ(std::string(CStats::lastMissionPassedName, 7), "COURIER");
    EXPECT_EQ(CScreenCountdown::timerVariable, 0) << "the countdown is cleared";
    EXPECT_FALSE(BlipShown(Global("courierBlip")));

    // Passed once, it is offered no more: its contact stays off the radar.
    test::StepIntoCourierContact();
    PlayFor(2000);
    EXPECT_EQ(Global("courierRuns"), 1);
    EXPECT_FALSE(BlipShown(Global("contactBlip")));
    EXPECT_GE(Global("minutes"), 6);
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

// The two ways the run fails, each saying why: the time run out, and the taxi wrecked. Either way
// the money and the statistics stay, the countdown goes and the contact offers the run again.
TEST_F(SampleCityScriptTest, TheCourierRunFailsWhenTheTimeRunsOutOrTheTaxiIsWreckedAndIsOfferedAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartTheCourierRun());
    ASSERT_NO_FATAL_FAILURE(TakeTheTaxi());
    const int32_t money = gPlayers[0].money;
    const int32_t passed = CStats::missionsPassed;
    // Standing still in the taxi where it was: the countdown runs down (by the frames' whole
    // milliseconds, a little slower than the clock).
    PlayFor(63000);
    EXPECT_EQ(Global("courierResult"), 3);
    EXPECT_EQ(Global("courierPassed"), 0);
    EXPECT_EQ(Global("courierFails"), 1);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    EXPECT_EQ(CMessages::bigMessages[0][0].text, CTextTable::Get("M_FAIL"));
    EXPECT_EQ(CMessages::briefs[0].text, CTextTable::Get("COUR_FT"));
    EXPECT_EQ(gPlayers[0].money, money);
    EXPECT_EQ(CStats::missionsPassed, passed);
    EXPECT_EQ(CScreenCountdown::timerVariable, 0);
    EXPECT_TRUE(BlipShown(Global("contactBlip"))) << "offered again";

    // Again, on foot into the marker: a new taxi; wrecked, the run fails for that.
    gPlayers[0].ped->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, gPlayers[0].ped->m_pVehicle);
    PlayFor(3000);
    ASSERT_FALSE(gPlayers[0].ped->m_bInVehicle);
    test::StepIntoCourierContact();
    PlayFor(1000);
    ASSERT_EQ(Global("courierRuns"), 2);
    CVehicle* taxi = test::CourierTaxi(mScript);
    ASSERT_NE(taxi, nullptr);
    // Out of the marker first, or the contact would offer the run again at once.
    gPlayers[0].ped->MoveTo(test::kCourierContact.x, test::kCourierContact.y - 10.0f, test::kCourierContact.z);
    taxi->status = STATUS_WRECKED;
    PlayFor(1000);
    EXPECT_EQ(Global("courierResult"), 2);
    EXPECT_EQ(Global("courierFails"), 2);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
    EXPECT_EQ(CMessages::briefs[0].text, CTextTable::Get("COUR_FW"));
    EXPECT_TRUE(BlipShown(Global("contactBlip")));
}

}  // namespace
