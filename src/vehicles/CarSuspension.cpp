// CCar's suspension, wheels and driving forces. So far only the ratios' hand-over from one frame
// to the next; the springs, the drive, the brakes and the tyres come with the driving physics.
#include "vehicles/Car.h"

void CCar::ProcessSuspension(bool, bool)
{}

void CCar::ProcessSuspensionSounds()
{
    for (int32_t wheel = 0; wheel < kWheels; wheel++) {
        m_afPrevSuspensionRatio[wheel] = m_afSuspensionRatio[wheel];
        m_afSuspensionRatio[wheel] = 1.0f;
    }
}
