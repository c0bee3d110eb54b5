#include "gameplay/Cheats.h"

void CheatKeyTyped(uint8_t)
{}

CCheatToggleFlags CheatToggleFlags;

void ResetCheats()
{
    CheatToggleFlags = CCheatToggleFlags{};
}
