#include "vehicles/Transmission.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Timer.h"

namespace {

constexpr float kShiftDownShare = 0.42f;  // of the way from the gear below to this gear's maximum
constexpr float kShiftUpShare = 0.6667f;
constexpr float kStandStill = -0.01f;  // reverse shifts up, first gear down, across this speed

// A gear outside the box (a vehicle's stale gear, a table that has fewer gears than before) is
// taken as the nearest one it has.
uint8_t GearInBox(uint8_t gear, uint8_t gears)
{
    return std::min(gear, gears);
}

}  // namespace

void CTransmission::SetupGearRatios()
{
    if (m_nNumberOfGears < 1 || m_nNumberOfGears > kMaxGears) {
        const uint8_t clamped = static_cast<uint8_t>(std::clamp<int32_t>(m_nNumberOfGears, 1, kMaxGears));
        TraceMessage("A gearbox of %d gears has %d\n", m_nNumberOfGears, clamped);
        m_nNumberOfGears = clamped;
    }
    for (CTransmissionGear& row : m_aGears)
        row = CTransmissionGear();

    const int32_t n = m_nNumberOfGears;
    for (int32_t g = 1; g <= n; g++) {
        const float previous = m_aGears[g - 1].m_fMaxVelocity;
        CTransmissionGear& gear = m_aGears[g];
        gear.m_fMaxVelocity = static_cast<float>(g) * (1.0f / static_cast<float>(n)) * m_fMaxVelocity;
        const float span = gear.m_fMaxVelocity - previous;
        if (g < n) {
            m_aGears[g + 1].m_fShiftDownVelocity = previous + kShiftDownShare * span;
            gear.m_fShiftUpVelocity = previous + kShiftUpShare * span;
        } else {
            gear.m_fShiftUpVelocity = m_fMaxVelocity;
        }
    }
    m_aGears[0].m_fMaxVelocity = m_fMaxReverseVelocity;
    m_aGears[0].m_fShiftUpVelocity = kStandStill;
    m_aGears[0].m_fShiftDownVelocity = m_fMaxReverseVelocity;
    m_aGears[1].m_fShiftDownVelocity = kStandStill;
}

float CTransmission::CalculateDriveAcceleration(float throttle, uint8_t& gear, float speed, bool boost)
{
    if (speed < m_fMaxReverseVelocity || speed > m_fMaxVelocity)
        return 0.0f;
    m_fCurrentVelocity = speed;

    // Shift until the speed lies within the gear. Each shift moves one way through a sound
    // table, so the box settles within its gears; the count only keeps a table whose limits
    // cross (made by hand) from shifting back and forth without end.
    const uint8_t n = std::min<uint8_t>(m_nNumberOfGears, kMaxGears);
    gear = GearInBox(gear, n);
    for (int32_t shifts = 0; shifts <= 2 * (kMaxGears + 1); shifts++) {
        const CTransmissionGear& row = m_aGears[gear];
        if (speed > row.m_fShiftUpVelocity && (gear != 0 || throttle > 0.0f) && gear < n)
            gear++;
        else if (speed < row.m_fShiftDownVelocity && gear != 0 && (gear != 1 || throttle < 0.0f))
            gear--;
        else
            break;
    }

    float pull = 1.0f;        // M
    float gearFactor = 1.0f;  // D
    const bool strongLowGears = (m_nGearboxFlags & 2) != 0;
    const bool strongFirstGear = (m_nGearboxFlags & 1) != 0;
    if (gear == 0) {
        gearFactor = -1.0f;
        pull = strongLowGears ? 2.0f : 1.0f;
    } else if (n == 1) {
        pull = 1.0f;
        gearFactor = 1.0f;
    } else {
        // 1 below the top gear, 0 in it.
        const int32_t belowTop = 1 - (gear - 1) / (n - 1);
        gearFactor = 3.0f * static_cast<float>(belowTop * belowTop) + 1.0f;
        if (strongLowGears) {
            if (gear == 1)
                pull = strongFirstGear ? 3.0f : 2.0f;
            else if (gear == 2)
                pull = 1.3f;
        } else if (gear == 1 && strongFirstGear) {
            pull = 3.0f;
        }
    }

    const float stretch = boost ? 1.2f : 1.0f;
    const float gearMax = m_aGears[gear].m_fMaxVelocity;
    if (std::fabs(speed) >= std::fabs(stretch * gearMax))
        return 0.0f;
    const float fadeSpeed = gearFactor * gearMax * stretch;
    return throttle * m_fEngineAcceleration * pull * (fadeSpeed - speed) / std::fabs(fadeSpeed) * CTimer::timeStep;
}

void CTransmission::CalculateGearForSpeed(float speed, uint8_t& gear)
{
    m_fCurrentVelocity = speed;
    const uint8_t n = std::min<uint8_t>(m_nNumberOfGears, kMaxGears);
    gear = GearInBox(gear, n);
    const CTransmissionGear& row = m_aGears[gear];
    if (speed > row.m_fShiftUpVelocity) {
        if (gear < n)
            gear++;
    } else if (speed < row.m_fShiftDownVelocity && gear > 0) {
        gear--;
    }
}
