// The script runtime: operands of every type, the compare flag in AND/OR groups, labels in the two
// parts, subroutines, thread starts during a pass, waits and the skip, the timers, thread ends by
// name, the fail-mission return and the death-and-arrest unwind; scripts are assembled from source.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "core/Pad.h"
#include "frontend/Messages.h"
#include "peds/PlayerState.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"

namespace {

using ScriptRuntime = test::ScriptFixture;

TEST_F(ScriptRuntime, OperandsOfEveryTypeDeliverTheirValues)
{
    Start(R"(
        GLOBAL wide narrow middle half minus copy fromLocal
        SET_LVAR_INT @4 i32:-123456
        SET_VAR_INT $wide i32:100000
        SET_VAR_INT $narrow i8:-5
        SET_VAR_INT $middle i16:-300
        SET_VAR_FLOAT $half 1.5
        SET_VAR_FLOAT $minus -0.5
        SET_VAR_INT_TO_VAR_INT $copy $wide
        SET_VAR_INT_TO_LVAR_INT $fromLocal @4
        WAIT 1000
    )");
    Frames(1);
    EXPECT_EQ(Global("wide"), 100000);
    EXPECT_EQ(Global("narrow"), -5);
    EXPECT_EQ(Global("middle"), -300);
    EXPECT_EQ(GlobalFloat("half"), 1.5f);
    EXPECT_EQ(GlobalFloat("minus"), -0.5f);
    EXPECT_EQ(Global("copy"), 100000);
    EXPECT_EQ(Global("fromLocal"), -123456);

    // -0.5 is the 16-bit number 0xFFF8 of sixteenths.
    const std::string bytes = mScript.Text();
    EXPECT_NE(bytes.find(std::string("\x06\xF8\xFF", 3)), std::string::npos);
}

TEST_F(ScriptRuntime, AnOperandOfAnUnknownTypeLeavesItsArgumentAndTakesOneByte)
{
    // SET_VAR_INT's value of type 9: the argument slot keeps the 77 the first command put there,
    // and the command after it is read from the byte behind the type byte.
    Start(R"(
        GLOBAL a b c
        SET_VAR_INT $a 77
        #4 $b type:9
        SET_VAR_INT $c 5
        WAIT 1000
    )");
    Frames(1);
    EXPECT_EQ(Global("b"), 77);
    EXPECT_EQ(Global("c"), 5);
}

struct AndOrCase
{
    const char* name;
    const char* conditions;
    int32_t flag;
};

class ScriptAndOr : public test::ScriptFixture, public ::testing::WithParamInterface<AndOrCase>
{};

TEST_P(ScriptAndOr, ConditionsFoldIntoTheCompareFlag)
{
    Start(std::string(R"(
        GLOBAL result
        )") + GetParam().conditions + R"(
        GOTO_IF_FALSE no
        SET_VAR_INT $result 1
        WAIT 1000
    no: SET_VAR_INT $result 2
        WAIT 1000
    )");
    Frames(1);
    EXPECT_EQ(Global("result"), GetParam().flag ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ScriptAndOr,
    ::testing::Values(AndOrCase{"OneTrue", "RETURN_TRUE", 1}, AndOrCase{"OneNot", "NOT RETURN_TRUE", 0},
                      AndOrCase{"And1TwoTrue", "ANDOR 1\nRETURN_TRUE\nRETURN_TRUE", 1},
                      AndOrCase{"And1OneFalse", "ANDOR 1\nRETURN_TRUE\nRETURN_FALSE", 0},
                      AndOrCase{"And1NotOnFirst", "ANDOR 1\nNOT RETURN_FALSE\nRETURN_TRUE", 1},
                      AndOrCase{"And2ThreeConditions", "ANDOR 2\nRETURN_TRUE\nRETURN_TRUE\nRETURN_FALSE", 0},
                      AndOrCase{"Or21FalseTrue", "ANDOR 21\nRETURN_FALSE\nRETURN_TRUE", 1},
                      AndOrCase{"Or21BothFalse", "ANDOR 21\nRETURN_FALSE\nRETURN_FALSE", 0},
                      AndOrCase{"Or21NotOnFirst", "ANDOR 21\nNOT RETURN_TRUE\nRETURN_FALSE", 0},
                      // The group is over after its conditions: the next one sets the flag alone.
                      AndOrCase{"AfterTheGroup", "ANDOR 1\nRETURN_TRUE\nRETURN_TRUE\nRETURN_FALSE", 0},
                      AndOrCase{"AfterTheOrGroup", "ANDOR 21\nRETURN_TRUE\nRETURN_FALSE\nRETURN_FALSE", 0},
                      // ANDOR 8 leaves the state at 9, where no condition changes the flag.
                      AndOrCase{"And8HoldsItsFlag", "ANDOR 8\nRETURN_FALSE\nRETURN_FALSE", 1},
                      AndOrCase{"Or28HoldsItsFlag", "ANDOR 28\nRETURN_TRUE", 0},
                      AndOrCase{"AndOr0ClearsTheFlag", "RETURN_TRUE\nANDOR 0", 0}),
    [](const ::testing::TestParamInfo<AndOrCase>& info) { return info.param.name; });

TEST_F(ScriptRuntime, ANegativeLabelJumpsIntoTheMissionPart)
{
    // Main loads the mission, then jumps to -100: offset 131172, where the mission's code counts.
    std::string mission = "MISSION\n";
    for (int i = 0; i < 50; i++)
        mission += "NOP\n";
    mission += "there: ADD_VAL_TO_INT_VAR $hits 1\nWAIT 10000\n";
    Start(R"(
        GLOBAL hits
        LOAD_AND_LAUNCH_MISSION_INTERNAL 0
        GOTO there
    )" + mission);
    EXPECT_EQ(mScript.Label("there"), -100);
    Frames(1);
    EXPECT_EQ(Global("hits"), 1);
    CScriptThread* main = ActiveThreads().back();
    EXPECT_EQ(main->instructionOffset, 131172 + 7 + 5);
    Frames(1);  // the mission's own thread, from the mission's start
    EXPECT_EQ(Global("hits"), 2);
}

TEST_F(ScriptRuntime, SubroutinesReturnBehindTheirCall)
{
    Start(R"(
        GLOBAL trail
        GOSUB outer
        ADD_VAL_TO_INT_VAR $trail 1000
        WAIT 1000
    outer:
        ADD_VAL_TO_INT_VAR $trail 1
        GOSUB_FILE inner 12345
        ADD_VAL_TO_INT_VAR $trail 100
        RETURN
    inner:
        ADD_VAL_TO_INT_VAR $trail 10
        RETURN
    )");
    Frames(1);
    EXPECT_EQ(Global("trail"), 1111);
    EXPECT_EQ(ActiveThreads().back()->returnDepth, 0);
}

TEST_F(ScriptRuntime, AThreadStartedDuringAPassRunsFromTheNextFrameWithItsLocals)
{
    Start(R"(
        GLOBAL runs seen0 seen1 seen2 seen3
        SET_VAR_INT $seen3 -1
        START_NEW_SCRIPT child 7 2.5 $seen3
        ADD_VAL_TO_INT_VAR $runs 1
        WAIT 10000
    child:
        SCRIPT_NAME "child"
        SET_VAR_INT_TO_LVAR_INT $seen0 @0
        SET_VAR_FLOAT_TO_LVAR_FLOAT $seen1 @1
        SET_VAR_INT_TO_LVAR_INT $seen2 @2
        SET_VAR_INT_TO_LVAR_INT $seen3 @3
        WAIT 10000
    )");
    Frames(1);
    EXPECT_EQ(Global("runs"), 1);
    EXPECT_EQ(Global("seen0"), 0);  // not run yet
    ASSERT_EQ(ActiveThreads().size(), 2u);
    EXPECT_EQ(ActiveThreads().front()->locals[0], 7);
    Frames(1);
    EXPECT_EQ(Global("seen0"), 7);
    EXPECT_EQ(GlobalFloat("seen1"), 2.5f);
    EXPECT_EQ(Global("seen2"), -1);
    EXPECT_EQ(Global("seen3"), 0);
    EXPECT_NE(ThreadNamed("child"), nullptr);
}

TEST_F(ScriptRuntime, AStartPassesAtMostSixteenValues)
{
    Start(R"(
        GLOBAL after
        START_NEW_SCRIPT child 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18
        SET_VAR_INT $after 1
        WAIT 10000
    child:
        WAIT 10000
    )");
    test::TraceCapture traces;
    Frames(1);
    EXPECT_EQ(Global("after"), 1);
    CScriptThread* child = ActiveThreads().front();
    for (int i = 0; i < CScriptThread::kLocalCount; i++)
        EXPECT_EQ(child->locals[i], i + 1);
    EXPECT_EQ(child->locals[CScriptThread::kTimerA], 0);
    EXPECT_EQ(child->locals[CScriptThread::kTimerB], 0);
    ASSERT_EQ(traces.Traces().size(), 1u);
    EXPECT_NE(traces.Traces()[0].find("passes more than 16 values"), std::string::npos);
}

TEST_F(ScriptRuntime, APeekReadsAnOperandWhereItStands)
{
    Load(R"(
        GLOBAL g
        at: SET_VAR_INT $g i32:-70000
        SET_VAR_INT @2 i8:-3
        SET_VAR_INT @2 i16:300
        SET_VAR_FLOAT @2 -1.25
        SET_VAR_INT @2 $g
        SET_VAR_INT @2 @5
        SET_VAR_INT @2 type:9
    )");
    SetGlobal("g", 41);
    CScriptThread& thread = CTheScripts::scriptThreads[0];
    thread.locals[5] = 55;
    const int32_t first = mScript.Offset("at") + 2 + 3;  // the first command's value operand
    const int32_t values[] = {-70000, -3, 300, std::bit_cast<int32_t>(-1.25f), 41, 55, -1};
    const int32_t sizes[] = {5, 2, 3, 3, 3, 3, 1};
    int32_t at = first;
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(thread.PeekArgument(at), values[i]) << i;
        at += sizes[i] + 2 + 3;
    }
    EXPECT_EQ(thread.instructionOffset, 0);
    EXPECT_EQ(thread.PeekArgument(-1), -1);
    EXPECT_EQ(thread.PeekArgument(CTheScripts::kScriptSpaceSize - 1), -1);  // zero: no such type
    CTheScripts::scriptSpace[CTheScripts::kScriptSpaceSize - 3] = 1;         // an int32 cut short
    EXPECT_EQ(thread.PeekArgument(CTheScripts::kScriptSpaceSize - 3), -1);
}

TEST_F(ScriptRuntime, WaitsEndTheTurnUntilTheirTimeAndWaitZeroUntilTheNextFrame)
{
    Start(R"(
        GLOBAL a b
        ADD_VAL_TO_INT_VAR $a 1
        WAIT 0
        ADD_VAL_TO_INT_VAR $a 1
        WAIT 50
        ADD_VAL_TO_INT_VAR $b 1
        WAIT 100000
    )");
    Frames(1);
    EXPECT_EQ(Global("a"), 1);
    Frames(1);
    EXPECT_EQ(Global("a"), 2);
    EXPECT_EQ(ActiveThreads().back()->wakeTime, 1020u + 50u);
    Frames(2);  // 1040 and 1060 are before 1070
    EXPECT_EQ(Global("b"), 0);
    Frames(1);
    EXPECT_EQ(Global("b"), 1);
}

TEST_F(ScriptRuntime, TheSkipButtonEndsASkippableWaitAndTheBriefs)
{
    Start(R"(
        GLOBAL after plain
        WAIT_SKIPPABLE 100000 1
        SET_VAR_INT $after 1
        WAIT_SKIPPABLE 100000 0
        SET_VAR_INT $plain 1
        WAIT 100000
    )");
    Frames(1);
    CMessages::QueueBrief(u"A brief", 100000, 0);
    CPad& pad = *CPad::ForIndex(0);
    pad.OldState.FaceButton3 = 0;
    pad.NewState.FaceButton3 = 255;
    Frames(1);
    EXPECT_EQ(Global("after"), 0);  // the wait ended; the thread goes on in the next frame
    EXPECT_EQ(ActiveThreads().back()->wakeTime, 0u);
    EXPECT_EQ(CMessages::briefs[0].duration, -1);
    pad.OldState.FaceButton3 = 255;
    Frames(1);
    EXPECT_EQ(Global("after"), 1);

    // Held, not newly pressed: no skip. Then a wait whose skip operand is 0 after a skippable one
    // keeps the flag, so the button ends it too.
    Frames(3);
    EXPECT_EQ(Global("plain"), 0);
    pad.OldState.FaceButton3 = 0;
    Frames(2);
    EXPECT_EQ(Global("plain"), 1);
}

TEST_F(ScriptRuntime, TimersCountTheTruncatedFrameTimeAlsoWhileTheThreadSleeps)
{
    Start(R"(
        SET_LVAR_INT @16 5
        SET_LVAR_INT @17 -40
        WAIT 100000
    )");
    CTimer::timeStep = 1.6667f;  // 33.334 ms a frame
    Frames(4);
    CScriptThread* main = ActiveThreads().back();
    // The first pass adds before the thread sets them.
    EXPECT_EQ(main->locals[CScriptThread::kTimerA], 5 + 3 * 33);
    EXPECT_EQ(main->locals[CScriptThread::kTimerB], -40 + 3 * 33);
}

TEST_F(ScriptRuntime, EndingTheNextThreadByNameRunsNoIdleThread)
{
    // The victim starts first, so the killer stands before it on the active list.
    Start(R"(
        GLOBAL mainStarts victimRuns killerRuns
        ADD_VAL_TO_INT_VAR $mainStarts 1
        START_NEW_SCRIPT victim
        START_NEW_SCRIPT killer
    idle:
        WAIT 0
        GOTO idle
    victim:
        SCRIPT_NAME "victim"
        ADD_VAL_TO_INT_VAR $victimRuns 1
        WAIT 0
        GOTO victim
    killer:
        SCRIPT_NAME "killer"
        ADD_VAL_TO_INT_VAR $killerRuns 1
        WAIT 0
        TERMINATE_ALL_SCRIPTS_WITH_THIS_NAME "VICTIM"
        ADD_VAL_TO_INT_VAR $killerRuns 10
        WAIT 10000
    )");
    Frames(2);
    ASSERT_EQ(ActiveThreads().size(), 3u);
    EXPECT_EQ(ActiveThreads()[0], ThreadNamed("killer"));
    EXPECT_EQ(ActiveThreads()[1], ThreadNamed("victim"));
    Frames(1);
    EXPECT_EQ(Global("killerRuns"), 11);
    EXPECT_EQ(Global("victimRuns"), 1);
    EXPECT_EQ(Global("mainStarts"), 1);  // no reset thread ran the script from its start
    EXPECT_EQ(ThreadNamed("victim"), nullptr);
    EXPECT_EQ(ActiveThreads().size(), 2u);
}

TEST_F(ScriptRuntime, AThreadEndingItselfByNameFinishesItsTurnAndRunsNoMore)
{
    Start(R"(
        GLOBAL runs
        SCRIPT_NAME "Self"
        TERMINATE_ALL_SCRIPTS_WITH_THIS_NAME "self"
        ADD_VAL_TO_INT_VAR $runs 1
        START_NEW_SCRIPT other
        WAIT 0
        ADD_VAL_TO_INT_VAR $runs 100
        WAIT 0
    other:
        WAIT 10000
    )");
    CScriptThread* self = ActiveThreads()[0];
    Frames(1);
    EXPECT_EQ(Global("runs"), 1);
    // The thread it started is another record than its own, which stays idle.
    ASSERT_EQ(ActiveThreads().size(), 1u);
    EXPECT_NE(ActiveThreads()[0], self);
    EXPECT_EQ(ActiveThreads()[0]->instructionOffset, mScript.Offset("other"));
    EXPECT_FALSE(self->active);
    Frames(2);
    EXPECT_EQ(Global("runs"), 1);
}

// A mission whose body waits; FAIL_CURRENT_MISSION or the death-and-arrest check sends it back
// behind its first GOSUB, where it notes its failure.
constexpr const char* kMissionScript = R"(
    GLOBAL onMission failed unwound stage
    DECLARE_MISSION_FLAG $onMission
    LOAD_AND_LAUNCH_MISSION_INTERNAL 0
    WAIT 100000
MISSION
    SCRIPT_NAME "mission"
    SET_VAR_INT $onMission 1
    GOSUB body
    SET_VAR_INT $failed 1
    HAS_DEATHARREST_BEEN_EXECUTED
    GOTO_IF_FALSE done
    SET_VAR_INT $unwound 1
done:
    TERMINATE_THIS_SCRIPT
body:
    SET_VAR_INT $stage 1
    WAIT 0
    SET_VAR_INT $stage 2
loop:
    WAIT 0
    GOTO loop
)";

TEST_F(ScriptRuntime, AFailedMissionReturnsBehindItsFirstCallInTheFrameAfterTheCommand)
{
    Start(std::string(kMissionScript) + "fail: FAIL_CURRENT_MISSION\nGOTO loop\n");
    Frames(3);
    EXPECT_EQ(Global("stage"), 2);
    ASSERT_NE(ThreadNamed("mission"), nullptr);
    ThreadNamed("mission")->instructionOffset = mScript.Offset("fail");
    Frames(1);  // the command: the countdown is 2
    EXPECT_EQ(CTheScripts::failMissionCountdown, 2);
    EXPECT_EQ(Global("failed"), 0);
    Frames(1);  // down to 1: back behind the GOSUB
    EXPECT_EQ(Global("failed"), 1);
    EXPECT_EQ(Global("unwound"), 0);
    EXPECT_EQ(ThreadNamed("mission"), nullptr);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
}

TEST_F(ScriptRuntime, ThePlayerWastedOrBustedUnwindsTheMission)
{
    for (uint8_t state : {PLAYERSTATE_WASTED, PLAYERSTATE_BUSTED}) {
        SCOPED_TRACE(int(state));
        Start(kMissionScript);
        Frames(3);
        ASSERT_EQ(Global("stage"), 2);
        EXPECT_TRUE(CTheScripts::IsPlayerOnMission());
        CMessages::QueueBrief(u"Go", 100000, 0);
        gPlayers[0].gameState = state;
        Frames(1);
        EXPECT_EQ(Global("failed"), 1);
        EXPECT_EQ(Global("unwound"), 1);
        EXPECT_EQ(Global("onMission"), 0);
        EXPECT_EQ(CMessages::briefs[0].text, nullptr);
        gPlayers[0].Clear();
    }
}

TEST_F(ScriptRuntime, TheUnwindNeedsTheCheckTheMissionFlagAndAMissionThread)
{
    // The check switched off: the mission goes on.
    Start(std::string(kMissionScript) + "off: SET_DEATHARREST_STATE 0\nGOTO loop\n");
    Frames(3);
    ThreadNamed("mission")->instructionOffset = mScript.Offset("off");
    Frames(1);
    gPlayers[0].gameState = PLAYERSTATE_WASTED;
    Frames(2);
    EXPECT_EQ(Global("failed"), 0);
    // Not on a mission: nothing either.
    gPlayers[0].Clear();
    Start(kMissionScript);
    Frames(3);
    SetGlobal("onMission", 0);
    gPlayers[0].gameState = PLAYERSTATE_BUSTED;
    Frames(2);
    EXPECT_EQ(Global("failed"), 0);
    EXPECT_EQ(Global("stage"), 2);
    gPlayers[0].Clear();
}

TEST_F(ScriptRuntime, AnUnwindWithNoCallToLeaveKeepsTheThreadWhereItStands)
{
    Start(R"(
        GLOBAL onMission count
        DECLARE_MISSION_FLAG $onMission
        SET_VAR_INT $onMission 1
        LAUNCH_MISSION flat
        WAIT 100000
    flat:
        ADD_VAL_TO_INT_VAR $count 1
        WAIT 0
        GOTO flat
    )");
    Frames(3);
    ASSERT_EQ(Global("count"), 2);
    test::TraceCapture traces;
    gPlayers[0].gameState = PLAYERSTATE_WASTED;
    Frames(1);
    EXPECT_EQ(Global("count"), 3);  // on from where it stood, not from a stale return entry
    EXPECT_EQ(Global("onMission"), 0);
    ASSERT_EQ(traces.Traces().size(), 1u);
    EXPECT_NE(traces.Traces()[0].find("death-and-arrest unwind with no GOSUB"), std::string::npos);
    gPlayers[0].Clear();
}

TEST_F(ScriptRuntime, UnknownCommandsEndTheTurnAndGoOnBehindTheirWordNextFrame)
{
    Start(R"(
        GLOBAL steps
        #61
        ADD_VAL_TO_INT_VAR $steps 1
        #1200
        ADD_VAL_TO_INT_VAR $steps 1
        #32767
        ADD_VAL_TO_INT_VAR $steps 1
        WAIT 100000
    )");
    for (int32_t steps = 0; steps <= 3; steps++) {
        Frames(1);
        EXPECT_EQ(Global("steps"), steps);
    }
}

TEST_F(ScriptRuntime, ReservedCommandsReadTheirOperandsAndDoNothing)
{
    Start(R"(
        GLOBAL after
        RESERVED_82 1.0 2.0 3.0 4.0 5.0 6.0
        RESERVED_935 i32:99999
        RESERVED_936 7.5
        RESERVED_937
        RESERVED_178
        RESERVED_1046
        RESERVED_1124
        RESERVED_1125
        SET_VAR_INT $after 3
        WAIT 100000
    )");
    Frames(1);
    EXPECT_EQ(Global("after"), 3);
}

TEST_F(ScriptRuntime, AStartWithNoIdleThreadIsRefusedAndTheCallerGoesOn)
{
    // The main thread and 127 more take every record; the 129th start is refused.
    Start(R"(
        GLOBAL started after
    again:
        START_NEW_SCRIPT child
        ADD_VAL_TO_INT_VAR $started 1
        IS_INT_VAR_GREATER_OR_EQUAL_TO_NUMBER $started 128
        GOTO_IF_FALSE again
        SET_VAR_INT $after 1
        WAIT 100000
    child:
        WAIT 100000
    )");
    test::TraceCapture traces;
    Frames(1);
    EXPECT_EQ(Global("after"), 1);
    EXPECT_EQ(ActiveThreads().size(), 128u);
    EXPECT_EQ(CTheScripts::idleThreads, nullptr);
    EXPECT_TRUE(traces.HasTrace("No script thread is free for a start at " + std::to_string(mScript.Offset("child")) + "\n"));
    Frames(1);
}

}  // namespace
