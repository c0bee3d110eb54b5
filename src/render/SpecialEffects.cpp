#include "render/SpecialEffects.h"

CStreak CSpecialEffects::streaks[kMaxStreaks];

// Only the streaks are built so far.
void CSpecialEffects::Init()
{
    for (CStreak& streak : streaks)
        streak = CStreak();
}

void CSpecialEffects::Shutdown()
{
    Init();
}

void CSpecialEffects::Update()
{
    for (CStreak& streak : streaks) {
        if (streak.owner == 0)
            continue;
        for (int32_t i = CStreak::kSegments - 1; i > 0; i--) {
            streak.pointA[i] = streak.pointA[i - 1];
            streak.pointB[i] = streak.pointB[i - 1];
            streak.valid[i] = streak.valid[i - 1];
        }
        streak.valid[0] = 0;
        if (!streak.valid[1] && !streak.valid[2])
            streak = CStreak();
    }
}

// Streaks are not drawn yet.
void CSpecialEffects::Render()
{}

void CSpecialEffects::AddStreak(uintptr_t owner, uint8_t red, uint8_t green, uint8_t blue, const CVector& a,
                                const CVector& b)
{
    CStreak* record = nullptr;
    for (CStreak& streak : streaks) {
        if (streak.owner == owner) {
            record = &streak;
            break;
        }
    }
    if (!record) {
        for (CStreak& streak : streaks) {
            if (streak.owner == 0) {
                record = &streak;
                record->owner = owner;
                record->valid[1] = record->valid[2] = 0;
                break;
            }
        }
    }
    if (!record || owner == 0)
        return;
    record->red = red;
    record->green = green;
    record->blue = blue;
    record->pointA[0] = a;
    record->pointB[0] = b;
    record->valid[0] = 1;
}
