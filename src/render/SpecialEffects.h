// CSpecialEffects: the special effects: bullet traces, streaks, world markers and the like.
//
// A streak is the short ribbon behind a swung weapon or a spinning pickup: its owner adds the
// newest segment every frame, the update ages the segments, and a streak whose owner stopped
// adding goes two updates later.
#pragma once

#include <cstdint>

#include "core/Vector.h"

struct CStreak
{
    static constexpr int32_t kSegments = 3;

    uintptr_t owner = 0;  // the owner's address; 0 = record free
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    CVector pointA[kSegments];  // newest first
    CVector pointB[kSegments];
    uint8_t valid[kSegments] = {};
};

class CSpecialEffects
{
public:
    static constexpr int32_t kMaxStreaks = 4;

    static CStreak streaks[kMaxStreaks];

    // Resets it; level load and re-initialise.
    static void Init();
    // Releases what it holds; game shutdown and restart shutdown.
    static void Shutdown();
    // Per-frame update: the streaks age.
    static void Update();
    // Draws it; effects pass.
    static void Render();
    // The newest segment, from a to b, of the owner's streak; nothing when all four are taken.
    static void AddStreak(uintptr_t owner, uint8_t red, uint8_t green, uint8_t blue, const CVector& a,
                          const CVector& b);
};
