#include "gameplay/Cheats.h"

void CheatKeyTyped(uint8_t)
{}

void ResetCheats()
{}
