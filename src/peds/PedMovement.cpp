// Gait clips, turning and walking: the clip of the gait, the turn towards the wanted heading and
// the walk that the clips' root movement gives. Until they are built a ped turns and walks only as
// the world pushes it.
#include "peds/Ped.h"

#include <cmath>

void CPed::SetMoveAnim()
{}

void CPed::UpdateHeading()
{}

void CPed::ApplyHeading()
{}

void CPed::ApplyGroundMotion()
{}

void CPed::UpdateWalkCycle()
{}

int32_t CPed::GetLocalDirection(float x, float y) const
{
    constexpr float kTwoPi = 6.28318531f;
    // The heading of the vector (a heading h faces (-sin h, cos h)), against the ped's own.
    float angle = std::atan2(-x, y) - m_fHeading;
    while (angle < 0.0f)
        angle += kTwoPi;
    while (angle >= kTwoPi)
        angle -= kTwoPi;
    return static_cast<int32_t>((angle + kTwoPi / 8.0f) / (kTwoPi / 4.0f)) % 4;
}
