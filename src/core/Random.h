// The game's one random number generator: 0..32767 from a linear congruential sequence
// (state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF), so that recordings and
// replays repeat exactly when the seed is the same.
#pragma once

#include <cstdint>

// The seed the sequence starts from as the program starts.
constexpr uint32_t kRandomStartSeed = 1;

// The next number of the sequence, 0..32767.
int GetRandomNumber();
void SeedRandomNumber(uint32_t seed);
// The whole state, for saves and replays.
uint32_t GetRandomState();
