// The cheat key sequences and toggles.
#pragma once

#include <cstdint>

// Called for each typed key whose code is below 255.
void CheatKeyTyped(uint8_t code);
void ResetCheats();
