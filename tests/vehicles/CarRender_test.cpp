// A car's effects before the frame, on the null device, read back from the effect stores by the
// ids the car gives them: its lights switched on by the clock (each car at its own minute) and by
// fog and wet roads; the head lamps' coronas and flares seen from close in front against the tail
// lamps seen from behind; broken lamps giving nothing; an alarm flashing the lights of a car
// whose engine is off; the exhaust; the light bar's phases; light kinds outside the light table;
// a physics car's wheels by their states with the middle wheels of a six-wheeler; and a simple
// car whose model lacks a wheel frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "render/Coronas.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/Ropes.h"
#include "render/Shadows.h"
#include "render/Skidmarks.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "support/TraceCapture.h"
#include "vehicles/DamageCar.h"

namespace {

constexpr int32_t kParticleExhaust = 57;
constexpr int32_t kParticleWheelSmoke = 58;
constexpr int32_t kParticleWheelDust = 59;
constexpr int32_t kPoliceModel = 116;  // a light bar
constexpr int32_t kToyCarModel = 131;

const CVector kHeadlights(0.7f, 2.0f, 0.3f);
const CVector kTaillights(0.6f, -2.1f, 0.4f);
const CVector kExhaust(0.4f, -2.2f, -0.2f);

CVector& CameraAt()
{
    static CVector at;
    return at;
}

class CarRenderTest : public test::DamageCar
{
protected:
    void SetUp() override
    {
        DamageCar::SetUp();
        if (HasFatalFailure())
            return;
        CParticle::Initialise();
        CWeather::Shutdown();
        CClock::Initialise(1000);
        CameraAt() = CVector();
        CVehicleLinks links = CVehicle::GetLinks();
        links.getCameraPosition = [] { return CameraAt(); };
        CVehicle::SetLinks(links);
        for (int32_t id : {kCarModel, kPoliceModel}) {
            CVehicleModelInfo* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(id));
            model->dummyPositions[0] = kHeadlights;
            model->dummyPositions[1] = kTaillights;
            model->dummyPositions[9] = kExhaust;
        }
        handling->m_nFrontLights = 0;
        handling->m_nRearLights = 0;
        NewFrame();
    }
    void TearDown() override
    {
        CCoronas::Shutdown();
        CSpecialEffects::Shutdown();
        CPointLights::ClearLights();
        CShadows::Shutdown();
        CSkidmarks::Shutdown();
        CRopes::Shutdown();
        CParticle::Shutdown();
        CWeather::Shutdown();
        CClock::Shutdown();
        TheCamera.Init();
        DamageCar::TearDown();
    }

    // The stores as a frame starts them.
    static void NewFrame()
    {
        CCoronas::Shutdown();
        CSpecialEffects::Init();
        CPointLights::ClearLights();
        CShadows::Init();
        CSkidmarks::Init();
        CRopes::Init();
        for (int32_t type : {kParticleExhaust, kParticleWheelSmoke, kParticleWheelDust})
            CParticle::RemoveAllOfType(type);
    }
    // The camera, as the effect stores and the car see it.
    static void Camera(const CVector& at)
    {
        TheCamera.matrix.GetPosition() = at;
        CameraAt() = at;
    }

    // A car at the origin facing +y, with its engine running.
    CCar* Car(int32_t model = kCarModel, uint8_t status = STATUS_PHYSICS, uint16_t seed = 20)
    {
        CCar* car = Make(model, status);
        car->randomSeed = seed;
        car->m_bEngineOn = true;
        return car;
    }

    // The corona registered this frame under the car's id plus the offset, or null.
    static const CRegisteredCorona* Corona(const CCar* car, uintptr_t offset)
    {
        for (const CRegisteredCorona& corona : CCoronas::coronas) {
            if (corona.id == EffectIdOf(car, offset) && corona.registered)
                return &corona;
        }
        return nullptr;
    }
    static std::vector<uintptr_t> Coronas(const CCar* car)
    {
        std::vector<uintptr_t> offsets;
        for (uintptr_t offset = 0; offset < 32; offset++) {
            if (Corona(car, offset))
                offsets.push_back(offset);
        }
        return offsets;
    }
    // The light boxes of the frame by kind.
    static std::vector<int> LightKinds()
    {
        std::vector<int> kinds;
        for (int32_t i = 0; i < CSpecialEffects::numLights; i++)
            kinds.push_back(CSpecialEffects::lights[i].type);
        return kinds;
    }
    // The frame's shadows of the colour (the ground glows).
    static int GlowsAt(const CVector& at)
    {
        int n = 0;
        for (int i = 0; i < CShadows::frameShadowCount; i++)
            n += (CShadows::frameShadows[i].position - at).Magnitude() < 1e-4f;
        return n;
    }
    static int Glows(uint8_t red, uint8_t green, uint8_t blue)
    {
        int n = 0;
        for (int i = 0; i < CShadows::frameShadowCount; i++) {
            const CFrameShadow& shadow = CShadows::frameShadows[i];
            n += shadow.red == red && shadow.green == green && shadow.blue == blue;
        }
        return n;
    }
    static const CPointLight* PointLight(uint8_t type)
    {
        for (int i = 0; i < CPointLights::numLights; i++) {
            if (CPointLights::lights[i].type == type)
                return &CPointLights::lights[i];
        }
        return nullptr;
    }
    // Where the car at the origin facing +y throws the pools of its head and tail lamps: 6 + the
    // lamps' y ahead and 2 up, and from there 8.5 + the head lamps' y less the tail lamps' back.
    static CVector HeadGlow() { return CVector(0.0f, 6.0f + kHeadlights.y, 2.0f); }
    static CVector TailGlow()
    {
        return CVector(0.0f, 6.0f + kHeadlights.y - (8.5f + kHeadlights.y - kTaillights.y), 2.0f);
    }
    static int Particles(int32_t type)
    {
        int n = 0;
        for (CParticle* p = CParticle::FirstOfType(type); p; p = p->next)
            n++;
        return n;
    }
};

TEST_F(CarRenderTest, EachCarSwitchesItsLightsAtItsOwnMinuteAndInFogOrOnWetRoads)
{
    struct Case
    {
        uint8_t hour, minute;
        uint16_t seed;
        float fog, wet;
        bool on;
    };
    const Case cases[] = {
        {20, 30, 20, 0.0f, 0.0f, true},      // switched on at 20:20
        {20, 30, 40, 0.0f, 0.0f, false},     // not until 20:40
        {20, 30, 64 + 40, 0.0f, 0.0f, false},
        {7, 30, 20, 0.0f, 0.0f, false},      // switched off at 7:20
        {7, 30, 40, 0.0f, 0.0f, true},       // not until 7:40
        {21, 0, 63, 0.0f, 0.0f, true},
        {6, 59, 0, 0.0f, 0.0f, true},
        {12, 0, 24000, 0.0f, 0.0f, false},   // clear noon
        {12, 0, 24000, 0.5f, 0.0f, true},    // fog 0.5: seeds below 25000
        {12, 0, 26000, 0.5f, 0.0f, false},
        {12, 0, 24000, 0.0f, 0.5f, true},    // wet roads the same
        {12, 0, 26000, 0.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        for (bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(c.hour) << ":" << int(c.minute) << " seed " << c.seed << " fog "
                                            << c.fog << " wet " << c.wet << " lights before " << before);
            CClock::SetGameClock(c.hour, c.minute);
            CWeather::fogAmount = c.fog;
            CWeather::wetRoads = c.wet;
            CCar* car = Car(kCarModel, STATUS_PHYSICS, c.seed);
            car->m_bLightsOn = before;
            car->PrepareDraw();
            EXPECT_EQ(car->m_bLightsOn, c.on);
        }
    }

    // An abandoned car never switches on, and off only once the camera is over 100 away; a wreck
    // keeps what it has.
    CWeather::Shutdown();  // clear again
    CClock::SetGameClock(22, 0);
    CCar* left = Car(kCarModel, STATUS_ABANDONED);
    left->PrepareDraw();
    EXPECT_FALSE(left->m_bLightsOn);
    CClock::SetGameClock(12, 0);
    left->m_bLightsOn = true;
    Camera(CVector(60.0f, 40.0f, 0.0f));
    left->PrepareDraw();
    EXPECT_TRUE(left->m_bLightsOn) << "the camera 100 away";
    Camera(CVector(60.0f, 41.0f, 0.0f));
    left->PrepareDraw();
    EXPECT_FALSE(left->m_bLightsOn);
    CCar* wreck = Car(kCarModel, STATUS_WRECKED);
    wreck->m_bLightsOn = true;
    wreck->PrepareDraw();
    EXPECT_TRUE(wreck->m_bLightsOn);
}

TEST_F(CarRenderTest, SeenFromCloseInFrontTheHeadLampsFlareAndFromBehindOnlyTheTailLampsGlow)
{
    CClock::SetGameClock(22, 0);
    CCar* car = Car();

    // Straight in front, 15 away: flares (+6, +7) and head lamps (+0, +1).
    Camera(CVector(0.0f, 15.0f, 0.0f));
    car->PrepareDraw();
    ASSERT_TRUE(car->m_bLightsOn);
    EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{0, 1, 6, 7}));
    const CRegisteredCorona* left = Corona(car, 0);
    const CRegisteredCorona* right = Corona(car, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->position.x, kHeadlights.x, 1e-5f);
    EXPECT_NEAR(left->position.x, -kHeadlights.x, 1e-5f);
    EXPECT_NEAR(left->position.y, kHeadlights.y, 1e-5f);
    // k = 0.5 x 1 + 0.3: (210, 210, 195) x 0.8, twice the size of a lamp seen from the side.
    EXPECT_EQ(left->red, 168);
    EXPECT_EQ(left->green, 168);
    EXPECT_EQ(left->blue, 156);
    EXPECT_FLOAT_EQ(left->size, 2.0f);
    EXPECT_FLOAT_EQ(left->farClip, 50.0f);
    const CRegisteredCorona* flare = Corona(car, 7);
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->red, 160);
    EXPECT_EQ(flare->blue, 140);
    EXPECT_FLOAT_EQ(flare->farClip, 45.0f);
    // Two head lamp boxes of kind 4, two tail lamp boxes of kind 8; the glows ahead and behind.
    EXPECT_EQ(LightKinds(), (std::vector<int>{4, 4, 8, 8}));
    EXPECT_EQ(GlowsAt(HeadGlow()), 1);
    EXPECT_EQ(GlowsAt(TailGlow()), 1);

    // In front but 30 away: no flares.
    NewFrame();
    Camera(CVector(0.0f, 30.0f, 0.0f));
    car->PrepareDraw();
    EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{0, 1}));

    // Behind: the tail lamps alone, red by b = 0.4 + 0.4.
    NewFrame();
    Camera(CVector(0.0f, -20.0f, 0.0f));
    car->PrepareDraw();
    EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{14, 15}));
    const CRegisteredCorona* tail = Corona(car, 15);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->red, 102);
    EXPECT_EQ(tail->green, 0);
    EXPECT_NEAR(tail->position.x, kTaillights.x, 1e-5f);
    EXPECT_NEAR(Corona(car, 14)->position.x, -kTaillights.x, 1e-5f);
    EXPECT_FLOAT_EQ(tail->size, 1.0f);

    // Reversing: white and bigger.
    NewFrame();
    car->m_fGasPedal = -0.5f;
    car->PrepareDraw();
    tail = Corona(car, 15);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->red, 154);  // b = 1.2
    EXPECT_EQ(tail->green, tail->red);
    EXPECT_FLOAT_EQ(tail->size, 1.3f);
}

TEST_F(CarRenderTest, ABrokenLampGivesNothingAndWithBothHeadLampsBrokenNoGlowOrPlayerHeadLight)
{
    CClock::SetGameClock(22, 0);
    CCar* car = Car();
    PlayerDrives(car);
    Camera(CVector(0.0f, 15.0f, 0.0f));
    car->m_damageState.SetLightStatus(0, 1);  // front left
    car->PrepareDraw();
    EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{1, 7}));
    EXPECT_EQ(LightKinds(), (std::vector<int>{4, 8, 8}));
    EXPECT_EQ(GlowsAt(HeadGlow()), 1);
    ASSERT_NE(PointLight(POINTLIGHT_BEAM), nullptr);
    EXPECT_NE(PointLight(POINTLIGHT_POINT), nullptr);

    NewFrame();
    car->m_damageState.SetLightStatus(1, 1);
    car->PrepareDraw();
    EXPECT_TRUE(Coronas(car).empty());
    EXPECT_EQ(LightKinds(), (std::vector<int>{8, 8}));
    EXPECT_EQ(GlowsAt(HeadGlow()), 0);
    EXPECT_EQ(GlowsAt(TailGlow()), 1);
    EXPECT_EQ(PointLight(POINTLIGHT_BEAM), nullptr);
    const CPointLight* rear = PointLight(POINTLIGHT_POINT);
    ASSERT_NE(rear, nullptr);
    EXPECT_FLOAT_EQ(rear->radius, 7.0f);
    EXPECT_NEAR(rear->position.y, -4.0f, 1e-5f);
}

TEST_F(CarRenderTest, AnAlarmFlashesTheLightsInHalvesOf256MillisecondsWithTheEngineOff)
{
    CClock::SetGameClock(12, 0);  // day: the lights are off
    CCar* car = Car();
    PlayerDrives(car);
    car->m_bEngineOn = false;
    car->m_nAlarmTimer = 5000;
    Camera(CVector(0.0f, 15.0f, 0.0f));
    struct Case
    {
        uint32_t time;
        bool bright;
    };
    const Case cases[] = {{100256, true}, {100351, true}, {100352, false}, {100607, false}, {100608, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.time);
        NewFrame();
        CTimer::timeInMilliseconds = c.time;
        car->PrepareDraw();
        EXPECT_FALSE(car->m_bLightsOn);
        if (c.bright) {
            EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{0, 1, 6, 7}));
            EXPECT_EQ(GlowsAt(HeadGlow()), 1);
            EXPECT_EQ(GlowsAt(TailGlow()), 1);
            EXPECT_NE(PointLight(POINTLIGHT_BEAM), nullptr);
        } else {
            // The head lamps are asked for in black, which shows nothing: only the flares.
            EXPECT_EQ(Coronas(car), (std::vector<uintptr_t>{6, 7}));
            EXPECT_EQ(GlowsAt(HeadGlow()), 0);
            EXPECT_EQ(GlowsAt(TailGlow()), 0);
            EXPECT_EQ(CPointLights::numLights, 0);
        }
    }

    // An armed alarm that is silent, or none, leaves the lights of a stopped car off.
    for (uint16_t timer : {uint16_t(0), CVehicle::kAlarmArmed}) {
        NewFrame();
        car->m_nAlarmTimer = timer;
        CTimer::timeInMilliseconds = 100256;
        car->PrepareDraw();
        EXPECT_TRUE(Coronas(car).empty()) << timer;
        EXPECT_TRUE(LightKinds().empty()) << timer;
    }
}

TEST_F(CarRenderTest, ExhaustComesWithTheEngineOnBelowNinetyAndTwiceWithTheMirroredPipe)
{
    CClock::SetGameClock(12, 0);
    CCar* car = Car();
    struct Case
    {
        const char* what;
        bool engine;
        float speed;  // along the car's forward axis
        float gas;
        uint32_t flags;
        int puffs;
    };
    const Case cases[] = {
        {"idling", true, 0.0f, 0.0f, 0, 1},
        {"half gas", true, 0.0f, 0.5f, 0, 3},
        {"full gas, two pipes", true, 0.2f, 1.0f, 0x100, 10},
        {"half gas, two pipes", true, 0.0f, 0.5f, 0x100, 6},
        {"s of 90", true, 0.5f, 1.0f, 0, 0},
        {"reversing fast", true, -0.6f, -0.5f, 0, 0},  // round(-2) + 1 puffs is none
        {"engine off", false, 0.0f, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewFrame();
        car->m_bEngineOn = c.engine;
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        car->m_fGasPedal = c.gas;
        handling->m_nModelFlags = c.flags;
        car->PrepareDraw();
        EXPECT_EQ(Particles(kParticleExhaust), c.puffs);
    }

    // Creeping, the smoke drifts back along the wheels; faster, it goes with the car.
    NewFrame();
    handling->m_nModelFlags = 0;
    car->m_bEngineOn = true;
    car->m_fGasPedal = 0.0f;
    car->moveSpeed = CVector(0.0f, 0.02f, 0.0f);  // s = 3.6
    car->PrepareDraw();
    CParticle* puff = CParticle::FirstOfType(kParticleExhaust);
    ASSERT_NE(puff, nullptr);
    EXPECT_LE(puff->velocity.y, -0.03f);
    EXPECT_GE(puff->velocity.y, -0.06f);
    NewFrame();
    car->moveSpeed = CVector(0.01f, 0.2f, 0.05f);  // s = 36
    car->PrepareDraw();
    puff = CParticle::FirstOfType(kParticleExhaust);
    ASSERT_NE(puff, nullptr);
    EXPECT_FLOAT_EQ(puff->velocity.x, 0.01f);
    EXPECT_FLOAT_EQ(puff->velocity.y, 0.2f);
    EXPECT_FLOAT_EQ(puff->velocity.z, 0.0f);
}

TEST_F(CarRenderTest, TheLightBarsFourLampsRunThroughTheirPhasesSixtyFourMillisecondsApart)
{
    CClock::SetGameClock(12, 0);
    CCar* car = Car(kPoliceModel);
    car->m_bSirenOrAlarm = 1;
    Camera(CVector(0.0f, 10.0f, 0.0f));
    const char red = 'A', blue = 'B', none = '-';
    struct Case
    {
        uint32_t time;
        char lamps[5];
    };
    // Phase ((t + 64 i) div 256) mod 4: 0 red, 2 blue, 1 and 3 only moved.
    const Case cases[] = {
        {102400, {red, red, red, red}},        // t mod 1024 = 0
        {102600, {red, none, none, none}},     // 200
        {103100, {blue, blue, none, none}},    // 700
        {103400, {none, red, red, red}},       // 1000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.time);
        NewFrame();
        CTimer::timeInMilliseconds = c.time;
        car->PrepareDraw();
        for (int i = 0; i < 4; i++) {
            const CRegisteredCorona* lamp = Corona(car, 21 + uintptr_t(i));
            if (c.lamps[i] == none) {
                EXPECT_EQ(lamp, nullptr) << "lamp " << i;
                continue;
            }
            ASSERT_NE(lamp, nullptr) << "lamp " << i;
            if (c.lamps[i] == red) {
                EXPECT_EQ(lamp->red, 255) << "lamp " << i;
                EXPECT_EQ(lamp->blue, 0) << "lamp " << i;
                EXPECT_EQ(lamp->flareType, i == 1 ? 2 : 0) << "lamp " << i;
            } else {
                EXPECT_EQ(lamp->red, 0) << "lamp " << i;
                EXPECT_EQ(lamp->blue, 255) << "lamp " << i;
                EXPECT_EQ(lamp->flareType, 0) << "lamp " << i;
            }
            // From the left lamp (i = 0) to the right one (i = 3) along the bar.
            EXPECT_NEAR(lamp->position.x, -0.7f + 1.4f * float(i) / 3.0f, 1e-5f) << "lamp " << i;
            EXPECT_NEAR(lamp->position.y, -0.4f, 1e-5f);
        }
    }

    // The bar's glow: red over the first half of 1024 ms, blue over the second, a sixth of each
    // channel and fading in over its first 100 ms of 512.
    NewFrame();
    CTimer::timeInMilliseconds = 102600;  // u = 200
    car->PrepareDraw();
    EXPECT_EQ(Glows(42, 0, 0), 1);
    NewFrame();
    CTimer::timeInMilliseconds = 102400 + 512 + 50;  // blue, u = 50: half of 42
    car->PrepareDraw();
    EXPECT_EQ(Glows(0, 0, 21), 1);
    const CPointLight* light = PointLight(POINTLIGHT_POINT);
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->radius, 12.0f);
    EXPECT_NEAR(light->blue, 21 * 0.02f, 1e-5f);
}

TEST_F(CarRenderTest, LightKindsOutsideTheLightTableAreRefusedWithATrace)
{
    CClock::SetGameClock(22, 0);
    CCar* car = Car();
    Camera(CVector(0.0f, 20.0f, 0.0f));
    handling->m_nFrontLights = 250;  // 254
    handling->m_nRearLights = 3;     // 11
    test::TraceCapture traces;
    car->PrepareDraw();
    EXPECT_EQ(LightKinds(), (std::vector<int>{11, 11}));
    EXPECT_TRUE(traces.HasTrace("Unknown light type 254, RegisterLight, SpecialEffects\n"));

    NewFrame();
    handling->m_nFrontLights = 8;  // 12: the last kind there is
    handling->m_nRearLights = 5;   // 13
    car->PrepareDraw();
    EXPECT_EQ(LightKinds(), (std::vector<int>{12, 12}));
}

TEST_F(CarRenderTest, ASimpleCarMakesUpItsWheelContactsAndSkipsAWheelItsModelHasNoFrameFor)
{
    CClock::SetGameClock(12, 0);
    CCar* car = Car(kCarModel, STATUS_SIMPLE);
    car->matrix.SetTranslate(10.0f, 20.0f, 3.0f);
    Frame(car, CAR_WHEEL_LF, CVector(9.0f, 21.5f, 2.8f));  // the world places of the frames
    Frame(car, CAR_WHEEL_LB, CVector(9.0f, 18.5f, 2.8f));
    Frame(car, CAR_WHEEL_RF, CVector(11.0f, 21.5f, 2.8f));
    // No rear right frame.
    const CVector before(1.0f, 2.0f, 3.0f);
    car->m_aWheelContacts[CARWHEEL_REAR_RIGHT].point = before;
    for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
        car->m_aWheelState[wheel] = 3;
        car->m_afWheelContactTimer[wheel] = 1.0f;
        car->m_afWheelPosZ[wheel] = -0.4f;
        car->m_aWheelContacts[wheel].surfaceB = 9;
    }
    Camera(CVector(10.0f, 10.0f, 3.0f));
    test::TraceCapture traces;
    car->PrepareDraw();

    // The three wheels touch 1.5 x their height below the car, on no surface; the fourth is left.
    for (int32_t wheel : {CARWHEEL_FRONT_LEFT, CARWHEEL_REAR_LEFT, CARWHEEL_FRONT_RIGHT}) {
        SCOPED_TRACE(testing::Message() << "wheel " << wheel);
        EXPECT_NEAR(car->m_aWheelContacts[wheel].point.z, 3.0f - 0.6f, 1e-5f);
        EXPECT_EQ(car->m_aWheelContacts[wheel].surfaceB, 0);
    }
    EXPECT_NEAR(car->m_aWheelContacts[CARWHEEL_FRONT_RIGHT].point.x, 11.0f, 1e-5f);
    EXPECT_NEAR(car->m_aWheelContacts[CARWHEEL_FRONT_RIGHT].point.y, 21.5f, 1e-5f);
    EXPECT_EQ(car->m_aWheelContacts[CARWHEEL_REAR_RIGHT].point.x, before.x);
    EXPECT_EQ(car->m_aWheelContacts[CARWHEEL_REAR_RIGHT].surfaceB, 9);
    EXPECT_TRUE(traces.Traces().empty()) << traces.Traces().front();

    // Smoke and a skid mark for each of the three, none for the wheel without a place.
    EXPECT_EQ(Particles(kParticleWheelSmoke), 3);
    std::vector<uintptr_t> marks;
    for (const CSkidmark& mark : CSkidmarks::marks) {
        if (mark.state != SKIDMARK_FREE)
            marks.push_back(mark.id - EffectIdOf(car));
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<uintptr_t>{0, 1, 2}));
}

TEST_F(CarRenderTest, APhysicsCarsWheelsThrowUpByTheirStatesAndTheMiddleWheelsRepeatTheRearOnes)
{
    CClock::SetGameClock(12, 0);
    Camera(CVector(0.0f, -10.0f, 0.0f));
    struct Case
    {
        const char* what;
        int32_t wheel;
        uint32_t state;
        uint32_t rearLeftState;  // wheel 1's, for the rear wheels' spin
        bool bumpedPed;
        int smoke, dust;
        bool mark;
    };
    const Case cases[] = {
        {"front left spinning", CARWHEEL_FRONT_LEFT, 1, 0, false, 1, 2, true},
        {"front left skidding", CARWHEEL_FRONT_LEFT, 2, 0, false, 0, 0, false},
        {"front left skidding, rear wheels spinning", CARWHEEL_FRONT_LEFT, 2, 2, false, 1, 0, true},
        {"rear right skidding", CARWHEEL_REAR_RIGHT, 2, 0, false, 1, 0, true},
        {"front right locked", CARWHEEL_FRONT_RIGHT, 3, 0, false, 1, 0, true},
        {"front right rolling", CARWHEEL_FRONT_RIGHT, 0, 0, false, 0, 0, false},
        {"front right rolling over a ped", CARWHEEL_FRONT_RIGHT, 0, 0, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewFrame();
        CCar* car = Car();
        TouchAll(car, 0.5f);
        car->m_aWheelState[CARWHEEL_REAR_LEFT] = c.rearLeftState;
        car->m_aWheelState[c.wheel] = c.state;
        car->m_afWheelContactTimer[c.wheel] = 1.0f;
        car->m_abWheelBumpedPed[c.wheel] = c.bumpedPed;
        car->PrepareDraw();
        // The rear left wheel's own spinning adds its own smoke (and no mark: its contact timer is 0).
        const int ownSmoke = c.rearLeftState == 2 ? 1 : 0;
        EXPECT_EQ(Particles(kParticleWheelSmoke), c.smoke + ownSmoke);
        EXPECT_EQ(Particles(kParticleWheelDust), c.dust);
        std::vector<uintptr_t> marks;
        for (const CSkidmark& mark : CSkidmarks::marks) {
            if (mark.state != SKIDMARK_FREE)
                marks.push_back(mark.id - EffectIdOf(car));
        }
        EXPECT_EQ(marks, c.mark ? std::vector<uintptr_t>{uintptr_t(c.wheel)} : std::vector<uintptr_t>{});
    }

    // A six-wheeler: each skidding rear wheel smokes and marks once more 2 ahead of itself.
    NewFrame();
    CCar* six = Car();
    TouchAll(six, 0.5f);
    Frame(six, CAR_WHEEL_RM, CVector(1.0f, 0.0f, -0.2f));
    for (int32_t wheel : {CARWHEEL_REAR_LEFT, CARWHEEL_REAR_RIGHT}) {
        six->m_aWheelState[wheel] = 3;
        six->m_afWheelContactTimer[wheel] = 1.0f;
    }
    six->PrepareDraw();
    EXPECT_EQ(Particles(kParticleWheelSmoke), 4);
    std::vector<uintptr_t> marks;
    for (const CSkidmark& mark : CSkidmarks::marks) {
        if (mark.state == SKIDMARK_FREE)
            continue;
        marks.push_back(mark.id - EffectIdOf(six));
        if (mark.id == EffectIdOf(six, 6)) {
            const CVector& rear = six->m_aWheelContacts[CARWHEEL_REAR_RIGHT].point;
            EXPECT_NEAR(mark.points[mark.lastIndex].y, rear.y + 2.0f, 1e-5f);
        }
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<uintptr_t>{1, 3, 5, 6}));
}

TEST_F(CarRenderTest, TheToyCarsAerialHangsFromItsRoofAndItHasNoLamps)
{
    CVehicleModelInfo* toy = CModelInfoStore::AddVehicleModel(kToyCarModel);
    toy->handlingId = kHandlingIndex;
    auto* box = new CColModel();
    box->boundingBox.Set(CVector(-0.3f, -0.5f, -0.2f), CVector(0.3f, 0.5f, 0.2f), 0, 0);
    box->boundingSphere.Set(0.6f, CVector(), 0, 0);
    toy->SetColModel(box, true);
    toy->dummyPositions[0] = kHeadlights;
    CClock::SetGameClock(22, 0);
    CCar* car = Car(kToyCarModel);
    car->matrix.SetTranslate(5.0f, 6.0f, 1.0f);
    Camera(CVector(5.0f, 16.0f, 1.0f));
    car->PrepareDraw();
    const CRope* rope = nullptr;
    for (const CRope& r : CRopes::ropes) {
        if (r.used && r.id == EffectIdOf(car))
            rope = &r;
    }
    ASSERT_NE(rope, nullptr);
    EXPECT_NEAR(rope->points[0].x, 5.218f, 1e-5f);
    EXPECT_NEAR(rope->points[0].y, 6.0f - 0.444f, 1e-5f);
    EXPECT_NEAR(rope->points[0].z, 1.391f, 1e-5f);
    EXPECT_FALSE(car->m_bLightsOn);
    EXPECT_TRUE(Coronas(car).empty());
}

}  // namespace
