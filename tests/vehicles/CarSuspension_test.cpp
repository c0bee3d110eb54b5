// The car's driving physics over scripted suspension results: the ratios along the spring's
// travel, the springs and dampers (against a moving ground), missing and burst wheels, the wheels
// counted on the ground by the drive type, thrust, brakes and the handbrake, the grip split, the
// spin of wheels in the air; the thumps and the pad's shake; a tyre bursting.
#include <gtest/gtest.h>

#include <cmath>

#include "peds/PlayerPed.h"
#include "support/TraceCapture.h"
#include "vehicles/DrivingCar.h"

namespace {

class CarSuspensionTest : public test::DrivingCar
{
protected:
    // The line-space ratio of a remapped one: the line is 0.9 long and the travel its top 0.5.
    static float LineRatio(float travelRatio) { return 4.0f / 9.0f + travelRatio * 5.0f / 9.0f; }
};

TEST_F(CarSuspensionTest, TheSpringsPushAlongTheLinesByTheRatioAlongTheTravel)
{
    handling->m_fSuspensionDamping = 0.0f;
    CCar* car = Make();
    TouchAll(car, 0.7f);
    const float rest = car->m_afWheelPosZ[0];
    car->ProcessSuspension(false, false);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        SCOPED_TRACE(wheel);
        // (0.7 - 4/9) / (5/9): the ratio along the travel.
        EXPECT_NEAR(car->m_afSuspensionRatio[wheel], 0.46f, 1e-5f);
        EXPECT_EQ(car->m_afWheelContactTimer[wheel], 4.0f);
        // The wheel goes three quarters of the way to 0.3 - 0.46 x 0.5.
        EXPECT_NEAR(car->m_afWheelPosZ[wheel], rest + (0.3f - 0.46f * 0.5f - rest) * 0.75f, 1e-5f);
    }
    EXPECT_EQ(car->m_nWheelsOnGround, 4);
    // Each spring: 0.008 x mass x 2 x force level x (1 - ratio) x bias 0.5 up, over the mass.
    EXPECT_NEAR(car->moveSpeed.z, 4.0f * 0.008f * 2.0f * 0.54f * 0.5f, 1e-5f);
    EXPECT_NEAR(car->moveSpeed.x, 0.0f, 1e-6f);
    EXPECT_NEAR(car->moveSpeed.y, 0.0f, 1e-6f);
    EXPECT_NEAR(car->turnSpeed.Magnitude(), 0.0f, 1e-6f);

    // The front springs carry the suspension bias, the rear ones the rest: a front-heavy bias
    // pitches the nose up.
    handling->m_fSuspensionBias = 0.8f;
    CCar* biased = Make();
    TouchAll(biased, 0.7f);
    biased->ProcessSuspension(false, false);
    EXPECT_NEAR(biased->moveSpeed.z, 4.0f * 0.008f * 2.0f * 0.54f * 0.5f, 1e-5f);
    EXPECT_GT(biased->turnSpeed.x, 0.0f);

    // Fully out (1.0 exactly): no spring, no damper, no tyre, nothing on the ground.
    handling->m_fSuspensionDamping = 0.1f;
    CCar* flying = Make();
    flying->moveSpeed = CVector(0.1f, 0.3f, -0.2f);
    flying->m_fGasPedal = 1.0f;
    flying->ProcessSuspension(false, false);
    EXPECT_EQ(flying->moveSpeed, CVector(0.1f, 0.3f, -0.2f));
    EXPECT_EQ(flying->turnSpeed, CVector());
    EXPECT_EQ(flying->m_nWheelsOnGround, 0);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        EXPECT_EQ(flying->m_afSuspensionRatio[wheel], 1.0f);
}

TEST_F(CarSuspensionTest, TheDampersWorkAgainstTheGroundsSpeedSoTheCarsOwnCountsOnce)
{
    // Falling onto still ground the dampers take some of the fall; onto ground that falls as
    // fast, none: the springs alone act.
    handling->m_fSuspensionDamping = 0.0f;
    CCar* undamped = Make();
    undamped->moveSpeed = CVector(0.0f, 0.0f, -0.05f);
    TouchAll(undamped, 0.7f);
    undamped->ProcessSuspension(false, false);

    handling->m_fSuspensionDamping = 0.1f;
    CCar* damped = Make();
    damped->moveSpeed = CVector(0.0f, 0.0f, -0.05f);
    TouchAll(damped, 0.7f);
    damped->ProcessSuspension(false, false);
    EXPECT_GT(damped->moveSpeed.z, undamped->moveSpeed.z + 1e-4f);

    // On ground that moves as the car does after its springs' push, the dampers have nothing
    // to work against: the car's own speed is taken off the ground's once, not twice.
    CCar* lift = Make();
    lift->moveSpeed = undamped->moveSpeed;
    CCar* riding = Make();
    riding->moveSpeed = CVector(0.0f, 0.0f, -0.05f);
    TouchAll(riding, 0.7f);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        riding->m_apGroundEntity[wheel] = lift;
        riding->m_avGroundOffset[wheel] = CVector(0.0f, 0.0f, 0.0f);
    }
    riding->ProcessSuspension(false, false);
    EXPECT_NEAR(riding->moveSpeed.z, undamped->moveSpeed.z, 1e-6f);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        EXPECT_EQ(riding->m_apGroundEntity[wheel], nullptr);  // forgotten for the next pass
}

TEST_F(CarSuspensionTest, AMissingWheelNeverTouchesAndNoTravelLeavesTheRatiosAsTheyAre)
{
    CCar* car = Make();
    TouchAll(car, 0.7f);
    car->m_damageState.SetWheelStatus(CARWHEEL_FRONT_LEFT, 2);
    car->ProcessSuspension(false, false);
    EXPECT_EQ(car->m_afSuspensionRatio[CARWHEEL_FRONT_LEFT], 1.0f);
    EXPECT_EQ(car->m_afWheelContactTimer[CARWHEEL_FRONT_LEFT], 0.0f);
    EXPECT_EQ(car->m_nWheelsOnGround, 3);
    EXPECT_EQ(car->m_nDrivenWheelsOnGround, 3);
    // Three springs at the other corners: it lifts and tips towards the missing one.
    EXPECT_GT(car->moveSpeed.z, 0.0f);
    EXPECT_GT(car->turnSpeed.MagnitudeSqr(), 0.0f);

    // Upper and lower limits the same: no travel. The ratios stay as the lines gave them and a
    // burst tyre does not hop; told once for the record.
    handling->m_fSuspensionUpperLimit = handling->m_fSuspensionLowerLimit = 0.1f;
    test::TraceCapture traces;
    for (int n = 0; n < 2; n++) {
        CCar* rigid = Make();
        ASSERT_EQ(rigid->m_afSpringLength[0], 0.0f);
        TouchAll(rigid, 0.7f);
        rigid->m_damageState.SetWheelStatus(CARWHEEL_REAR_LEFT, 1);
        rigid->ProcessSuspension(false, false);
        for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
            EXPECT_EQ(rigid->m_afSuspensionRatio[wheel], 0.7f) << wheel;
            EXPECT_TRUE(std::isfinite(rigid->m_afWheelPosZ[wheel])) << wheel;
        }
        EXPECT_TRUE(std::isfinite(rigid->moveSpeed.z) && std::isfinite(rigid->turnSpeed.x));
    }
    EXPECT_EQ(traces.Traces().size(), 1u);
    EXPECT_TRUE(traces.HasTrace("Handling 7 has a suspension without travel: its wheels keep their line's ratio\n"));
}

TEST_F(CarSuspensionTest, ABurstTyreHopsAlwaysAtAStandstillAndLessOftenAtSpeed)
{
    // A hop adds 0.3 x (line - spring) / spring = 0.24 to the ratio along the travel.
    for (float speed : {0.0f, 1.0f}) {
        int hops = 0, stays = 0;
        for (uint32_t n = 1; n <= 40; n++) {
            const uint32_t seed = n * 0x9E3779B9u;  // spread: the first draws of small seeds are all small
            SCOPED_TRACE(testing::Message() << "speed " << speed << " seed " << seed);
            CCar* car = Make();
            SeedRandomNumber(seed);
            const int r = GetRandomNumber();
            const bool hop = static_cast<int>(r / 32768.0f * static_cast<float>(static_cast<int>(40.0f * speed) + 98)) < 100;
            SeedRandomNumber(seed);
            car->moveSpeed = CVector(0.0f, speed, 0.0f);
            TouchAll(car, LineRatio(0.5f));
            car->m_damageState.SetWheelStatus(CARWHEEL_REAR_RIGHT, 1);
            car->ProcessSuspension(false, false);
            EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_REAR_RIGHT], hop ? 0.74f : 0.5f, 1e-5f);
            EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_REAR_LEFT], 0.5f, 1e-5f);
            (hop ? hops : stays)++;
        }
        if (speed == 0.0f) {
            EXPECT_EQ(stays, 0);
        } else {
            EXPECT_GT(hops, 0);
            EXPECT_GT(stays, 0);
        }
    }
    // Near the end of the travel the hop stops at 1.0: the wheel leaves the ground.
    CCar* car = Make();
    TouchAll(car, LineRatio(0.9f));
    car->m_damageState.SetWheelStatus(CARWHEEL_FRONT_RIGHT, 1);
    car->ProcessSuspension(false, false);
    EXPECT_EQ(car->m_afSuspensionRatio[CARWHEEL_FRONT_RIGHT], 1.0f);
    EXPECT_EQ(car->m_afWheelContactTimer[CARWHEEL_FRONT_RIGHT], 0.0f);
}

TEST_F(CarSuspensionTest, WheelsCountOnTheGroundForFourStepsAfterTheyLeaveItAndAsDrivenByTheDriveType)
{
    const struct
    {
        char drive;
        int driven;
    } cases[] = {{'4', 4}, {'F', 2}, {'R', 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        handling->m_transmission.m_nDriveType = c.drive;
        CCar* car = Make();
        TouchAll(car, 0.7f);
        car->ProcessSuspension(false, false);
        EXPECT_EQ(car->m_nWheelsOnGround, 4);
        EXPECT_EQ(car->m_nDrivenWheelsOnGround, c.driven);
        // In the air: 3, 2, 1 steps left still count, then none.
        const int counted[] = {4, 4, 4, 0};
        for (int step = 0; step < 4; step++) {
            car->ProcessSuspensionSounds();  // the ratios back to 1.0, as after every frame
            car->ProcessSuspension(false, false);
            EXPECT_EQ(car->m_afWheelContactTimer[0], std::max(0.0f, 3.0f - step)) << step;
            EXPECT_EQ(car->m_nWheelsOnGround, counted[step]) << step;
            EXPECT_EQ(car->m_nPrevDrivenWheelsOnGround, c.driven) << step;
        }
        EXPECT_EQ(car->m_nDrivenWheelsOnGround, 0);
        car->ProcessSuspension(false, false);
        EXPECT_EQ(car->m_nPrevDrivenWheelsOnGround, 0);
    }
}

TEST_F(CarSuspensionTest, OnlyTheDrivenAxlePushesAndAFreeWheelInTheAirSlows)
{
    // Standing with the throttle open, only the rear wheels on the ground.
    const struct
    {
        char drive;
        bool moves;
    } cases[] = {{'F', false}, {'R', true}, {'4', true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        handling->m_transmission.m_nDriveType = c.drive;
        CCar* car = Make();
        Touch(car, CARWHEEL_REAR_LEFT, 0.7f);
        Touch(car, CARWHEEL_REAR_RIGHT, 0.7f);
        car->m_fGasPedal = 1.0f;
        car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT] = 1.0f;
        car->ProcessSuspension(false, false);
        if (c.moves)
            EXPECT_GT(car->moveSpeed.y, 1e-4f);
        else
            EXPECT_NEAR(car->moveSpeed.y, 0.0f, 1e-7f);
        // The front wheel in the air: driven, the engine spins it 0.2 a step forwards
        // (negative); free (rear drive), it slows by 0.95.
        EXPECT_NEAR(car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], c.drive == 'R' ? 0.95f : 0.8f, 1e-6f);
        EXPECT_NEAR(car->m_afWheelRotation[CARWHEEL_FRONT_LEFT], car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], 1e-6f);
    }

    // A front-driven wheel in the air spins up to 2.0 and no further; backwards by 0.1 a step.
    handling->m_transmission.m_nDriveType = 'F';
    CCar* car = Make();
    car->m_fGasPedal = 1.0f;
    for (int step = 0; step < 30; step++)
        car->ProcessSuspension(false, false);
    EXPECT_LE(car->m_afWheelSpeed[CARWHEEL_FRONT_RIGHT], -2.0f + 1e-5f);
    EXPECT_GE(car->m_afWheelSpeed[CARWHEEL_FRONT_RIGHT], -2.2f - 1e-5f);
    // The rear wheels of a front drive turn freely and slow down.
    car->m_afWheelSpeed[CARWHEEL_REAR_LEFT] = 1.0f;
    car->ProcessSuspension(false, false);
    EXPECT_NEAR(car->m_afWheelSpeed[CARWHEEL_REAR_LEFT], 0.95f, 1e-6f);
    car->m_fGasPedal = -1.0f;
    car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT] = 0.0f;
    for (int step = 0; step < 40; step++)
        car->ProcessSuspension(false, false);
    EXPECT_GE(car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], 2.0f - 1e-5f);
    EXPECT_LE(car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], 2.1f + 1e-5f);
}

TEST_F(CarSuspensionTest, TheHandbrakeLocksTheRearWheelsAndStopsThemInTheAirAtOnce)
{
    CCar* car = Make();
    car->m_bHandbrake = true;
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        car->m_afWheelSpeed[wheel] = 1.0f;
    car->ProcessSuspension(false, false);
    EXPECT_EQ(car->m_afWheelSpeed[CARWHEEL_REAR_LEFT], 0.0f);
    EXPECT_EQ(car->m_afWheelSpeed[CARWHEEL_REAR_RIGHT], 0.0f);
    EXPECT_NEAR(car->m_afWheelSpeed[CARWHEEL_FRONT_LEFT], 0.95f, 1e-6f);  // no throttle: free

    // Rolling on the ground: the rear wheels lock, the front ones roll.
    CCar* rolling = Make();
    rolling->moveSpeed = CVector(0.0f, 0.2f, 0.0f);
    rolling->m_bHandbrake = true;
    TouchAll(rolling, 0.7f);
    rolling->ProcessSuspension(false, false);
    EXPECT_EQ(rolling->m_aWheelState[CARWHEEL_REAR_LEFT], WHEEL_STATE_FIXED);
    EXPECT_EQ(rolling->m_aWheelState[CARWHEEL_REAR_RIGHT], WHEEL_STATE_FIXED);
    EXPECT_EQ(rolling->m_aWheelState[CARWHEEL_FRONT_LEFT], WHEEL_STATE_NORMAL);
    EXPECT_LT(rolling->moveSpeed.y, 0.2f);
}

TEST_F(CarSuspensionTest, HandlingFlag1000GivesBothAxlesTheSameBrakeAndGrip)
{
    // No traction bias and no brake bias: the front wheels neither grip nor brake, unless the
    // flag makes every bias 1.0. A car sliding sideways on its front wheels alone shows it.
    handling->m_fTractionBias = 0.0f;
    handling->m_fColumn18 = 0.0f;
    for (uint32_t flags : {0u, 0x1000u}) {
        SCOPED_TRACE(flags);
        handling->m_nModelFlags = flags;
        CCar* car = Make();
        car->moveSpeed = CVector(0.05f, 0.0f, 0.0f);
        Touch(car, CARWHEEL_FRONT_LEFT, 0.7f);
        Touch(car, CARWHEEL_FRONT_RIGHT, 0.7f);
        car->ProcessSuspension(false, false);
        if (flags)
            EXPECT_LT(car->moveSpeed.x, 0.05f - 1e-4f);
        else
            EXPECT_NEAR(car->moveSpeed.x, 0.05f, 1e-7f);
    }

    // Braking while rolling forward on the front wheels: with no brake bias they only roll
    // against their resistance, unless the flag gives them the whole brake.
    handling->m_fTractionBias = 0.5f;
    handling->m_fBrakeDeceleration = 0.0015f;  // within the grip of 0.002
    float rolled[2];
    for (uint32_t flags : {0u, 0x1000u}) {
        handling->m_nModelFlags = flags;
        CCar* braking = Make();
        braking->moveSpeed = CVector(0.0f, 0.1f, 0.0f);
        braking->m_fBrakePedal = 1.0f;
        Touch(braking, CARWHEEL_FRONT_LEFT, 0.7f);
        Touch(braking, CARWHEEL_FRONT_RIGHT, 0.7f);
        braking->ProcessSuspension(false, false);
        rolled[flags ? 1 : 0] = braking->moveSpeed.y;
    }
    // The resistance: 0.9 / 1500 a wheel.
    EXPECT_NEAR(rolled[0], 0.1f - 2.0f * 0.9f / 1500.0f, 1e-6f);
    // The brake: 0.0015 a wheel.
    EXPECT_NEAR(rolled[1], 0.1f - 2.0f * 0.0015f, 1e-6f);
}

TEST_F(CarSuspensionTest, TheAssistsGiveOtherCarsMoreGripAndDriveButNotThePlayers)
{
    // A rear-driven car standing on its rear wheels, the throttle open: one step's push.
    CPlayerPed player;
    auto push = [&](bool chase, bool far, bool players) {
        CCar* car = Make(kCarModel, STATUS_PHYSICS);
        Touch(car, CARWHEEL_REAR_LEFT, 0.7f);
        Touch(car, CARWHEEL_REAR_RIGHT, 0.7f);
        car->m_fGasPedal = 1.0f;
        if (players) {
            gPlayers[0].ped = &player;
            player.m_bInVehicle = 1;
            player.m_pVehicle = car;
        }
        car->ProcessSuspension(chase, far);
        gPlayers[0].ped = nullptr;
        return car->moveSpeed.y;
    };
    handling->m_transmission.m_nDriveType = 'R';
    // A strong engine spins the wheels: the push is the grip, 1.2 times it with chase assist and
    // 1.3 times more with far assist. A weak one pushes with its drive, 1.4 times each.
    const struct
    {
        float engine;
        float chase, chaseAndFar;
    } cases[] = {{0.01f, 1.2f, 1.2f * 1.3f}, {0.00002f, 1.4f, 1.4f * 1.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        handling->m_transmission.m_fEngineAcceleration = c.engine;
        const float plain = push(false, false, false);
        EXPECT_GT(plain, 0.0f);
        EXPECT_NEAR(push(true, false, false), plain * c.chase, plain * 1e-4f);
        EXPECT_NEAR(push(true, true, false), plain * c.chaseAndFar, plain * 1e-4f);
        EXPECT_NEAR(push(true, true, true), plain, plain * 1e-4f);
    }
    player.m_pVehicle = nullptr;
}

// ---- sounds and shake -----------------------------------------------------------------------------

TEST_F(CarSuspensionTest, ASpringPressedInThumpsAndShakesThePad)
{
    CCar* car = Make();
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    const float before[] = {0.9f, 0.9f, 0.6f, 1.0f};
    const float now[] = {0.5f, 0.65f, 0.4f, 1.0f};
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        car->m_afPrevSuspensionRatio[wheel] = before[wheel];
        car->m_afSuspensionRatio[wheel] = now[wheel];
    }
    car->ProcessSuspensionSounds();
    // Only the wheel pressed in by more than 0.3 thumps.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, 13);
    EXPECT_NEAR(Events()[0].parameter, 0.4f, 1e-6f);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        EXPECT_EQ(car->m_afPrevSuspensionRatio[wheel], now[wheel]);
        EXPECT_EQ(car->m_afSuspensionRatio[wheel], 1.0f);
    }
    // 200 x 0.4 x 0.5 x 2000 / 1500 + 100 = 153.3, for 20000 / 153 ms.
    EXPECT_EQ(CPad::pads[0].ShakeFrequency, 153);
    EXPECT_EQ(CPad::pads[0].ShakeDuration, 130);
}

TEST_F(CarSuspensionTest, RoughGroundShakesThePadByItsSurfaceOnlyForThePlayerAtSpeedWithMass)
{
    const struct
    {
        uint8_t surface;
        uint8_t status;
        float speed, mass;
        int frequency, duration;
    } cases[] = {
        {3, STATUS_PLAYER, 0.5f, 1500.0f, 80, 62},   // 0.3: 200 x 0.3 x 0.5 x 2000 / 1500 + 40
        {19, STATUS_PLAYER, 0.5f, 1500.0f, 80, 62},
        {25, STATUS_PLAYER, 0.5f, 1500.0f, 80, 62},
        {4, STATUS_PLAYER, 0.5f, 1500.0f, 66, 75},   // 0.2
        {18, STATUS_PLAYER, 0.5f, 1500.0f, 66, 75},
        {2, STATUS_PLAYER, 0.5f, 1500.0f, 53, 94},   // 0.1
        {0, STATUS_PLAYER, 0.5f, 1500.0f, 0, 0},     // smooth
        {3, STATUS_PHYSICS, 0.5f, 1500.0f, 0, 0},    // not the player's
        {3, STATUS_PLAYER, 0.09f, 1500.0f, 0, 0},    // 0.09 squared is not above 0.01
        {3, STATUS_PLAYER, 0.5f, 0.0f, 0, 0},        // no mass: no shake
        {3, STATUS_PLAYER, 0.5f, -5.0f, 0, 0},
        {3, STATUS_PLAYER, 0.5f, 1.0f, 150, 33},     // held at 150
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "surface " << int(c.surface) << " status " << int(c.status) << " speed "
                                        << c.speed << " mass " << c.mass);
        CPad::pads[0].ShakeDuration = 0;
        CPad::pads[0].ShakeFrequency = 0;
        CCar* car = Make(kCarModel, c.status);
        car->mass = c.mass;
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        Touch(car, CARWHEEL_REAR_LEFT, 0.7f, c.surface);
        car->m_afPrevSuspensionRatio[CARWHEEL_REAR_LEFT] = 0.7f;
        car->ProcessSuspensionSounds();
        EXPECT_EQ(CPad::pads[0].ShakeFrequency, c.frequency);
        EXPECT_EQ(CPad::pads[0].ShakeDuration, c.duration);
    }
    // A big thump of a light car is held at 250.
    CPad::pads[0].ShakeDuration = 0;
    CCar* light = Make();
    light->mass = 1.0f;
    light->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    light->m_afPrevSuspensionRatio[0] = 1.0f;
    light->m_afSuspensionRatio[0] = 0.2f;
    light->ProcessSuspensionSounds();
    EXPECT_EQ(CPad::pads[0].ShakeFrequency, 250);
    EXPECT_EQ(CPad::pads[0].ShakeDuration, 80);
}

// ---- burst tyres ------------------------------------------------------------------------------

TEST_F(CarSuspensionTest, AWheelPieceBurstsItsIntactTyreAndTheCarJerksAside)
{
    const struct
    {
        int32_t piece, wheel;
    } cases[] = {{13, CARWHEEL_FRONT_LEFT}, {14, CARWHEEL_FRONT_RIGHT}, {15, CARWHEEL_REAR_LEFT},
                 {16, CARWHEEL_REAR_RIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        CCar* car = Make(kCarModel, STATUS_SIMPLE);
        car->BurstTyre(c.piece);
        for (int wheel = 0; wheel < CCar::kWheels; wheel++)
            EXPECT_EQ(car->m_damageState.GetWheelStatus(wheel), wheel == c.wheel ? 1 : 0) << wheel;
        // A simple car takes to full physics and cruises again.
        EXPECT_EQ(car->status, STATUS_PHYSICS);
        EXPECT_EQ(car->m_autoDriver.m_nMission, MISSION_CRUISE);
        EXPECT_EQ(car->moveSpeed.y, 0.0f);
        EXPECT_EQ(car->moveSpeed.z, 0.0f);
        EXPECT_LE(std::fabs(car->moveSpeed.x), 0.03f);
    }

    // Other pieces, and a tyre already burst or gone, change nothing.
    CCar* car = Make(kCarModel, STATUS_PLAYER);
    for (int32_t piece : {0, 1, 12, 17, 255})
        car->BurstTyre(piece);
    car->m_damageState.SetWheelStatus(CARWHEEL_REAR_LEFT, 2);
    car->BurstTyre(15);
    EXPECT_EQ(car->m_damageState.GetWheelStatus(CARWHEEL_REAR_LEFT), 2);
    for (int wheel : {0, 2, 3})
        EXPECT_EQ(car->m_damageState.GetWheelStatus(wheel), 0);
    EXPECT_EQ(car->moveSpeed, CVector());
    EXPECT_EQ(car->turnSpeed, CVector());
    EXPECT_EQ(car->status, STATUS_PLAYER);
}

}  // namespace
