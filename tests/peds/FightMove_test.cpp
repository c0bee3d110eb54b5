// The fight move table read from "DATA\fistfite.dat" over its built-in rows: rows filled in file
// order from row 0 with the times turned from frames into seconds and the clip names looked up in
// the ped clip group, comments and the end label, and bad lines (missing, over-long, out-of-range
// and non-finite fields) that leave what they cannot give at the row's built-in value.
#include <gtest/gtest.h>

#include <string>

#include "anim/ClipIds.h"
#include "peds/FightMove.h"
#include "peds/PedWorld.h"
#include "support/FightMoveFileWriter.h"
#include "support/TraceCapture.h"

namespace {

// The tests put fight move text on disk, run the loader and compare the global gFightMoves array
// with expected values row by row. Text comes from FightMoveFileWriter, which lays out columns or
// passes raw lines through, and reaches the loader only by way of the fixture's Load. The built-in
// rows serve both as the fallback for bad fields and as the reference for rows the file does not
// reach. Because the table is global, a test that loads repeatedly has to reset it between loads.
// Strike times are written in frames, so expected seconds are frames times this constant.
constexpr float kFrame = 1.0f / 30.0f;

class FightMoveTest : public test::PedWorld
{
protected:
    // The loader takes no argument, so the text has to be on disk at this path before
    // LoadFightMoves runs.
    void Load(const std::string& text)
    {
        mFolder.WriteFile("DATA/fistfite.dat", text);
        CPed::LoadFightMoves();
    }
};

// Compares field by field, so a failure names the field, while the trace adds the row when this is
// called in a loop.
void ExpectBuiltIn(int32_t row)
{
    SCOPED_TRACE("row " + std::to_string(row));
    const CFightMove& built = GetBuiltInFightMove(row);
    const CFightMove& move = gFightMoves[row];
    EXPECT_EQ(move.m_nClipId, built.m_nClipId);
    EXPECT_FLOAT_EQ(move.m_fStrikeStart, built.m_fStrikeStart);
    EXPECT_FLOAT_EQ(move.m_fStrikeEnd, built.m_fStrikeEnd);
    EXPECT_FLOAT_EQ(move.m_fChainTime, built.m_fChainTime);
    EXPECT_FLOAT_EQ(move.m_fReach, built.m_fReach);
    EXPECT_EQ(move.m_nStrikeHeight, built.m_nStrikeHeight);
    EXPECT_EQ(move.m_nDamage, built.m_nDamage);
    EXPECT_EQ(move.m_nSpare, built.m_nSpare);
}

TEST_F(FightMoveTest, TheBuiltInRowsStandWithoutAFileAndComeBackAtShutdown)
{
    // No file in the fixture's folder: the set-up left the built-in rows.
    EXPECT_EQ(gFightMoves[FIGHTMOVE_PUNCHJAB].m_nClipId, CLIP_FIGHTPUNCH);
    EXPECT_FLOAT_EQ(gFightMoves[FIGHTMOVE_PUNCHJAB].m_fChainTime, 10 * kFrame);
    EXPECT_EQ(gFightMoves[FIGHTMOVE_GROUNDKICK].m_nStrikeHeight, HITLEVEL_GROUND);
    EXPECT_EQ(gFightMoves[FIGHTMOVE_NULL].m_nClipId, CLIP_NONE);
    EXPECT_EQ(gFightMoves[FIGHTMOVE_IDLE2NORM].m_nClipId, CLIP_FIGHT2IDLE);

    test::FightMoveColumns row;
    row.damage = 77;
    test::FightMoveFileWriter file;
    file.Move(row);
    Load(file.Text());
    // Shows that the load really changed row 0; without it the check after Shutdown would also
    // pass on a table nobody had touched.
    ASSERT_EQ(gFightMoves[0].m_nDamage, 77);
    CPed::Shutdown();
    ExpectBuiltIn(0);
    // Pairs with the Shutdown above, so the test does not end with the ped system shut down.
    CPed::Initialise();
}

// Rows are counted by move lines, not chosen by label: NONE fills row 0, PUNCH row 1 and IDLE row
// 2, with the comment and the blank line taking no row.
TEST_F(FightMoveTest, ThreeRowsACommentAnUnknownClipAndTheEndLabel)
{
    test::FightMoveFileWriter file;
    file.Comment(" moves", "  ");
    test::FightMoveColumns none;
    none.label = "NONE";
    none.clip = "null";
    none.height = "N";
    none.damage = 0;
    file.Move(none);
    test::FightMoveColumns punch;
    punch.label = "PUNCH";
    // At 30 frames a second, 3, 9 and 12 frames become 0.1, 0.3 and 0.4 seconds.
    punch.strikeStart = 3;
    punch.strikeEnd = 9;
    punch.chainTime = 12;
    punch.reach = 0.45f;
    punch.height = "L";
    punch.clip = "fightkick";  // names are found without regard to case
    punch.damage = 9;
    punch.spare = 4;
    file.Move(punch);
    // If the blank line used up a row, the next move would land in row 3 and the checks on row 2
    // would fail.
    file.Raw("");
    test::FightMoveColumns unknown;
    unknown.label = "IDLE";
    unknown.clip = "no_such_clip";
    unknown.height = "G";
    file.Move(unknown);
    file.End();
    // Read past the end label, this move would put damage 200 in row 3, which the closing loop
    // over the built-in rows would catch.
    test::FightMoveColumns after;
    after.damage = 200;
    file.Move(after);

    test::TraceCapture trace;
    Load(file.Text(test::LineEnd::Lf));

    EXPECT_EQ(gFightMoves[0].m_nClipId, 0) << "\"null\" stores clip 0";
    EXPECT_EQ(gFightMoves[0].m_nStrikeHeight, HITLEVEL_NULL);
    const CFightMove& row1 = gFightMoves[1];
    EXPECT_EQ(row1.m_nClipId, CLIP_FIGHTKICK);
    EXPECT_NEAR(row1.m_fStrikeStart, 0.1f, 1e-6f);
    EXPECT_NEAR(row1.m_fStrikeEnd, 0.3f, 1e-6f);
    EXPECT_NEAR(row1.m_fChainTime, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(row1.m_fReach, 0.45f);
    EXPECT_EQ(row1.m_nStrikeHeight, HITLEVEL_LOW);
    EXPECT_EQ(row1.m_nDamage, 9);
    EXPECT_EQ(row1.m_nSpare, 4);
    EXPECT_EQ(gFightMoves[2].m_nClipId, CLIP_FIGHTIDLE) << "an unknown clip keeps the row's own";
    EXPECT_EQ(gFightMoves[2].m_nStrikeHeight, HITLEVEL_GROUND) << "the rest of that line is read";
    bool traced = false;
    for (const std::string& line : trace.Traces())
        traced = traced || line.find("\"no_such_clip\"") != std::string::npos;
    EXPECT_TRUE(traced) << "the unknown name is traced";
    for (int32_t row = 3; row < FIGHTMOVE_COUNT; row++)
        ExpectBuiltIn(row);
}

// A field that cannot be parsed ends the line: after "far" even the valid reach, height, clip and
// damage are dropped. A field that parses but is unusable, such as inf, the letter Q or an
// over-long name, loses only itself, and the fields after it are still read. Damage and spare are
// clamped to 0..255 instead, so 300 gives 255 and -4 gives 0.
TEST_F(FightMoveTest, BadLinesKeepTheBuiltInValuesOfWhatTheyCannotGive)
{
    const std::string longName(80, 'X');
    struct
    {
        const char* what;
        std::string line;
        // What row 1 (the standard punch: 6, 8, 0 frames, 0.3, high, "punchR", 1, 0) holds after.
        float start, end, reach;
        uint8_t height;
        int32_t clip;
        uint8_t damage, spare;
    } const cases[] = {
        {"the label alone", "PUNCH", 6 * kFrame, 8 * kFrame, 0.3f, HITLEVEL_HIGH, CLIP_PUNCHR, 1, 0},
        {"stops after the reach", "PUNCH 2 4 0 0.9", 2 * kFrame, 4 * kFrame, 0.9f, HITLEVEL_HIGH, CLIP_PUNCHR, 1, 0},
        {"a word for a number", "PUNCH 2 far 0 0.9 M punch 5 5", 2 * kFrame, 8 * kFrame, 0.3f, HITLEVEL_HIGH,
         CLIP_PUNCHR, 1, 0},
        {"times that are not finite", "PUNCH inf nan 0 0.5 M FIGHTkick 3 1", 6 * kFrame, 8 * kFrame, 0.5f,
         HITLEVEL_MEDIUM, CLIP_FIGHTKICK, 3, 1},
        {"a reach that is not finite", "PUNCH 1 2 0 inf M FIGHTkick 3 1", 1 * kFrame, 2 * kFrame, 0.3f,
         HITLEVEL_MEDIUM, CLIP_FIGHTKICK, 3, 1},
        {"an unknown height letter", "PUNCH 1 2 0 0.5 Q FIGHTkick 3 1", 1 * kFrame, 2 * kFrame, 0.5f, HITLEVEL_HIGH,
         CLIP_FIGHTKICK, 3, 1},
        {"damage and spare above a byte", "PUNCH 1 2 0 0.5 G FIGHTkick 300 999", 1 * kFrame, 2 * kFrame, 0.5f,
         HITLEVEL_GROUND, CLIP_FIGHTKICK, 255, 255},
        {"damage and spare below zero", "PUNCH 1 2 0 0.5 G FIGHTkick -4 -1", 1 * kFrame, 2 * kFrame, 0.5f,
         HITLEVEL_GROUND, CLIP_FIGHTKICK, 0, 0},
        {"an over-long clip name", "PUNCH 1 2 0 0.5 G FIGHTkick" + longName + " 3 1", 1 * kFrame, 2 * kFrame, 0.5f,
         HITLEVEL_GROUND, CLIP_PUNCHR, 3, 1},
        {"an over-long label", longName + " 1 2 0 0.5 L FIGHTkick 3 1", 1 * kFrame, 2 * kFrame, 0.5f, HITLEVEL_LOW,
         CLIP_FIGHTKICK, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fallbacks must be measured against the built-in row, not an earlier case: the unknown
        // height letter expects high, while the case before it loaded medium.
        ResetFightMoves();
        test::FightMoveFileWriter file;
        // This line takes row 0 so that the line under test lands in row 1; the 7 in the line
        // after it shows that a bad line uses exactly one row.
        file.Raw("NONE 0 0 0 0 N null 0 0");
        file.Raw(c.line);
        file.Raw("GUARD 0 0 0 0 N FIGHTIDLE 7 0");
        file.End();
        Load(file.Text());
        const CFightMove& row = gFightMoves[1];
        EXPECT_NEAR(row.m_fStrikeStart, c.start, 1e-6f);
        EXPECT_NEAR(row.m_fStrikeEnd, c.end, 1e-6f);
        EXPECT_FLOAT_EQ(row.m_fReach, c.reach);
        EXPECT_EQ(row.m_nStrikeHeight, c.height);
        EXPECT_EQ(row.m_nClipId, c.clip);
        EXPECT_EQ(row.m_nDamage, c.damage);
        EXPECT_EQ(row.m_nSpare, c.spare);
        EXPECT_EQ(gFightMoves[2].m_nDamage, 7) << "the next line fills the next row";
    }
}

TEST_F(FightMoveTest, AtMostTwentyFourRowsAreFilled)
{
    test::FightMoveFileWriter file;
    // Damages run from 100 to 129, all within a byte, so clamping cannot disguise a row. Row 23
    // must hold 123, and if the surplus lines wrapped round, row 0 would no longer hold 100.
    for (int i = 0; i < 30; i++) {
        test::FightMoveColumns row;
        row.damage = 100 + i;
        file.Move(row);
    }
    Load(file.Text());
    EXPECT_EQ(gFightMoves[0].m_nDamage, 100);
    EXPECT_EQ(gFightMoves[FIGHTMOVE_COUNT - 1].m_nDamage, 100 + FIGHTMOVE_COUNT - 1);
}

}  // namespace
