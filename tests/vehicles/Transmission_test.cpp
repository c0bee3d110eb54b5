// The gearbox: the gear table, the drive acceleration with its gear factors and shifts, and the
// gear kept in step with a speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/Timer.h"
#include "platform/os/Os.h"
#include "vehicles/Transmission.h"

namespace {

class TransmissionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::StartupWith(os::BackendKind::Null));
        CTimer::Initialise();  // a step of 1
    }
    void TearDown() override
    {
        CTimer::Initialise();
        os::Shutdown();
    }

    // A box of the gears with a maximum velocity of 1, the reverse limit -0.2 and an engine
    // acceleration of 0.01.
    static CTransmission Box(uint8_t gears, uint8_t flags = 0)
    {
        CTransmission box;
        box.m_nNumberOfGears = gears;
        box.m_nGearboxFlags = flags;
        box.m_fMaxVelocity = 1.0f;
        box.m_fMaxReverseVelocity = -0.2f;
        box.m_fEngineAcceleration = 0.01f;
        box.SetupGearRatios();
        return box;
    }
};

TEST_F(TransmissionTest, FourGearsOfMaximumVelocityOneMakeTheTable)
{
    const CTransmission box = Box(4);
    const float expected[6][3] = {
        {-0.2f, -0.01f, -0.2f},  // reverse
        {0.25f, 0.1667f, -0.01f}, {0.5f, 0.4167f, 0.105f}, {0.75f, 0.6667f, 0.355f},
        {1.0f, 1.0f, 0.605f},     {0.0f, 0.0f, 0.0f},  // no fifth gear
    };
    for (int g = 0; g < 6; g++) {
        EXPECT_NEAR(box.m_aGears[g].m_fMaxVelocity, expected[g][0], 1e-4f) << g;
        EXPECT_NEAR(box.m_aGears[g].m_fShiftUpVelocity, expected[g][1], 1e-4f) << g;
        EXPECT_NEAR(box.m_aGears[g].m_fShiftDownVelocity, expected[g][2], 1e-4f) << g;
    }
}

// The drive acceleration in a gear at a speed that keeps it there: throttle x acceleration x M x
// (D x Vg x k - speed) / |D x Vg x k| x step.
TEST_F(TransmissionTest, TheGearSpeedFactorIsFourBelowTheTopGearAndOneInIt)
{
    const struct
    {
        uint8_t gears, gear;
        float speed;
        bool boost;
        float d;
    } cases[] = {
        {1, 1, 0.5f, false, 1.0f}, {2, 1, 0.2f, false, 4.0f}, {2, 2, 0.6f, false, 1.0f}, {5, 1, 0.1f, false, 4.0f},
        {5, 3, 0.5f, false, 4.0f}, {5, 4, 0.7f, false, 4.0f}, {5, 5, 0.9f, false, 1.0f}, {5, 5, 0.9f, true, 1.0f},
        {5, 5, 1.0f, true, 1.0f},  // at the maximum velocity, within the boost's stretch
    };
    for (const auto& c : cases) {
        CTransmission box = Box(c.gears);
        uint8_t gear = c.gear;
        const float k = c.boost ? 1.2f : 1.0f;
        const float vg = box.m_aGears[c.gear].m_fMaxVelocity;
        const float expected = 0.01f * (c.d * vg * k - c.speed) / std::fabs(c.d * vg * k);
        EXPECT_NEAR(box.CalculateDriveAcceleration(1.0f, gear, c.speed, c.boost), expected, 1e-7f)
            << int(c.gears) << " gears, gear " << int(c.gear) << " at " << c.speed;
        EXPECT_EQ(gear, c.gear);
        EXPECT_EQ(box.m_fCurrentVelocity, c.speed);
    }
    // Beyond its own maximum (without boost) a gear gives nothing; the top gear at its maximum.
    CTransmission box = Box(5);
    uint8_t gear = 5;
    EXPECT_EQ(box.CalculateDriveAcceleration(1.0f, gear, 1.0f, false), 0.0f);
}

TEST_F(TransmissionTest, StrongGearFlagsPullTheLowGearsHarder)
{
    // M by gear (reverse, 1, 2, 3) for the gearbox flags 0..3.
    const float pull[4][4] = {
        {1.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 3.0f, 1.0f, 1.0f},
        {2.0f, 2.0f, 1.3f, 1.0f},
        {2.0f, 3.0f, 1.3f, 1.0f},
    };
    // A speed inside each gear of the four-gear table, and the throttle that drives in it.
    const float speeds[4] = {-0.1f, 0.1f, 0.3f, 0.6f};
    const float throttles[4] = {-1.0f, 1.0f, 1.0f, 1.0f};
    for (uint8_t flags = 0; flags < 4; flags++) {
        for (uint8_t g = 0; g < 4; g++) {
            CTransmission plain = Box(4);
            CTransmission strong = Box(4, flags);
            uint8_t plainGear = g, strongGear = g;
            const float base = plain.CalculateDriveAcceleration(throttles[g], plainGear, speeds[g], false);
            const float pulled = strong.CalculateDriveAcceleration(throttles[g], strongGear, speeds[g], false);
            ASSERT_NE(base, 0.0f) << int(g);
            EXPECT_EQ(strongGear, g);
            EXPECT_FLOAT_EQ(pulled / base, pull[flags][g]) << "flags " << int(flags) << ", gear " << int(g);
        }
    }
    // In reverse a backward throttle drives backwards.
    CTransmission box = Box(4);
    uint8_t gear = 0;
    EXPECT_FLOAT_EQ(box.CalculateDriveAcceleration(-1.0f, gear, -0.1f, false), -0.01f * (0.2f + 0.1f) / 0.2f);
}

TEST_F(TransmissionTest, TheBoxShiftsOnlyPastAGearsLimitsAndStartsAgainAfterEachShift)
{
    const CTransmission table = Box(4);
    const float up1 = table.m_aGears[1].m_fShiftUpVelocity;
    const float down2 = table.m_aGears[2].m_fShiftDownVelocity;
    const struct
    {
        const char* what;
        uint8_t gear;
        float speed, throttle;
        uint8_t after;
        bool drives;  // a non-zero result
    } cases[] = {
        {"at the up-shift speed", 1, up1, 1.0f, 1, true},
        {"just past it", 1, std::nextafter(up1, 1.0f), 1.0f, 2, true},
        {"at the down-shift speed", 2, down2, 1.0f, 2, true},
        {"just below it", 2, std::nextafter(down2, 0.0f), 1.0f, 1, true},
        {"standing still without throttle", 1, 0.0f, 0.0f, 1, false},
        {"rolling back without throttle", 1, -0.02f, 0.0f, 1, false},
        {"rolling back with a backward throttle", 1, -0.02f, -1.0f, 0, true},
        {"at first gear's down-shift speed", 1, -0.01f, -1.0f, 1, true},
        {"out of reverse with throttle", 0, -0.005f, 1.0f, 1, true},
        {"out of reverse without throttle", 0, -0.005f, 0.0f, 0, false},
        {"reverse kept by a backward throttle", 0, -0.005f, -1.0f, 0, true},
        {"through two gears at once", 1, 0.6f, 1.0f, 3, true},
        {"coasting past the maximum velocity", 2, 1.01f, 1.0f, 2, false},
        {"coasting past the reverse limit", 0, -0.25f, -1.0f, 0, false},
        {"a gear the box does not have", 9, 0.95f, 1.0f, 4, true},
    };
    for (const auto& c : cases) {
        CTransmission box = Box(4);
        box.m_fCurrentVelocity = 123.0f;
        uint8_t gear = c.gear;
        const float result = box.CalculateDriveAcceleration(c.throttle, gear, c.speed, false);
        EXPECT_EQ(gear, c.after) << c.what;
        EXPECT_EQ(result != 0.0f, c.drives) << c.what << ": " << result;
        const bool outside = c.speed < -0.2f || c.speed > 1.0f;
        EXPECT_EQ(box.m_fCurrentVelocity, outside ? 123.0f : c.speed) << c.what;
    }
}

TEST_F(TransmissionTest, TheGearForASpeedStepsOnceACallAndStaysInTheBox)
{
    CTransmission box = Box(4);
    uint8_t gear = 1;
    // Far above the maximum velocity: one step a call, up to the top gear and no further.
    for (uint8_t expected : {2, 3, 4, 4, 4}) {
        box.CalculateGearForSpeed(5.0f, gear);
        EXPECT_EQ(gear, expected);
    }
    EXPECT_EQ(box.m_fCurrentVelocity, 5.0f);
    // Far below: down to reverse and no further.
    for (uint8_t expected : {3, 2, 1, 0, 0}) {
        box.CalculateGearForSpeed(-1.0f, gear);
        EXPECT_EQ(gear, expected);
    }
    // Within a gear's band it stays.
    gear = 2;
    box.CalculateGearForSpeed(0.3f, gear);
    EXPECT_EQ(gear, 2);
    gear = 7;
    box.CalculateGearForSpeed(0.9f, gear);
    EXPECT_EQ(gear, 4) << "a gear past the box is its top gear";
}

TEST_F(TransmissionTest, AGearCountOutsideOneToFiveIsClamped)
{
    for (const auto& c : {std::pair<uint8_t, uint8_t>{0, 1}, {6, 5}, {255, 5}, {5, 5}}) {
        CTransmission box = Box(c.first);
        EXPECT_EQ(box.m_nNumberOfGears, c.second) << int(c.first);
        EXPECT_FLOAT_EQ(box.m_aGears[c.second].m_fMaxVelocity, 1.0f) << int(c.first);
        EXPECT_FLOAT_EQ(box.m_aGears[c.second].m_fShiftUpVelocity, 1.0f) << int(c.first);
    }
}

}  // namespace
