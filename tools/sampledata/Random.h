// The builder's random numbers: one small generator with a fixed seed per use, so that every run
// on every machine makes the same city. Only integer arithmetic, so no platform can differ.
#pragma once

#include <cstdint>

namespace sample {

class Random
{
public:
    explicit Random(uint32_t seed) : mState(seed) {}

    // 0..32767.
    uint32_t Next()
    {
        mState = mState * 214013u + 2531011u;
        return (mState >> 16) & 0x7FFFu;
    }
    // low..high, both included.
    int Range(int low, int high) { return high <= low ? low : low + int(Next() % uint32_t(high - low + 1)); }
    // low..high in steps of 1/1024.
    float Between(float low, float high) { return low + (high - low) * float(Next() % 1025u) / 1024.0f; }
    bool Chance(int percent) { return Range(0, 99) < percent; }

private:
    uint32_t mState;
};

}  // namespace sample
