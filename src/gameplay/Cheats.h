// The cheat key sequences and toggles.
#pragma once

#include <cstdint>

// The lasting cheat toggles, each 0 or 1 (those other systems read so far).
struct CCheatToggleFlags
{
    uint8_t fastClock = 0;  // the game clock advances a minute every frame
    uint8_t boostedCars = 0;       // the handling cheat: cars grip, pull and hop harder
    uint8_t bodilessVehicles = 0;  // only the wheels of cars are drawn
    uint8_t flyingCars = 0;        // cars lift off at speed
    uint8_t armedPeds = 0;         // the population arms the civilians it makes
};
extern CCheatToggleFlags CheatToggleFlags;

// Called for each typed key whose code is below 255.
void CheatKeyTyped(uint8_t code);
// Switches every lasting cheat off.
void ResetCheats();
