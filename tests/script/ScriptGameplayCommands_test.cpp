// The side systems' commands: each reads its operands and reaches its owner as the owner takes
// them (ordered garage boxes, crane headings in radians, the inverted frenzy flag, the generator
// counts, the statistics kept at their best), and an index that names nothing of the owner's is
// traced and does nothing, a condition on it false.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/Pools.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/PayPhones.h"
#include "gameplay/Restart.h"
#include "gameplay/Stats.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Gangs.h"
#include "save/ChaseRecording.h"
#include "script/MissionCleanup.h"
#include "support/ModelStoresFixture.h"
#include "support/ScriptFixture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"

namespace {

// The script texts below spell this model out as 90 in CREATE_CAR_GENERATOR, so a change here has
// to be made there as well.
constexpr int32_t kCarModel = 90;

// The commands under test write into static tables of the game's classes, so the fixture starts
// each of those owners afresh for a test. The tests then check both sides: what the script got
// back, through its globals, and what the owner now holds, through its static members.
class ScriptGameplayCommands : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        CPools::Initialise();
        CEntityWatchPool::Init();
        CStats::Init();
        CGarages::Init();
        CRestart::Initialise();
        CKillFrenzy::Init();
        CPayPhones::Initialise();
        CCarGenerator::InitAll();
        CGangs::Initialise();
        CCar::Init();
        CChaseRecording::Init();
        CMissionCleanupList::Init();
        // The stores have to be running before AddVehicleModel puts the car model into them.
        // Without that entry the generator and chase car tests would have no model 90 to work
        // with.
        test::StartModelStores();
        CModelStreamer::Init();
        CModelInfoStore::AddVehicleModel(kCarModel)->vehicleKind = VEHICLE_KIND_CAR;
        CHelicopter::InitHelis();
    }
    void TearDown() override
    {
        CHelicopter::ShutdownHelis();
        // The script side goes down while the owners its commands reach are still up, so this is
        // not a strict mirror of SetUp, where it came first.
        ScriptFixture::TearDown();
        CMissionCleanupList::Shutdown();
        // Chase cars a test left in their slots are vehicles of the pool, so they are removed
        // while the pools still exist; CPools::Shutdown stays last.
        CChaseRecording::RemoveAllChaseCars();
        CChaseRecording::Shutdown();
        CCar::Shutdown();
        CModelStreamer::Init();  // the requests and reads of the test forgotten
        CModelStreamer::Shutdown();
        test::StopModelStores();
        CGangs::Shutdown();
        CCarGenerator::ShutdownAll();
        CPayPhones::Shutdown();
        CKillFrenzy::Shutdown();
        CRestart::Shutdown();
        CGarages::Shutdown();
        CStats::Shutdown();
        CEntityWatchPool::Shutdown();
        CPools::Shutdown();
    }
};

TEST_F(ScriptGameplayCommands, EachCommandReadsItsOperands)
{
    // The numbers are command ids, handed as one list to the fixture's helper. A command left out
    // of the list gets no operand check from this test.
    ExpectEachReadsItsOperands({329,  331,  332,  364,  365,  366,  494,  495,  502,  505,  506,  537,  538,  539,
                                540,  541,  543,  566,  567,  586,  587,  588,  589,  590,  663,  664,  665,  697,
                                698,  699,  707,  708,  709,  710,  711,  712,  713,  729,  730,  762,  763,  780,
                                781,  782,  783,  784,  785,  786,  787,  788,  789,  790,  791,  809,  821,  844,
                                864,  865,  871,  872,  888,  889,  890,  891,  892,  893,  895,  902,  903,  904,
                                905,  928,  933,  944,  945,  955,  962,  980,  986,  994,  1004, 1021, 1022, 1023,
                                1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1038, 1039, 1040, 1051, 1055,
                                1056, 1058, 1068, 1070, 1071, 852,  853,  1034, 1081, 826,  827,  828,  856,  857,
                                858,  934,  946,  947,  948,  949,  953,  958});
}

TEST_F(ScriptGameplayCommands, AGarageTakesItsBoxInOrderAndItsIndexNamesItForTheOtherCommands)
{
    // The first box gives its larger corner first on each axis: x 10 then -10, y 20 then 0, z 5
    // then -1. The garage must still hold the lower value in x1, y1 and z1. The next operand is
    // the kind, and in the second command the 92 after it is the target model.
    Run("    SET_GARAGE 10.0 20.0 5.0 -10.0 0.0 -1.0 2 $n\n"
        "    SET_GARAGE_WITH_CAR_MODEL 1.0 1.0 1.0 0.0 0.0 0.0 7 92 $m");
    // The index is copied out of the script's global because the script is shut down before the
    // later commands use it.
    const int32_t first = Global("n");
    // This points into the garage table, not to a copy, so the checks further down see what later
    // scripts do to the same garage.
    const CGarage* garage = CGarages::GetGarage(first);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->kind, GarageKind(2));
    EXPECT_EQ(garage->x1, -10.0f);
    EXPECT_EQ(garage->x2, 10.0f);
    EXPECT_EQ(garage->y1, 0.0f);
    EXPECT_EQ(garage->y2, 20.0f);
    EXPECT_EQ(garage->z1, -1.0f);
    EXPECT_EQ(garage->z2, 5.0f);
    const CGarage* second = CGarages::GetGarage(Global("m"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->targetModel, 92);
    CTheScripts::Shutdown();

    // The commands on the garage by its index.
    const std::string g = std::to_string(first);
    // The last command changes two things at once, the kind from 2 to 5 and the target model to
    // 96.
    Run("    SET_ROTATING_GARAGE_DOOR " + g + "\n    NO_SPECIAL_CAMERA_FOR_THIS_GARAGE " + g +
        "\n    CHANGE_GARAGE_TYPE_WITH_CAR_MODEL " + g + " 5 96");
    EXPECT_EQ(garage->rotatingDoor, 1);
    EXPECT_EQ(garage->cameraOff, 1);
    EXPECT_EQ(garage->kind, GarageKind(5));
    EXPECT_EQ(garage->targetModel, 96);
    CTheScripts::Shutdown();

    // The respray flag is asked of the garage the operand names, and cleared by asking.
    CGarages::garages[first].repainted = 1;
    // The first question finds the flag set by hand above and clears it, so the same question
    // asked again is false. A script gets the answer once per respray.
    EXPECT_TRUE(Condition("HAS_RESPRAY_HAPPENED " + g));
    EXPECT_FALSE(Condition("HAS_RESPRAY_HAPPENED " + g));
    CGarages::garages[first].scriptBits = 0x04;
    // The operand is the number of a bit in scriptBits: 0x04 is bit 2, so car 2 has been taken and
    // car 3, which would be 0x08, has not. Number 9 is answered false as well.
    EXPECT_TRUE(Condition("HAS_CAR_BEEN_TAKEN_TO_GARAGE " + g + " 2"));
    EXPECT_FALSE(Condition("HAS_CAR_BEEN_TAKEN_TO_GARAGE " + g + " 3"));
    EXPECT_FALSE(Condition("HAS_CAR_BEEN_TAKEN_TO_GARAGE " + g + " 9"));

    // Indices beyond the table, below it, or of a 16-bit wrap, are traced and answer false.
    for (const char* bad : {"32", "-1", "65536", "65537"}) {
        SCOPED_TRACE(bad);
        const std::string b = bad;
        test::TraceCapture traces;
        EXPECT_FALSE(Condition("IS_GARAGE_CLOSED " + b));
        EXPECT_FALSE(Condition("HAS_RESPRAY_HAPPENED " + b));
        Run("    OPEN_GARAGE " + b + "\n    CHANGE_GARAGE_TYPE " + b + " 3\n    ACTIVATE_GARAGE " + b);
        // Two conditions and three commands, each traced once, make five.
        EXPECT_EQ(Refusals(traces), 5);
        CTheScripts::Shutdown();
    }
    EXPECT_EQ(garage->kind, GarageKind(5));
    // These two garages are the ones a 16-bit index would hit: 65536 would wrap to 0 and 65537 to
    // 1, and CHANGE_GARAGE_TYPE would have left kind 3 in them.
    EXPECT_EQ(CGarages::garages[0].kind, GarageKind::Crusher);
    EXPECT_EQ(CGarages::garages[1].kind, GarageKind(5));

    // The delivered car is a vehicle handle, compared as the garages keep it.
    CGarages::lastCrushedCar = 1234;
    EXPECT_TRUE(Condition("HAS_CAR_JUST_BEEN_DELIVERED 1234"));
    EXPECT_FALSE(Condition("HAS_CAR_JUST_BEEN_DELIVERED 1"));
}

TEST_F(ScriptGameplayCommands, TheStatisticsAddSetOrKeepTheirBest)
{
    // Most commands that keep a record are given a better value first and a worse one after it, so
    // a plain store would fail the checks below. The adding ones are called twice where the sum
    // matters: 3 + 4 gives 7 and 250 + 50 gives 300.
    Run("    ADD_TO_PROGRESS_MADE 3\n    ADD_TO_PROGRESS_MADE 4\n    SET_TOTAL_PROGRESS 90\n"
        "    REGISTER_JUMP_DISTANCE 12.5\n    REGISTER_JUMP_DISTANCE 7.0\n"
        "    REGISTER_JUMP_HEIGHT 3.0\n    REGISTER_JUMP_FLIPS 2\n    REGISTER_JUMP_FLIPS 1\n"
        "    REGISTER_JUMP_ROTATION 360\n    REGISTER_BEST_STUNT 5\n    REGISTER_BEST_STUNT 4\n"
        "    ADD_TO_PERPIC_FOUND\n    ADD_TO_PERPIC_FOUND\n    SET_PERPIC_TOTAL 20\n"
        "    ADD_TO_PASDRO_COUNT\n    ADD_TO_MONTAX_COUNT 250\n    ADD_TO_MONTAX_COUNT 50\n"
        "    REGISTER_MISSION_ATTEMPTED\n    SUBURBAN_PASSED\n"
        "    REGISTER_CHALLENGE_TIME 9000\n    REGISTER_CHALLENGE_TIME 8000\n    REGISTER_CHALLENGE_TIME 0\n"
        "    REGISTER_RACE1_TIME 61000\n    REGISTER_RACE2_TIME 62000\n    REGISTER_RACE3_TIME 63000\n"
        "    REGISTER_RACE_M_TIME 64000\n    REGISTER_BD_TIME 500\n    REGISTER_BD_TIME 700\n"
        "    ADD_LS_COUNT\n    ADD_CC_COUNT\n    ADD_CC_COUNT\n    ADD_FE_COUNT\n"
        "    REGISTER_HA_RECORD 40\n    REGISTER_HA_RECORD 30\n    REGISTER_LF_RECORD 7\n"
        "    SET_TOTAL_NUMBER_OF_KILL_FRENZIES 12\n    REGISTER_KILL_FRENZY_PASSED\n"
        "    SET_TOTAL_NUMBER_OF_MISSIONS 80\n"
        "    REGISTER_FASTEST_TIME 15 3000\n    REGISTER_FASTEST_TIME 15 4000\n    REGISTER_FASTEST_TIME 16 100\n"
        "    REGISTER_HIGHEST_SCORE 0 10\n    REGISTER_HIGHEST_SCORE 0 5\n    REGISTER_HIGHEST_SCORE -1 5");
    EXPECT_EQ(CStats::progressMade, 7);
    EXPECT_EQ(CStats::totalProgress, 90);
    EXPECT_EQ(CStats::jumpDistance, 12.5f);
    EXPECT_EQ(CStats::jumpHeight, 3.0f);
    EXPECT_EQ(CStats::jumpFlips, 2);
    EXPECT_EQ(CStats::jumpRotation, 360);
    EXPECT_EQ(CStats::bestStunt, 5);
    EXPECT_EQ(CStats::perpicFound, 2);
    EXPECT_EQ(CStats::perpicTotal, 20);
    EXPECT_EQ(CStats::pasdroCount, 1);
    EXPECT_EQ(CStats::montaxCount, 300);
    EXPECT_EQ(CStats::missionsAttempted, 1);
    // SUBURBAN_PASSED is what raises this one; the attempted mission and the passed frenzy have
    // counters of their own.
    EXPECT_EQ(CStats::scriptValue, 1);
    // For times the lowest is the best: 8000 replaces 9000. The 0 that follows is lower still but
    // must not count as a time, or the record could not be beaten again.
    EXPECT_EQ(CStats::challengeTime, 8000);
    EXPECT_EQ(CStats::race1Time, 61000);
    EXPECT_EQ(CStats::race2Time, 62000);
    EXPECT_EQ(CStats::race3Time, 63000);
    EXPECT_EQ(CStats::raceMTime, 64000);
    // Here the better time came first, so 700 leaves 500 in place.
    EXPECT_EQ(CStats::bdTime, 500);
    EXPECT_EQ(CStats::lsCount, 1);
    EXPECT_EQ(CStats::ccCount, 2);
    EXPECT_EQ(CStats::feCount, 1);
    EXPECT_EQ(CStats::haRecord, 40);
    EXPECT_EQ(CStats::lfRecord, 7);
    EXPECT_EQ(CStats::totalFrenzies, 12);
    EXPECT_EQ(CStats::frenziesPassed, 1);
    EXPECT_EQ(CStats::totalMissions, 80);
    // The lower time wins, so 4000 does not replace 3000. The 100 given for index 16 must not land
    // here either, though it would be a better time.
    EXPECT_EQ(CStats::fastestTimes[15], 3000);
    // Scores go the other way and the higher one stays: 10 against the later 5.
    EXPECT_EQ(CStats::highestScores[0], 10);
}

TEST_F(ScriptGameplayCommands, RestartPointsFrenziesGeneratorsAndGangsReachTheirOwners)
{
    Run("    ADD_HOSPITAL_RESTART 1.0 2.0 3.0 90.0\n    ADD_POLICE_RESTART 4.0 5.0 6.0 180.0\n"
        "    OVERRIDE_NEXT_RESTART 7.0 8.0 9.0 45.0\n"
        "    SET_FADE_IN_AFTER_ARREST 0\n    SET_FADE_IN_AFTER_DEATH 0\n"
        "    SET_HOSPITAL_RESTART_LEVEL 3\n    SET_POLICE_RESTART_LEVEL 2\n"
        "    SET_HOSPITAL_RESTART_LEVEL 4\n    SET_POLICE_RESTART_LEVEL -1");
    ASSERT_EQ(CRestart::numHospitalPoints, 1);
    EXPECT_EQ(CRestart::hospitalPoints[0], CVector(1.0f, 2.0f, 3.0f));
    // The heading is kept in the unit the script gives, 90.0 staying 90.0, with no turn into
    // radians.
    EXPECT_EQ(CRestart::hospitalHeadings[0], 90.0f);
    ASSERT_EQ(CRestart::numPolicePoints, 1);
    EXPECT_EQ(CRestart::policeHeadings[0], 180.0f);
    EXPECT_TRUE(CRestart::overrideNextRestart);
    EXPECT_EQ(CRestart::overridePosition, CVector(7.0f, 8.0f, 9.0f));
    EXPECT_FALSE(CRestart::fadeInAfterNextArrest);
    EXPECT_FALSE(CRestart::fadeInAfterNextDeath);
    // The refused level comes after an accepted one in the script, so the check shows that a
    // refusal keeps the earlier value and does not reset it.
    EXPECT_EQ(CRestart::overrideHospitalLevel, 3) << "level 4 is refused";
    EXPECT_EQ(CRestart::overridePoliceLevel, 2) << "level -1 is refused";
    CTheScripts::Shutdown();
    Run("    CANCEL_OVERRIDE_RESTART");
    EXPECT_FALSE(CRestart::overrideNextRestart);
    CTheScripts::Shutdown();

    // The frenzy's last operand comes inverted; the headshot form counts special kills only.
    const struct
    {
        const char* code;
        bool pickup;
        bool special;
    } frenzies[] = {
        {"START_KILL_FRENZY \"PAGE_00\" 20 120000 15 -1 0 0 0 0", true, false},
        {"START_KILL_FRENZY \"PAGE_00\" 20 120000 15 -1 0 0 0 1", false, false},
        {"START_KILL_FRENZY_HEADSHOT \"PAGE_00\" 20 60000 5 30 31 32 33 0", true, true},
    };
    for (const auto& c : frenzies) {
        SCOPED_TRACE(c.code);
        // Init drops what the previous row left, so the flags checked belong to this row's command
        // alone.
        CKillFrenzy::Init();
        Run(std::string("    ") + c.code + "\n    READ_KILL_FRENZY_STATUS $n");
        // The status is read in the same script just after the start, while the frenzy is still
        // running, and 1 stands for that.
        EXPECT_EQ(Global("n"), 1);
        EXPECT_EQ(CKillFrenzy::pickupFrenzy, c.pickup);
        EXPECT_EQ(CKillFrenzy::specialKillsOnly, c.special);
        EXPECT_EQ(CKillFrenzy::weaponType, 20);
        CKillFrenzy::End();
        CTheScripts::Shutdown();
    }
    // End stops the frenzy but leaves its settings, so these values are still those of the last
    // row: 60000, 5 kills, and 33 as the fourth target model.
    EXPECT_EQ(CKillFrenzy::timeLimit, 60000);
    EXPECT_EQ(CKillFrenzy::killsLeft, 5);
    EXPECT_EQ(CKillFrenzy::targetModels[3], 33);
    // The count is planted by hand so that one script can read it, reset it and read it again; the
    // two globals hold the values from before and after the reset.
    CKillFrenzy::modelKillCounts[30] = 4;
    Run("    GET_NUM_OF_MODELS_KILLED_BY_PLAYER 30 $n\n    RESET_NUM_OF_MODELS_KILLED_BY_PLAYER\n"
        "    GET_NUM_OF_MODELS_KILLED_BY_PLAYER 30 $m");
    EXPECT_EQ(Global("n"), 4);
    EXPECT_EQ(Global("m"), 0);
    CTheScripts::Shutdown();

    // A generator starts off; 0 switches it off, 1..100 limits it, more means without limit.
    Run("    CREATE_CAR_GENERATOR 1.0 2.0 3.0 90.0 90 -1 -1 0 10 20 0 0 $n\n"
        "    CREATE_CAR_GENERATOR 1.0 2.0 3.0 90.0 5000 -1 -1 0 10 20 0 0 $m");
    EXPECT_EQ(Global("n"), 0);
    // Model 5000 is not in the store, so no generator is made and the script gets -1 in place of
    // an index. Generator 0 therefore stays the only one.
    EXPECT_EQ(Global("m"), -1) << "no vehicle model";
    // A reference into the table, so the switches below show through it without fetching the
    // generator again.
    const CCarGenerator& generator = CCarGenerator::generators[0];
    EXPECT_EQ(generator.model, kCarModel);
    EXPECT_EQ(generator.heading, 90.0f);
    EXPECT_EQ(generator.alarmChance, 10);
    EXPECT_EQ(generator.lockChance, 20);
    EXPECT_EQ(generator.remaining, 0);
    CTheScripts::Shutdown();
    // The rows stand on both sides of the limit: 100 is kept as a count, while 101 becomes -1,
    // which means no limit. The 0 comes after an unlimited row, to show that it switches off even
    // then.
    const struct
    {
        int32_t count;
        int16_t remaining;
    } switches[] = {{5, 5}, {100, 100}, {101, -1}, {0, 0}, {1000, -1}};
    for (const auto& c : switches) {
        Run("    SWITCH_CAR_GENERATOR 0 " + std::to_string(c.count));
        EXPECT_EQ(generator.remaining, c.remaining) << c.count;
        CTheScripts::Shutdown();
    }
    {
        test::TraceCapture traces;
        // Index 1 is the first one past the single generator made above and -1 lies below the
        // table. Each is traced once, and the count of 5 must not reach the unused entry 1.
        Run("    SWITCH_CAR_GENERATOR 1 5\n    SWITCH_CAR_GENERATOR -1 5");
        EXPECT_EQ(traces.Traces().size(), 2u);
        EXPECT_EQ(CCarGenerator::generators[1].remaining, 0);
        CTheScripts::Shutdown();
    }

    // The gangs' setters; a gang outside 0..8 changes nothing.
    Run("    SET_GANG_CAR_MODEL 2 95\n    SET_GANG_WEAPONS 2 3 5\n    SET_GANG_PED_MODEL 2 1\n"
        "    SET_GANG_PED_MODEL 3 0\n    SET_GANG_CAR_MODEL 9 95\n    SET_GANG_WEAPONS -1 3 5");
    EXPECT_EQ(CGangs::gangs[2].vehicleModel, 95);
    EXPECT_EQ(CGangs::gangs[2].weapon1, 3);
    EXPECT_EQ(CGangs::gangs[2].weapon2, 5);
    EXPECT_EQ(CGangs::gangs[2].pedModelOverride, 1);
    EXPECT_EQ(CGangs::gangs[3].pedModelOverride, 0);
    // Gangs 0 and 8 are the neighbours of the refused -1 and 9, so they would show an index pulled
    // into range; 1 and 4 show that setting gang 2 touched nobody else.
    for (int32_t gang : {0, 1, 4, 8})
        EXPECT_EQ(CGangs::gangs[gang].weapon1, 0) << gang;
    CTheScripts::Shutdown();

    // The roof light of every car built while the switch is on.
    for (int on : {1, 0}) {
        Run("    SET_NEW_CARS_ROOF_LIGHT " + std::to_string(on));
        // The switch is read when the car is built, so a new car is needed for each setting. It is
        // not added to the world here, and deleting it is enough.
        auto* car = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
        EXPECT_EQ(car->GetCarFlags(1) & 0x08, on ? 0x08 : 0) << on;
        delete car;
        CTheScripts::Shutdown();
    }
}

TEST_F(ScriptGameplayCommands, ThePhonesKeepTheKeysTheScriptGives)
{
    // A phone taken by a script, as GRAB_PHONE leaves it.
    CPayPhones::numPhones = 1;
    // With a count of 1 only phone 0 belongs to a script, which is why index 1 is refused at the
    // end of this test.
    CPayPhones::numScriptPhones = 1;
    CPayPhones::phones[0].state = PHONE_TAKEN;
    // The state tells whether the message rings once or repeatedly, and the count is the number of
    // keys given.
    const struct
    {
        const char* code;
        int32_t state;
        int count;
    } cases[] = {
        {"SET_PHONE_MESSAGE 0 \"MSG_A\"", PHONE_RING_ONCE, 1},
        {"SET_REPEATED_PHONE_MESSAGE 0 \"MSG_A\"", PHONE_RING_REPEATED, 1},
        {"SET_2_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\"", PHONE_RING_ONCE, 2},
        {"SET_3_REPEATED_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\" \"MSG_C\"", PHONE_RING_REPEATED, 3},
        {"SET_4_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\" \"MSG_C\" \"MSG_D\"", PHONE_RING_ONCE, 4},
        {"SET_5_REPEATED_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\" \"MSG_C\" \"MSG_D\" \"MSG_E\"", PHONE_RING_REPEATED, 5},
        {"SET_6_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\" \"MSG_C\" \"MSG_D\" \"MSG_E\" \"MSG_F\"", PHONE_RING_ONCE, 6},
        {"SET_6_REPEATED_PHONE_MESSAGES 0 \"MSG_A\" \"MSG_B\" \"MSG_C\" \"MSG_D\" \"MSG_E\" \"MSG_F\"",
         PHONE_RING_REPEATED, 6},
        // Eight letters fill the operand; the phone keeps the first seven.
        {"SET_PHONE_MESSAGE 0 \"MSG_ABCD\"", PHONE_RING_ONCE, 1},
    };
    // The rows run on the same phone without a reset between them. The last row gives one key
    // after six, so its count of 1 also shows that a new message drops the keys of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Run(std::string("    ") + c.code);
        const CPayPhone& phone = CPayPhones::phones[0];
        EXPECT_EQ(phone.state, c.state);
        EXPECT_EQ(phone.MessageCount(), c.count);
        for (int i = 0; i < c.count; i++) {
            // Key i ends in the letter i places after A, so i = 2 expects MSG_C. The row with the
            // long key is the exception and expects MSG_ABC, cut to seven letters.
            const std::string expected = std::strstr(c.code, "ABCD") ? "MSG_ABC" : std::string("MSG_") + char('A' + i);
            EXPECT_EQ(std::string(phone.messages[i]), expected) << i;
        }
        CTheScripts::Shutdown();
    }
    Run("    TURN_PHONE_ON 0");
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_RING_NO_ANSWER);
    CTheScripts::Shutdown();
    Run("    TURN_PHONE_OFF 0");
    // Turning the phone off brings it back to the taken state, not to the free one, so the script
    // keeps it.
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_TAKEN);
    CTheScripts::Shutdown();

    // A phone no script took: traced, nothing changes, and the conditions are false.
    test::TraceCapture traces;
    CPayPhones::phones[0].state = PHONE_SHOWN_ONCE;
    EXPECT_TRUE(Condition("HAS_PHONE_DISPLAYED_MESSAGE 0"));
    for (const char* bad : {"1", "-1", "50"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Condition(std::string("HAS_PHONE_DISPLAYED_MESSAGE ") + bad));
        EXPECT_FALSE(Condition(std::string("IS_PHONE_DISPLAYING_MESSAGE ") + bad));
        Run(std::string("    TURN_PHONE_ON ") + bad + "\n    SET_PHONE_MESSAGE " + bad + " \"MSG_A\"");
        CTheScripts::Shutdown();
    }
    // Phone 1 exists in the table but was not taken, and must still be free after TURN_PHONE_ON
    // and SET_PHONE_MESSAGE were aimed at it.
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_FREE);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_ONCE);
}

TEST_F(ScriptGameplayCommands, AChaseCarIsHandedToTheScriptOrRemoved)
{
    // The slot is passed along so that the new car is stored in it. The x of ten times the slot
    // puts the cars at 30 and 40, clear of each other.
    for (int32_t slot : {3, 4})
        CChaseRecording::CreateChaseCar(kCarModel, 10.0f * slot, 0.0f, 0.0f, 0.0f, CChaseRecording::cars[slot], 1, 2);
    ASSERT_NE(CChaseRecording::cars[3], nullptr);
    // The pointer is taken before the script runs, because GET_CHASE_CAR empties the slot and the
    // car could not be found through it afterwards.
    CVehicle* released = CChaseRecording::cars[3];
    // The second GET_CHASE_CAR finds slot 3 already emptied by the first and answers -1, the same
    // answer as for 20, which is no slot. Removing slot -1 must do nothing.
    Run("    GET_CHASE_CAR 3 $n\n    GET_CHASE_CAR 3 $m\n    GET_CHASE_CAR 20 $x\n    REMOVE_CAR_FROM_CHASE 4\n"
        "    REMOVE_CAR_FROM_CHASE -1");
    // The car becomes an ordinary one of the script's, on the cleanup list; the slot is empty.
    EXPECT_EQ(Global("n"), static_cast<int32_t>(CPools::GetVehicleHandle(released)));
    EXPECT_EQ(released->status, STATUS_PHYSICS);
    EXPECT_EQ(CChaseRecording::cars[3], nullptr);
    // Being on this list ties the car to the mission's cleanup, and the handle stored there is the
    // one the script received.
    EXPECT_EQ(CMissionCleanupList::entries[0].kind, CLEANUP_VEHICLE);
    EXPECT_EQ(CMissionCleanupList::entries[0].handle, Global("n"));
    EXPECT_EQ(Global("m"), -1);
    EXPECT_EQ(Global("x"), -1);
    // The removed car is gone from the pool.
    EXPECT_EQ(CChaseRecording::cars[4], nullptr);
    // Two cars were made and one was removed, so only the released car still takes up a place.
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 1);
    // The chase slots no longer know this car, so RemoveAllChaseCars in TearDown would not find
    // it. The test has to take it out of the world and delete it itself, in that order.
    CWorld::RemoveEntity(released);
    delete released;
}

// The scripts' two light aircraft and their helicopter: the conditions read the owners' states,
// the coordinates come from the aircraft (none flying: the origin), and the helicopter's orders
// set its request and its states 8 and 12.
TEST_F(ScriptGameplayCommands, TheScriptsAircraftAndHelicopterAnswerFromTheirOwners)
{
    // With no state set yet, all three conditions must be false.
    EXPECT_FALSE(Condition("HAS_INCOMING_PLANE_LANDED"));
    EXPECT_FALSE(Condition("HAS_INCOMING_PLANE_BEEN_SHOT_DOWN"));
    EXPECT_FALSE(Condition("HAS_DROP_OFF_PLANE_BEEN_SHOT_DOWN"));
    CPlane::incoming.state = CPlane::SCRIPT_PLANE_ARRIVED;
    EXPECT_TRUE(Condition("HAS_INCOMING_PLANE_LANDED"));
    // A plane has one state at a time, so arriving and being shot down exclude each other.
    EXPECT_FALSE(Condition("HAS_INCOMING_PLANE_BEEN_SHOT_DOWN"));
    CPlane::incoming.state = CPlane::SCRIPT_PLANE_SHOT_DOWN;
    CPlane::dropOff.state = CPlane::SCRIPT_PLANE_SHOT_DOWN;
    EXPECT_TRUE(Condition("HAS_INCOMING_PLANE_BEEN_SHOT_DOWN"));
    EXPECT_TRUE(Condition("HAS_DROP_OFF_PLANE_BEEN_SHOT_DOWN"));
    // SetUp does not reset these two records, so they are put back by hand. The coordinates below
    // also need them back at their default, with no plane flying.
    CPlane::incoming = CPlane::ScriptPlane{};
    CPlane::dropOff = CPlane::ScriptPlane{};
    // The globals start at 5.0 so that a 0.0 afterwards can only have been written by the command,
    // not left over from an untouched variable.
    Run("    SET_VAR_FLOAT $x 5.0\n    SET_VAR_FLOAT $y 5.0\n    SET_VAR_FLOAT $z 5.0\n"
        "    GET_INCOMING_PLANE_COORDINATES $x $y $z");
    EXPECT_EQ(GlobalFloat("x"), 0.0f);
    EXPECT_EQ(GlobalFloat("z"), 0.0f);
    CTheScripts::Shutdown();

    // START_SCRIPT_HELI only places a request, and the handle is asked for before it, so the
    // answer is -1 for no helicopter.
    Run("    GET_SCRIPT_HELI $n\n    START_SCRIPT_HELI");
    EXPECT_EQ(Global("n"), -1);
    EXPECT_TRUE(CHelicopter::bomberRequested);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("HAS_SCRIPT_HELI_BEEN_DOWNED"));
    // The loss is set by hand, as no helicopter flies in this test; the condition only reads this
    // flag.
    CHelicopter::bomberDestroyed = true;
    EXPECT_TRUE(Condition("HAS_SCRIPT_HELI_BEEN_DOWNED"));
    Run("    REMOVE_SCRIPT_HELI");
    EXPECT_FALSE(CHelicopter::bomberRequested);
    CTheScripts::Shutdown();
}

}  // namespace
