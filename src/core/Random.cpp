/*
 * Steps one 32-bit state shared by all callers; seeding with a value from GetRandomState resumes
 * the sequence there.
 */
#include "core/Random.h"

namespace {

uint32_t gState = kRandomStartSeed;

}  // namespace

int GetRandomNumber()
{
    gState = gState * 214013u + 2531011u;
    return static_cast<int>((gState >> 16) & 0x7FFF);
}

void SeedRandomNumber(uint32_t seed)
{
    gState = seed;
}

uint32_t GetRandomState()
{
    return gState;
}
