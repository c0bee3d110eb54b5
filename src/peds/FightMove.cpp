// The fist-fight move table, its reader and the tables beside it.
#include "peds/FightMove.h"

#include <cmath>
#include <cstring>

#include "anim/ClipIds.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "core/Debug.h"
#include "peds/Ped.h"
#include "peds/PedDataFile.h"

namespace {

// Written as a float just above 1/30, so 6 frames give about 0.2 s.
constexpr float kFrame = 0.03333334f;  // one frame of 1/30 s

// Indexed by eFightMove, so the order of the rows must follow that enum. The columns are clip,
// strike start, strike end, chain time, reach, height, damage and spare. Row 1, for example, is
// live from 6 to 8 frames, about 0.2 to 0.27 s, with a reach of 0.3. Only row 6 has a chain time,
// 10 frames or about 0.33 s.
constexpr CFightMove kBuiltIn[FIGHTMOVE_COUNT] = {
    {CLIP_NONE, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_PUNCHR, 6 * kFrame, 8 * kFrame, 0.0f, 0.3f, HITLEVEL_HIGH, 1, 0},
    {CLIP_FIGHTIDLE, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_FIGHTSH_F, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_FIGHTKNEE, 4 * kFrame, 6 * kFrame, 0.0f, 0.6f, HITLEVEL_LOW, 2, 0},
    {CLIP_FIGHTHEAD, 4 * kFrame, 6 * kFrame, 0.0f, 0.7f, HITLEVEL_HIGH, 3, 0},
    {CLIP_FIGHTPUNCH, 4 * kFrame, 7 * kFrame, 10 * kFrame, 0.4f, HITLEVEL_HIGH, 1, 0},
    {CLIP_FIGHTLHOOK, 8 * kFrame, 10 * kFrame, 0.0f, 0.4f, HITLEVEL_HIGH, 3, 0},
    {CLIP_FIGHTKICK, 8 * kFrame, 10 * kFrame, 0.0f, 0.5f, HITLEVEL_MEDIUM, 2, 0},
    {CLIP_FIGHTLNGKCK, 8 * kFrame, 10 * kFrame, 0.0f, 0.5f, HITLEVEL_MEDIUM, 4, 0},
    {CLIP_FIGHTRNDHSE, 8 * kFrame, 10 * kFrame, 0.0f, 0.6f, HITLEVEL_MEDIUM, 4, 0},
    {CLIP_FIGHTBODYBLOW, 5 * kFrame, 7 * kFrame, 0.0f, 0.35f, HITLEVEL_LOW, 2, 0},
    {CLIP_KICK_FLOOR, 10 * kFrame, 14 * kFrame, 0.0f, 0.4f, HITLEVEL_GROUND, 1, 0},
    {CLIP_HIT_FRONT, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_BACK, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_R, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_L, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_BODYBLOW, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_CHEST, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_HEAD, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_WALK, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_FLOOR_HIT, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_HIT_BEHIND, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
    {CLIP_FIGHT2IDLE, 0.0f, 0.0f, 0.0f, 0.0f, HITLEVEL_NULL, 0, 0},
};

// Sound events by the attacker's row (1..12) and the victim's column.
constexpr int32_t N = kNoFightSound;
// Rows 2 and 3, guard and shuffle, hold no sound because they strike nothing; GetFightStrikePart
// gives them no body part either. The first line belongs to attacker row 1, so a lookup subtracts
// one.
constexpr int32_t kHitSounds[12][10] = {
    {39, 42, 43, 43, 39, 39, 39, 39, 39, 42},  // 1
    {N, N, N, N, N, N, N, N, N, N},            // 2
    {N, N, N, N, N, N, N, N, N, N},            // 3
    {39, 39, 39, 39, 33, 43, 39, 39, 39, 39},  // 4
    {39, 39, 39, 39, 35, 39, 38, 38, 39, 39},  // 5
    {39, 39, 39, 39, 33, 39, 41, 36, 39, 39},  // 6
    {39, 39, 39, 39, 37, 40, 38, 38, 39, 39},  // 7
    {39, 39, 39, 39, 34, 43, 44, 37, 39, 39},  // 8
    {39, 39, 39, 39, 34, 43, 44, 37, 39, 39},  // 9
    {39, 39, 39, 39, 34, 43, 44, 37, 39, 40},  // 10
    {39, 39, 39, 39, 33, 39, 41, 37, 39, 40},  // 11
    {39, 39, 39, 39, 39, 39, 39, 39, 33, 33},  // 12
};

constexpr int32_t kLabelField = 32;
constexpr int32_t kClipField = 32;
constexpr int32_t kFileSize = 54999;  // the text of a buffer of 55000 bytes with its NUL

// A time in frames of the file, as seconds; a number that is not finite keeps what the row had.
void StoreTime(float frames, float& field)
{
    // The check is on the converted value, so an infinity or NaN from the file never reaches the
    // clip time comparisons.
    const float seconds = frames * kFrame;
    if (std::isfinite(seconds))
        field = seconds;
}

// Holds a file value within 0..255 before narrowing; a bare cast would turn 300 into 44 and -1
// into 255, while this gives 255 and 0.
uint8_t ClampedByte(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// One line after its label: the values as far as they are there, each into the row's field.
void ReadMoveLine(const char* at, int32_t row)
{
    // The row already holds its built-in values, and each field is written as soon as it is read.
    // A line that breaks off therefore changes the fields before the break and leaves the rest
    // built in.
    CFightMove& move = gFightMoves[row];
    float start = 0.0f, end = 0.0f, chain = 0.0f, reach = 0.0f;
    if (!CPedDataFile::ReadFloat(at, start))
        return;
    StoreTime(start, move.m_fStrikeStart);
    if (!CPedDataFile::ReadFloat(at, end))
        return;
    StoreTime(end, move.m_fStrikeEnd);
    if (!CPedDataFile::ReadFloat(at, chain))
        return;
    StoreTime(chain, move.m_fChainTime);
    if (!CPedDataFile::ReadFloat(at, reach))
        return;
    if (std::isfinite(reach))
        move.m_fReach = reach;
    char letter[kLabelField];
    if (!CPedDataFile::ReadWord(at, letter, sizeof letter))
        return;
    // Only the first character counts and it must be a capital, so "HIGH" reads the same as "H".
    switch (letter[0]) {
    case 'G':
        move.m_nStrikeHeight = HITLEVEL_GROUND;
        break;
    case 'L':
        move.m_nStrikeHeight = HITLEVEL_LOW;
        break;
    case 'M':
        move.m_nStrikeHeight = HITLEVEL_MEDIUM;
        break;
    case 'H':
        move.m_nStrikeHeight = HITLEVEL_HIGH;
        break;
    case 'N':
        move.m_nStrikeHeight = HITLEVEL_NULL;
        break;
    default:
        break;  // the built-in height stays
    }
    char clip[kClipField];
    if (!CPedDataFile::ReadWord(at, clip, sizeof clip))
        return;
    // The file names clips by text while the table keeps ids, so the name is looked up among the
    // templates of group 0. The word "null" is caught first and stores id 0 without a lookup.
    if (std::strcmp(clip, "null") == 0) {
        move.m_nClipId = 0;
    } else if (const CClipInstance* found = CClipStore::GetGroupTemplateByName(0, clip)) {
        move.m_nClipId = found->animId;
    } else {
        // An unknown name is only reported; reading goes on, so the damage and spare values of the
        // line still count.
        TraceMessage("fistfite.dat: row %d names no ped clip \"%s\"; it keeps clip %d\n", row, clip, move.m_nClipId);
    }
    int32_t damage = 0, spare = 0;
    if (!CPedDataFile::ReadInt(at, damage))
        return;
    move.m_nDamage = ClampedByte(damage);
    if (CPedDataFile::ReadInt(at, spare))
        move.m_nSpare = ClampedByte(spare);
}

}  // namespace

// All zero until ResetFightMoves or LoadFightMoves has run, so one of them must come before a move
// is looked up.
CFightMove gFightMoves[FIGHTMOVE_COUNT] = {};
int16_t gFightComboUsed = 0;

void ResetFightMoves()
{
    for (int32_t row = 0; row < FIGHTMOVE_COUNT; row++)
        gFightMoves[row] = kBuiltIn[row];
    gFightComboUsed = 0;
}

// Reads the constant table, so the result is unaffected by what the file changed, and the
// reference stays valid for the whole run.
const CFightMove& GetBuiltInFightMove(int32_t row)
{
    return kBuiltIn[row >= 0 && row < FIGHTMOVE_COUNT ? row : 0];
}

CFightStrikePart GetFightStrikePart(int32_t row)
{
    switch (row) {
    case FIGHTMOVE_STDPUNCH:
    case FIGHTMOVE_BODYBLOW:
        return {PED_BODY_RIGHT_HAND, 0.0f};
    case FIGHTMOVE_PUNCHHOOK:
        return {PED_BODY_RIGHT_HAND, 0.22f};
    case FIGHTMOVE_PUNCHJAB:
        return {PED_BODY_LEFT_HAND, 0.1f};
    case FIGHTMOVE_HEADBUTT:
        return {PED_BODY_HEAD, 0.0f};
    case FIGHTMOVE_KNEE:
        return {PED_BODY_LOWER_LEG_R, 0.0f};
    case FIGHTMOVE_KICK:
    case FIGHTMOVE_LONGKICK:
    case FIGHTMOVE_ROUNDHOUSE:
    case FIGHTMOVE_GROUNDKICK:
        return {PED_BODY_FOOT_R, 0.0f};
    default:
        return {-1, 0.0f};
    }
}

int32_t GetFightHitSound(int32_t attackerRow, int32_t column)
{
    if (attackerRow < 1 || attackerRow > 12 || column < 0 || column > 9)
        return kNoFightSound;
    return kHitSounds[attackerRow - 1][column];
}

// "DATA\fistfite.dat": a label, the start, end and chain times in frames, the reach, a height
// letter, a clip name, the damage and the spare value per line, filling the rows from row 0 until
// "ENDWEAPONDATA"; a missing file leaves the built-in rows.
void CPed::LoadFightMoves()
{
    // Must come before the file is read, since missing lines, short lines and unreadable values
    // all rely on the built-in row being in place.
    ResetFightMoves();
    CPedDataFile file("fistfite.dat", kFileSize);
    int32_t row = 0;
    while (const char* line = file.NextLine()) {
        char label[kLabelField];
        // Reading the label also moves `line` past it, so ReadMoveLine starts at the first number.
        // The label is compared with the end mark only; which row a line fills depends on its
        // position, not its name.
        CPedDataFile::ReadWord(line, label, sizeof label);
        // Compares 13 characters, the length of the mark, so a longer word that begins with it
        // ends the table too.
        if (std::strncmp(label, "ENDWEAPONDATA", 13) == 0)
            break;
        if (row == FIGHTMOVE_COUNT)
            continue;  // later lines are not stored
        // The row advances even when the line breaks off early, so one short line does not shift
        // the lines after it.
        ReadMoveLine(line, row++);
    }
}
