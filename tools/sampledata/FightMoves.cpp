// The fist-fight moves ("DATA/fistfite.dat"): the city's own 24 rows, each naming a clip that the
// clip family writes into "ANIM/PED.IFP", with the blows' live frames, reach, height and damage.
#include "sampledata/SampleData.h"
#include "support/FightMoveFileWriter.h"

namespace sample {

namespace {

// Builds the fist-fight table in memory and writes it out as one text file. Move packs one row's
// values into a column record; WriteFightMoves passes these records to the writer row by row, ends
// the table and hands its text to the folder. gFightMoves ties that function to the family's name
// and number. Height and clip are neighbouring strings, so swapping them in a call still compiles.
test::FightMoveColumns Move(const char* label, float start, float end, float chain, float reach, const char* height,
                            const char* clip, int damage)
{
    test::FightMoveColumns columns;
    columns.label = label;
    columns.strikeStart = start;
    columns.strikeEnd = end;
    columns.chainTime = chain;
    columns.reach = reach;
    columns.height = height;
    columns.clip = clip;
    columns.damage = damage;
    return columns;
}

void WriteFightMoves(SampleFolder& folder)
{
    test::FightMoveFileWriter table;
    table.Comment(" label  start end chain (frames)  reach  height  clip  damage  spare");
    table.Move(Move("NOTHING", 0, 0, 0, 0.0f, "N", "null", 0));
    // The outer Move is the writer's method, the inner one the function above. A row that lands no
    // blow has zero frames, reach and damage, with height "N".
    table.Move(Move("JAB_RIGHT", 5, 8, 0, 0.32f, "H", "punchR", 1));
    table.Move(Move("GUARD", 0, 0, 0, 0.0f, "N", "FIGHTIDLE", 0));
    table.Move(Move("STEP_IN", 0, 0, 0, 0.0f, "N", "FIGHTsh_F", 0));
    table.Move(Move("KNEE_UP", 4, 7, 0, 0.55f, "L", "FIGHTknee", 2));
    table.Move(Move("HEAD_BUTT", 4, 6, 0, 0.65f, "H", "FIGHThead", 3));
    // The one row with a chain frame: 9, two frames after its strike ends at 7.
    table.Move(Move("QUICK_JAB", 4, 7, 9, 0.42f, "H", "FIGHTpunch", 1));
    table.Move(Move("LEFT_HOOK", 7, 10, 0, 0.42f, "H", "FIGHTLhook", 3));
    table.Move(Move("FRONT_KICK", 8, 11, 0, 0.5f, "M", "FIGHTkick", 2));
    table.Move(Move("LONG_KICK", 8, 11, 0, 0.55f, "M", "FIGHTlngkck", 4));
    table.Move(Move("SPIN_KICK", 9, 11, 0, 0.6f, "M", "FIGHTrndhse", 4));
    table.Move(Move("GUT_PUNCH", 5, 8, 0, 0.36f, "L", "FIGHTbodyblow", 2));
    // The longest strike of the table, four frames from 10 to 14, and the one row with height "G".
    table.Move(Move("STOMP", 10, 14, 0, 0.42f, "G", "KICK_floor", 1));
    table.Move(Move("TAKE_FRONT", 0, 0, 0, 0.0f, "N", "HIT_front", 0));
    table.Move(Move("TAKE_BACK", 0, 0, 0, 0.0f, "N", "HIT_back", 0));
    table.Move(Move("TAKE_RIGHT", 0, 0, 0, 0.0f, "N", "HIT_R", 0));
    table.Move(Move("TAKE_LEFT", 0, 0, 0, 0.0f, "N", "HIT_L", 0));
    table.Move(Move("TAKE_GUT", 0, 0, 0, 0.0f, "N", "HIT_bodyblow", 0));
    table.Move(Move("TAKE_CHEST", 0, 0, 0, 0.0f, "N", "HIT_chest", 0));
    table.Move(Move("TAKE_HEAD", 0, 0, 0, 0.0f, "N", "HIT_head", 0));
    table.Move(Move("STAGGER", 0, 0, 0, 0.0f, "N", "HIT_walk", 0));
    table.Move(Move("TAKE_LYING", 0, 0, 0, 0.0f, "N", "FLOOR_hit", 0));
    table.Move(Move("TAKE_BEHIND", 0, 0, 0, 0.0f, "N", "HIT_behind", 0));
    table.Move(Move("GUARD_DOWN", 0, 0, 0, 0.0f, "N", "FIGHT2IDLE", 0));
    // Ends the table after its last row and before Text is taken.
    table.End();
    folder.Write("DATA/fistfite.dat", table.Text());
}

}  // namespace

// Const at namespace scope gives internal linkage, even outside the unnamed namespace.
const SampleFamily gFightMoves("fight moves", 232, WriteFightMoves);

}  // namespace sample
