// Death and arrest: the player becomes wasted or busted, the screen fades out at 2048 ms, and at
// 4096 ms the fee or fine is charged, the weapons taken, the clock moved on 12 hours and the player
// put back at the nearest restart point, with the fade in unless the script does it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Clock.h"
#include "gameplay/EventList.h"
#include "gameplay/GarageWorld.h"
#include "gameplay/PlayerRespawn.h"
#include "gameplay/Restart.h"
#include "gameplay/Stats.h"
#include "vehicles/PathGraph.h"
#include "world/ZoneSet.h"

namespace {

// Drives the player's respawn through a timer moved by hand and checks what comes of it in the
// player's record, the ped, the clock and the fades asked for. The fixture hooks the respawn code
// up to small functions that write into one shared record, renewed before each test. A test puts
// the player in a state of a chosen age, steps the time past a mark, and reads the results. Every
// step runs one update, so what happens depends on which marks lie between the previous time and
// the new one.
struct RespawnCalls
{
    struct Fade
    {
        float seconds;
        int16_t direction;
        uint8_t shade;  // the red of the colour set last before it
    };
    std::vector<Fade> fades;
    // Starts at a value no test expects, so a fade begun before any colour was set shows up as 77.
    // It then carries over from one fade to the next.
    uint8_t shade = 77;
    int32_t messageClears = 0;
    int32_t spaceClears = 0;
    int32_t cameraResets = 0;
    int32_t blurOffs = 0;
    bool cutscene = false;
};
RespawnCalls gRespawnCalls;

class RespawnTest : public test::GarageWorld
{
protected:
    // Far above the longest age a test gives a state, so that the unsigned subtraction in Leave
    // can't wrap: 200000 - 4086 is 195914.
    static constexpr uint32_t kStart = 200000;

    void SetUp() override
    {
        GarageWorld::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked about here before building on a world that didn't start.
        if (HasFatalFailure())
            return;
        CZoneSet::Init();
        // The two zones meet at x = 0, level 1 to the west and level 2 to the east, so a player's
        // x decides his level.
        CZoneSet::CreateZone("IND_ZON", 0, -2000.0f, -2000.0f, -100.0f, 0.0f, 2000.0f, 100.0f, 1);
        CZoneSet::CreateZone("COM_ZON", 0, 0.0f, -2000.0f, -100.0f, 2000.0f, 2000.0f, 100.0f, 2);
        CPathGraph::Init();
        CRestart::Initialise();
        CEventList::Initialise();
        CClock::Initialise(1000);
        gRespawnCalls = RespawnCalls();
        CPlayerRespawnLinks links;
        // Read at the moment of the call, so a test can start and stop the cutscene between two
        // steps.
        links.isCutsceneRunning = [] { return gRespawnCalls.cutscene; };
        links.setFadeColour = [](uint8_t red, uint8_t, uint8_t) { gRespawnCalls.shade = red; };
        // The shade is copied as the fade starts. A colour set only afterwards would leave the old
        // shade in this entry.
        links.startFade = [](float seconds, int16_t direction) {
            gRespawnCalls.fades.push_back({seconds, direction, gRespawnCalls.shade});
        };
        links.motionBlurOff = [] { gRespawnCalls.blurOffs++; };
        links.resetCameraHeadingBehindPlayer = [] { gRespawnCalls.cameraResets++; };
        links.clearMessages = [] { gRespawnCalls.messageClears++; };
        links.clearSpaceForMissionEntity = [](const CVector&, CEntity*) { gRespawnCalls.spaceClears++; };
        CPlayerRespawn::SetLinks(links);
        CTimer::timeInMilliseconds = CTimer::previousTimeInMilliseconds = kStart;
    }

    void TearDown() override
    {
        // Empty links replace the recording ones, so nothing outside this fixture writes into the
        // record.
        CPlayerRespawn::SetLinks(CPlayerRespawnLinks{});
        CClock::Shutdown();
        CEventList::Shutdown();
        CRestart::Shutdown();
        CPathGraph::Shutdown();
        CZoneSet::Shutdown();
        GarageWorld::TearDown();
    }

    // The player's state as it was `ago` ms before now.
    static void Leave(uint8_t state, uint32_t ago)
    {
        gPlayers[0].gameState = state;
        gPlayers[0].gameStateTime = CTimer::timeInMilliseconds - ago;
    }
    // One respawn update `ms` after the last.
    static void Step(uint32_t ms)
    {
        // The old time has to be saved before the clock moves: the update must see both ends of
        // the step to tell that a mark was passed in it.
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds += ms;
        CPlayerRespawn::Update();
    }
    // From the state to the restart in one update.
    static void Restart(uint8_t state)
    {
        // With the restart at 4096 ms the state is 4086 ms old before the step and 4106 after it,
        // so one update crosses the mark. The fade-out mark at 2048 lies behind both ends, which
        // is why tests using this helper see no fade out, only the fade in.
        Leave(state, CPlayerRespawn::kRestartTime - 10);
        Step(20);
    }
};

TEST_F(RespawnTest, ADeadOrArrestedPlayerPedMakesThePlayerWastedOrBusted)
{
    struct Case
    {
        ePedState pedState;
        uint8_t gameState;
    } cases[] = {{PED_DEAD, PLAYERSTATE_WASTED}, {PED_BEING_ARRESTED, PLAYERSTATE_BUSTED}, {PED_IDLE, PLAYERSTATE_PLAYING}};
    for (const Case& c : cases) {
        // The case before may have left the player wasted or busted, and the change is looked for
        // from the playing state.
        gPlayers[0].gameState = PLAYERSTATE_PLAYING;
        mPlayer->m_nPedState = c.pedState;
        gRespawnCalls.cutscene = true;
        Step(20);
        EXPECT_EQ(gPlayers[0].gameState, PLAYERSTATE_PLAYING) << "nothing while a cutscene runs";
        gRespawnCalls.cutscene = false;
        // The ped's state has not changed since the held-back step, so the cutscene only delays
        // the change and does not lose it.
        Step(20);
        EXPECT_EQ(gPlayers[0].gameState, c.gameState) << c.pedState;
        if (c.gameState != PLAYERSTATE_PLAYING) {
            // The state's age counts from the update that noticed the ped, and the fade and
            // restart marks are measured from there.
            EXPECT_EQ(gPlayers[0].gameStateTime, CTimer::timeInMilliseconds);
        }
    }
}

TEST_F(RespawnTest, TheScreenFadesOutAfter2048msAndInAgainAtTheRestart)
{
    struct Case
    {
        uint8_t state;
        uint8_t shade;
    } cases[] = {{PLAYERSTATE_WASTED, 200}, {PLAYERSTATE_BUSTED, 0}, {PLAYERSTATE_FINISHED, 0}};
    for (const Case& c : cases) {
        gRespawnCalls.fades.clear();
        Leave(c.state, 0);
        // 8 ms short of the mark, so there must be no fade yet.
        Step(2040);
        EXPECT_TRUE(gRespawnCalls.fades.empty());
        Step(20);  // 2060: past 2048
        ASSERT_EQ(gRespawnCalls.fades.size(), 1u);
        EXPECT_EQ(gRespawnCalls.fades[0].seconds, 2.0f);
        EXPECT_EQ(gRespawnCalls.fades[0].direction, 0);
        EXPECT_EQ(gRespawnCalls.fades[0].shade, c.shade);
        Step(2000);  // 4060: waiting
        EXPECT_EQ(gPlayers[0].gameState, c.state);
        EXPECT_EQ(gRespawnCalls.fades.size(), 1u);
        // The step from 4060 to 4100 crosses 4096.
        Step(40);  // 4100: back
        EXPECT_EQ(gPlayers[0].gameState, PLAYERSTATE_PLAYING);
        ASSERT_EQ(gRespawnCalls.fades.size(), 2u);
        EXPECT_EQ(gRespawnCalls.fades[1].seconds, 4.0f);
        EXPECT_EQ(gRespawnCalls.fades[1].direction, 1);
        EXPECT_EQ(gRespawnCalls.fades[1].shade, c.shade);
    }
    // Unlike the fades, these counts are not cleared between cases: one for each of the three.
    EXPECT_EQ(gRespawnCalls.messageClears, 3);
    EXPECT_EQ(gRespawnCalls.blurOffs, 3);
}

TEST_F(RespawnTest, AClearedFadeInFlagLeavesTheScreenFadedOnceForItsKind)
{
    CRestart::fadeInAfterNextDeath = false;
    // An arrest must neither obey nor use up the flag meant for the next death.
    Restart(PLAYERSTATE_BUSTED);
    EXPECT_EQ(gRespawnCalls.fades.size(), 1u);  // the arrest fades in
    gRespawnCalls.fades.clear();
    Restart(PLAYERSTATE_WASTED);
    EXPECT_TRUE(gRespawnCalls.fades.empty());
    // The restart that skipped its fade sets the flag again, so the following death fades in as
    // usual.
    EXPECT_TRUE(CRestart::fadeInAfterNextDeath);
    Restart(PLAYERSTATE_WASTED);
    EXPECT_EQ(gRespawnCalls.fades.size(), 1u);
    gRespawnCalls.fades.clear();
    CRestart::fadeInAfterNextArrest = false;
    Restart(PLAYERSTATE_BUSTED);
    EXPECT_TRUE(gRespawnCalls.fades.empty());
    EXPECT_TRUE(CRestart::fadeInAfterNextArrest);
}

// A death costs a flat 1000, even at wanted level 3. Fines go by level: 100 at levels 0 and 1,
// then 200, 400, 600, 900 and 1500. Money stops at zero, so 1000 less a fine of 1500 leaves 0. A
// waived death keeps money and weapons, a waived arrest only the money.
TEST_F(RespawnTest, FeesAndFinesByWantedLevelWithTheWaivers)
{
    struct Case
    {
        const char* what;
        uint8_t state;
        int32_t wantedLevel;
        int32_t money;
        bool waiver;
        int32_t moneyAfter;
        bool weaponsTaken;
    } cases[] = {
        {"death", PLAYERSTATE_WASTED, 3, 5000, false, 4000, true},
        {"death with too little money", PLAYERSTATE_WASTED, 0, 300, false, 0, true},
        {"death waived", PLAYERSTATE_WASTED, 0, 5000, true, 5000, false},
        {"arrest at level 0", PLAYERSTATE_BUSTED, 0, 5000, false, 4900, true},
        {"arrest at level 1", PLAYERSTATE_BUSTED, 1, 5000, false, 4900, true},
        {"arrest at level 2", PLAYERSTATE_BUSTED, 2, 5000, false, 4800, true},
        {"arrest at level 3", PLAYERSTATE_BUSTED, 3, 5000, false, 4600, true},
        {"arrest at level 4", PLAYERSTATE_BUSTED, 4, 5000, false, 4400, true},
        {"arrest at level 5", PLAYERSTATE_BUSTED, 5, 5000, false, 4100, true},
        {"arrest at level 6", PLAYERSTATE_BUSTED, 6, 5000, false, 3500, true},
        {"arrest at level 6 with 1000", PLAYERSTATE_BUSTED, 6, 1000, false, 0, true},
        {"arrest waived: free, but the weapons go", PLAYERSTATE_BUSTED, 6, 1000, true, 1000, true},
        {"restart without penalty", PLAYERSTATE_FINISHED, 6, 1000, false, 1000, false},
    };
    for (const Case& c : cases) {
        gPlayers[0].money = c.money;
        gPlayers[0].keepWeaponsAfterDeath = c.waiver && c.state == PLAYERSTATE_WASTED;
        gPlayers[0].keepWeaponsAfterArrest = c.waiver && c.state == PLAYERSTATE_BUSTED;
        mPlayer->m_Wanted.level = c.wantedLevel;
        // Given anew for each row, since the row before may have taken it. The assertion after it
        // makes sure there is a weapon to lose.
        mPlayer->GiveWeapon(WEAPONTYPE_COLT45, 30);
        ASSERT_TRUE(mPlayer->HoldsWeapon(WEAPONTYPE_COLT45));
        Restart(c.state);
        EXPECT_EQ(gPlayers[0].money, c.moneyAfter) << c.what;
        EXPECT_EQ(mPlayer->HoldsWeapon(WEAPONTYPE_COLT45), !c.weaponsTaken) << c.what;
        // A waiver serves for one restart. These two checks tell most in the waived rows, as the
        // flags are already clear in the others.
        EXPECT_EQ(gPlayers[0].keepWeaponsAfterDeath, 0) << c.what;
        EXPECT_EQ(gPlayers[0].keepWeaponsAfterArrest, 0) << c.what;
        EXPECT_EQ(mPlayer->m_Wanted.level, 0) << c.what;
    }
}

TEST_F(RespawnTest, ADeathAt2330ComesBackAt1130WithADayPassed)
{
    CClock::SetGameClock(23, 30);
    // The count is compared with its value beforehand, so the test doesn't depend on where it
    // starts.
    const int32_t days = CStats::daysPassed;
    Restart(PLAYERSTATE_WASTED);
    EXPECT_EQ(CClock::gameHours, 11);
    EXPECT_EQ(CClock::gameMinutes, 30);
    EXPECT_EQ(CStats::daysPassed, days + 1);
    // An arrest at 08:15 passes no midnight; a restart without penalty passes no time.
    CClock::SetGameClock(8, 15);
    Restart(PLAYERSTATE_BUSTED);
    EXPECT_EQ(CClock::gameHours, 20);
    EXPECT_EQ(CStats::daysPassed, days + 1);
    Restart(PLAYERSTATE_FINISHED);
    EXPECT_EQ(CClock::gameHours, 20);
    EXPECT_EQ(CClock::gameMinutes, 15);
}

TEST_F(RespawnTest, ThePlayerComesBackAtTheRestartPointOfHisKindHealedAndOutOfHisCar)
{
    // Seen from x = -10 this hospital is about 92 units away and the next about 112, so level and
    // distance both pick the first.
    CRestart::AddHospitalRestartPoint(CVector(-100.0f, 20.0f, 3.0f), 90.0f);
    CRestart::AddHospitalRestartPoint(CVector(100.0f, 20.0f, 3.0f), 180.0f);
    CRestart::AddPoliceRestartPoint(CVector(-50.0f, -50.0f, 2.0f), 270.0f);
    CRestart::overridePoliceLevel = 2;
    CCar* car = Car(CVector(-10.0f, 0.0f, 1.0f), kCarModel, VEHICLE_CREATION_MISSION);
    Seat(car);
    // Health, armour and stamina all start away from the values expected after the restart, so
    // each check needs a real change.
    mPlayer->m_fHealth = 0.0f;
    mPlayer->m_fArmour = 50.0f;
    mPlayer->m_fCurrentStamina = -100.0f;
    Restart(PLAYERSTATE_WASTED);  // at x -10, level 1: its hospital
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(car->status, STATUS_ABANDONED);
    EXPECT_FALSE(mPlayer->m_bInVehicle);
    EXPECT_EQ(mPlayer->m_pVehicle, nullptr);
    const CVector at = mPlayer->matrix.GetPosition();
    EXPECT_FLOAT_EQ(at.x, -100.0f);
    // The player is put one unit above the restart point: 3 becomes 4.
    EXPECT_FLOAT_EQ(at.z, 4.0f);
    // Restart points hold degrees, the ped radians: 90 becomes half of pi.
    EXPECT_FLOAT_EQ(mPlayer->m_fHeading, 3.14159265f / 2.0f);
    EXPECT_NEAR(mPlayer->matrix.forward.x, -1.0f, 1e-5f);  // heading 90 faces -x
    EXPECT_FLOAT_EQ(mPlayer->m_fHealth, 100.0f);
    EXPECT_FLOAT_EQ(mPlayer->m_fArmour, 0.0f);
    EXPECT_FLOAT_EQ(mPlayer->m_fCurrentStamina, mPlayer->m_fMaxStamina);
    EXPECT_EQ(gRespawnCalls.spaceClears, 1);
    EXPECT_EQ(gRespawnCalls.cameraResets, 1);
    EXPECT_EQ(CPad::ForIndex(0)->DisabledFlags, 0);
    EXPECT_EQ(CRestart::overridePoliceLevel, 0);  // cleared by the death too

    // The expectation above doesn't stop the test when it fails, so the override is cleared here
    // to keep the arrest independent of it.
    CRestart::overridePoliceLevel = 0;
    Restart(PLAYERSTATE_BUSTED);
    // The hospitals lie at y = 20, so y alone shows that the police point was used.
    EXPECT_FLOAT_EQ(mPlayer->matrix.GetPosition().y, -50.0f);
}

TEST_F(RespawnTest, WithoutHospitalsThePlayerComesBackAtTheNearestFootpathNodeOrWhereHeIs)
{
    Walk(CVector(30.0f, 40.0f, 1.0f));
    Restart(PLAYERSTATE_WASTED);  // no node either
    EXPECT_FLOAT_EQ(mPlayer->matrix.GetPosition().x, 30.0f);
    EXPECT_FLOAT_EQ(mPlayer->matrix.GetPosition().y, 40.0f);
    EXPECT_FLOAT_EQ(mPlayer->m_fHeading, 0.0f);

    // The node table is filled by hand. With no car nodes, the footpath nodes begin at index 0.
    CPathGraph::sNumCarNodes = 0;
    CPathGraph::sNumPedNodes = CPathGraph::sNumNodes = 2;
    CPathGraph::sNodes[0].position = CVector(200.0f, 0.0f, 0.0f);
    // About 7 units from the player at (30, 40), against some 175 for node 0, so taking simply the
    // first node would fail.
    CPathGraph::sNodes[1].position = CVector(25.0f, 45.0f, 2.0f);
    CPathGraph::sNodes[0].flags = CPathGraph::sNodes[1].flags = 1;
    // A heading other than zero, so that the zero expected below has to come from the restart.
    mPlayer->m_fHeading = 2.0f;
    Restart(PLAYERSTATE_WASTED);
    const CVector at = mPlayer->matrix.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 25.0f);
    EXPECT_FLOAT_EQ(at.y, 45.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_FLOAT_EQ(mPlayer->m_fHeading, 0.0f);
}

}  // namespace
