// The script runtime: operands of every type, the compare flag in AND/OR groups, labels in the two
// parts, subroutines, thread starts during a pass, waits and the skip, the timers, thread ends by
// name, the fail-mission return and the death-and-arrest unwind; scripts are assembled from source.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Pools.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "frontend/Messages.h"
#include "peds/PlayerState.h"
#include "render/WorldMarkers.h"
#include "save/Replay.h"
#include "script/MissionCleanup.h"
#include "support/ByteFields.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"

namespace {

using ScriptRuntime = test::ScriptFixture;

// The script stores literals of three integer widths and two floats, then copies a global and a
// local, so that a wrong operand length would also upset the commands behind it. The local is set
// first because the last copy reads it.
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
    // The values above would also come out right from a wider encoding, so the bytes themselves
    // are searched: type byte 6, then -0.5 * 16 = -8 with its low byte first.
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
    // The command raises no error: it stores whatever the argument slot holds, here the 77 read
    // for $a one command earlier.
    EXPECT_EQ(Global("b"), 77);
    // That $c gets its 5 shows the reading position: had the unknown type taken more or less than
    // its one byte, the next command word would have been read from the wrong place.
    EXPECT_EQ(Global("c"), 5);
}

TEST_F(ScriptRuntime, AResultOperandThatIsNotAVariableTakesItsTypeByteAndStoresNothing)
{
    // The front's x goes to a literal's type byte alone, y and z to their variables; the thread
    // goes on behind them.
    TheCamera.views[CCameraState::kDebugView].front = CVector(0.25f, 0.5f, -0.75f);
    // A type byte of 1 announces a 32-bit literal, yet as a result operand it has no value bytes
    // behind it. The runtime must not skip four bytes there, or $y and $z would be read from the
    // wrong place.
    Start(R"(
        GLOBAL x y z after
        SET_VAR_INT $x 99
        GET_DEBUG_CAMERA_FRONT_VECTOR type:1 $y $z
        SET_VAR_INT $after 1
        WAIT 1000
    )");
    Frames(1);
    // The 99 put there beforehand shows that the result for the literal was dropped and did not
    // land in the first global.
    EXPECT_EQ(Global("x"), 99);
    EXPECT_EQ(GlobalFloat("y"), 0.5f);
    EXPECT_EQ(GlobalFloat("z"), -0.75f);
    EXPECT_EQ(Global("after"), 1);
}

// One group of conditions and the compare flag it must leave behind. The text is pasted into the
// script right before a GOTO_IF_FALSE, so it has to be whole commands separated by line breaks.
struct AndOrCase
{
    const char* name;
    const char* conditions;
    // The expected compare flag, 0 or 1; the test turns it into the value of $result.
    int32_t flag;
};

class ScriptAndOr : public test::ScriptFixture, public ::testing::WithParamInterface<AndOrCase>
{};

// The compare flag is seen only through the jump it steers: GOTO_IF_FALSE falls through to store 1
// or goes to "no" to store 2.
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
    // Both outcomes differ from 0, so a script that stopped before reaching either store fails the
    // test and does not pass for a false flag.
    EXPECT_EQ(Global("result"), GetParam().flag ? 1 : 2);
}

// ANDOR n covers n + 1 conditions from a flag of 1 for n in 1..7, and ANDOR 20 + n does the same
// with OR from a flag of 0. ANDOR 2 puts the state at 3 and its three conditions count it down to
// 0; a condition met at 0 overwrites the flag. NOT turns only the condition it stands before.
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
                      AndOrCase{"AndOr0ClearsTheFlag", "RETURN_TRUE\nANDOR 0", 0},
                      // Outside 0..8 and 21..28 ANDOR sets a state no condition changes.
                      AndOrCase{"AndOr10HoldsTheFlag", "RETURN_TRUE\nANDOR 10\nRETURN_FALSE", 1},
                      AndOrCase{"AndOrNegativeHoldsTheFlag", "RETURN_FALSE\nANDOR -1\nRETURN_TRUE", 0}),
    [](const ::testing::TestParamInfo<AndOrCase>& info) { return info.param.name; });

// A negative label counts from the start of the mission part, which begins at 131072, so -100
// means 131072 + 100 = 131172. The mission has to be loaded before the jump, as its code is not in
// that part until then.
TEST_F(ScriptRuntime, ANegativeLabelJumpsIntoTheMissionPart)
{
    // Main loads the mission, then jumps to -100: offset 131172, where the mission's code counts.
    std::string mission = "MISSION\n";
    // A NOP is a bare two-byte command word, so fifty of them put the label exactly 100 bytes into
    // the mission.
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
    // New threads go to the front of the active list, so the main thread, started first, is at the
    // back.
    CScriptThread* main = ActiveThreads().back();
    // The thread stands behind its WAIT: the addition takes 2 + 3 + 2 = 7 bytes (word, variable,
    // 8-bit literal) and the WAIT 2 + 3 = 5 (word, 16-bit literal).
    EXPECT_EQ(main->instructionOffset, 131172 + 7 + 5);
    Frames(1);  // the mission's own thread, from the mission's start
    EXPECT_EQ(Global("hits"), 2);
}

// The parts of the trail are 1, 10, 100 and 1000, so a step left out or run twice shows in its own
// digit of 1111. GOSUB_FILE carries a second operand, 12345, and its return address must lie
// behind that one too.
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
    // Both calls have been popped again; a depth left over would make a later RETURN or an unwind
    // use an old entry.
    EXPECT_EQ(ActiveThreads().back()->returnDepth, 0);
}

// The start copies its values into the new thread's locals from @0 on. $seen3 is passed by value
// while it is -1, so local 2 keeps -1 even though the child later overwrites the global with its
// own unset @3.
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
    // The child is placed at the head of the list, which this pass has already gone by. It is
    // therefore active with its locals filled, but gets its first turn one frame later.
    ASSERT_EQ(ActiveThreads().size(), 2u);
    EXPECT_EQ(ActiveThreads().front()->locals[0], 7);
    Frames(1);
    EXPECT_EQ(Global("seen0"), 7);
    EXPECT_EQ(GlobalFloat("seen1"), 2.5f);
    EXPECT_EQ(Global("seen2"), -1);
    // This was -1 before the child ran, so the 0 is the child's own store from a local that got no
    // value.
    EXPECT_EQ(Global("seen3"), 0);
    EXPECT_NE(ThreadNamed("child"), nullptr);
}

// Eighteen values are given for sixteen locals. The surplus two must still be read, or the caller
// would go on in the middle of its operand list and miss the store to $after.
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
    // The two timers are the cells right behind the sixteen locals, so values 17 and 18 would show
    // up here if the start did not stop at its limit.
    EXPECT_EQ(child->locals[CScriptThread::kTimerA], 0);
    EXPECT_EQ(child->locals[CScriptThread::kTimerB], 0);
    // One trace stands for the whole start, not one for each surplus value.
    ASSERT_EQ(traces.Traces().size(), 1u);
    EXPECT_NE(traces.Traces()[0].find("passes more than 16 values"), std::string::npos);
}

// The operand with the unknown type still uses up its place in the list: -5 goes to local 2 and 8
// to local 3, while local 1 stays at zero.
TEST_F(ScriptRuntime, AStartValueOfAnUnknownTypeTakesOneByteAndLeavesItsLocalZero)
{
    Start(R"(
        START_NEW_SCRIPT child 7 type:9 i32:-5 8
        WAIT 10000
    child:
        WAIT 10000
    )");
    Frames(1);
    ASSERT_EQ(ActiveThreads().size(), 2u);
    const int32_t* locals = ActiveThreads().front()->locals;
    EXPECT_EQ(locals[0], 7);
    EXPECT_EQ(locals[1], 0);
    EXPECT_EQ(locals[2], -5);
    EXPECT_EQ(locals[3], 8);
    EXPECT_EQ(locals[4], 0);
}

TEST_F(ScriptRuntime, AnEndedThreadHeadsTheIdleListAndComesBackReset)
{
    // The mission thread dirties every field it can and ends; the next start takes its record
    // from the front of the idle list and finds none of it.
    Start(R"(
        LAUNCH_MISSION dirty
        WAIT 60
        START_NEW_SCRIPT clean 3
        WAIT 10000
    dirty:
        SCRIPT_NAME "dirty"
        SET_DEATHARREST_STATE 0
        SET_LVAR_INT @5 55
        SET_LVAR_INT @16 66
        ANDOR 2
        RETURN_TRUE
        GOSUB sub
    sub:
        WAIT_SKIPPABLE 0 1
        NOT TERMINATE_THIS_SCRIPT
    clean:
        WAIT 10000
    )");
    // Main launches the mission at 1000 ms and sleeps until 1060; the mission runs at 1020, makes
    // itself dirty and stops at its skippable wait inside the subroutine.
    Frames(2);
    CScriptThread* dirty = ThreadNamed("dirty");
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->missionThread, 1);
    EXPECT_EQ(dirty->returnDepth, 1);
    EXPECT_EQ(dirty->skippableWait, 1);
    // ANDOR 2 set the state to 3 and RETURN_TRUE used up one condition, so the group is left open
    // on purpose with 2.
    EXPECT_EQ(dirty->andOrState, 2);
    Frames(1);  // it ends
    ASSERT_EQ(ThreadNamed("dirty"), nullptr);
    EXPECT_EQ(CTheScripts::idleThreads, dirty) << "at the front of the idle list";
    EXPECT_FALSE(dirty->active);
    // The NOT before the terminating command set this flag. It survives because the fields are
    // cleared when a record is taken for a start, not when a thread ends.
    EXPECT_EQ(dirty->notFlag, 1) << "an ended thread is not reset";
    Frames(1);  // the start
    ASSERT_EQ(ActiveThreads().size(), 2u);
    CScriptThread* clean = ActiveThreads().front();
    // The checks below mean something only if the start took this same record; a fresh one would
    // hold zeros anyway.
    ASSERT_EQ(clean, dirty);
    EXPECT_STREQ(clean->name, "noname");
    EXPECT_EQ(clean->instructionOffset, mScript.Offset("clean"));
    EXPECT_EQ(clean->returnDepth, 0);
    // The depth alone would hide an old entry, so the stack's contents are checked as well: the
    // first slot held the return address of the GOSUB.
    EXPECT_EQ(clean->returnStack[0], 0);
    EXPECT_EQ(clean->locals[0], 3);
    EXPECT_EQ(clean->locals[5], 0);
    EXPECT_EQ(clean->locals[CScriptThread::kTimerA], 0);
    EXPECT_EQ(clean->compareFlag, 0);
    EXPECT_EQ(clean->andOrState, 0);
    EXPECT_EQ(clean->notFlag, 0);
    EXPECT_EQ(clean->missionThread, 0);
    EXPECT_EQ(clean->skippableWait, 0);
    EXPECT_EQ(clean->wakeTime, 0u);
    // The only one of these flags whose reset value is 1: a new thread takes part in the
    // death-and-arrest check until it switches that off.
    EXPECT_EQ(clean->deathArrestEnabled, 1);
    EXPECT_EQ(clean->deathArrestExecuted, 0);
    EXPECT_EQ(clean->runsLoadedMission, 0);
}

// Fills a thread's fields by hand, compares the written record byte by byte with a layout built
// here, and reads it back into another thread. The offsets belong to a stored format, so moving a
// field in the class must not move it in the record.
TEST_F(ScriptRuntime, AThreadsSavedRecordHoldsEveryFieldAtItsPlace)
{
    Load("WAIT 0\n");
    CScriptThread* thread = CTheScripts::StartScriptAt(0);  // thread 127, the idle list's head
    CScriptThread* before = CTheScripts::StartScriptAt(0);  // 126, in front of it
    ASSERT_EQ(thread, &CTheScripts::scriptThreads[127]);
    ASSERT_EQ(before, &CTheScripts::scriptThreads[126]);
    std::memcpy(thread->name, "courier1", 8);  // all eight bytes, no terminator
    thread->instructionOffset = 131172;
    for (int i = 0; i < CScriptThread::kReturnStackSize; i++)
        thread->returnStack[i] = 1000 + i;
    thread->returnDepth = 3;
    // The cells run from -1 to -7 * 17 - 1 = -120. They all differ and none is zero, so a swapped
    // or skipped cell shows; the last two are the timers.
    for (int i = 0; i < CScriptThread::kLocalCells; i++)
        thread->locals[i] = -7 * i - 1;
    thread->compareFlag = 1;
    thread->missionThread = 1;
    thread->skippableWait = 1;
    // The highest bit is set, so the wake time must pass through writing and reading as an
    // unsigned 32-bit number.
    thread->wakeTime = 0xFEDCBA98u;
    thread->andOrState = 27;
    thread->notFlag = 1;
    thread->deathArrestEnabled = 0;
    thread->deathArrestExecuted = 1;
    thread->runsLoadedMission = 1;

    // Starting from zeros also fixes the gaps: bytes 46, 47 and 123 belong to no field and must be
    // written as zero.
    std::vector<uint8_t> expected(CScriptThread::kRecordSize, 0);
    // The links are saved as numbers, not as pointers: a thread's place in the array plus one,
    // with 0 left for no thread.
    test::WriteAt(expected, 0).U32(0);    // next: none
    test::WriteAt(expected, 4).U32(127);  // previous: thread 126, its place + 1
    test::WriteAt(expected, 8).Bytes("courier1", 8);
    test::WriteAt(expected, 16).I32(131172);
    for (int i = 0; i < 6; i++)
        test::WriteAt(expected, 20 + 4 * size_t(i)).I32(1000 + i);
    test::WriteAt(expected, 44).U16(3);
    for (int i = 0; i < 16; i++)
        test::WriteAt(expected, 48 + 4 * size_t(i)).I32(-7 * i - 1);
    test::WriteAt(expected, 112).I32(-7 * 16 - 1);  // timer A
    test::WriteAt(expected, 116).I32(-7 * 17 - 1);  // timer B
    test::WriteAt(expected, 120).U8(1);
    test::WriteAt(expected, 121).U8(1);
    test::WriteAt(expected, 122).U8(1);
    test::WriteAt(expected, 124).U32(0xFEDCBA98u);
    test::WriteAt(expected, 128).U16(27);
    test::WriteAt(expected, 130).U8(1);
    test::WriteAt(expected, 131).U8(0);
    test::WriteAt(expected, 132).U8(1);
    test::WriteAt(expected, 133).U8(1);

    // The buffer is four bytes longer than a record and filled with 0xEE, so a byte that the
    // writer skipped or wrote too far stands out from a written zero.
    std::vector<uint8_t> image(CScriptThread::kRecordSize + 4, 0xEE);
    CBoundedWriter out(image.data(), image.size());
    thread->WriteRecord(out);
    EXPECT_FALSE(out.Failed());
    EXPECT_EQ(out.Position(), size_t(CScriptThread::kRecordSize));
    EXPECT_EQ(image[CScriptThread::kRecordSize], 0xEE);
    image.resize(CScriptThread::kRecordSize);
    EXPECT_EQ(image, expected);

    // Read back into another record: every field but its own links.
    CScriptThread& other = CTheScripts::scriptThreads[3];
    // These links tie the record into the list it is on now. Reading a saved record must leave
    // them alone, or that list would be broken.
    CScriptThread* const otherNext = other.next;
    CScriptThread* const otherPrevious = other.previous;
    CBoundedReader in(image.data(), image.size());
    other.ReadRecord(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Position(), size_t(CScriptThread::kRecordSize));
    EXPECT_EQ(other.next, otherNext);
    EXPECT_EQ(other.previous, otherPrevious);
    // Compared by length, since a name of eight characters fills its field and has no terminator
    // for a string comparison to stop at.
    EXPECT_EQ(std::memcmp(other.name, "courier1", 8), 0);
    EXPECT_EQ(other.instructionOffset, 131172);
    EXPECT_EQ(std::memcmp(other.returnStack, thread->returnStack, sizeof(other.returnStack)), 0);
    EXPECT_EQ(other.returnDepth, 3);
    EXPECT_EQ(std::memcmp(other.locals, thread->locals, sizeof(other.locals)), 0);
    EXPECT_EQ(other.compareFlag, 1);
    EXPECT_EQ(other.missionThread, 1);
    EXPECT_EQ(other.skippableWait, 1);
    EXPECT_EQ(other.wakeTime, 0xFEDCBA98u);
    EXPECT_EQ(other.andOrState, 27);
    EXPECT_EQ(other.notFlag, 1);
    EXPECT_EQ(other.deathArrestEnabled, 0);
    EXPECT_EQ(other.deathArrestExecuted, 1);
    EXPECT_EQ(other.runsLoadedMission, 1);
}

// Peeking must give the value that reading the operand would deliver, without moving the thread.
// The seven commands cover a 32-bit, 8-bit and 16-bit integer, a float, a global, a local and an
// unknown type, in that order.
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
    // Behind the label come the command word of 2 bytes and the destination variable of 3, a type
    // byte and a 16-bit place.
    const int32_t first = mScript.Offset("at") + 2 + 3;  // the first command's value operand
    // A float comes back as its raw bits, the way a local or global cell holds it, and the unknown
    // type gives -1.
    const int32_t values[] = {-70000, -3, 300, std::bit_cast<int32_t>(-1.25f), 41, 55, -1};
    const int32_t sizes[] = {5, 2, 3, 3, 3, 3, 1};
    int32_t at = first;
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(thread.PeekArgument(at), values[i]) << i;
        // Steps over this value, then over the next command's word and its destination @2. After
        // the first value that is 5 + 2 + 3 = 10 bytes.
        at += sizes[i] + 2 + 3;
    }
    EXPECT_EQ(thread.instructionOffset, 0);
    EXPECT_EQ(thread.PeekArgument(-1), -1);
    EXPECT_EQ(thread.PeekArgument(CTheScripts::kScriptSpaceSize - 1), -1);  // zero: no such type
    CTheScripts::scriptSpace[CTheScripts::kScriptSpaceSize - 3] = 1;         // an int32 cut short
    // Only two bytes are left behind this type byte and the integer needs four, so the peek gives
    // -1 and does not read past the script space.
    EXPECT_EQ(thread.PeekArgument(CTheScripts::kScriptSpaceSize - 3), -1);
}

// A frame is 20 ms and the first one runs at 1000. WAIT 0 ends the turn at 1000, the second turn
// at 1020 sets the wake time to 1070, and the frame at 1080 is the first that is not too early.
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

// A press counts when the button is down in NewState and up in OldState. It ends the skippable
// wait and the messages now on show, while the thread itself goes on one frame later.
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
    CMessages::QueueBrief(u"The next brief", 100000, 0);
    // Two messages are queued for each style, so that the current one can be told from the one
    // waiting behind it.
    for (int16_t style = 0; style < CMessages::kNumBigMessageStyles; style++) {
        CMessages::QueueBigMessage(u"Big", 100000, style);
        CMessages::QueueBigMessage(u"Bigger", 100000, style);
    }
    CPad& pad = *CPad::ForIndex(0);
    pad.OldState.FaceButton3 = 0;
    pad.NewState.FaceButton3 = 255;
    Frames(1);
    EXPECT_EQ(Global("after"), 0);  // the wait ended; the thread goes on in the next frame
    EXPECT_EQ(ActiveThreads().back()->wakeTime, 0u);
    // A duration of -1 marks the brief as run out; its entry is still in the queue at this point.
    EXPECT_EQ(CMessages::briefs[0].duration, -1);
    EXPECT_EQ(CMessages::briefs[1].duration, 100000);  // only the current brief ends
    for (int style = 0; style < CMessages::kNumBigMessageStyles; style++) {
        EXPECT_EQ(CMessages::bigMessages[style][0].duration, -1) << style;
        EXPECT_EQ(CMessages::bigMessages[style][1].duration, 100000) << style;
    }
    // With the old state down as well, the button is merely held, which is what the three frames
    // further down rely on.
    pad.OldState.FaceButton3 = 255;
    Frames(1);
    EXPECT_EQ(Global("after"), 1);

    // Held, not newly pressed: no skip. Then a wait whose skip operand is 0 after a skippable one
    // keeps the flag, so the button ends it too.
    Frames(3);
    EXPECT_EQ(Global("plain"), 0);
    pad.OldState.FaceButton3 = 0;
    // The first frame takes the new press and ends the wait, the second lets the thread go on to
    // its store.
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
    // A time step of 1 is 20 ms, so this one is 33.334 ms. The fraction is dropped in each pass
    // and not carried over: three passes add 99, not 100.
    CTimer::timeStep = 1.6667f;  // 33.334 ms a frame
    Frames(4);
    CScriptThread* main = ActiveThreads().back();
    // The first pass adds before the thread sets them.
    EXPECT_EQ(main->locals[CScriptThread::kTimerA], 5 + 3 * 33);
    // The timer passes through zero like any other value: -40 + 99 = 59.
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
    // In the first frame main starts both threads; in the second each of them takes its name and
    // runs once.
    Frames(2);
    ASSERT_EQ(ActiveThreads().size(), 3u);
    EXPECT_EQ(ActiveThreads()[0], ThreadNamed("killer"));
    EXPECT_EQ(ActiveThreads()[1], ThreadNamed("victim"));
    // The killer ends the thread that was next in the pass. If the pass followed that record on to
    // the idle list, it would run reset threads from offset 0, which is the main script's start,
    // and $mainStarts would grow.
    Frames(1);
    // 1 from its first turn and 10 from behind the terminating command. The name is given in
    // capitals, so the match does not depend on case.
    EXPECT_EQ(Global("killerRuns"), 11);
    EXPECT_EQ(Global("victimRuns"), 1);
    EXPECT_EQ(Global("mainStarts"), 1);  // no reset thread ran the script from its start
    EXPECT_EQ(ThreadNamed("victim"), nullptr);
    EXPECT_EQ(ActiveThreads().size(), 2u);
}

// The thread ends itself in the middle of its turn. The commands up to the next WAIT still run,
// including a start, and that start must not be handed the record that is still running.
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
    // The 100 behind the WAIT is missing, so the ended thread got no second turn.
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
    // Main loads the mission, the mission enters its body and sets stage 1, and then it sets stage
    // 2 and stays in its loop.
    Frames(3);
    EXPECT_EQ(Global("stage"), 2);
    ASSERT_NE(ThreadNamed("mission"), nullptr);
    // Moves the waiting thread by hand. Its return stack still holds the call of the body, and
    // that entry is where the failure sends it back to.
    ThreadNamed("mission")->instructionOffset = mScript.Offset("fail");
    Frames(1);  // the command: the countdown is 2
    EXPECT_EQ(CTheScripts::failMissionCountdown, 2);
    EXPECT_EQ(Global("failed"), 0);
    Frames(1);  // down to 1: back behind the GOSUB
    EXPECT_EQ(Global("failed"), 1);
    // A failure by command does not count as a death or arrest, so HAS_DEATHARREST_BEEN_EXECUTED
    // is false and the mission takes its short way out.
    EXPECT_EQ(Global("unwound"), 0);
    EXPECT_EQ(ThreadNamed("mission"), nullptr);
    EXPECT_EQ(CTheScripts::missionLoaded, 0);
}

// Both player states must take the same way. The unwind sends the mission back behind its first
// GOSUB, notes that it happened, clears the mission flag and empties the briefs, and the mission
// runs its ending in the same frame.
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
        // Puts the player back in play, since the next round starts a new mission that would
        // otherwise unwind at once.
        gPlayers[0].Clear();
    }
}

TEST_F(ScriptRuntime, AWatchedCarOnItsRoofForMoreThanASecondUnwindsTheMission)
{
    test::WorldScope world;
    ASSERT_TRUE(world.Started());
    CCar* car = new CCar(0, 2);
    car->matrix.SetRotateX(3.14159265f);  // its roof down
    Start(kMissionScript);
    Frames(3);
    ASSERT_EQ(Global("stage"), 2);
    // The watch begins only here, after the mission is in its loop, so the time on the roof is
    // counted from the next frame.
    CFlippedCarWatch::Add(CPools::GetVehiclePool()->GetHandle(car));
    Frames(50);  // 1000 ms on its roof, not more
    EXPECT_EQ(Global("failed"), 0);
    EXPECT_EQ(Global("onMission"), 1);
    // The 51st frame makes it 1020 ms, the first value above the limit of 1000.
    Frames(1);
    EXPECT_EQ(Global("failed"), 1);
    EXPECT_EQ(Global("unwound"), 1);
    EXPECT_EQ(Global("onMission"), 0);
    // The script ends before the car it watches is deleted.
    CTheScripts::Shutdown();
    delete car;
}

TEST_F(ScriptRuntime, TheUnwindNeedsTheCheckTheMissionFlagAndAMissionThread)
{
    // The check switched off: the mission goes on.
    Start(std::string(kMissionScript) + "off: SET_DEATHARREST_STATE 0\nGOTO loop\n");
    Frames(3);
    ThreadNamed("mission")->instructionOffset = mScript.Offset("off");
    // The player is still in play during this frame, so the check is switched off before there is
    // a reason for it to act.
    Frames(1);
    gPlayers[0].gameState = PLAYERSTATE_WASTED;
    Frames(2);
    EXPECT_EQ(Global("failed"), 0);
    // Not on a mission: nothing either.
    gPlayers[0].Clear();
    Start(kMissionScript);
    Frames(3);
    // The thread is still a mission thread inside a call, so the cleared flag is the one thing
    // that keeps the unwind away.
    SetGlobal("onMission", 0);
    gPlayers[0].gameState = PLAYERSTATE_BUSTED;
    Frames(2);
    EXPECT_EQ(Global("failed"), 0);
    // The mission is still in its loop, neither sent back nor started again.
    EXPECT_EQ(Global("stage"), 2);
    gPlayers[0].Clear();
}

// LAUNCH_MISSION makes a mission thread that has made no call, so its return depth is 0 and there
// is no first GOSUB to go back behind.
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
    // The rest of the unwind still takes place: the mission counts as over even though the thread
    // goes on.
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
    // An unknown command costs one frame and nothing more. The first frame stops at #61 with no
    // step taken, and each later frame takes one step before the next unknown word or the final
    // WAIT.
    for (int32_t steps = 0; steps <= 3; steps++) {
        Frames(1);
        EXPECT_EQ(Global("steps"), steps);
    }
}

// The commands have no effect of their own, so the test is about lengths: one operand too many or
// too few in any of them would keep the thread from reaching the store to $after.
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
    // Main and 127 children fill the records. The counter still reaches 128 because the caller
    // adds 1 behind the refused start as well, and that is what ends its loop.
    EXPECT_EQ(ActiveThreads().size(), 128u);
    EXPECT_EQ(CTheScripts::idleThreads, nullptr);
    EXPECT_TRUE(traces.HasTrace("No script thread is free for a start at " + std::to_string(mScript.Offset("child")) + "\n"));
    // A pass with no idle record left: the children get their first turn here and go to sleep.
    Frames(1);
}

// ---- the pass ---------------------------------------------------------------------------------------

TEST_F(ScriptRuntime, ThePassCountsDownClearsTheTextListsAndTheAreaFlagBeforeAndAfterTheThreads)
{
    Start(R"(
        GLOBAL seen
        ADD_VAL_TO_INT_VAR $seen 1
        WAIT 100000
    )");
    CPad& pad = *CPad::ForIndex(0);
    // Safe mode has to be on beforehand, so that the end of the control countdown has something to
    // take back.
    gPlayers[0].SetSafeMode(true);
    ASSERT_NE(pad.DisabledFlags & CPad::DISABLED_SAFE_MODE, 0);
    CTheScripts::failMissionCountdown = 2;
    CTheScripts::playerControlCountdown = 2;
    // Mode 1 clears the lists in one pass and then falls back to 0; mode 2, further down, stays in
    // force.
    CTheScripts::textListClearMode = 1;
    CTheScripts::numScriptTexts = 1;
    CTheScripts::scriptTexts[0].x = 5.0f;
    CTheScripts::numScriptRects = 1;
    CTheScripts::scriptRects[0].inUse = 1;
    CTheScripts::areaDebug = 1;
    Frames(1);
    EXPECT_EQ(Global("seen"), 1);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 1);
    EXPECT_EQ(CTheScripts::playerControlCountdown, 1);
    EXPECT_NE(pad.DisabledFlags & CPad::DISABLED_SAFE_MODE, 0) << "safe mode ends only at 0";
    EXPECT_EQ(CTheScripts::textListClearMode, 0) << "cleared once";
    EXPECT_EQ(CTheScripts::numScriptTexts, 0);
    EXPECT_EQ(CTheScripts::scriptTexts[0].x, 0.0f);
    EXPECT_EQ(CTheScripts::numScriptRects, 0);
    EXPECT_EQ(CTheScripts::scriptRects[0].inUse, 0);
    EXPECT_EQ(CTheScripts::areaDebug, 0);

    CTheScripts::numScriptTexts = 1;
    Frames(1);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 0);
    EXPECT_EQ(CTheScripts::playerControlCountdown, 0);
    EXPECT_EQ(pad.DisabledFlags & CPad::DISABLED_SAFE_MODE, 0) << "the player has control again";
    EXPECT_EQ(CTheScripts::numScriptTexts, 1) << "the clearing was for one pass";
    // A countdown that has reached 0 rests there and does not go on into negative numbers.
    Frames(1);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 0);
    EXPECT_EQ(CTheScripts::playerControlCountdown, 0);

    // Mode 2 clears in every pass and stays.
    CTheScripts::textListClearMode = 2;
    for (int pass = 0; pass < 2; pass++) {
        CTheScripts::numScriptTexts = 1;
        Frames(1);
        EXPECT_EQ(CTheScripts::numScriptTexts, 0) << pass;
        EXPECT_EQ(CTheScripts::textListClearMode, 2) << pass;
    }
}

// During playback the whole pass is left out, not just the threads: countdowns, the area flag and
// the timers stay as they are, and the script goes on from the same point afterwards.
TEST_F(ScriptRuntime, NothingOfThePassRunsWhileAReplayPlaysBack)
{
    Start(R"(
        GLOBAL runs
    loop:
        ADD_VAL_TO_INT_VAR $runs 1
        WAIT 0
        GOTO loop
    )");
    CTheScripts::failMissionCountdown = 2;
    CTheScripts::areaDebug = 1;
    CReplay::Mode = CReplay::MODE_PLAYBACK;
    Frames(2);
    // Takes the replay out of playback, so that the next frame is an ordinary one.
    CReplay::Init();
    EXPECT_EQ(Global("runs"), 0);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 2);
    EXPECT_EQ(CTheScripts::areaDebug, 1);
    EXPECT_EQ(ActiveThreads().back()->locals[CScriptThread::kTimerA], 0);
    Frames(1);
    EXPECT_EQ(Global("runs"), 1);
    EXPECT_EQ(CTheScripts::failMissionCountdown, 1);
    // One pass of 20 ms was counted; the two frames of playback added nothing.
    EXPECT_EQ(ActiveThreads().back()->locals[CScriptThread::kTimerA], 20);
}

TEST_F(ScriptRuntime, ThePassPlacesTheMarkersOfTheSpheresInUse)
{
    Start("WAIT 100000\n");
    CScriptSphere& sphere = CTheScripts::spheres[2];
    sphere.inUse = 1;
    sphere.id = 4242;
    sphere.x = 10.0f;
    sphere.y = 20.0f;
    sphere.z = 30.0f;
    sphere.radius = 3.0f;
    // It has an id but no use mark, so the loop below can tell a skipped sphere from one that was
    // placed.
    CTheScripts::spheres[5].id = 5555;  // not in use
    Frames(1);
    std::vector<const CWorldMarker*> placed;
    for (const CWorldMarker& marker : CWorldMarkers::markers) {
        EXPECT_NE(marker.id, 5555u);
        if (marker.placedThisFrame && marker.id == 4242u)
            placed.push_back(&marker);
    }
    // One sphere gives three markers around the same point, with sizes 3.0, 2.79 and 2.58 for this
    // radius.
    ASSERT_EQ(placed.size(), 3u);
    const float sizes[] = {3.0f, 0.93f * 3.0f, 0.86f * 3.0f};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(placed[i]->type, CWorldMarkers::kCylinder);
        EXPECT_FLOAT_EQ(placed[i]->size, sizes[i]);
        EXPECT_EQ(placed[i]->red, 0);
        EXPECT_EQ(placed[i]->green, 128);
        EXPECT_EQ(placed[i]->blue, 255);
        EXPECT_EQ(placed[i]->pulsePeriod, 2048);
        EXPECT_FLOAT_EQ(placed[i]->pulseFraction, 0.1f);
        EXPECT_FLOAT_EQ(placed[i]->matrix.position.x, 10.0f);
        EXPECT_FLOAT_EQ(placed[i]->matrix.position.y, 20.0f);
    }
    // The markers are shared by the whole program and would outlast this test if they were not
    // cleared here.
    CWorldMarkers::Init();
    CWorldMarkers::Shutdown();
}

// ---- the death-and-arrest unwind's failure brief ------------------------------------------------------

struct FailureCase
{
    const char* name;
    bool wasted;
    bool busted;
    int32_t added;  // to the contact's base number, besides the random line
};

class ScriptFailureText : public test::ScriptFixture, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(ScriptFailureText, NumbersTheFirstRunningContactsLineByTheWayTheMissionFailed)
{
    // Contact 1's flag holds 2, contacts 3 and 6 hold 1: contact 3's is the number.
    Load(R"(
        GLOBAL flag1 flag3 flag6
        WAIT 0
    )");
    // A contact pairs the place of its flag variable in the script with the base number of its
    // texts.
    CTheScripts::contacts[1] = {mScript.Global("flag1"), 900};
    CTheScripts::contacts[3] = {mScript.Global("flag3"), 200};
    CTheScripts::contacts[6] = {mScript.Global("flag6"), 700};
    SetGlobal("flag1", 2);
    SetGlobal("flag3", 1);
    SetGlobal("flag6", 1);
    const FailureCase& c = GetParam();
    bool lines[3] = {};
    for (uint32_t k = 1; k <= 40; k++) {
        // The product wraps around at 32 bits, which is well defined for an unsigned number.
        const uint32_t seed = k * 2654435761u;  // spread over the generator's states
        SeedRandomNumber(seed);
        // The same arithmetic the line is expected to be drawn by: a random number of 13107 gives
        // 0, 13108 gives 1 and 26215 gives 2.
        const int32_t line = GetRandomNumber() * 5 / 65536;
        ASSERT_GE(line, 0);
        ASSERT_LE(line, 2);
        lines[line] = true;
        SeedRandomNumber(seed);
        EXPECT_EQ(CScriptThread::FailureTextNumber(c.wasted, c.busted), 200 + line + c.added) << seed;
    }
    EXPECT_TRUE(lines[0] && lines[1] && lines[2]) << "every one of the three lines drawn";

    SetGlobal("flag3", 0);
    SetGlobal("flag6", 0);
    // With contact 1 still at 2 and the others at 0, no contact is running, and the number is 8001
    // whichever way the mission failed.
    EXPECT_EQ(CScriptThread::FailureTextNumber(c.wasted, c.busted), 8001);
}

// Wasted goes before busted: with both set, nothing is added. The ways lie 5 apart and the lines
// reach only 2, so their numbers cannot overlap.
INSTANTIATE_TEST_SUITE_P(Ways, ScriptFailureText,
                         ::testing::Values(FailureCase{"Wasted", true, false, 0},
                                           FailureCase{"WastedAndBusted", true, true, 0},
                                           FailureCase{"Busted", false, true, 5},
                                           FailureCase{"CarOnItsRoof", false, false, 10}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
