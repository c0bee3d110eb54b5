// The fist-fight move table: 24 rows, built in and overwritten at start-up from
// "DATA\fistfite.dat", each saying which clip plays, when in it the blow is live, how far it
// reaches, at what height it lands and what it does; beside it the body part that carries each
// blow and the sound a landed blow makes.
#pragma once

#include <cstdint>

// Rows of the table, by what they are.
enum eFightMove : int32_t
{
    FIGHTMOVE_NULL = 0,
    FIGHTMOVE_STDPUNCH = 1,
    FIGHTMOVE_IDLE = 2,  // standing in guard
    FIGHTMOVE_SHUFFLE_F = 3,
    FIGHTMOVE_KNEE = 4,
    FIGHTMOVE_HEADBUTT = 5,
    FIGHTMOVE_PUNCHJAB = 6,
    FIGHTMOVE_PUNCHHOOK = 7,
    FIGHTMOVE_KICK = 8,
    FIGHTMOVE_LONGKICK = 9,
    FIGHTMOVE_ROUNDHOUSE = 10,
    FIGHTMOVE_BODYBLOW = 11,
    FIGHTMOVE_GROUNDKICK = 12,
    FIGHTMOVE_HITFRONT = 13,  // 13..22: the reactions of a ped that is hit
    FIGHTMOVE_HITBACK = 14,
    FIGHTMOVE_HITRIGHT = 15,
    FIGHTMOVE_HITLEFT = 16,
    FIGHTMOVE_HITBODY = 17,
    FIGHTMOVE_HITCHEST = 18,
    FIGHTMOVE_HITHEAD = 19,
    FIGHTMOVE_HITBIGSTEP = 20,
    FIGHTMOVE_HITONFLOOR = 21,
    FIGHTMOVE_HITBEHIND = 22,
    FIGHTMOVE_IDLE2NORM = 23,  // ends a fight
    FIGHTMOVE_COUNT = 24,
};

// The height at which a blow lands.
enum eFightHitLevel : uint8_t
{
    HITLEVEL_NULL = 0,  // no blow
    HITLEVEL_GROUND = 1,
    HITLEVEL_LOW = 2,
    HITLEVEL_MEDIUM = 3,
    HITLEVEL_HIGH = 4,
};

struct CFightMove
{
    int32_t m_nClipId;      // clip of the standard ped group; 173 none
    float m_fStrikeStart;   // clip seconds after which the blow is live
    float m_fStrikeEnd;     // clip seconds up to which the blow is live
    float m_fChainTime;     // clip seconds after which the player may chain to the next row; 0 none
    float m_fReach;         // radius of the strike sphere
    uint8_t m_nStrikeHeight;  // eFightHitLevel
    uint8_t m_nDamage;
    uint8_t m_nSpare;       // read from the file, not used
};

// The table in use, indexed by eFightMove.
extern CFightMove gFightMoves[FIGHTMOVE_COUNT];
// Nonzero once the player has chained a follow-on move since the last chosen move.
extern int16_t gFightComboUsed;

// The table back to its built-in rows (and no combo used).
void ResetFightMoves();
// The built-in row (for a row outside 0..23, row 0).
const CFightMove& GetBuiltInFightMove(int32_t row);

// The body part (ped body-part id) that carries a row's blow and its shift along the attacker's
// forward axis; -1 for a row that strikes nothing.
struct CFightStrikePart
{
    int32_t bodyPart;
    float forwardShift;
};
CFightStrikePart GetFightStrikePart(int32_t row);

// The sound event of a blow of the attacker's row landing on a victim in the column (0..9); 167
// (none) for rows outside 1..12 and columns outside 0..9.
constexpr int32_t kNoFightSound = 167;
int32_t GetFightHitSound(int32_t attackerRow, int32_t column);
