// The flow, variable and arithmetic commands: each case assembles a few commands into a script,
// runs one pass and reads the variables back.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "core/Random.h"
#include "support/ScriptFixture.h"

namespace {

using ScriptCommands = test::ScriptFixture;

struct ArithmeticCase
{
    const char* name;
    const char* code;    // works on $x (and $y), set up by "SET_VAR_INT $x <start>" or the float form
    int32_t start;       // the starting cell of $x, its bits
    int32_t startY;      // of $y
    int32_t expected;    // the cell of $x afterwards, its bits
};

int32_t Bits(float value)
{
    return std::bit_cast<int32_t>(value);
}

class ScriptArithmetic : public test::ScriptFixture, public ::testing::WithParamInterface<ArithmeticCase>
{};

TEST_P(ScriptArithmetic, GivesItsResult)
{
    Load(std::string("GLOBAL x y\n") + GetParam().code + "\nWAIT 100000\n");
    SetGlobal("x", GetParam().start);
    SetGlobal("y", GetParam().startY);
    CTheScripts::StartMainScript();
    Frames(1);
    EXPECT_EQ(Global("x"), GetParam().expected)
        << "as float " << std::bit_cast<float>(Global("x")) << ", expected " << std::bit_cast<float>(GetParam().expected);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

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
    CTimer::timeStep = 2.0f;
    CTheScripts::StartMainScript();
    Frames(1);
    EXPECT_EQ(GlobalFloat("a"), 4.0f);
    EXPECT_EQ(GlobalFloat("b"), 0.0f);
}

struct CompareCase
{
    const char* name;
    const char* condition;
    int32_t x;
    int32_t y;
    bool result;
};

class ScriptCompare : public test::ScriptFixture, public ::testing::WithParamInterface<CompareCase>
{};

TEST_P(ScriptCompare, FeedsTheCompareFlag)
{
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
    SeedRandomNumber(12345);
    CTheScripts::StartMainScript();
    Frames(1);

    SeedRandomNumber(12345);
    EXPECT_EQ(Global("i"), GetRandomNumber());
    int fourth = 0;
    for (int draw = 0; draw < 4; draw++)
        fourth = GetRandomNumber();
    EXPECT_EQ(GlobalFloat("f"), float(fourth & 0xFFFF) / 65536.0f);
    EXPECT_LT(GlobalFloat("f"), 0.5f);
    EXPECT_EQ(Global("ri"), 10 + int32_t(10.0 * GetRandomNumber() / 32768.0));
    EXPECT_EQ(GlobalFloat("rf"), -1.0f + 2.0f * float(GetRandomNumber()) / 32768.0f);
}

TEST_F(ScriptCommands, TheWidestRandomIntRangeDoesNotOverflow)
{
    Load(R"(
        GLOBAL wide
        GENERATE_RANDOM_INT_IN_RANGE i32:-2147483648 i32:2147483647 $wide
        WAIT 100000
    )");
    for (uint32_t seed : {0u, 1u, 99u, 123456789u}) {
        SeedRandomNumber(seed);
        CTheScripts::Init();
        CTheScripts::StartMainScript();
        Frames(1);
        SeedRandomNumber(seed);
        const int64_t step = int64_t(4294967295.0 * GetRandomNumber() / 32768.0);
        EXPECT_EQ(Global("wide"), int32_t(INT32_MIN + step)) << seed;
    }
}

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
    EXPECT_EQ(std::string(ActiveThreads()[0]->name, 8), "abcdefgh");
}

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
    ASSERT_EQ(ActiveThreads().size(), 2u);
    EXPECT_EQ(ActiveThreads()[0]->missionThread, 1);
    EXPECT_EQ(ActiveThreads()[0]->runsLoadedMission, 0);
    EXPECT_EQ(ActiveThreads()[0]->instructionOffset, mScript.Offset("side"));
    Frames(1);
    EXPECT_EQ(Global("x"), 1);
}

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

}  // namespace
