// The player's pad at the wheel: pedals by the car's speed, the stick's and the mouse's steering,
// the scripted wobble, the stop of a disabled pad; the horn and the siren over the horn's
// history; the AI drivers' horns and shouts; the law hearing a car alarm.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "peds/PlayerPed.h"
#include "support/TraceCapture.h"
#include "vehicles/DrivingCar.h"

namespace {

constexpr float kPi = 3.1415927f;

class CarControlTest : public test::DrivingCar
{};

TEST_F(CarControlTest, ThePedalsFollowTheThrottleByTheForwardSpeed)
{
    const struct
    {
        float forwardSpeed, throttle;
        float gas, brake;
    } cases[] = {
        // Rolling back: pushing forward brakes, pulling back drives on backwards.
        {-0.02f, -1.0f, -1.0f, 0.0f},
        {-0.02f, 0.0f, 0.0f, 0.0f},
        {-0.02f, 1.0f, 0.0f, 1.0f},
        // Standing (below 0.01 either way): the throttle drives both ways.
        {0.0f, -1.0f, -1.0f, 0.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 1.0f, 0.0f},
        {0.005f, -1.0f, -1.0f, 0.0f},
        {0.005f, 1.0f, 1.0f, 0.0f},
        // Rolling forward: pulling back brakes, never reverses.
        {0.5f, -1.0f, 0.0f, 1.0f},
        {0.5f, 0.0f, 0.0f, 0.0f},
        {0.5f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.forwardSpeed << " throttle " << c.throttle);
        CCar* car = Make();
        // Facing east: the forward speed is along +x.
        car->matrix.SetRotateZOnly(-kPi / 2.0f);
        car->moveSpeed = CVector(c.forwardSpeed, 0.0f, 0.0f);
        PadFrame(c.throttle);
        car->ApplyDriverInputs(0);
        EXPECT_NEAR(car->m_fGasPedal, c.gas, 1e-6f);
        EXPECT_NEAR(car->m_fBrakePedal, c.brake, 1e-6f);
        EXPECT_FALSE(car->m_bHandbrake);
    }

    // The three-wheeler backs at 0.3 of the throttle, and goes forward at all of it.
    CCar* threeWheeler = Make(126);
    PadFrame(-1.0f);
    threeWheeler->ApplyDriverInputs(0);
    EXPECT_NEAR(threeWheeler->m_fGasPedal, -0.3f, 1e-6f);
    PadFrame(1.0f);
    threeWheeler->ApplyDriverInputs(0);
    EXPECT_NEAR(threeWheeler->m_fGasPedal, 1.0f, 1e-6f);
}

TEST_F(CarControlTest, TheHandbrakeIsTheHandbrakeOrTheExitButton)
{
    CCar* car = Make();
    PadFrame(0.0f, 0, false, true);
    car->ApplyDriverInputs(0);
    EXPECT_TRUE(car->m_bHandbrake);
    CPad::pads[0].KeyboardSource.FaceButton2 = 255;  // enter/leave held
    CPad::pads[0].UpdatePad();
    car->ApplyDriverInputs(0);
    EXPECT_TRUE(car->m_bHandbrake);
    PadFrame(0.0f);
    car->ApplyDriverInputs(0);
    EXPECT_FALSE(car->m_bHandbrake);
}

TEST_F(CarControlTest, TheStickSteersBySquareOfItsSmoothedInput)
{
    CCar* car = Make();
    const float lock = 30.0f * kPi / 180.0f;
    // One step of 1.0 goes a fifth of the way to the stick: left (negative) steers positive.
    PadFrame(0.0f, -128);
    car->ApplyDriverInputs(0);
    EXPECT_NEAR(car->m_fSteerInput, 0.2f, 1e-6f);
    EXPECT_NEAR(car->m_fSteerAngle, lock * 0.04f, 1e-6f);

    // A step of 5 goes all the way: half the stick gives a quarter of the lock, with its sign.
    CTimer::timeStep = 5.0f;
    const struct
    {
        int16_t stick;
        float input, angle;
    } cases[] = {
        {64, -0.5f, -0.25f * lock},
        {-64, 0.5f, 0.25f * lock},
        {-128, 1.0f, lock},
        {127, -127.0f / 128.0f, -lock * (127.0f / 128.0f) * (127.0f / 128.0f)},
        {0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stick);
        PadFrame(0.0f, c.stick);
        car->ApplyDriverInputs(0);
        EXPECT_NEAR(car->m_fSteerInput, c.input, 1e-6f);
        EXPECT_NEAR(car->m_fSteerAngle, c.angle, 1e-6f);
    }
    // A longer step would overshoot: the input stays within -1..1.
    CTimer::timeStep = 20.0f;
    PadFrame(0.0f, -128);
    car->ApplyDriverInputs(0);
    EXPECT_LE(car->m_fSteerInput, 1.0f);
    EXPECT_GE(car->m_fSteerInput, -1.0f);
}

TEST_F(CarControlTest, TheMouseSteersOnlyWithMouseSteeringOnAndKeepsItsSteerWhileTheStickRests)
{
    CCar* car = Make();
    // Off: the mouse's movement is not read.
    CPad::mouseNew.X = 40.0f;
    PadFrame(0.0f);
    car->ApplyDriverInputs(0);
    EXPECT_EQ(car->m_fSteerInput, 0.0f);

    MouseSteering() = true;
    // 100 to the right: -0.35, at the edge of the centring (which starts below 0.35).
    CPad::mouseNew.X = 100.0f;
    car->ApplyDriverInputs(0);
    EXPECT_NEAR(car->m_fSteerInput, -0.35f, 1e-6f);
    // 10 back: -0.315, and below 0.35 it drifts back by 0.975 a step.
    CPad::mouseNew.X = -10.0f;
    car->ApplyDriverInputs(0);
    EXPECT_NEAR(car->m_fSteerInput, -0.315f * 0.975f, 1e-6f);
    // The mouse still and the stick centred: the mouse's steer stays.
    const float kept = car->m_fSteerInput;
    CPad::mouseNew.X = 0.0f;
    for (int frame = 0; frame < 3; frame++) {
        PadFrame(0.0f);
        car->ApplyDriverInputs(0);
    }
    EXPECT_EQ(car->m_fSteerInput, kept);
    // The stick takes over, and once it has, a centred stick pulls the steer back.
    PadFrame(0.0f, 64);
    car->ApplyDriverInputs(0);
    EXPECT_NEAR(car->m_fSteerInput, kept + (-0.5f - kept) * 0.2f, 1e-6f);
    const float stick = car->m_fSteerInput;
    PadFrame(0.0f);
    car->ApplyDriverInputs(0);
    EXPECT_NEAR(car->m_fSteerInput, stick * 0.8f, 1e-6f);
    // Much mouse: held to the full lock.
    CPad::mouseNew.X = -1000.0f;
    car->ApplyDriverInputs(0);
    EXPECT_EQ(car->m_fSteerInput, 1.0f);
    CPad::mouseNew.X = 0.0f;
}

TEST_F(CarControlTest, TheScriptedWobbleSwingsTheSteeringEitherWayByAFixedAmount)
{
    CCar* car = Make();
    car->m_bSteerWobble = true;
    std::set<int> offsets;  // in hundredths of a radian
    for (int frame = 0; frame < 300; frame++) {
        PadFrame(0.0f);
        const uint8_t before = car->m_nSteerWobbleState;
        car->ApplyDriverInputs(0);
        const int offset = static_cast<int>(std::lround(car->m_fSteerAngle * 100.0f));
        offsets.insert(offset);
        // The angle is pushed by the state the frame started in.
        EXPECT_EQ(offset, before == 1 ? 5 : before == 2 ? -5 : 0) << frame;
        EXPECT_LE(car->m_nSteerWobbleState, 2);
    }
    EXPECT_EQ(offsets, (std::set<int>{-5, 0, 5}));

    // Without the flag the wobble stops at once.
    car->m_nSteerWobbleState = 1;
    car->m_bSteerWobble = false;
    car->ApplyDriverInputs(0);
    EXPECT_EQ(car->m_nSteerWobbleState, 0);
    EXPECT_EQ(car->m_fSteerAngle, 0.0f);
}

TEST_F(CarControlTest, ADisabledPadStopsTheCarAndHoldsItBelow028AtOnce)
{
    CCar* car = Make();
    const CVector fast(0.3f, 0.4f, 0.0f);  // 0.5
    for (const auto& [speed, after] :
         {std::pair{fast, (0.28f / 0.5f) * fast}, std::pair{CVector(0.0f, 0.2f, 0.0f), CVector(0.0f, 0.2f, 0.0f)}}) {
        PadFrame(1.0f, -128);
        CPad::pads[0].DisabledFlags = CPad::DISABLED_CUTSCENE;
        car->moveSpeed = speed;
        car->ApplyDriverInputs(0);
        EXPECT_NEAR(car->moveSpeed.x, after.x, 1e-6f);
        EXPECT_NEAR(car->moveSpeed.y, after.y, 1e-6f);
        EXPECT_EQ(car->m_fBrakePedal, 1.0f);
        EXPECT_EQ(car->m_fGasPedal, 0.0f);
        EXPECT_TRUE(car->m_bHandbrake);
        CPad::pads[0].DisabledFlags = 0;
    }
    EXPECT_NEAR(car->moveSpeed.Magnitude(), 0.2f, 1e-6f);
}

// ---- horn and siren -----------------------------------------------------------------------------

TEST_F(CarControlTest, OnASirenModelATapSwitchesTheSirenAndAHeldButtonSoundsTheHornFromTheThirdFrame)
{
    CCar* car = Make(116);
    // A tap of one frame: nothing while pressed, the siren on as it is let go.
    PadFrame(0.0f, 0, true);
    car->ProcessHornAndSiren();
    EXPECT_EQ(car->m_bSirenOrAlarm, 0);
    EXPECT_EQ(car->m_nHornFrames, 0);
    PadFrame(0.0f);
    car->ProcessHornAndSiren();
    EXPECT_EQ(car->m_bSirenOrAlarm, 1);
    EXPECT_EQ(car->m_nHornFrames, 0);
    for (int frame = 0; frame < 5; frame++) {
        PadFrame(0.0f);
        car->ProcessHornAndSiren();
    }
    EXPECT_EQ(car->m_bSirenOrAlarm, 1);

    // Held: the horn from the third frame on; let go after five frames, the siren stays.
    const int horn[] = {0, 0, 1, 1, 1, 1};
    for (int frame = 0; frame < 6; frame++) {
        PadFrame(0.0f, 0, true);
        car->ProcessHornAndSiren();
        EXPECT_EQ(car->m_nHornFrames, horn[frame]) << frame;
    }
    PadFrame(0.0f);
    car->ProcessHornAndSiren();
    EXPECT_EQ(car->m_nHornFrames, 0);
    EXPECT_EQ(car->m_bSirenOrAlarm, 1);
}

TEST_F(CarControlTest, Model113SwitchesItsSirenAsTheButtonGoesDownAndSaysSo)
{
    CCar* car = Make(113);
    test::TraceCapture traces;
    const bool presses[] = {true, true, false, true, false};
    const int siren[] = {1, 1, 1, 0, 0};
    for (int frame = 0; frame < 5; frame++) {
        PadFrame(0.0f, 0, presses[frame]);
        car->ProcessHornAndSiren();
        EXPECT_EQ(car->m_bSirenOrAlarm, siren[frame]) << frame;
        EXPECT_EQ(car->m_nHornFrames, 0) << frame;
    }
    EXPECT_TRUE(traces.HasTrace("m_bSirenOrAlarm toggled to 1\n"));
    EXPECT_TRUE(traces.HasTrace("m_bSirenOrAlarm toggled to 0\n"));
}

TEST_F(CarControlTest, OtherModelsSoundTheHornWhileItIsHeldButNotTheHydraulicsOrUnderTheHandlingCheat)
{
    const struct
    {
        int32_t model;
        bool cheat;
        int horn;
    } cases[] = {
        {kCarModel, false, 1},
        {135, false, 0},
        {kCarModel, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " cheat " << c.cheat);
        CheatToggleFlags.boostedCars = c.cheat;
        CCar* car = Make(c.model);
        PadFrame(0.0f, 0, true);
        car->ProcessHornAndSiren();
        EXPECT_EQ(car->m_nHornFrames, c.horn);
        EXPECT_EQ(car->m_bSirenOrAlarm, 0);
    }
}

TEST_F(CarControlTest, AnAIDriverHonksOrShoutsOnlyWhileTheHornIsSilentAndWhenBlocked)
{
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    // The horn for 45 frames on draws 0..3 of the low three bits, the shout alone on 4..7.
    int honked = 0, silent = 0;
    for (uint32_t seed = 1; seed <= 16; seed++) {
        SeedRandomNumber(seed);
        const int r = GetRandomNumber() & 7;
        SeedRandomNumber(seed);
        car->m_nHornFrames = 0;
        car->ReactWithHornOrShout();
        EXPECT_EQ(car->m_nHornFrames, r < 4 ? 45 : 0) << seed;
        (r < 4 ? honked : silent)++;
    }
    EXPECT_GT(honked, 0);
    EXPECT_GT(silent, 0);
    car->m_nHornFrames = 3;
    car->ReactWithHornOrShout();
    EXPECT_EQ(car->m_nHornFrames, 3);

    // Blocked by a car or a ped: the reaction; clear: nothing.
    SeedRandomNumber(1);  // the low bits of its first draw are 1 (a horn blast)
    car->m_nHornFrames = 0;
    car->HonkAtBlockage();
    EXPECT_EQ(car->m_nHornFrames, 0);
    for (uint8_t blocked : {CAutoDriver::kSlowedForCar, CAutoDriver::kSlowedForPed}) {
        for (uint32_t seed = 1;; seed++) {
            SeedRandomNumber(seed);
            if ((GetRandomNumber() & 7) < 4) {
                SeedRandomNumber(seed);
                break;
            }
        }
        car->m_nHornFrames = 0;
        car->m_autoDriver.m_nAiFlags = blocked;
        car->HonkAtBlockage();
        EXPECT_EQ(car->m_nHornFrames, 45) << int(blocked);
    }
}

TEST_F(CarControlTest, ALawCarNearThePlayersSoundingAlarmMakesThePlayerWanted)
{
    CPlayerPed player;
    gPlayers[0].ped = &player;
    CCar* stolen = Make();
    player.m_bInVehicle = 1;
    player.m_pVehicle = stolen;
    CCar* police = Make(116, STATUS_PHYSICS);
    const struct
    {
        uint16_t alarm;
        float distance;
        int32_t wanted;
    } cases[] = {
        {0, 5.0f, 0},
        {CVehicle::kAlarmArmed, 5.0f, 0},
        {2000, 20.5f, 0},
        {2000, 19.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alarm << " at " << c.distance);
        player.m_Wanted.SetWantedLevel(0);
        stolen->m_nAlarmTimer = c.alarm;
        police->matrix.position = stolen->matrix.position + CVector(c.distance, 0.0f, 0.0f);
        police->ReportAlarmToLaw();
        EXPECT_EQ(player.m_Wanted.level, c.wanted);
    }
    // A higher level stays.
    player.m_Wanted.SetWantedLevel(3);
    police->ReportAlarmToLaw();
    EXPECT_EQ(player.m_Wanted.level, 3);
    gPlayers[0].Clear();
}

}  // namespace
