// The flow, variable and arithmetic commands: each case assembles a few commands into a script,
// runs one pass and reads the variables back.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/Random.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"

namespace {

using ScriptCommands = test::ScriptFixture;

// One row of the arithmetic table. Values are held as raw 32-bit cells, so int and float commands
// share one type, and results are compared bit for bit: -0.0 and 0.0 count as different here,
// which a float comparison would not show.
struct ArithmeticCase
{
    const char* name;
    const char* code;    // works on $x (and $y), set up by "SET_VAR_INT $x <start>" or the float form
    int32_t start;       // the starting cell of $x, its bits
    int32_t startY;      // of $y
    int32_t expected;    // the cell of $x afterwards, its bits
};

// Reinterprets the bits, it does not convert: Bits(1.0f) is 0x3F800000, not 1.
int32_t Bits(float value)
{
    return std::bit_cast<int32_t>(value);
}

class ScriptArithmetic : public test::ScriptFixture, public ::testing::WithParamInterface<ArithmeticCase>
{};

// Load comes first because its GLOBAL line declares the names that SetGlobal looks up. The cells
// are then written from outside before the script starts, so a row tests its own command and does
// not depend on a SET command working.
TEST_P(ScriptArithmetic, GivesItsResult)
{
    // The long WAIT parks the script behind the command. Without it the thread would run on past
    // the end of the assembled code in the same pass.
    Load(std::string("GLOBAL x y\n") + GetParam().code + "\nWAIT 100000\n");
    SetGlobal("x", GetParam().start);
    SetGlobal("y", GetParam().startY);
    CTheScripts::StartMainScript();
    Frames(1);
    // A float row's cells are unreadable as ints, so the failure message shows both sides as
    // floats as well.
    EXPECT_EQ(Global("x"), GetParam().expected)
        << "as float " << std::bit_cast<float>(Global("x")) << ", expected " << std::bit_cast<float>(GetParam().expected);
}

// Used for the conversion and comparison rows, where a NaN must come out as 0 or make the
// comparison false.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Many rows pin an edge. Int arithmetic wraps: 65536 x 65536 is 2^32, whose low 32 bits are 0, and
// the absolute value of INT32_MIN is INT32_MIN again. Int division by zero keeps the variable,
// while float division gives infinity. Float to int truncates and clamps: 3.0e9 becomes INT32_MAX,
// NaN becomes 0. Metres to feet in ints gives 4 / 0.3 = 13.33, so 13. AbsMinusZeroStays expects
// the sign bit to survive, so a plain fabs would fail it. GoogleTest builds test names from the
// name field, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptArithmetic,
    ::testing::Values(
        ArithmeticCase{"SetInt", "SET_VAR_INT $x 42", 0, 0, 42},
        ArithmeticCase{"SetFloat", "SET_VAR_FLOAT $x -3.25", 0, 0, Bits(-3.25f)},
        ArithmeticCase{"AddInt", "ADD_VAL_TO_INT_VAR $x 5", 10, 0, 15},
        ArithmeticCase{"AddWraps", "ADD_VAL_TO_INT_VAR $x 1", INT32_MAX, 0, INT32_MIN},
        ArithmeticCase{"SubWraps", "SUB_VAL_FROM_INT_VAR $x 1", INT32_MIN, 0, INT32_MAX},
        ArithmeticCase{"MulWraps", "MULT_INT_VAR_BY_VAL $x 65536", 65536, 0, 0},
        ArithmeticCase{"MulNegative", "MULT_INT_VAR_BY_VAL $x -3", 7, 0, -21},
        ArithmeticCase{"DivTruncatesTowardZero", "DIV_INT_VAR_BY_VAL $x 2", -7, 0, -3},
        ArithmeticCase{"DivByZeroLeavesIt", "DIV_INT_VAR_BY_VAL $x 0", 9, 0, 9},
        ArithmeticCase{"DivLowestByMinusOneWraps", "DIV_INT_VAR_BY_VAL $x -1", INT32_MIN, 0, INT32_MIN},
        ArithmeticCase{"AddFloat", "ADD_VAL_TO_FLOAT_VAR $x 0.25", Bits(1.0f), 0, Bits(1.25f)},
        ArithmeticCase{"SubFloat", "SUB_VAL_FROM_FLOAT_VAR $x 0.5", Bits(1.0f), 0, Bits(0.5f)},
        ArithmeticCase{"MulFloat", "MULT_FLOAT_VAR_BY_VAL $x -2.0", Bits(1.5f), 0, Bits(-3.0f)},
        ArithmeticCase{"DivFloat", "DIV_FLOAT_VAR_BY_VAL $x 4.0", Bits(1.0f), 0, Bits(0.25f)},
        ArithmeticCase{"DivFloatByZero", "DIV_FLOAT_VAR_BY_VAL $x 0.0", Bits(1.0f), 0,
                       Bits(std::numeric_limits<float>::infinity())},
        ArithmeticCase{"AddVarToVar", "ADD_INT_VAR_TO_INT_VAR $x $y", 3, 4, 7},
        ArithmeticCase{"SubVarFromVar", "SUB_INT_VAR_FROM_INT_VAR $x $y", 3, 4, -1},
        ArithmeticCase{"MulVarByVar", "MULT_INT_VAR_BY_INT_VAR $x $y", 3, 4, 12},
        ArithmeticCase{"DivVarByVar", "DIV_INT_VAR_BY_INT_VAR $x $y", 13, 4, 3},
        ArithmeticCase{"DivVarByZeroVar", "DIV_INT_VAR_BY_INT_VAR $x $y", 13, 0, 13},
        ArithmeticCase{"AddFloatVarToVar", "ADD_FLOAT_VAR_TO_FLOAT_VAR $x $y", Bits(1.5f), Bits(2.0f), Bits(3.5f)},
        ArithmeticCase{"DivFloatVarByVar", "DIV_FLOAT_VAR_BY_FLOAT_VAR $x $y", Bits(1.0f), Bits(8.0f), Bits(0.125f)},
        ArithmeticCase{"CopyCell", "SET_VAR_FLOAT_TO_VAR_FLOAT $x $y", 0, Bits(-9.5f), Bits(-9.5f)},
        ArithmeticCase{"FloatToIntTruncates", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 0, Bits(-2.7f), -2},
        ArithmeticCase{"FloatToIntUp", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 0, Bits(2.9999f), 2},
        ArithmeticCase{"FloatToIntNaN", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 5, Bits(kNaN), 0},
        ArithmeticCase{"FloatToIntHigh", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 0, Bits(3.0e9f), INT32_MAX},
        ArithmeticCase{"FloatToIntLow", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 0, Bits(-3.0e9f), INT32_MIN},
        ArithmeticCase{"FloatToIntInfinite", "CSET_VAR_INT_TO_VAR_FLOAT $x $y", 0,
                       Bits(-std::numeric_limits<float>::infinity()), INT32_MIN},
        ArithmeticCase{"IntToFloat", "CSET_VAR_FLOAT_TO_VAR_INT $x $y", 0, -7, Bits(-7.0f)},
        ArithmeticCase{"AbsInt", "ABS_VAR_INT $x", -5, 0, 5},
        ArithmeticCase{"AbsLowestInt", "ABS_VAR_INT $x", INT32_MIN, 0, INT32_MIN},
        ArithmeticCase{"AbsFloat", "ABS_VAR_FLOAT $x", Bits(-1.5f), 0, Bits(1.5f)},
        ArithmeticCase{"AbsMinusZeroStays", "ABS_VAR_FLOAT $x", Bits(-0.0f), 0, Bits(-0.0f)},
        ArithmeticCase{"MetresToFeet", "CONVERT_METRES_TO_FEET 3.0 $x", 0, 0, Bits(3.0f / 0.3f)},
        ArithmeticCase{"MetresToFeetInt", "CONVERT_METRES_TO_FEET_INT 4 $x", 0, 0, 13},
        // In single precision 3 x 3.3333333 rounds to 10.0 before the truncation.
        ArithmeticCase{"MetresToFeetIntSingle", "CONVERT_METRES_TO_FEET_INT 3 $x", 0, 0, 10},
        ArithmeticCase{"MetresToFeetIntNegative", "CONVERT_METRES_TO_FEET_INT -4 $x", 0, 0, -13},
        ArithmeticCase{"MetresToFeetIntHuge", "CONVERT_METRES_TO_FEET_INT i32:2000000000 $x", 0, 0, INT32_MAX},
        ArithmeticCase{"Sqrt", "SQRT 6.25 $x", 0, 0, Bits(2.5f)},
        ArithmeticCase{"Sin", "SIN 90.0 $x", 0, 0, Bits(1.0f)},
        ArithmeticCase{"Cos", "COS 180.0 $x", 0, 0, Bits(-1.0f)},
        ArithmeticCase{"GetZero", "GET_ZERO $x", 77, 0, 0},
        ArithmeticCase{"GameTimer", "GET_GAME_TIMER $x", 0, 0, 1000},
        // A local where the command's name says global, and a global where it says local.
        ArithmeticCase{"LocalInAGlobalCommand", "SET_LVAR_INT @2 4\nADD_VAL_TO_INT_VAR @2 5\nSET_VAR_INT_TO_LVAR_INT $x @2",
                       0, 0, 9},
        ArithmeticCase{"GlobalInALocalCommand", "ADD_VAL_TO_INT_LVAR $x 5", 1, 0, 6}),
    [](const ::testing::TestParamInfo<ArithmeticCase>& info) { return info.param.name; });

// The timed commands multiply their operand by CTimer::timeStep before applying it. With a step of
// 2, a is 1.0 + 1.5 x 2 = 4.0 and b is 1.0 - 0.5 x 2 = 0.0. These values are exact in binary, so
// EXPECT_EQ needs no tolerance.
TEST_F(ScriptCommands, TimedCommandsScaleByTheTimeStep)
{
    Load(R"(
        GLOBAL a b rate
        SET_VAR_FLOAT $a 1.0
        SET_VAR_FLOAT $b 1.0
        SET_VAR_FLOAT $rate 0.5
        ADD_TIMED_VAL_TO_FLOAT_VAR $a 1.5
        SUB_TIMED_FLOAT_VAR_FROM_FLOAT_VAR $b $rate
        WAIT 100000
    )");
    // Has to be set before Frames, since the script reads the step while it runs.
    CTimer::timeStep = 2.0f;
    CTheScripts::StartMainScript();
    Frames(1);
    EXPECT_EQ(GlobalFloat("a"), 4.0f);
    EXPECT_EQ(GlobalFloat("b"), 0.0f);
}

// One condition with the cells it reads and the flag it must leave. Rows whose condition names
// just $x, or no variable, give 0 for the cells they do not use.
struct CompareCase
{
    const char* name;
    const char* condition;
    // A raw cell, as in ArithmeticCase: float rows pass Bits(...).
    int32_t x;
    int32_t y;
    bool result;
};

class ScriptCompare : public test::ScriptFixture, public ::testing::WithParamInterface<CompareCase>
{};

// Observes the compare flag the way a script does, through GOTO_IF_TRUE. The two branches store 1
// and 2, so a result still at 0 means that neither was reached, and that cannot be taken for a
// false condition.
TEST_P(ScriptCompare, FeedsTheCompareFlag)
{
    // The condition is spliced in as a line of its own between the two raw strings, so a row can
    // also carry a prefix such as NOT.
    Load(std::string(R"(
        GLOBAL x y result
        )") + GetParam().condition + R"(
        GOTO_IF_TRUE yes
        SET_VAR_INT $result 2
        WAIT 100000
    yes:
        SET_VAR_INT $result 1
        WAIT 100000
    )");
    SetGlobal("x", GetParam().x);
    SetGlobal("y", GetParam().y);
    CTheScripts::StartMainScript();
    Frames(1);
    EXPECT_EQ(Global("result"), GetParam().result ? 1 : 2);
}

// The int rows sit on the boundary: 3 > 3 is false, 3 >= 3 is true, and 3 >= 4 fails when the
// number is the left operand. The NaN rows need true IEEE comparisons. NaN >= 0.0 is false, so
// with NOT in front the flag is true; a greater-or-equal written as "not less than" would give
// true before the NOT and fail the row.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptCompare,
    ::testing::Values(
        CompareCase{"VarGreater", "IS_INT_VAR_GREATER_THAN_NUMBER $x 3", 4, 0, true},
        CompareCase{"VarNotGreater", "IS_INT_VAR_GREATER_THAN_NUMBER $x 3", 3, 0, false},
        CompareCase{"NumberGreater", "IS_NUMBER_GREATER_THAN_INT_VAR 3 $x", 2, 0, true},
        CompareCase{"NumberNotGreater", "IS_NUMBER_GREATER_THAN_INT_VAR 3 $x", 3, 0, false},
        CompareCase{"VarGreaterVar", "IS_INT_VAR_GREATER_THAN_INT_VAR $x $y", -1, -2, true},
        CompareCase{"VarGreaterOrEqual", "IS_INT_VAR_GREATER_OR_EQUAL_TO_NUMBER $x 3", 3, 0, true},
        CompareCase{"NumberGreaterOrEqual", "IS_NUMBER_GREATER_OR_EQUAL_TO_INT_VAR 3 $x", 4, 0, false},
        CompareCase{"VarEqual", "IS_INT_VAR_EQUAL_TO_NUMBER $x -9", -9, 0, true},
        CompareCase{"VarEqualVar", "IS_INT_VAR_EQUAL_TO_INT_VAR $x $y", 5, 6, false},
        CompareCase{"FloatGreater", "IS_FLOAT_VAR_GREATER_THAN_NUMBER $x 1.5", Bits(1.5625f), 0, true},
        CompareCase{"NumberGreaterFloat", "IS_NUMBER_GREATER_THAN_FLOAT_VAR 1.5 $x", Bits(1.5f), 0, false},
        CompareCase{"FloatGreaterOrEqualVar", "IS_FLOAT_VAR_GREATER_OR_EQUAL_TO_FLOAT_VAR $x $y", Bits(2.0f), Bits(2.0f), true},
        CompareCase{"FloatEqual", "IS_FLOAT_VAR_EQUAL_TO_NUMBER $x -0.5", Bits(-0.5f), 0, true},
        CompareCase{"MinusZeroEqualsZero", "IS_FLOAT_VAR_EQUAL_TO_FLOAT_VAR $x $y", Bits(-0.0f), Bits(0.0f), true},
        CompareCase{"NaNIsNotGreater", "IS_FLOAT_VAR_GREATER_THAN_NUMBER $x 0.0", Bits(kNaN), 0, false},
        CompareCase{"NaNIsNotEqualToItself", "IS_FLOAT_VAR_EQUAL_TO_FLOAT_VAR $x $x", Bits(kNaN), 0, false},
        CompareCase{"NaNNotGreaterOrEqual", "NOT IS_FLOAT_VAR_GREATER_OR_EQUAL_TO_NUMBER $x 0.0", Bits(kNaN), 0, true},
        CompareCase{"ReservedConditionIsFalse", "RESERVED_CONDITION_1060", 0, 0, false}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

// Replays the generator from the same seed and takes the draws in the order the script did. The
// expected sequence is one draw for the int, four for the float, one for the int range and one for
// the float range. A command that took another number of draws would shift every value after it.
TEST_F(ScriptCommands, RandomNumbersComeFromTheGamesGeneratorInTheirRanges)
{
    Load(R"(
        GLOBAL i f ri rf
        GENERATE_RANDOM_INT $i
        GENERATE_RANDOM_FLOAT $f
        GENERATE_RANDOM_INT_IN_RANGE 10 20 $ri
        GENERATE_RANDOM_FLOAT_IN_RANGE -1.0 1.0 $rf
        WAIT 100000
    )");
    // Seeded after Load and just before the run, so that the first draw after this point belongs
    // to the script's first command.
    SeedRandomNumber(12345);
    CTheScripts::StartMainScript();
    Frames(1);

    // Back to the same seed: from here the test's own calls must follow the script's order, one
    // statement after the other.
    SeedRandomNumber(12345);
    EXPECT_EQ(Global("i"), GetRandomNumber());
    // The float command consumes four draws, and its value comes from the last of them.
    int fourth = 0;
    for (int draw = 0; draw < 4; draw++)
        fourth = GetRandomNumber();
    EXPECT_EQ(GlobalFloat("f"), float(fourth & 0xFFFF) / 65536.0f);
    // A draw is at most 32767 but is divided by 65536, so the result stays in the lower half:
    // 32767 / 65536 is 0.49998.
    EXPECT_LT(GlobalFloat("f"), 0.5f);
    // The draw is scaled by the width and truncated: a draw of 16384 gives 10 + int(5.0) = 15, and
    // 32767 gives 19, so 20 itself is not reached.
    EXPECT_EQ(Global("ri"), 10 + int32_t(10.0 * GetRandomNumber() / 32768.0));
    // The same scaling without truncation: a draw of 16384 gives -1.0 + 2.0 x 0.5 = 0.0.
    EXPECT_EQ(GlobalFloat("rf"), -1.0f + 2.0f * float(GetRandomNumber()) / 32768.0f);
}

// Looks at the upper end of the ranges with the largest draw there is, where single-precision
// rounding could return the maximum itself.
TEST_F(ScriptCommands, TheHighestRandomDrawStaysBelowTheMaximumOfARange)
{
    // A seed whose first draw is 32767, the highest.
    uint32_t seed = 0;
    // Tries seeds upwards from 0 and keeps the one whose first draw is the highest. The loop has
    // no bound, so it relies on the generator having such a seed.
    for (;; seed++) {
        SeedRandomNumber(seed);
        if (GetRandomNumber() == 32767)
            break;
    }
    // The bounds are kept as text because they are pasted into the script source; the expected
    // value is a float computed next to them.
    struct Range
    {
        const char* low;
        const char* high;
        float below;  // the float next to the maximum, toward the minimum
    };
    // A range from 0 and a range narrow beside its start, where low + (high - low) x 32767 / 32768
    // rounds to the maximum itself; both ways round.
    for (const Range& range : {Range{"0.0", "360.0", 360.0f * 32767.0f / 32768.0f},
                               Range{"1000.0", "1001.0", std::nextafter(1001.0f, 1000.0f)},
                               Range{"1001.0", "1000.0", std::nextafter(1000.0f, 1001.0f)},
                               Range{"-2000.0", "-1999.5", std::nextafter(-1999.5f, -2000.0f)}}) {
        // Names the range in a failure, since four scripts run through the same EXPECT.
        SCOPED_TRACE(std::string(range.low) + " " + range.high);
        // For 1000 to 1001 the plain formula gives 1001 - 1/32768. Floats just below 1001 are
        // 1/16384 apart, so that lies halfway between two of them and rounds to the even one,
        // 1001.0. The expected value is therefore one float step back from the maximum. For 0 to
        // 360 the product is exact, about 359.989, and needs no step back.
        Load(std::string("GLOBAL f i\nGENERATE_RANDOM_FLOAT_IN_RANGE ") + range.low + " " + range.high +
             " $f\nGENERATE_RANDOM_INT_IN_RANGE 1000 1001 $i\nWAIT 100000\n");
        CTheScripts::StartMainScript();
        // The seed is set directly before the frame so that its first draw, 32767, goes to the
        // float command, which stands first in the script. The int command gets the draw after it.
        SeedRandomNumber(seed);
        Frames(1);
        EXPECT_EQ(GlobalFloat("f"), range.below);
    }
    // The int form truncates: over a range of one it gives its minimum whatever the draw.
    EXPECT_EQ(Global("i"), 1000);
}

// The width of this range is 2147483647 + 2147483648 = 4294967295, which does not fit in an
// int32_t, so the command has to form it in a wider type.
TEST_F(ScriptCommands, TheWidestRandomIntRangeDoesNotOverflow)
{
    Load(R"(
        GLOBAL wide
        GENERATE_RANDOM_INT_IN_RANGE i32:-2147483648 i32:2147483647 $wide
        WAIT 100000
    )");
    // The script is loaded once, and each seed sends it through Init and StartMainScript again, so
    // it runs from its beginning every time.
    for (uint32_t seed : {0u, 1u, 99u, 123456789u}) {
        SeedRandomNumber(seed);
        CTheScripts::Init();
        CTheScripts::StartMainScript();
        Frames(1);
        SeedRandomNumber(seed);
        // The expected step is worked out in double and held in 64 bits. A draw of 16384 gives
        // 2147483647.5, truncated to 2147483647, and INT32_MIN plus that is -1. The highest draw
        // still lands below INT32_MAX, so the cast back to int32_t loses nothing.
        const int64_t step = int64_t(4294967295.0 * GetRandomNumber() / 32768.0);
        EXPECT_EQ(Global("wide"), int32_t(INT32_MIN + step)) << seed;
    }
}

// Three scripts cover a mixed name, a name that fills the field and the bytes next to the letter
// ranges. The name is read from the thread after a frame, because SCRIPT_NAME has to run first.
TEST_F(ScriptCommands, ScriptNamesAreKeptInLowerCase)
{
    Start(R"(
        SCRIPT_NAME "MiXeD_1"
        WAIT 100000
    )");
    Frames(1);
    EXPECT_STREQ(ActiveThreads()[0]->name, "mixed_1");

    // All eight bytes are the name; the runtime reads no further.
    Start(R"(
        SCRIPT_NAME "ABCDEFGH"
        WAIT 100000
    )");
    Frames(1);
    // The length is passed explicitly because a name of eight letters leaves no room for a
    // terminator; EXPECT_STREQ could read on behind the field.
    EXPECT_EQ(std::string(ActiveThreads()[0]->name, 8), "abcdefgh");

    // Only A to Z: the bytes beside them and those above 127 stay as they are.
    Start("SCRIPT_NAME \"@AZ[`\xC0\xDE\"\nWAIT 100000\n");
    Frames(1);
    EXPECT_STREQ(ActiveThreads()[0]->name, "@az[`\xC0\xDE");
}

// The new thread goes to the front of the active list but does not run in the frame that launches
// it. That is why its offset can still be compared with the label after the first frame, and x is
// checked only after the second.
TEST_F(ScriptCommands, LaunchMissionStartsAMissionThreadAtItsLabel)
{
    Start(R"(
        GLOBAL x
        LAUNCH_MISSION side
        WAIT 100000
    side:
        SET_VAR_INT $x 1
        WAIT 100000
    )");
    Frames(1);
    // ASSERT, because the checks below index the list.
    ASSERT_EQ(ActiveThreads().size(), 2u);
    EXPECT_EQ(ActiveThreads()[0]->missionThread, 1);
    // It counts as a mission thread, yet its code is a label in the main script and not a loaded
    // mission, so this flag stays 0.
    EXPECT_EQ(ActiveThreads()[0]->runsLoadedMission, 0);
    EXPECT_EQ(ActiveThreads()[0]->instructionOffset, mScript.Offset("side"));
    Frames(1);
    EXPECT_EQ(Global("x"), 1);
}

// A jump has to consume its label even when it is not taken, or the thread would go on in the
// middle of the operand. The flag starts false: GOTO_IF_TRUE falls through, 1 is added, and
// GOTO_IF_FALSE jumps to right. Then the flag is true, the second GOTO_IF_FALSE falls through and
// 10 is added, giving 11. Landing on wrong would add 100, so the digits of path show the way
// taken.
TEST_F(ScriptCommands, JumpsTakeTheirLabelWhetherOrNotTheyJump)
{
    Start(R"(
        GLOBAL path
        RETURN_FALSE
        GOTO_IF_TRUE wrong
        ADD_VAL_TO_INT_VAR $path 1
        GOTO_IF_FALSE right
    wrong:
        ADD_VAL_TO_INT_VAR $path 100
    right:
        RETURN_TRUE
        GOTO_IF_FALSE wrong
        ADD_VAL_TO_INT_VAR $path 10
        WAIT 100000
    )");
    Frames(1);
    EXPECT_EQ(Global("path"), 11);
}

// ---- every row of the family's table ----------------------------------------------------------------
// Each row runs once on globals and once on locals. Its first operand in file order gets the first
// value and its second the second, variable or literal alike, so that a row's operand order, its
// int or float cells and its operation all show; the command behind it must run in the same turn.

enum class Effect
{
    // Changes neither the variables nor the compare flag.
    None,
    Set,
    Add,
    Sub,
    Mul,
    Div,
    // Adds the second operand times the time step; TimedSub subtracts it likewise.
    TimedAdd,
    TimedSub,
    // This and the next two set the compare flag from the two operands, the first one on the left.
    Greater,
    GreaterOrEqual,
    Equal,
    // Stores the second operand, a float cell, in the first as a truncated int; ToFloat goes the
    // other way.
    ToInt,
    ToFloat,
    Abs,
    // Sets the flag to a fixed value, whatever the variables hold.
    True,
    False,
};

// Ties a command number and name to the effect expected of it; ValuesFor turns the effect and the
// kind of cell into concrete inputs and results.
struct RowCase
{
    // Compared with the number that the command table gives for the name, so a row with a wrong
    // number fails before its script runs.
    int32_t number;
    const char* name;
    Effect effect;
    bool floats;  // the values are floats
};

// The inputs follow operand order, not variable order: when a literal stands first, first is the
// literal and the only variable gets second.
struct RowValues
{
    int32_t first;
    int32_t second;
    int32_t result;  // the first operand's cell afterwards, or the compare flag
};

// Decides what RowValues::result means: the compare flag for these effects, the first variable's
// cell for the others. A new effect that sets the flag has to be added here, or its row is checked
// against the wrong thing.
bool IsCondition(Effect effect)
{
    return effect == Effect::Greater || effect == Effect::GreaterOrEqual || effect == Effect::Equal ||
           effect == Effect::True || effect == Effect::False;
}

// Ints whose cells read as floats are NaN (-7, -1, -2), and floats whose cells compare the other
// way round as ints (-1.0 and -2.0), so that a row working on the wrong kind gives another result.
std::vector<RowValues> ValuesFor(const RowCase& row)
{
    const bool f = row.floats;
    // Picked so that the operations cannot be mistaken for each other: with -7 and 3, add,
    // subtract, multiply and divide give -4, -10, -21 and -2. Swapped operands show too, as 3 - -7
    // is 10.
    const int32_t a = f ? Bits(1.5f) : -7;
    const int32_t b = f ? Bits(0.5f) : 3;
    // Two negative values with hi above lo. As int cells -1.0f is 0xBF800000 and -2.0f is
    // 0xC0000000, so an int comparison would find -2.0f the greater one.
    const int32_t hi = f ? Bits(-1.0f) : -1;
    const int32_t lo = f ? Bits(-2.0f) : -2;
    switch (row.effect) {
    // 11 and 22 are also the values that the test gives to variables a row does not use, so a row
    // without operands expects the first cell to be still 11.
    case Effect::None: return {{11, 22, 11}};
    case Effect::Set: return {{a, b, b}};
    case Effect::Add: return {{a, b, f ? Bits(2.0f) : -4}};
    case Effect::Sub: return {{a, b, f ? Bits(1.0f) : -10}};
    case Effect::Mul: return {{a, b, f ? Bits(0.75f) : -21}};
    case Effect::Div: return {{a, b, f ? Bits(3.0f) : -2}};
    // 1.5 + 0.5 x 2 = 2.5, whereas an untimed add would give 2.0. The timed subtract gives 0.5 in
    // place of 1.0.
    case Effect::TimedAdd: return {{a, b, Bits(2.5f)}};  // a time step of 2
    case Effect::TimedSub: return {{a, b, Bits(0.5f)}};
    // Greater, equal and less in turn. The equal pair is what separates Greater from
    // GreaterOrEqual.
    case Effect::Greater: return {{hi, lo, 1}, {lo, lo, 0}, {lo, hi, 0}};
    case Effect::GreaterOrEqual: return {{hi, lo, 1}, {lo, lo, 1}, {lo, hi, 0}};
    case Effect::Equal: return {{hi, lo, 0}, {lo, lo, 1}, {lo, hi, 0}};
    // The fraction shows the direction of rounding: truncation gives -2, where rounding down or to
    // nearest gives -3. The 7 is an old value that has to be overwritten.
    case Effect::ToInt: return {{7, Bits(-2.75f), -2}};
    case Effect::ToFloat: return {{7, -7, Bits(-7.0f)}};
    case Effect::Abs: return {{f ? Bits(-1.5f) : -5, 22, f ? Bits(1.5f) : 5}};
    case Effect::True: return {{11, 22, 1}};
    case Effect::False: return {{11, 22, 0}};
    }
    // Every enumerator returns above, so this is reached only with a value outside the enum. The
    // empty list would make the test's inner loop do nothing.
    return {};
}

// Writes a cell as the literal its operand kind calls for: 'i' as a decimal int, any other kind as
// a float with four decimals, so 0.5 becomes "0.5000". The float values in ValuesFor have at most
// two decimals and lose nothing here.
std::string Literal(int32_t cell, char kind)
{
    if (kind == 'i')
        return std::to_string(cell);
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", double(std::bit_cast<float>(cell)));
    return text;
}

// GoogleTest finds this through argument-dependent lookup and uses it to print the parameter in
// place of the raw bytes of the struct.
void PrintTo(const RowCase& row, std::ostream* out)
{
    *out << row.number << " " << row.name;
}

class ScriptRow : public test::ScriptFixture, public ::testing::WithParamInterface<RowCase>
{};

// Builds a one-command script from the table's operand kinds, starts it, writes the variables and
// the flag, runs one frame and compares. Start has to come before the writes, since it gives the
// thread whose locals and flag are set. Running VAR and LVAR commands on both globals and locals
// checks that the operand, not the command's name, chooses the storage.
TEST_P(ScriptRow, DoesWhatItsRowSays)
{
    const RowCase& row = GetParam();
    const test::ScriptCommandForm* form = test::FindScriptCommand(row.name);
    // ASSERT, since form is dereferenced on the next line and a misspelt name has no entry.
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->number, row.number);
    // One character per operand in file order: 'x' is a variable, anything else is a literal and
    // goes to Literal.
    const std::string kinds = form->operands;

    for (bool locals : {false, true}) {
        for (const RowValues& values : ValuesFor(row)) {
            SCOPED_TRACE(std::string(locals ? "locals " : "globals ") + std::to_string(values.first) + " " +
                         std::to_string(values.second));
            // The operands: variables a and b in the order they stand, literals of their value.
            std::string line = row.name;
            // Filler for variables the command does not name, so that the checks at the end also
            // notice a write to one of those.
            int32_t cells[2] = {11, 22};
            int variables = 0;
            for (size_t k = 0; k < kinds.size(); k++) {
                // Chosen by operand position, while cells is filled by variable count. For
                // IS_NUMBER_GREATER_THAN_INT_VAR the literal takes first, and second ends up in
                // cells[0], the cell of $a.
                const int32_t value = k == 0 ? values.first : values.second;
                if (kinds[k] == 'x') {
                    line += locals ? (variables == 0 ? " @3" : " @5") : (variables == 0 ? " $a" : " $b");
                    cells[variables++] = value;
                } else {
                    line += " " + Literal(value, kinds[k]);
                }
            }
            // If the command consumed too many or too few bytes, the SET_VAR_INT behind it would
            // be misread and done would not become 1. It would also stay unset if the command
            // ended the thread's turn.
            Start("GLOBAL a b done\n" + line + "\nSET_VAR_INT $done 1\nWAIT 100000\n");
            CScriptThread* thread = ActiveThreads()[0];
            int32_t* a = locals ? &thread->locals[3] : nullptr;
            int32_t* b = locals ? &thread->locals[5] : nullptr;
            // Reads a variable after the frame from the place in use, so the checks below are the
            // same for globals and locals.
            const auto cell = [&](int which) {
                return locals ? (which == 0 ? *a : *b) : Global(which == 0 ? "a" : "b");
            };
            // Written before the first frame, so the command finds its inputs in place without any
            // other command being run.
            if (locals) {
                *a = cells[0];
                *b = cells[1];
            } else {
                SetGlobal("a", cells[0]);
                SetGlobal("b", cells[1]);
            }
            const bool condition = IsCondition(row.effect);
            // A condition starts from the opposite of its expected flag, so a command that leaves
            // the flag alone fails. Other commands start from 1 and have to keep it.
            thread->compareFlag = condition ? !values.result : 1;
            CTimer::timeStep = 2.0f;
            Frames(1);

            EXPECT_EQ(Global("done"), 1) << line;
            if (condition) {
                EXPECT_EQ(thread->compareFlag, values.result) << line;
                // A condition only reads: the first variable must hold what was put there.
                EXPECT_EQ(cell(0), cells[0]) << line;
            } else {
                EXPECT_EQ(thread->compareFlag, 1) << line;
                // Taken from cells for None because its first operand may be a literal; $a then
                // holds the second value, 22, and not the 11 in result.
                const int32_t expected = row.effect == Effect::None ? cells[0] : values.result;
                EXPECT_EQ(cell(0), expected) << line << ": as float " << std::bit_cast<float>(cell(0));
            }
            // The second variable is a source or not used at all, so no row may change it.
            EXPECT_EQ(cell(1), cells[1]) << line;
        }
    }
}

// The VAR and LVAR forms of an operation carry the same effect, as either runs on both kinds of
// variable. The floats field picks the input values, so a float command marked false would be fed
// int cells; ToInt and ToFloat have fixed values of mixed kinds and do not depend on it. A number
// listed here cannot also be in kWithoutHandler, whose test expects the command table to have no
// entry for it.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRow,
    ::testing::Values(
    RowCase{0, "NOP", Effect::None, false},
    RowCase{4, "SET_VAR_INT", Effect::Set, false},
    RowCase{5, "SET_VAR_FLOAT", Effect::Set, true},
    RowCase{6, "SET_LVAR_INT", Effect::Set, false},
    RowCase{7, "SET_LVAR_FLOAT", Effect::Set, true},
    RowCase{8, "ADD_VAL_TO_INT_VAR", Effect::Add, false},
    RowCase{9, "ADD_VAL_TO_FLOAT_VAR", Effect::Add, true},
    RowCase{10, "ADD_VAL_TO_INT_LVAR", Effect::Add, false},
    RowCase{11, "ADD_VAL_TO_FLOAT_LVAR", Effect::Add, true},
    RowCase{12, "SUB_VAL_FROM_INT_VAR", Effect::Sub, false},
    RowCase{13, "SUB_VAL_FROM_FLOAT_VAR", Effect::Sub, true},
    RowCase{14, "SUB_VAL_FROM_INT_LVAR", Effect::Sub, false},
    RowCase{15, "SUB_VAL_FROM_FLOAT_LVAR", Effect::Sub, true},
    RowCase{16, "MULT_INT_VAR_BY_VAL", Effect::Mul, false},
    RowCase{17, "MULT_FLOAT_VAR_BY_VAL", Effect::Mul, true},
    RowCase{18, "MULT_INT_LVAR_BY_VAL", Effect::Mul, false},
    RowCase{19, "MULT_FLOAT_LVAR_BY_VAL", Effect::Mul, true},
    RowCase{20, "DIV_INT_VAR_BY_VAL", Effect::Div, false},
    RowCase{21, "DIV_FLOAT_VAR_BY_VAL", Effect::Div, true},
    RowCase{22, "DIV_INT_LVAR_BY_VAL", Effect::Div, false},
    RowCase{23, "DIV_FLOAT_LVAR_BY_VAL", Effect::Div, true},
    RowCase{24, "IS_INT_VAR_GREATER_THAN_NUMBER", Effect::Greater, false},
    RowCase{25, "IS_INT_LVAR_GREATER_THAN_NUMBER", Effect::Greater, false},
    RowCase{26, "IS_NUMBER_GREATER_THAN_INT_VAR", Effect::Greater, false},
    RowCase{27, "IS_NUMBER_GREATER_THAN_INT_LVAR", Effect::Greater, false},
    RowCase{28, "IS_INT_VAR_GREATER_THAN_INT_VAR", Effect::Greater, false},
    RowCase{29, "IS_INT_LVAR_GREATER_THAN_INT_LVAR", Effect::Greater, false},
    RowCase{30, "IS_INT_VAR_GREATER_THAN_INT_LVAR", Effect::Greater, false},
    RowCase{31, "IS_INT_LVAR_GREATER_THAN_INT_VAR", Effect::Greater, false},
    RowCase{32, "IS_FLOAT_VAR_GREATER_THAN_NUMBER", Effect::Greater, true},
    RowCase{33, "IS_FLOAT_LVAR_GREATER_THAN_NUMBER", Effect::Greater, true},
    RowCase{34, "IS_NUMBER_GREATER_THAN_FLOAT_VAR", Effect::Greater, true},
    RowCase{35, "IS_NUMBER_GREATER_THAN_FLOAT_LVAR", Effect::Greater, true},
    RowCase{36, "IS_FLOAT_VAR_GREATER_THAN_FLOAT_VAR", Effect::Greater, true},
    RowCase{37, "IS_FLOAT_LVAR_GREATER_THAN_FLOAT_LVAR", Effect::Greater, true},
    RowCase{38, "IS_FLOAT_VAR_GREATER_THAN_FLOAT_LVAR", Effect::Greater, true},
    RowCase{39, "IS_FLOAT_LVAR_GREATER_THAN_FLOAT_VAR", Effect::Greater, true},
    RowCase{40, "IS_INT_VAR_GREATER_OR_EQUAL_TO_NUMBER", Effect::GreaterOrEqual, false},
    RowCase{41, "IS_INT_LVAR_GREATER_OR_EQUAL_TO_NUMBER", Effect::GreaterOrEqual, false},
    RowCase{42, "IS_NUMBER_GREATER_OR_EQUAL_TO_INT_VAR", Effect::GreaterOrEqual, false},
    RowCase{43, "IS_NUMBER_GREATER_OR_EQUAL_TO_INT_LVAR", Effect::GreaterOrEqual, false},
    RowCase{44, "IS_INT_VAR_GREATER_OR_EQUAL_TO_INT_VAR", Effect::GreaterOrEqual, false},
    RowCase{45, "IS_INT_LVAR_GREATER_OR_EQUAL_TO_INT_LVAR", Effect::GreaterOrEqual, false},
    RowCase{46, "IS_INT_VAR_GREATER_OR_EQUAL_TO_INT_LVAR", Effect::GreaterOrEqual, false},
    RowCase{47, "IS_INT_LVAR_GREATER_OR_EQUAL_TO_INT_VAR", Effect::GreaterOrEqual, false},
    RowCase{48, "IS_FLOAT_VAR_GREATER_OR_EQUAL_TO_NUMBER", Effect::GreaterOrEqual, true},
    RowCase{49, "IS_FLOAT_LVAR_GREATER_OR_EQUAL_TO_NUMBER", Effect::GreaterOrEqual, true},
    RowCase{50, "IS_NUMBER_GREATER_OR_EQUAL_TO_FLOAT_VAR", Effect::GreaterOrEqual, true},
    RowCase{51, "IS_NUMBER_GREATER_OR_EQUAL_TO_FLOAT_LVAR", Effect::GreaterOrEqual, true},
    RowCase{52, "IS_FLOAT_VAR_GREATER_OR_EQUAL_TO_FLOAT_VAR", Effect::GreaterOrEqual, true},
    RowCase{53, "IS_FLOAT_LVAR_GREATER_OR_EQUAL_TO_FLOAT_LVAR", Effect::GreaterOrEqual, true},
    RowCase{54, "IS_FLOAT_VAR_GREATER_OR_EQUAL_TO_FLOAT_LVAR", Effect::GreaterOrEqual, true},
    RowCase{55, "IS_FLOAT_LVAR_GREATER_OR_EQUAL_TO_FLOAT_VAR", Effect::GreaterOrEqual, true},
    RowCase{56, "IS_INT_VAR_EQUAL_TO_NUMBER", Effect::Equal, false},
    RowCase{57, "IS_INT_LVAR_EQUAL_TO_NUMBER", Effect::Equal, false},
    RowCase{58, "IS_INT_VAR_EQUAL_TO_INT_VAR", Effect::Equal, false},
    RowCase{59, "IS_INT_LVAR_EQUAL_TO_INT_LVAR", Effect::Equal, false},
    RowCase{60, "IS_INT_VAR_EQUAL_TO_INT_LVAR", Effect::Equal, false},
    RowCase{66, "IS_FLOAT_VAR_EQUAL_TO_NUMBER", Effect::Equal, true},
    RowCase{67, "IS_FLOAT_LVAR_EQUAL_TO_NUMBER", Effect::Equal, true},
    RowCase{68, "IS_FLOAT_VAR_EQUAL_TO_FLOAT_VAR", Effect::Equal, true},
    RowCase{69, "IS_FLOAT_LVAR_EQUAL_TO_FLOAT_LVAR", Effect::Equal, true},
    RowCase{70, "IS_FLOAT_VAR_EQUAL_TO_FLOAT_LVAR", Effect::Equal, true},
    RowCase{82, "RESERVED_82", Effect::None, false},
    RowCase{88, "ADD_INT_VAR_TO_INT_VAR", Effect::Add, false},
    RowCase{89, "ADD_FLOAT_VAR_TO_FLOAT_VAR", Effect::Add, true},
    RowCase{90, "ADD_INT_LVAR_TO_INT_LVAR", Effect::Add, false},
    RowCase{91, "ADD_FLOAT_LVAR_TO_FLOAT_LVAR", Effect::Add, true},
    RowCase{92, "ADD_INT_VAR_TO_INT_LVAR", Effect::Add, false},
    RowCase{93, "ADD_FLOAT_VAR_TO_FLOAT_LVAR", Effect::Add, true},
    RowCase{94, "ADD_INT_LVAR_TO_INT_VAR", Effect::Add, false},
    RowCase{95, "ADD_FLOAT_LVAR_TO_FLOAT_VAR", Effect::Add, true},
    RowCase{96, "SUB_INT_VAR_FROM_INT_VAR", Effect::Sub, false},
    RowCase{97, "SUB_FLOAT_VAR_FROM_FLOAT_VAR", Effect::Sub, true},
    RowCase{98, "SUB_INT_LVAR_FROM_INT_LVAR", Effect::Sub, false},
    RowCase{99, "SUB_FLOAT_LVAR_FROM_FLOAT_LVAR", Effect::Sub, true},
    RowCase{100, "SUB_INT_VAR_FROM_INT_LVAR", Effect::Sub, false},
    RowCase{101, "SUB_FLOAT_VAR_FROM_FLOAT_LVAR", Effect::Sub, true},
    RowCase{102, "SUB_INT_LVAR_FROM_INT_VAR", Effect::Sub, false},
    RowCase{103, "SUB_FLOAT_LVAR_FROM_FLOAT_VAR", Effect::Sub, true},
    RowCase{104, "MULT_INT_VAR_BY_INT_VAR", Effect::Mul, false},
    RowCase{105, "MULT_FLOAT_VAR_BY_FLOAT_VAR", Effect::Mul, true},
    RowCase{106, "MULT_INT_LVAR_BY_INT_LVAR", Effect::Mul, false},
    RowCase{107, "MULT_FLOAT_LVAR_BY_FLOAT_LVAR", Effect::Mul, true},
    RowCase{108, "MULT_INT_VAR_BY_INT_LVAR", Effect::Mul, false},
    RowCase{109, "MULT_FLOAT_VAR_BY_FLOAT_LVAR", Effect::Mul, true},
    RowCase{110, "MULT_INT_LVAR_BY_INT_VAR", Effect::Mul, false},
    RowCase{111, "MULT_FLOAT_LVAR_BY_FLOAT_VAR", Effect::Mul, true},
    RowCase{112, "DIV_INT_VAR_BY_INT_VAR", Effect::Div, false},
    RowCase{113, "DIV_FLOAT_VAR_BY_FLOAT_VAR", Effect::Div, true},
    RowCase{114, "DIV_INT_LVAR_BY_INT_LVAR", Effect::Div, false},
    RowCase{115, "DIV_FLOAT_LVAR_BY_FLOAT_LVAR", Effect::Div, true},
    RowCase{116, "DIV_INT_VAR_BY_INT_LVAR", Effect::Div, false},
    RowCase{117, "DIV_FLOAT_VAR_BY_FLOAT_LVAR", Effect::Div, true},
    RowCase{118, "DIV_INT_LVAR_BY_INT_VAR", Effect::Div, false},
    RowCase{119, "DIV_FLOAT_LVAR_BY_FLOAT_VAR", Effect::Div, true},
    RowCase{120, "ADD_TIMED_VAL_TO_FLOAT_VAR", Effect::TimedAdd, true},
    RowCase{121, "ADD_TIMED_VAL_TO_FLOAT_LVAR", Effect::TimedAdd, true},
    RowCase{122, "ADD_TIMED_FLOAT_VAR_TO_FLOAT_VAR", Effect::TimedAdd, true},
    RowCase{123, "ADD_TIMED_FLOAT_LVAR_TO_FLOAT_LVAR", Effect::TimedAdd, true},
    RowCase{124, "ADD_TIMED_FLOAT_VAR_TO_FLOAT_LVAR", Effect::TimedAdd, true},
    RowCase{125, "ADD_TIMED_FLOAT_LVAR_TO_FLOAT_VAR", Effect::TimedAdd, true},
    RowCase{126, "SUB_TIMED_VAL_FROM_FLOAT_VAR", Effect::TimedSub, true},
    RowCase{127, "SUB_TIMED_VAL_FROM_FLOAT_LVAR", Effect::TimedSub, true},
    RowCase{128, "SUB_TIMED_FLOAT_VAR_FROM_FLOAT_VAR", Effect::TimedSub, true},
    RowCase{129, "SUB_TIMED_FLOAT_LVAR_FROM_FLOAT_LVAR", Effect::TimedSub, true},
    RowCase{130, "SUB_TIMED_FLOAT_VAR_FROM_FLOAT_LVAR", Effect::TimedSub, true},
    RowCase{131, "SUB_TIMED_FLOAT_LVAR_FROM_FLOAT_VAR", Effect::TimedSub, true},
    RowCase{132, "SET_VAR_INT_TO_VAR_INT", Effect::Set, false},
    RowCase{133, "SET_LVAR_INT_TO_LVAR_INT", Effect::Set, false},
    RowCase{134, "SET_VAR_FLOAT_TO_VAR_FLOAT", Effect::Set, true},
    RowCase{135, "SET_LVAR_FLOAT_TO_LVAR_FLOAT", Effect::Set, true},
    RowCase{136, "SET_VAR_INT_TO_LVAR_INT", Effect::Set, false},
    RowCase{137, "SET_LVAR_INT_TO_VAR_INT", Effect::Set, false},
    RowCase{138, "SET_VAR_FLOAT_TO_LVAR_FLOAT", Effect::Set, true},
    RowCase{139, "SET_LVAR_FLOAT_TO_VAR_FLOAT", Effect::Set, true},
    RowCase{140, "CSET_VAR_INT_TO_VAR_FLOAT", Effect::ToInt, true},
    RowCase{141, "CSET_VAR_FLOAT_TO_VAR_INT", Effect::ToFloat, false},
    RowCase{142, "CSET_LVAR_INT_TO_VAR_FLOAT", Effect::ToInt, true},
    RowCase{143, "CSET_LVAR_FLOAT_TO_VAR_INT", Effect::ToFloat, false},
    RowCase{144, "CSET_VAR_INT_TO_LVAR_FLOAT", Effect::ToInt, true},
    RowCase{145, "CSET_VAR_FLOAT_TO_LVAR_INT", Effect::ToFloat, false},
    RowCase{146, "CSET_LVAR_INT_TO_LVAR_FLOAT", Effect::ToInt, true},
    RowCase{147, "CSET_LVAR_FLOAT_TO_LVAR_INT", Effect::ToFloat, false},
    RowCase{148, "ABS_VAR_INT", Effect::Abs, false},
    RowCase{149, "ABS_LVAR_INT", Effect::Abs, false},
    RowCase{150, "ABS_VAR_FLOAT", Effect::Abs, true},
    RowCase{151, "ABS_LVAR_FLOAT", Effect::Abs, true},
    RowCase{178, "RESERVED_178", Effect::None, false},
    RowCase{179, "RESERVED_179", Effect::None, false},
    RowCase{180, "RESERVED_180", Effect::None, false},
    RowCase{181, "RESERVED_181", Effect::None, false},
    RowCase{182, "RESERVED_182", Effect::None, false},
    RowCase{183, "RESERVED_183", Effect::None, false},
    RowCase{184, "RESERVED_184", Effect::None, false},
    RowCase{185, "RESERVED_185", Effect::None, false},
    RowCase{197, "RETURN_TRUE", Effect::True, false},
    RowCase{198, "RETURN_FALSE", Effect::False, false},
    RowCase{935, "RESERVED_935", Effect::None, false},
    RowCase{936, "RESERVED_936", Effect::None, false},
    RowCase{937, "RESERVED_937", Effect::None, false},
    RowCase{1046, "RESERVED_1046", Effect::None, false},
    RowCase{1060, "RESERVED_CONDITION_1060", Effect::False, false},
    RowCase{1124, "RESERVED_1124", Effect::None, false},
    RowCase{1125, "RESERVED_1125", Effect::None, false}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// The numbers below 1200 that no family handles, as ranges.
constexpr int32_t kWithoutHandler[][2] = {{61, 65}, {71, 75}, {157, 157}, {199, 213}, {277, 278}, {283, 283}, {285, 288}, {292, 293}, {295, 296}, {299, 303}, {305, 308}, {312, 314}, {317, 328}, {330, 330}, {339, 339}, {380, 383}, {435, 435}, {442, 442}, {470, 472}, {475, 477}, {486, 486}, {497, 498}, {530, 530}, {542, 542}, {562, 565}, {599, 656}, {670, 670}, {701, 702}, {769, 769}, {772, 772}, {775, 775}, {778, 778}, {815, 815}, {875, 876}, {896, 896}, {901, 901}, {1000, 1000}, {1014, 1014}, {1018, 1018}, {1072, 1072}, {1155, 1199}};

// The script puts an increment behind every such number. The first frame stops at the first number
// with steps at 0; each later frame resumes behind the word, adds 1 and stops at the next number.
// So steps equals the frame index, and a number that took operands, ended the thread or let the
// turn go on would break the count.
TEST_F(ScriptCommands, EveryNumberWithoutAHandlerEndsTheTurnAndGoesOnBehindItsWord)
{
    std::vector<int32_t> numbers;
    for (const auto& range : kWithoutHandler) {
        // Both ends of a range are included, so {61, 65} gives five numbers and {157, 157} gives
        // one.
        for (int32_t number = range[0]; number <= range[1]; number++) {
            EXPECT_EQ(test::FindScriptCommand(number), nullptr) << number;
            numbers.push_back(number);
        }
    }
    std::string source = "GLOBAL steps\n";
    for (int32_t number : numbers)
        source += "#" + std::to_string(number) + "\nADD_VAL_TO_INT_VAR $steps 1\n";
    Start(source + "WAIT 100000\n");
    // One frame more than there are numbers: the increment behind the last number runs in the
    // frame after it.
    for (size_t frame = 0; frame <= numbers.size(); frame++) {
        Frames(1);
        // ASSERT, because once the count is off every later frame would fail as well. The message
        // names the number whose increment was due in this frame, or -1 for the first frame, where
        // none was due.
        ASSERT_EQ(Global("steps"), int32_t(frame)) << "after #" << (frame > 0 ? numbers[frame - 1] : -1);
    }
}

// ---- operands that end the space ------------------------------------------------------------------
// A command whose last operand ends right at the end of the script space runs, and the next word
// is past the end; the same command one byte short reads nothing into its variable.

struct EndCase
{
    // The command is written as bytes because the test needs its exact length: it is placed
    // against the end of the script space and then cut by one byte.
    const char* name;
    // The command number comes first, low byte before high, then the operands, each with a type
    // byte in front of its data.
    std::vector<uint8_t> command;  // X and Y stand for the two bytes of the globals' offsets
    int32_t stored;                // in $x, or in local 4 for a command whose last operand is a local
};

// Placeholders that the test replaces wherever they occur before the last byte, so a new case must
// not use 0xF0 or 0xF1 there as ordinary data.
constexpr uint8_t X = 0xF0;
constexpr uint8_t Y = 0xF1;

// Prints just the name, so that a failure does not list the bytes of the vector.
void PrintTo(const EndCase& end, std::ostream* out)
{
    *out << end.name;
}

class ScriptOperandAtTheEnd : public test::ScriptFixture, public ::testing::WithParamInterface<EndCase>
{};

// The main script launches a mission whose only command jumps to the place where the test then
// writes the bytes. Frame one launches it and frame two runs the jump and the command. Both
// lengths end the thread with the same message but at different offsets, which tells a command
// that ran from one that was cut short.
TEST_P(ScriptOperandAtTheEnd, RunsWhenItFitsAndEndsTheThreadWhenItDoesNot)
{
    const std::vector<uint8_t>& command = GetParam().command;
    // Picks out the case that stores into a local: five bytes with a local's type byte, 3, on its
    // first operand. Other commands that use a local only read it, and their result is in $x.
    const bool intoLocal = command.size() == 5 && command[2] == 3;
    for (size_t length : {command.size(), command.size() - 1}) {
        SCOPED_TRACE(length);
        // Puts the last byte copied on the last byte of the script space: ten bytes start at
        // kScriptSpaceSize - 10. The shorter pass starts one byte later, so it is the missing byte
        // that would lie past the end.
        const int32_t at = CTheScripts::kScriptSpaceSize - int32_t(length);
        // The jump target is negative because at lies beyond the main part. A negative target
        // counts from the start of the mission's code, so kMainPartSize - at leads to exactly at.
        Start("GLOBAL x y\nLOAD_AND_LAUNCH_MISSION_INTERNAL 0\nWAIT 100000\nMISSION\nGOTO i32:" +
              std::to_string(CTheScripts::kMainPartSize - at) + "\n");
        Frames(1);
        // The mission thread is at the front and has not run yet, which leaves time to set its
        // locals and write the bytes.
        ASSERT_EQ(ActiveThreads().size(), 2u);
        CScriptThread* mission = ActiveThreads()[0];
        // Source values for the cases that copy from a variable: local 2 for Local and $y for
        // Global.
        mission->locals[2] = 99;
        SetGlobal("y", 77);
        // The command's bytes, X and Y and the byte after each replaced by that global's offset.
        std::vector<uint8_t> bytes = command;
        // Stops one short of the end because a placeholder also fills the byte behind it.
        for (size_t i = 0; i + 1 < bytes.size(); i++) {
            // Tests the original bytes and not the copy, so an offset byte that happens to equal X
            // or Y is not replaced a second time.
            if (command[i] == X || command[i] == Y) {
                const int32_t global = mScript.Global(command[i] == X ? "x" : "y");
                bytes[i] = uint8_t(global);
                bytes[i + 1] = uint8_t(global >> 8);
            }
        }
        // Copies length bytes, so the second pass simply leaves out the command's last byte.
        std::memcpy(CTheScripts::scriptSpace + at, bytes.data(), length);
        // Created after the launching frame, so the traces it holds come from the frame that runs
        // the command.
        test::TraceCapture traces;
        Frames(1);
        EXPECT_EQ(ActiveThreads().size(), 1u) << "the mission thread ended";
        // In the cut pass nothing may be stored, and the variable keeps its initial 0.
        const int32_t expected = length == command.size() ? GetParam().stored : 0;
        EXPECT_EQ(intoLocal ? mission->locals[4] : Global("x"), expected);
        // The whole command has been consumed when the next word is read, so the thread ends at
        // the end of the space. The cut command is reported at its own start, not at the operand
        // that ran out.
        const std::string ended = "ended at " + std::to_string(length == command.size() ? CTheScripts::kScriptSpaceSize : at) +
                                  ": read past the end of the script space";
        // ASSERT, because back() on an empty list is undefined.
        ASSERT_FALSE(traces.Traces().empty());
        EXPECT_NE(traces.Traces().back().find(ended), std::string::npos) << traces.Traces().back();
    }
}

// The operands are stored low byte first: 0x2C, 0x01 is 300, and 0xFB as a signed byte is -5. The
// float is a 16-bit count of sixteenths, so 0x0028 is 40 / 16 = 2.5. The last two cases split
// command number 445 into its two bytes. They expect a game timer of 1020 where the arithmetic
// table expects 1000, because the command runs in the second frame here and in the first there.
INSTANTIATE_TEST_SUITE_P(
    Operands, ScriptOperandAtTheEnd,
    ::testing::Values(
        // SET_VAR_INT $x (value), SET_VAR_FLOAT $x (value), GET_GAME_TIMER (variable)
        EndCase{"Int32", {4, 0, 2, X, 0, 1, 0x78, 0x56, 0x34, 0x12}, 0x12345678},
        EndCase{"Int8", {4, 0, 2, X, 0, 4, 0xFB}, -5},
        EndCase{"Int16", {4, 0, 2, X, 0, 5, 0x2C, 0x01}, 300},
        EndCase{"Float", {5, 0, 2, X, 0, 6, 0x28, 0x00}, Bits(2.5f)},
        EndCase{"Global", {4, 0, 2, X, 0, 2, Y, 0}, 77},
        EndCase{"Local", {4, 0, 2, X, 0, 3, 2, 0}, 99},
        EndCase{"GlobalVariable", {445 & 0xFF, 445 >> 8, 2, X, 0}, 1020},
        EndCase{"LocalVariable", {445 & 0xFF, 445 >> 8, 3, 4, 0}, 1020}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
