// The player commands: the player's position and heading on foot and driving, money, armour,
// weapons and wanted level, the control and its countdown, the pads and the hold flag, the
// restart of a critical mission, the companion, and players and handles that name nothing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/Pad.h"
#include "core/Pools.h"
#include "gameplay/Restart.h"
#include "gameplay/WantedLevel.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/World.h"

namespace {

class ScriptPlayer : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        CRestart::Initialise();
        CWantedLevel::ResetCaps();  // an earlier test may have lowered the maximum wanted level
        player = new CPlayerPed();
        ASSERT_NE(player, nullptr);
        gPlayers[0].ped = player;
        player->matrix.SetTranslate(10.0f, 20.0f, 5.0f);
        car = new CCar(0, VEHICLE_CREATION_MISSION);
        car->matrix.SetTranslate(-10.0f, -20.0f, 1.0f);
    }

    void TearDown() override
    {
        Leave();
        delete car;
        for (CPlayerState& record : gPlayers)
            record.Clear();
        delete player;
        CRestart::Shutdown();
        CWantedLevel::ResetCaps();  // the commands' caps go back to a new game's
        test::ScriptFixture::TearDown();
    }

    void Drive()
    {
        player->m_bInVehicle = 1;
        player->m_pVehicle = car;
        player->m_nPedState = PED_DRIVING;
        car->m_pDriver = player;
    }
    void Leave()
    {
        player->m_bInVehicle = 0;
        player->m_pVehicle = nullptr;
        player->m_nPedState = PED_IDLE;
        car->m_pDriver = nullptr;
    }

    // Runs the code in one pass; every line of it must be read (the last sets $after).
    void Run(const std::string& code)
    {
        Start("GLOBAL flag after x y z n\n" + code + "\n    SET_VAR_INT $after 1\n    WAIT 100000\n");
        Frames(1);
        EXPECT_EQ(Global("after"), 1) << code;
    }
    bool Condition(const std::string& command)
    {
        Run("    SET_VAR_INT $flag 0\n    " + command + "\n    GOTO_IF_FALSE done\n    SET_VAR_INT $flag 1\ndone:");
        const bool result = Global("flag") == 1;
        CTheScripts::Shutdown();
        return result;
    }
    std::string CarHandle() const { return std::to_string(CPools::GetVehicleHandle(car)); }

    test::WorldScope mWorld;
    CPlayerPed* player = nullptr;
    CCar* car = nullptr;
};

TEST_F(ScriptPlayer, CoordinatesAndHeadingsAreThoseOfTheVehicleWhileThePlayerDrives)
{
    Run("GET_PLAYER_COORDINATES 0 $x $y $z\nGET_PLAYER_HEADING 0 $n");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), 10.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), 5.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("n"), 0.0f);
    CTheScripts::Shutdown();

    car->matrix.SetRotateZ(3.14159265f * 0.5f);
    car->matrix.position = CVector(-10.0f, -20.0f, 1.0f);
    Drive();
    Run("GET_PLAYER_COORDINATES 0 $x $y $z\nGET_PLAYER_HEADING 0 $n\nSET_PLAYER_HEADING 0 45.0");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), -10.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("y"), -20.0f);
    EXPECT_NEAR(GlobalFloat("n"), 90.0f, 0.01f);
    EXPECT_EQ(player->m_fHeading, 0.0f);  // in a vehicle the heading stays
    CTheScripts::Shutdown();

    // On foot the headings read back as set, within 0..360.
    Leave();
    for (float degrees : {45.0f, 180.0f, 270.0f, 359.0f}) {
        SCOPED_TRACE(degrees);
        Run("SET_PLAYER_HEADING 0 " + std::to_string(degrees) + "\nGET_PLAYER_HEADING 0 $n");
        EXPECT_NEAR(GlobalFloat("n"), degrees, 0.01f);
        EXPECT_NEAR(player->m_fWantedHeading, degrees * 3.14159265f / 180.0f, 1e-4f);
        CTheScripts::Shutdown();
    }
}

TEST_F(ScriptPlayer, MoneyArmourAndWeaponsKeepTheirLimits)
{
    gPlayers[0].money = 500;
    EXPECT_FALSE(Condition("IS_SCORE_GREATER 0 500"));
    EXPECT_TRUE(Condition("IS_SCORE_GREATER 0 499"));
    Run("ADD_SCORE 0 2147483647\nADD_SCORE 0 100\nSTORE_SCORE 0 $n");
    EXPECT_EQ(Global("n"), INT32_MAX);
    CTheScripts::Shutdown();
    gPlayers[0].money = -5;
    Run("ADD_SCORE 0 -2147483647\nADD_SCORE 0 -2147483647");
    EXPECT_EQ(gPlayers[0].money, INT32_MIN);
    CTheScripts::Shutdown();

    player->m_fArmour = 10.0f;
    Run("ADD_ARMOUR_TO_PLAYER 0 -50");
    EXPECT_EQ(player->m_fArmour, 0.0f);
    CTheScripts::Shutdown();
    Run("ADD_ARMOUR_TO_PLAYER 0 250");
    EXPECT_EQ(player->m_fArmour, 100.0f);
    CTheScripts::Shutdown();

    // A weapon not held leaves the current one as it is.
    Run("GIVE_WEAPON_TO_PLAYER 0 2 30\nSET_CURRENT_PLAYER_WEAPON 0 2\nSET_CURRENT_PLAYER_WEAPON 0 5\n"
        "GET_CURRENT_PLAYER_WEAPON 0 $n\nGET_AMMO_IN_PLAYER_WEAPON 0 2 $x\nGET_AMMO_IN_PLAYER_WEAPON 0 5 $y");
    EXPECT_EQ(Global("n"), 2);
    EXPECT_EQ(Global("x"), 30);
    EXPECT_EQ(Global("y"), 0);
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_CURRENT_PLAYER_WEAPON 0 2"));

    Run("ALTER_WANTED_LEVEL 0 2\nSTORE_WANTED_LEVEL 0 $n");
    EXPECT_EQ(Global("n"), 2);
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_WANTED_LEVEL_GREATER 0 1"));
    EXPECT_FALSE(Condition("IS_WANTED_LEVEL_GREATER 0 2"));
}

TEST_F(ScriptPlayer, TheVehicleConditionsFollowTheSeat)
{
    EXPECT_FALSE(Condition("IS_PLAYER_IN_ANY_CAR 0"));
    EXPECT_TRUE(Condition("IS_PLAYER_ON_FOOT 0"));
    Drive();
    EXPECT_TRUE(Condition("IS_PLAYER_IN_ANY_CAR 0"));
    EXPECT_TRUE(Condition("IS_PLAYER_IN_CAR 0 " + CarHandle()));
    EXPECT_TRUE(Condition("IS_PLAYER_SITTING_IN_CAR 0 " + CarHandle()));
    EXPECT_TRUE(Condition("IS_PLAYER_IN_MODEL 0 0"));
    EXPECT_FALSE(Condition("IS_PLAYER_IN_TAXI 0"));
    EXPECT_FALSE(Condition("IS_PLAYER_ON_FOOT 0"));
    Run("STORE_CAR_PLAYER_IS_IN_NO_SAVE 0 $n");
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetVehicleHandle(car)));
    CTheScripts::Shutdown();

    // Warped out to a point: on foot, idle, the car left without a driver.
    Run("WARP_PLAYER_FROM_CAR_TO_COORD 0 50.0 60.0 7.0");
    EXPECT_EQ(player->m_bInVehicle, 0);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(car->status, STATUS_ABANDONED);
    EXPECT_FLOAT_EQ(player->matrix.position.x, 50.0f);
    EXPECT_FLOAT_EQ(player->matrix.position.z, 7.0f + player->GetCentreHeight());
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_PLAYER_ON_FOOT 0"));
}

// SET_PLAYER_CONTROL on at the first time, or while the hold flag is set, gives the control back
// after 50 passes; otherwise at once. Off takes it at once.
TEST_F(ScriptPlayer, ControlComesBackAfterFiftyPassesWhileTheHoldFlagIsSet)
{
    const auto safe = [] { return (CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_SAFE_MODE) != 0; };
    Run("SET_PLAYER_CONTROL 0 0");
    EXPECT_TRUE(safe());
    CTheScripts::Shutdown();
    ASSERT_EQ(CTheScripts::firstTimePlayerControl, 1);

    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold);
        Load("GLOBAL after\n SET_PLAYER_CONTROL 0 0\n SET_PLAYER_CONTROL 0 1\n WAIT 100000\n");
        CTheScripts::firstTimePlayerControl = 0;
        CTheScripts::holdFlag = hold ? 1 : 0;
        CTheScripts::StartMainScript();
        Frames(1);
        if (!hold) {
            EXPECT_FALSE(safe());
            EXPECT_EQ(CTheScripts::playerControlCountdown, 0);
        } else {
            EXPECT_TRUE(safe());
            EXPECT_EQ(CTheScripts::playerControlCountdown, 50);
            Frames(49);
            EXPECT_TRUE(safe());
            Frames(1);
            EXPECT_FALSE(safe());
        }
        CTheScripts::Shutdown();
    }

    // The first time counts down too, once.
    Load("GLOBAL after\n SET_PLAYER_CONTROL 0 1\n WAIT 100000\n");
    CTheScripts::StartMainScript();
    Frames(1);
    EXPECT_EQ(CTheScripts::playerControlCountdown, 50);
    EXPECT_EQ(CTheScripts::firstTimePlayerControl, 0);
}

TEST_F(ScriptPlayer, ThePadsAreReadByButtonAndTheHoldFlagTakesTheKeysForStart)
{
    CPad* pad = CPad::ForIndex(0);
    pad->NewState.LeftStickX = -100;
    pad->NewState.FaceButton3 = 255;
    Run("GET_PAD_STATE 0 0 $n\nGET_PAD_STATE 0 16 $x\nGET_PAD_STATE 0 20 $y\nGET_PAD_STATE 5 0 $z");
    EXPECT_EQ(Global("n"), -100);
    EXPECT_EQ(Global("x"), 255);
    EXPECT_EQ(Global("y"), 0);
    EXPECT_EQ(Global("z"), 0);
    CTheScripts::Shutdown();

    // With the hold flag set (after the runtime's start, which clears it).
    const auto startWhileHeld = [this] {
        Load("GLOBAL flag\n SET_VAR_INT $flag 0\n IS_BUTTON_PRESSED 0 12\n GOTO_IF_FALSE done\n"
             " SET_VAR_INT $flag 1\ndone:\n WAIT 100000\n");
        CTheScripts::holdFlag = 1;
        CTheScripts::StartMainScript();
        Frames(1);
    };
    EXPECT_FALSE(Condition("IS_BUTTON_PRESSED 0 12"));
    CPad::keyboardNew.Set(KEY_RETURN, 255);
    EXPECT_FALSE(Condition("IS_BUTTON_PRESSED 0 12"));
    startWhileHeld();
    EXPECT_EQ(Global("flag"), 1);
    CTheScripts::Shutdown();
    // Held since the last frame, the key no longer counts.
    CPad::keyboardOld.Set(KEY_RETURN, 255);
    startWhileHeld();
    EXPECT_EQ(Global("flag"), 0);
    CTheScripts::Shutdown();

    Run("SET_PAD_DISABLED 0 1");
    EXPECT_NE(pad->DisabledFlags & CPad::DISABLED_SCRIPT, 0);
    CTheScripts::Shutdown();
    Run("SET_PAD_DISABLED 0 0\nSET_PAD_DISABLED 2 1");
    EXPECT_EQ(pad->DisabledFlags & CPad::DISABLED_SCRIPT, 0);
}

TEST_F(ScriptPlayer, ACriticalMissionRestartsAtItsPointAndTheCompanionIsKept)
{
    test::TraceCapture traces;
    gPlayers[0].gameState = PLAYERSTATE_WASTED;
    Run("RESTART_CRITICAL_MISSION 1.0 2.0 3.0 90.0");
    EXPECT_TRUE(CRestart::overrideNextRestart);
    EXPECT_FLOAT_EQ(CRestart::overridePosition.z, 3.0f);
    EXPECT_FLOAT_EQ(CRestart::overrideHeading, 90.0f);
    EXPECT_TRUE(traces.HasTrace("RESTART_CRITICAL_MISSION - Player state is not PLAYING\n"));
    CTheScripts::Shutdown();

    CTimer::timeInMilliseconds = 5000;
    Run("SET_PLAYER_COMPANION 0 1234");
    EXPECT_EQ(gPlayers[0].companion, 1234);
    EXPECT_EQ(gPlayers[0].companionValue, 1000);
    EXPECT_EQ(gPlayers[0].companionTimer1, 8000u);
    EXPECT_EQ(gPlayers[0].companionTimer2, 6000u);
    CTheScripts::Shutdown();
    Run("SET_PLAYER_COMPANION 0 -1");
    EXPECT_EQ(gPlayers[0].companion, -1);
    EXPECT_EQ(gPlayers[0].companionTimer1, 0u);
}

// A player outside 0..3 or without a ped: conditions false, handles -1, values 0, nothing changed,
// traced; the operands are read all the same.
TEST_F(ScriptPlayer, PlayersThatNameNothingChangeNothing)
{
    test::TraceCapture traces;
    gPlayers[0].money = 77;
    Run("SET_VAR_INT $x 5\nSET_VAR_INT $n 5\nGET_PLAYER_CHAR 4 $n\nSTORE_SCORE -1 $x\nADD_SCORE 9 100\n"
        "GET_PLAYER_COORDINATES 2 $x $y $z");
    EXPECT_EQ(Global("n"), -1);
    EXPECT_EQ(Global("x"), 0);
    EXPECT_EQ(Global("z"), 0);
    EXPECT_EQ(gPlayers[0].money, 77);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("IS_SCORE_GREATER 4 0"));
    EXPECT_FALSE(Condition("IS_PLAYER_IN_ZONE 7 \"NOWHERE\""));
    EXPECT_FALSE(Condition("IS_PLAYER_IN_ZONE 0 \"NOWHERE\""));
    EXPECT_FALSE(Condition("IS_PLAYER_IN_CAR 0 12345"));
    int refused = 0;
    for (const std::string& trace : traces.Traces())
        refused += trace.find("Script main") == std::string::npos && trace.find("noname") != std::string::npos;
    EXPECT_EQ(refused, 8);

    Run("GET_PLAYER_CHAR 0 $n");
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetPedHandle(player)));
}

TEST_F(ScriptPlayer, CreatingAPlayerIsTracedAndARecordOutsideTheFourIsRefused)
{
    test::TraceCapture traces;
    Run("CREATE_PLAYER 5 1.0 2.0 3.0 $n");
    EXPECT_EQ(Global("n"), 5);
    EXPECT_TRUE(traces.HasTrace("Creating player: 5\n"));
    CTheScripts::Shutdown();
    // Player 0 has a ped already: it is not made again.
    Run("CREATE_PLAYER 0 1.0 2.0 3.0 $n");
    EXPECT_EQ(gPlayers[0].ped, player);
    EXPECT_FLOAT_EQ(player->matrix.position.x, 10.0f);
}

// Every command of the player, locate and area families reads exactly the operands the script
// compiler gives it: behind each one, with its operands filled in, the next command runs.
TEST_F(ScriptPlayer, EveryCommandOfTheFamiliesReadsItsOperands)
{
    const int32_t numbers[] = {
        // the player commands
        83, 84, 85, 220, 222, 224, 225, 226, 265, 266, 267, 268, 269, 270, 271, 272, 275, 279, 289, 290, 298, 304,
        347, 368, 369, 376, 378, 387, 433, 436, 440, 447, 448, 496, 501, 503, 528, 545, 546, 549, 558, 560, 570,
        577, 582, 597, 598, 658, 666, 671, 700, 727, 734, 735, 749, 802, 816, 817, 822, 829, 862, 873, 959, 961,
        967, 993, 1006, 1007, 1033, 1043, 1044, 1049, 1086, 1090, 1091, 1095, 1098, 1106, 1110, 1111, 1112, 1134,
        1135, 1150,
        // the locate and area commands
        86, 87, 163, 164, 176, 177, 194, 195, 196, 315, 316, 725, 726, 750, 751, 854, 855, 894, 906, 1147, 1148};
    std::vector<int32_t> all(std::begin(numbers), std::end(numbers));
    for (int32_t n = 227; n <= 262; n++)
        all.push_back(n);
    for (int32_t n = 407; n <= 432; n++)
        all.push_back(n);
    for (int32_t n = 508; n <= 519; n++)
        all.push_back(n);
    for (int32_t n = 685; n <= 696; n++)
        all.push_back(n);
    for (int32_t n = 1137; n <= 1142; n++)
        all.push_back(n);
    for (int32_t number : all) {
        const test::ScriptCommandForm* form = test::FindScriptCommand(number);
        ASSERT_NE(form, nullptr) << number;
        SCOPED_TRACE(form->name);
        const std::string command = test::WithOperandsFilled(*form);
        test::TraceCapture traces;
        Run("    " + command);
        for (const std::string& trace : traces.Traces())
            EXPECT_EQ(trace.find(" ended at "), std::string::npos) << trace;
        CTheScripts::Shutdown();
        // Whatever the command did to the player, the next one starts from the same player.
        for (CPlayerState& record : gPlayers)
            record.Clear();
        gPlayers[0].ped = player;
        player->m_fHealth = 100.0f;
        player->m_nPedState = PED_IDLE;
        Leave();
    }
}

}  // namespace
