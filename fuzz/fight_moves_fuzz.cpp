// The fight move table "DATA\fistfite.dat", read over the built-in rows as the ped set-up reads it,
// then every row read back. No clip group is built here, so a clip name other than "null" is
// looked up and not found.
#include "FuzzFolder.h"
#include "peds/FightMove.h"
#include "peds/Ped.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/fistfite.dat", data, size);
    CPed::LoadFightMoves();
    volatile float sum = 0.0f;
    for (const CFightMove& move : gFightMoves)
        sum = sum + move.m_fStrikeStart + move.m_fStrikeEnd + move.m_fChainTime + move.m_fReach +
              static_cast<float>(move.m_nClipId + move.m_nStrikeHeight + move.m_nDamage + move.m_nSpare);
    ResetFightMoves();
    return 0;
}
