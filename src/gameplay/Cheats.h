// The cheat key sequences and toggles.
#pragma once

#include <cstdint>

// The lasting cheat toggles, each 0 or 1 (the one other systems read so far).
struct CCheatToggleFlags
{
    uint8_t fastClock = 0;  // the game clock advances a minute every frame
};
extern CCheatToggleFlags CheatToggleFlags;

// Called for each typed key whose code is below 255.
void CheatKeyTyped(uint8_t code);
// Switches every lasting cheat off.
void ResetCheats();
