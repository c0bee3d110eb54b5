// The vehicles' sounds over the null sound backend: the AI engine by gear, speed, revs, wheels and
// drive; the player's engine on its own channel (the wrecked car, the one deceleration shot, the
// gear steps, the top gear's climb to 800, engine type 6); the road, the whine and the skids; the
// helicopters' layers and the airliner's stages by distance; boats in and out of the water;
// trains; the rain on the roof; a model outside the sound table.
//
// The cases run the vehicle processor directly with the frame's random table at a known value and
// read the requests it queued; the player's engine is read back from its channel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "audio/ProcessorFrame.h"
#include "core/Pad.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/sound/NullSound.h"
#include "platform/sound/Sound.h"
#include "render/Weather.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"

namespace {

constexpr int16_t kSaloon = 90;     // engine sample 285, engine type 2
constexpr int16_t kTypeSixTruck = 93;  // engine type 6

class VehicleSoundsTest : public test::AudioProcessorTest
{
protected:
    void SetUp() override
    {
        AudioProcessorTest::SetUp();
        if (HasFatalFailure())
            return;
        SetBox('R');
    }
    void TearDown() override
    {
        gPlayers[FocusPlayerIndex].Clear();
        // Newest first: the player goes before the car it sits in.
        for (auto entity = mMade.rbegin(); entity != mMade.rend(); ++entity)
            delete *entity;
        mMade.clear();
        CPad::ResetAll();
        CWeather::rain = 0.0f;
        CWeather::wetRoads = 0.0f;
        AudioProcessorTest::TearDown();
    }

    // A gearbox of five gears up to 1.0 a step forward and 0.2 back, each gear's lowest speed
    // set to a round figure: gear g from 0.125 x (g - 1).
    void SetBox(char drive)
    {
        CTransmission& box = mHandling.m_transmission;
        box = CTransmission();
        box.m_nDriveType = drive;
        box.m_nNumberOfGears = 5;
        box.m_fMaxVelocity = 1.0f;
        box.m_fMaxReverseVelocity = -0.2f;
        box.SetupGearRatios();
        for (int32_t g = 1; g <= 5; ++g)
            box.m_aGears[g].m_fShiftDownVelocity = 0.125f * float(g - 1);
    }

    template <class T> T* Add(T* vehicle, int16_t model, const CVector& at)
    {
        mMade.push_back(vehicle);
        vehicle->modelIndex = model;
        vehicle->matrix.SetTranslate(at.x, at.y, at.z);
        vehicle->audioEntity = gAudioManager.CreateEntity(AudioEntityPhysical, vehicle);
        return vehicle;
    }
    // A car of the model with the test's gearbox, driven by its AI with full physics, its wheels
    // on the ground.
    CCar* Car(int16_t model = kSaloon, const CVector& at = CVector(0.0f, 10.0f, 0.0f))
    {
        CCar* car = Add(new CCar(model, VEHICLE_CREATION_MISSION), model, at);
        car->m_pHandling = &mHandling;
        car->status = STATUS_PHYSICS;
        car->m_nWheelsOnGround = 4;
        car->m_nDrivenWheelsOnGround = 2;
        car->m_nPrevDrivenWheelsOnGround = 2;
        return car;
    }
    // The player, driving the car.
    CPlayerPed* Drive(CCar* car)
    {
        auto* player = new CPlayerPed();
        mMade.push_back(player);
        gPlayers[FocusPlayerIndex].ped = player;
        player->m_pVehicle = car;
        player->m_bInVehicle = 1;
        player->m_nPedState = PED_DRIVING;
        car->status = STATUS_PLAYER;
        return player;
    }
    static void Accelerate(int16_t value) { CPad::ForIndex(0)->NewState.FaceButton3 = value; }

    // The vehicle processor's requests for the vehicle in a fresh frame.
    static std::vector<SampleRequest> Sounds(CVehicle* vehicle, uint32_t random = 0)
    {
        FreshFrame(random);
        return Process(vehicle->audioEntity);
    }
    static std::optional<SampleRequest> Find(const std::vector<SampleRequest>& requests, uint32_t counter)
    {
        for (const SampleRequest& request : requests)
            if (request.counter == counter)
                return request;
        return std::nullopt;
    }
    static int32_t EngineChannel() { return gAudioManager.channelCount; }
    static const snd::SampleState& EngineState()
    {
        return *snd::GetSampleState(gSampleManager.channels[EngineChannel()]);
    }
    static bool EnginePlaying() { return gSampleManager.IsChannelPlaying(EngineChannel()); }

    CHandlingEntry mHandling;
    std::vector<CEntity*> mMade;
};

// ---- the AI engine -------------------------------------------------------------------------------

TEST_F(VehicleSoundsTest, AiEngineFollowsGearSpeedRevsWheelsAndDrive)
{
    struct Case
    {
        const char* name;
        char drive;
        uint8_t status;
        uint8_t gear;
        float speed;   // along the car's forward axis (the rail speed / 50 with physics off)
        float gas;
        float revs;    // before the frame's revs step
        uint32_t spinningWheels;  // bit w: wheel w spins
        bool handbrake;
        uint8_t drivenOnGround;
        uint8_t drivenBefore;
        uint32_t sample;
        uint32_t counter;
        uint32_t frequency;  // before the entity's spread
        uint8_t volume;
        float revsAfter;
    };
    const Case cases[] = {
        // 2.5 x (0.5 - 0.25) = 0.625 into gear 3.
        {"third gear", 'R', STATUS_PHYSICS, 3, 0.5f, 1.0f, 0.5f, 0, false, 2, 2, 285, 2, 14000 + 11250 + 3600, 113,
         0.59f},
        // Both rear wheels of a rear-driven car spin: 0.2 of the load from the revs (1.0).
        {"rear wheelspin", 'R', STATUS_PHYSICS, 3, 0.5f, 1.0f, 0.95f, 0b1010, false, 2, 2, 285, 2,
         14000 + 12420 + 3600, 116, 1.0f},
        // The front wheels spinning do not count for a rear-driven car.
        {"front spin on 'R'", 'R', STATUS_PHYSICS, 3, 0.5f, 1.0f, 0.95f, 0b0101, false, 2, 2, 285, 2,
         14000 + 11250 + 3600, 113, 1.0f},
        // Four-wheel drive counts 0.05 a spinning wheel.
        {"all four spin on '4'", '4', STATUS_PHYSICS, 3, 0.5f, 1.0f, 0.95f, 0b1111, false, 2, 2, 285, 2,
         14000 + 12420 + 3600, 116, 1.0f},
        // Physics off: the wheels' states are not read; the speed is the route's.
        {"physics off", 'R', STATUS_SIMPLE, 3, 0.5f, 1.0f, 0.95f, 0b1010, false, 2, 2, 285, 2, 14000 + 11250 + 3600,
         113, 1.0f},
        // The handbrake at a standstill: 0.9 from the revs (0.5), and the idle loop with the gas
        // off.
        {"handbrake at rest", 'R', STATUS_PHYSICS, 1, 0.0f, 0.0f, 0.57f, 0, true, 2, 2, 295, 52, 22050 + 4275, 102,
         0.5f},
        // Just off the ground: the revs fall to 0.4 of what they were and are the load.
        {"leaving the ground", 'R', STATUS_PHYSICS, 2, 0.5f, 1.0f, 0.95f, 0, false, 0, 2, 285, 2,
         14000 + 7200 + 2400, 101, 0.4f},
        // Still in the air: the revs are kept.
        {"in the air", 'R', STATUS_PHYSICS, 2, 0.5f, 1.0f, 0.31f, 0, false, 0, 0, 285, 2, 14000 + 7200 + 2400, 101,
         0.4f},
        // Reversing on the ground: half the reverse range; a negative pedal idles.
        {"reverse", 'F', STATUS_PHYSICS, 0, -0.1f, -1.0f, 0.95f, 0, false, 2, 2, 295, 52, 22050 + 5000, 106, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBox(c.drive);
        CCar* car = Car();
        car->status = c.status;
        car->m_nCurrentGear = c.gear;
        car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
        car->m_autoDriver.m_fRailSpeed = c.speed * 50.0f;
        car->m_fGasPedal = c.gas;
        car->m_fEngineRevs = c.revs;
        car->m_bHandbrake = c.handbrake;
        car->m_nDrivenWheelsOnGround = c.drivenOnGround;
        car->m_nPrevDrivenWheelsOnGround = c.drivenBefore;
        for (int32_t w = 0; w < 4; ++w)
            car->m_aWheelState[w] = (c.spinningWheels >> w & 1) ? WHEEL_STATE_SPINNING : WHEEL_STATE_NORMAL;
        const std::vector<SampleRequest> made = Sounds(car);
        std::optional<SampleRequest> engine = Find(made, c.counter);
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->sampleId, c.sample);
        const uint32_t spread = uint32_t(car->audioEntity * 100) % 1000;
        EXPECT_NEAR(double(engine->frequency), double(c.frequency + spread), 2.0);
        EXPECT_NEAR(engine->emittingVolume, c.volume, 1);
        EXPECT_EQ(engine->loopCount, 0u);
        EXPECT_EQ(engine->priority, 3u);
        EXPECT_EQ(engine->releaseFrames, 8u);
        EXPECT_FLOAT_EQ(engine->maxDistance, 50.0f);
        EXPECT_FLOAT_EQ(engine->dopplerFactor, 6.0f);
        EXPECT_NEAR(car->m_fEngineRevs, c.revsAfter, 1e-5f);
    }
}

TEST_F(VehicleSoundsTest, AiEngineSpreadsPitchByEntityAndHasSafeLimits)
{
    // Two cars of one model apart by their entity indices.
    CCar* first = Car();
    CCar* second = Car();
    for (CCar* car : {first, second}) {
        car->m_nCurrentGear = 3;
        car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
        car->m_fGasPedal = 1.0f;
    }
    std::optional<SampleRequest> a = Find(Sounds(first), 2);
    ASSERT_TRUE(a);
    const uint32_t firstHz = a->frequency;
    std::optional<SampleRequest> b = Find(Sounds(second), 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(int32_t(b->frequency) - int32_t(firstHz),
              int32_t(uint32_t(second->audioEntity * 100) % 1000) - int32_t(uint32_t(first->audioEntity * 100) % 1000));

    // Samples 289 (model 93's engine) play at half the pitch.
    CCar* truck = Car(kTypeSixTruck);
    truck->m_nCurrentGear = 3;
    truck->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    truck->m_fGasPedal = 1.0f;
    std::optional<SampleRequest> halved = Find(Sounds(truck), 2);
    ASSERT_TRUE(halved);
    EXPECT_EQ(halved->sampleId, 289u);
    EXPECT_NEAR(double(halved->frequency), double((28850 + uint32_t(truck->audioEntity * 100) % 1000) / 2), 2.0);

    // A top speed of 0 gives no load rather than a division by 0; without a gearbox volume 80.
    mHandling.m_transmission.m_fMaxVelocity = 0.0f;
    std::optional<SampleRequest> flat = Find(Sounds(first), 2);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->emittingVolume, 80);
    EXPECT_EQ(flat->frequency, 14000u + 3600u + uint32_t(first->audioEntity * 100) % 1000);
    first->m_pHandling = nullptr;
    std::optional<SampleRequest> bare = Find(Sounds(first), 2);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->emittingVolume, 80);

    // Engine off, or 50 away: no engine.
    second->m_bEngineOn = false;
    EXPECT_FALSE(Find(Sounds(second), 2));
    second->m_bEngineOn = true;
    second->matrix.SetTranslate(0.0f, 50.0f, 0.0f);
    EXPECT_FALSE(Find(Sounds(second), 2));
}

TEST_F(VehicleSoundsTest, ModelOutsideTheTableMakesNoTableSoundsAndIsTracedOnce)
{
    test::TraceCapture traces;
    CCar* odd = Car(200);
    odd->m_nCurrentGear = 3;
    odd->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    odd->m_fGasPedal = 1.0f;
    odd->m_nHornFrames = 30;
    odd->m_bSirenOrAlarm = 1;
    EXPECT_TRUE(Sounds(odd).empty());
    EXPECT_TRUE(Sounds(odd).empty());
    int32_t seen = 0;
    for (const std::string& line : traces.Traces())
        seen += line.find("Vehicle model 200 has no sounds") != std::string::npos ? 1 : 0;
    EXPECT_EQ(seen, 1);
    // Its queued events still sound.
    FreshFrame();
    gAudioManager.QueueEvent(odd->audioEntity, EvEngineStart, 0.0f);
    const std::vector<SampleRequest> made = Process(odd->audioEntity);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].sampleId, 17u);
}

// ---- the player's engine ---------------------------------------------------------------------------

TEST_F(VehicleSoundsTest, PlayerEngineGearStepsDecelerationShotAndWreck)
{
    CCar* car = Car();
    Drive(car);
    car->m_nCurrentGear = 2;
    car->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
    car->m_fSpeedLastFrame = 0.2f;  // gaining speed
    Accelerate(255);
    const uint32_t set = 345 + 3 * (2 - 1);

    // Hard throttle: the acceleration sample on the engine's channel at the step of gear 2 (1).
    std::vector<SampleRequest> made = Sounds(car);
    EXPECT_FALSE(Find(made, 2));
    ASSERT_TRUE(EnginePlaying());
    EXPECT_EQ(EngineState().rate, int32_t(RateOf(set)));
    EXPECT_EQ(EngineState().playbackRate, 22050 + 6000);
    EXPECT_EQ(gSampleManager.channelVolumes[EngineChannel()], 85);
    EXPECT_FLOAT_EQ(EngineState().maxDistance, 50.0f);
    // While it plays nothing changes; at its end the next step (3400 Hz up).
    car->m_fSpeedLastFrame = 0.2f;
    Sounds(car);
    EXPECT_EQ(EngineState().playbackRate, 22050 + 6000);
    snd::null::EndSample(gSampleManager.channels[EngineChannel()]);
    car->m_fSpeedLastFrame = 0.2f;
    Sounds(car);
    EXPECT_EQ(EngineState().playbackRate, 22050 + 3400);
    EXPECT_EQ(gAudioManager.playerEngine.gearStep, 2);

    // The throttle released: one deceleration shot on that frame only, the channel stopped, the
    // idle loop by the speed (k = 2 x 0.3 / 1.0).
    Accelerate(0);
    car->m_fEngineRevs = 0.5f;
    made = Sounds(car);
    EXPECT_FALSE(EnginePlaying());
    std::optional<SampleRequest> shot = Find(made, 63);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->sampleId, set + 2);
    EXPECT_EQ(shot->loopCount, 1u);
    const float y = (0.6f - 0.05f) * 1.0526f;
    EXPECT_EQ(shot->emittingVolume, uint8_t(40 + int32_t(25.0f * y)));
    EXPECT_EQ(shot->frequency, 19000u + uint32_t(5000.0f * y));
    std::optional<SampleRequest> idle = Find(made, 52);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->sampleId, 295u);
    EXPECT_EQ(idle->frequency, 22050u + uint32_t(10000.0f * 0.6f));
    EXPECT_EQ(idle->emittingVolume, uint8_t(110 - int32_t(40.0f * 0.6f)));
    for (int frame = 0; frame < 3; ++frame) {
        made = Sounds(car);
        EXPECT_FALSE(Find(made, 63));
        EXPECT_TRUE(Find(made, 52));
    }

    // A wrecked player car silences the channel and plays no engine.
    Accelerate(255);
    car->m_fSpeedLastFrame = 0.2f;
    Sounds(car);
    ASSERT_TRUE(EnginePlaying());
    car->status = STATUS_WRECKED;
    made = Sounds(car);
    EXPECT_FALSE(EnginePlaying());
    EXPECT_FALSE(Find(made, 2));
    EXPECT_FALSE(Find(made, 52));
}

TEST_F(VehicleSoundsTest, PlayerEngineSoftThrottleAndTopGearCounter)
{
    CCar* car = Car();
    Drive(car);
    car->m_nCurrentGear = 4;  // the gear below the top (5 gears) counts as the top gear
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);

    // A light throttle: the driving loop by the speed, revs following it (k = 1.0).
    Accelerate(100);
    std::vector<SampleRequest> made = Sounds(car);
    std::optional<SampleRequest> drive = Find(made, 2);
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->sampleId, 283u + 2u);
    EXPECT_EQ(drive->frequency, 16000u + 8000u);
    EXPECT_EQ(drive->emittingVolume, 85);
    EXPECT_FLOAT_EQ(car->m_fEngineRevs, 1.0f);

    // In the top gear the counter climbs a frame at a time to 800: 27 Hz each.
    gAudioManager.playerEngine.topGearCounter = 1;
    Accelerate(255);
    for (int frame = 0; frame < 850; ++frame) {
        car->m_fSpeedLastFrame = 0.4f;
        made = Sounds(car);
    }
    EXPECT_EQ(gAudioManager.playerEngine.topGearCounter, 800u);
    std::optional<SampleRequest> top = Find(made, 64);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->sampleId, 345u + 3u + 1u);
    EXPECT_EQ(top->frequency, 22050u + 21600u);
    // Easing off below 220 lowers it a frame at a time; a gear below the top ends it.
    Accelerate(200);
    car->m_fSpeedLastFrame = 0.4f;
    Sounds(car);
    EXPECT_EQ(gAudioManager.playerEngine.topGearCounter, 799u);
    car->m_nCurrentGear = 3;
    Sounds(car);
    EXPECT_EQ(gAudioManager.playerEngine.topGearCounter, 0u);

    // Getting in again starts the engine's state afresh.
    gAudioManager.playerEngine.topGearCounter = 5;
    CGameAudio::NotePlayerEnteredVehicle();
    Accelerate(0);
    Sounds(car);
    EXPECT_EQ(gAudioManager.playerEngine.topGearCounter, 0u);
    EXPECT_EQ(gAudioManager.playerEngine.gearStep, 1);
}

TEST_F(VehicleSoundsTest, EngineTypeSixHalvesEveryPlayerEngineFrequency)
{
    CCar* truck = Car(kTypeSixTruck);
    Drive(truck);
    truck->m_nCurrentGear = 2;
    truck->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
    Accelerate(0);
    std::optional<SampleRequest> idle = Find(Sounds(truck), 52);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->sampleId, 293u + 6u);
    EXPECT_EQ(idle->frequency, (22050u + 6000u) / 2);
    Accelerate(255);
    truck->m_fSpeedLastFrame = 0.2f;
    Sounds(truck);
    ASSERT_TRUE(EnginePlaying());
    EXPECT_EQ(EngineState().playbackRate, (22050 + 6000) / 2);
    Accelerate(100);
    std::optional<SampleRequest> drive = Find(Sounds(truck), 2);
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->frequency, (16000u + uint32_t(8000.0f * 0.6f)) / 2);
}

// ---- the road, the whine and the skids ----------------------------------------------------------------

TEST_F(VehicleSoundsTest, RoadNoiseWetRoadWhineAndSkidsBySurfaceAndWheels)
{
    CCar* car = Car(kSaloon, CVector(0.0f, 10.0f, 0.0f));
    car->m_nCurrentGear = 3;
    car->moveSpeed = CVector(0.0f, 0.25f, 0.0f);  // half of half the top speed
    car->m_fGasPedal = 1.0f;

    std::vector<SampleRequest> made = Sounds(car);
    std::optional<SampleRequest> road = Find(made, 0);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->sampleId, 18u);
    EXPECT_EQ(road->emittingVolume, 15);
    EXPECT_EQ(road->frequency, uint32_t(0.75f * float(RateOf(18))) + uint32_t(float(RateOf(18)) * 10.0f / 190.0f));
    EXPECT_FALSE(Find(made, 1));  // dry
    EXPECT_FALSE(Find(made, 3));  // no skid
    // Shallow water (surface 19) hisses.
    car->lastContactSurface = 19;
    road = Find(Sounds(car), 0);
    ASSERT_TRUE(road);
    EXPECT_EQ(road->sampleId, 313u);
    EXPECT_EQ(road->frequency, 15u * 6050u / 30u + 16000u);
    car->lastContactSurface = 0;

    // Wet roads.
    CWeather::wetRoads = 1.0f;
    std::optional<SampleRequest> wet = Find(Sounds(car), 1);
    ASSERT_TRUE(wet);
    EXPECT_EQ(wet->emittingVolume, 11);
    EXPECT_FLOAT_EQ(wet->maxDistance, 30.0f);
    CWeather::wetRoads = 0.0f;

    // Skids: a skidding rear wheel at half the top speed, louder by turning; by the surface.
    struct Skid
    {
        uint8_t surface;
        float turn;
        uint32_t sample;
        uint32_t frequency;
        uint8_t volume;
    };
    const Skid skids[] = {
        {0, 0.0f, 19, 11000 + 1250, 12},
        {0, 0.05f, 19, 11000 + 5000, 50},  // turning at 0.05 or more: the full amount
        {4, 0.0f, 20, 10000 + 1500, 12},
        {2, 0.0f, 158, 35000 + 3250, 3},  // grass: a quarter
    };
    car->m_aWheelState[CARWHEEL_REAR_LEFT] = WHEEL_STATE_SKIDDING;
    for (const Skid& s : skids) {
        SCOPED_TRACE(int(s.surface));
        car->lastContactSurface = s.surface;
        car->turnSpeed = CVector(0.0f, 0.0f, s.turn);
        std::optional<SampleRequest> skid = Find(Sounds(car), 3);
        ASSERT_TRUE(skid);
        EXPECT_EQ(skid->sampleId, s.sample);
        EXPECT_EQ(skid->frequency, s.frequency);
        EXPECT_EQ(skid->emittingVolume, s.volume);
        EXPECT_EQ(skid->priority, 8u);
    }
    // A wheel that is gone makes no skid.
    car->turnSpeed = CVector();
    car->m_damageState.m_aWheelStatus[CARWHEEL_REAR_LEFT] = 2;
    EXPECT_FALSE(Find(Sounds(car), 3));

    // Reverse: the whine by the reverse speed (0.1 of 0.2).
    car->m_nCurrentGear = 0;
    car->m_fGasPedal = -1.0f;
    car->moveSpeed = CVector(0.0f, -0.1f, 0.0f);
    std::optional<SampleRequest> whine = Find(Sounds(car), 61);
    ASSERT_TRUE(whine);
    EXPECT_EQ(whine->sampleId, 15u);
    EXPECT_EQ(whine->frequency, 7000u + 3000u);
    EXPECT_EQ(whine->emittingVolume, 12);

    // Beyond 95 nothing of the car plays at all, not even its horn.
    car->m_nHornFrames = 10;
    car->status = STATUS_PLAYER;
    car->matrix.SetTranslate(0.0f, 95.0f, 0.0f);
    EXPECT_TRUE(Sounds(car).empty());
}

// ---- boats, trains, helicopters and aircraft ------------------------------------------------------

TEST_F(VehicleSoundsTest, BoatEngineAndWakeInAndOutOfWater)
{
    CBoat* boat = Add(new CBoat(143, VEHICLE_CREATION_MISSION), 143, CVector(0.0f, 10.0f, 0.0f));
    boat->m_fGasPedal = 0.5f;
    boat->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
    boat->physicalFlags.isInWater = true;
    const uint32_t spread = uint32_t(boat->audioEntity * 65536) % 1000;
    std::vector<SampleRequest> made = Sounds(boat);
    std::optional<SampleRequest> engine = Find(made, 39);
    std::optional<SampleRequest> drive = Find(made, 40);
    std::optional<SampleRequest> wake = Find(made, 38);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(drive);
    ASSERT_TRUE(wake);
    EXPECT_EQ(engine->sampleId, 316u);
    EXPECT_EQ(engine->frequency, 10386u + spread);
    EXPECT_EQ(drive->emittingVolume, 15 + 50);
    EXPECT_EQ(drive->frequency, 6000u + 1500u + spread);
    const float w = 0.3f * 1.33422f;
    EXPECT_EQ(wake->emittingVolume, uint8_t(30.0f * w));
    EXPECT_EQ(wake->frequency, 16000u + uint32_t(6050.0f * w));

    // Out of the water: the drive pitch up a tenth, no wake.
    boat->physicalFlags.isInWater = false;
    made = Sounds(boat);
    drive = Find(made, 40);
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->frequency, 7500u * 11u / 10u + spread);
    EXPECT_FALSE(Find(made, 38));

    // Another model idles on 310 and drives on 311.
    CBoat* other = Add(new CBoat(120, VEHICLE_CREATION_MISSION), 120, CVector(0.0f, 10.0f, 0.0f));
    other->m_fGasPedal = 0.0f;
    made = Sounds(other);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].sampleId, 310u);
    EXPECT_EQ(made[0].emittingVolume, 45);
    other->m_fGasPedal = 1.0f;
    made = Sounds(other);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].sampleId, 311u);
    EXPECT_EQ(made[0].emittingVolume, 120);
}

TEST_F(VehicleSoundsTest, TrainRumblesWhileMovingAndRattlesCloseBy)
{
    CTrain* train = Add(new CTrain(CTrain::kTrainModel, VEHICLE_CREATION_SYSTEM), CTrain::kTrainModel,
                        CVector(0.0f, 60.0f, 0.0f));
    train->m_fStepSpeed = 0.1f;
    std::vector<SampleRequest> made = Sounds(train);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].sampleId, 30u);
    EXPECT_EQ(made[0].emittingVolume, uint8_t(75.0f * 0.4902f));
    EXPECT_EQ(made[1].sampleId, 31u);
    EXPECT_EQ(made[1].frequency, RateOf(31) + uint32_t(train->audioEntity * 100) % 987);
    train->matrix.SetTranslate(0.0f, 100.0f, 0.0f);
    made = Sounds(train);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].emittingVolume, 36);
    train->m_fStepSpeed = 0.0f;
    EXPECT_TRUE(Sounds(train).empty());
}

TEST_F(VehicleSoundsTest, HelicopterLayersByDistance)
{
    CHelicopter* heli = Add(new CHelicopter(CHelicopter::kPoliceModel, VEHICLE_CREATION_SYSTEM),
                            CHelicopter::kPoliceModel, CVector());
    heli->m_nNumber = 1;
    struct Case
    {
        float distance;
        std::vector<uint32_t> samples;
        std::vector<uint8_t> volumes;  // emitting
    };
    const Case cases[] = {
        {300.0f, {280}, {100}},
        {85.0f, {280, 281}, {100, 63}},
        {45.0f, {280, 281, 282}, {100, 127, 63}},
        {20.0f, {280, 281, 282}, {100, 127, 127}},
        {400.0f, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        heli->matrix.SetTranslate(0.0f, c.distance, 0.0f);
        const std::vector<SampleRequest> made = Sounds(heli);
        EXPECT_EQ(Samples(made), c.samples);
        for (size_t i = 0; i < made.size() && i < c.volumes.size(); ++i) {
            EXPECT_NEAR(made[i].emittingVolume, c.volumes[i], 1);
            EXPECT_EQ(made[i].counter, 65u + uint32_t(i));
            EXPECT_EQ(made[i].frequency, RateOf(made[i].sampleId) + 1200u);
        }
    }
}

TEST_F(VehicleSoundsTest, AirlinerStagesByDistanceAndOtherAircraft)
{
    struct Restore
    {
        float distance = CPlane::airportDistance[0];
        float takeOff = CPlane::takeOffDistance;
        float landing = CPlane::landingDistance;
        ~Restore()
        {
            CPlane::airportDistance[0] = distance;
            CPlane::takeOffDistance = takeOff;
            CPlane::landingDistance = landing;
        }
    } restore;
    CPlane::takeOffDistance = 1000.0f;
    CPlane::landingDistance = 5000.0f;
    CPlane* airliner = Add(new CPlane(CPlane::kAirlinerModel, VEHICLE_CREATION_SYSTEM), CPlane::kAirlinerModel,
                           CVector(0.0f, 30.0f, 0.0f));
    airliner->m_nPathSlot = 0;
    struct Case
    {
        const char* name;
        float pathDistance;
        float speed;
        std::vector<uint32_t> samples;
    };
    const Case cases[] = {
        {"standing at the gate", 500.0f, 0.0f, {304, 305, 306, 307}},
        {"the take-off roll", 500.0f, 0.2f, {304, 305, 306, 307, 308, 308}},
        {"the climb", 1200.0f, 0.5f, {304, 305, 306, 307, 308, 308}},
        {"the cruise", 3000.0f, 0.5f, {304, 305, 307}},
        {"the approach", 4800.0f, 0.5f, {304, 305, 306, 307}},
        {"rolling out", 5100.0f, 0.2f, {304, 305, 306, 307, 308, 308}},
        {"standing after landing", 5100.0f, 0.1f, {304, 305, 306, 307}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlane::airportDistance[0] = c.pathDistance;
        airliner->m_fStepSpeed = c.speed;
        const std::vector<SampleRequest> made = Sounds(airliner);
        EXPECT_EQ(Samples(made), c.samples);
        for (const SampleRequest& request : made) {
            if (request.sampleId == 305) {
                EXPECT_EQ(request.frequency, 22050u + uint32_t(10950.0f * 30.0f / 180.0f));
            }
            if (request.sampleId == 308) {
                EXPECT_EQ(request.is2D, 1);
                EXPECT_EQ(request.pan, request.counter == 5 ? 0 : 127);
            }
        }
    }
    // Only the roar reaches beyond 240; nothing beyond 440.
    CPlane::airportDistance[0] = 1200.0f;
    airliner->matrix.SetTranslate(0.0f, 300.0f, 0.0f);
    EXPECT_EQ(Samples(Sounds(airliner)), std::vector<uint32_t>{304});
    airliner->matrix.SetTranslate(0.0f, 440.0f, 0.0f);
    EXPECT_TRUE(Sounds(airliner).empty());

    // The light aircraft: two engine loops within 90, one within 200.
    CPlane* light = Add(new CPlane(CPlane::kLightAircraftModel, VEHICLE_CREATION_SYSTEM), CPlane::kLightAircraftModel,
                        CVector(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(Samples(Sounds(light)), (std::vector<uint32_t>{317, 318}));
    light->matrix.SetTranslate(0.0f, 150.0f, 0.0f);
    EXPECT_EQ(Samples(Sounds(light)), std::vector<uint32_t>{317});

    // Any other aircraft model is reported.
    test::TraceCapture traces;
    light->modelIndex = 150;
    EXPECT_TRUE(Sounds(light).empty());
    EXPECT_TRUE(traces.HasTrace("EPlane Model Id is 150"));
}

// ---- rain on the roof ---------------------------------------------------------------------------------

TEST_F(VehicleSoundsTest, RainDropsEverySecondFrameOnFiveCountersInTurn)
{
    CCar* car = Car(kSaloon, CVector(0.0f, 5.0f, 0.0f));
    car->m_bEngineOn = false;
    CWeather::rain = 0.5f;
    std::vector<uint32_t> counters;
    for (int frame = 0; frame < 20; ++frame) {
        const std::vector<SampleRequest> made = Sounds(car, 2);
        for (const SampleRequest& request : made) {
            if (request.sampleId < 319 || request.sampleId > 322)
                continue;
            counters.push_back(request.counter);
            EXPECT_EQ(request.sampleId, 319u + 2u);
            EXPECT_EQ(request.frequency, 28002u);
            EXPECT_EQ(request.emittingVolume, 15);
            EXPECT_EQ(request.reverb, 0);
            EXPECT_EQ(request.retrigger, 1);
        }
    }
    EXPECT_EQ(counters, (std::vector<uint32_t>{68, 69, 70, 71, 72, 68, 69, 70, 71, 72}));
    // No drops beyond 22 or in light rain.
    CWeather::rain = 0.01f;
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(Sounds(car).empty());
}

// ---- the horn, the siren and the mechanical sounds ------------------------------------------------

TEST_F(VehicleSoundsTest, PlayersHornSoundsOnEveryFrameItIsHeld)
{
    CCar* car = Car();
    Drive(car);
    int32_t sounded = 0;
    for (int frame = 0; frame < 10; ++frame) {
        car->m_nHornFrames = 1;  // the pad control's value while the button is held
        const std::optional<SampleRequest> horn = Find(Sounds(car), 4);
        if (!horn)
            continue;
        ++sounded;
        EXPECT_EQ(horn->sampleId, 0u);
        EXPECT_EQ(horn->frequency, 26513u);
        EXPECT_EQ(horn->emittingVolume, 80);
        EXPECT_EQ(horn->loopCount, 0u);
    }
    EXPECT_EQ(sounded, 10);
    car->m_nHornFrames = 0;
    EXPECT_FALSE(Find(Sounds(car), 4));
}

TEST_F(VehicleSoundsTest, AiHornBlastFollowsThePatternDrawnAtItsStart)
{
    static const char* const kPatterns[8] = {
        "00111111111111111000000111111111111111110000", "00111111111111111111111111111111111111111100",
        "00111111111100001111100011111111111111111110", "00111110011111000111111111100011111111111110",
        "00111111111000000000000000000000000000000000", "00111000111000000000000000000000000000000000",
        "00111100001110011100111111000001111111111100", "00111100111110001111110000111111111111100000",
    };
    CCar* car = Car(101);  // horn sample 1 at 12017 Hz
    for (int blast = 0; blast < 3; ++blast) {
        SCOPED_TRACE(blast);
        // 45, as a driver's horn reaction sets it: capped at 44, which draws the pattern.
        car->m_nHornFrames = 45;
        std::string heard;
        uint32_t pattern = 8;
        for (int frame = 0; frame < 44; ++frame) {
            FreshFrame();
            if (frame == 0)
                pattern = (uint32_t(car->audioEntity) + gAudioManager.frameCounter) & 7;
            const std::vector<SampleRequest> made = Process(car->audioEntity);
            if (frame == 0) {
                EXPECT_EQ(car->m_nHornFrames, 44);
                EXPECT_EQ(car->m_nAudioState, pattern);
            }
            const std::optional<SampleRequest> horn = Find(made, 4);
            heard += horn ? '1' : '0';
            if (horn) {
                EXPECT_EQ(horn->sampleId, 1u);
                EXPECT_EQ(horn->frequency, 12017u);
            }
            car->DecrementHornFrames();
        }
        EXPECT_EQ(heard, kPatterns[pattern]);
        EXPECT_EQ(heard.substr(0, 2), "00");
        // A frame or two of waiting draws the next blast's pattern from a later frame.
        FreshFrame();
    }
}

TEST_F(VehicleSoundsTest, SirenAlarmAndYelpByModel)
{
    struct Case
    {
        const char* name;
        int16_t model;
        uint8_t status;
        uint8_t siren;
        uint16_t alarm;
        uint8_t hornFrames;
        uint32_t sirenSample;  // kNoRequestSample: silent
        uint32_t counter;
        uint32_t frequency;
        bool horn;
    };
    const Case cases[] = {
        {"police siren", 116, STATUS_PHYSICS, 1, 0, 0, 21, 5, 13596, false},
        {"police siren, horn pressed: the yelp, no horn", 116, STATUS_PHYSICS, 1, 0, 5, 22, 60, RateOf(22), false},
        {"model 107's yelp, and its horn", 107, STATUS_PHYSICS, 1, 0, 5, 22, 60, 16113, true},
        {"fire engine: no yelp, its horn", 97, STATUS_PHYSICS, 1, 0, 5, 21, 5, 11556, true},
        {"abandoned emergency car", 106, STATUS_ABANDONED, 1, 0, 0, kNoRequestSample, 5, 0, false},
        {"model 113: siren but never a horn", 113, STATUS_PHYSICS, 1, 0, 5, 25, 5, 11025, false},
        {"an alarm", 101, STATUS_ABANDONED, 0, 3000, 0, 26, 5, 9935, true},
        {"an armed, silent alarm", 101, STATUS_ABANDONED, 0, CVehicle::kAlarmArmed, 0, kNoRequestSample, 5, 0, true},
        {"nothing on: the police car's horn", 116, STATUS_PHYSICS, 0, 0, 0, kNoRequestSample, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar* car = Car(c.model);
        car->status = c.status;
        car->m_bSirenOrAlarm = c.siren;
        car->m_nAlarmTimer = c.alarm;
        car->m_nHornFrames = c.hornFrames;
        const std::vector<SampleRequest> made = Sounds(car);
        const std::optional<SampleRequest> siren = Find(made, c.counter);
        if (c.sirenSample == kNoRequestSample) {
            EXPECT_FALSE(siren);
        } else {
            ASSERT_TRUE(siren);
            EXPECT_EQ(siren->sampleId, c.sirenSample);
            EXPECT_EQ(siren->frequency, c.frequency);
            EXPECT_FLOAT_EQ(siren->maxDistance, 110.0f);
            EXPECT_EQ(siren->priority, 1u);
        }
        // The horn, two frames into a blast (the first two of every pattern are silent).
        car->m_nHornFrames = 42;
        EXPECT_EQ(bool(Find(Sounds(car), 4)), c.horn);
    }
}

TEST_F(VehicleSoundsTest, TrucksBeepReversingAndHissStoppingAndDamageTicksAndDoors)
{
    CCar* truck = Car(93);
    // Reversing with the engine on: the beeper.
    truck->m_fGasPedal = -0.5f;
    std::optional<SampleRequest> beep = Find(Sounds(truck), 12);
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->sampleId, 24u);
    EXPECT_EQ(beep->frequency, RateOf(24) + (uint32_t(truck->audioEntity * 100) & 1023));
    truck->m_bEngineOn = false;
    EXPECT_FALSE(Find(Sounds(truck), 12));
    truck->m_bEngineOn = true;
    // A saloon has none.
    CCar* saloon = Car();
    saloon->m_fGasPedal = -0.5f;
    EXPECT_FALSE(Find(Sounds(saloon), 12));

    // Coming to a stop from either way hisses once.
    truck->m_fGasPedal = 0.0f;
    const struct
    {
        float last;
        float now;
        bool hiss;
    } stops[] = {{0.03f, 0.02f, true}, {-0.03f, -0.02f, true}, {0.03f, 0.026f, false}, {0.02f, 0.0f, false}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.last);
        truck->m_fSpeedLastFrame = stop.last;
        truck->moveSpeed = CVector(0.0f, stop.now, 0.0f);
        const std::optional<SampleRequest> hiss = Find(Sounds(truck, 7), 13);
        EXPECT_EQ(bool(hiss), stop.hiss);
        if (hiss) {
            EXPECT_EQ(hiss->sampleId, 27u);
            EXPECT_EQ(hiss->emittingVolume, 77);
            EXPECT_EQ(hiss->retrigger, 1);
            EXPECT_EQ(hiss->loopCount, 1u);
        }
        EXPECT_FLOAT_EQ(truck->m_fSpeedLastFrame, stop.now);
    }

    // The damaged engine by its status.
    const struct
    {
        uint8_t status;
        uint32_t sample;
        uint32_t frequency;
        uint8_t volume;
    } engines[] = {{99, 0, 0, 0}, {100, 305, 40000, 6}, {224, 305, 40000, 6}, {225, 157, RateOf(157), 60},
                   {250, 157, RateOf(157), 60}};
    for (const auto& e : engines) {
        SCOPED_TRACE(int(e.status));
        saloon->m_damageState.m_nEngineStatus = e.status;
        const std::optional<SampleRequest> damage = Find(Sounds(saloon), 28);
        EXPECT_EQ(bool(damage), e.sample != 0);
        if (damage) {
            EXPECT_EQ(damage->sampleId, e.sample);
            EXPECT_EQ(damage->frequency, e.frequency);
            EXPECT_EQ(damage->emittingVolume, e.volume);
        }
    }
    saloon->m_damageState.m_nEngineStatus = 0;

    // The running timed bomb ticks.
    saloon->m_nBombType = CVehicle::kBombTimedRunning;
    std::optional<SampleRequest> tick = Find(Sounds(saloon), 35);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->sampleId, 186u);
    saloon->m_nBombType = CCar::kBombTimed;
    EXPECT_FALSE(Find(Sounds(saloon), 35));

    // A loose door swinging against its stop knocks, by its speed; a loose one that is still, a
    // door shut and intact, make nothing.
    saloon->m_damageState.m_aDoorStatus[CARDOOR_FRONT_RIGHT] = 2;
    saloon->m_aDoors[CARDOOR_FRONT_RIGHT].m_nDoorState = CAR_DOOR_AT_MAX;
    saloon->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngVel = -0.15f;
    std::optional<SampleRequest> knock = Find(Sounds(saloon, 4), 6 + CARDOOR_FRONT_RIGHT);
    ASSERT_TRUE(knock);
    EXPECT_EQ(knock->sampleId, 102u + 4u);
    EXPECT_EQ(knock->emittingVolume, uint8_t(100.0f * 0.15f * 3.333333f));
    EXPECT_EQ(knock->retrigger, 1);
    saloon->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngVel = 0.003f;
    EXPECT_FALSE(Find(Sounds(saloon), 6 + CARDOOR_FRONT_RIGHT));
    saloon->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngVel = 0.15f;
    saloon->m_damageState.m_aDoorStatus[CARDOOR_FRONT_RIGHT] = 0;
    EXPECT_FALSE(Find(Sounds(saloon), 6 + CARDOOR_FRONT_RIGHT));
}

// ---- the queued events -------------------------------------------------------------------------------

TEST_F(VehicleSoundsTest, QueuedEventsPlayTheirSoundsWithTheirParameters)
{
    CCar* car = Car(93);  // door kind 2
    car->m_bEngineOn = false;
    const auto events = [&](std::initializer_list<std::pair<int32_t, float>> queued, uint32_t random = 0) {
        FreshFrame(random);
        for (const auto& [event, parameter] : queued)
            gAudioManager.QueueEvent(car->audioEntity, event, parameter);
        return Process(car->audioEntity);
    };
    struct Case
    {
        const char* name;
        int32_t event;
        float parameter;
        uint32_t sample;  // kNoRequestSample: nothing
        uint32_t counter;
        uint8_t volume;
        uint32_t frequency;
    };
    const Case cases[] = {
        {"door 2 closes (kind 2)", EvDoorClose2, 0.0f, 13, 24, 122, RateOf(13)},
        {"door 5 opens (kind 2)", EvDoorOpen5, 0.0f, 12, 21, 117, RateOf(12)},
        {"the windscreen", EvVehicleGlassBreak, 0.0f, 150, 68, 60, RateOf(150)},
        {"a jolt", EvVehicleJolt, 0.3f, 29, 82, 60, RateOf(29)},
        {"a hard jolt", EvVehicleJolt, 0.6f, 29, 83, 80, RateOf(29)},
        {"spray of 300: nothing", EvVehicle22, 300.0f, kNoRequestSample, 0, 0, 0},
        {"spray of 750", EvVehicle22, 750.0f, 314, 41, 27, 6000 + 3500},
        {"spray of 2000: the full splash", EvVehicle22, 2000.0f, 314, 42, 55, 13000},
        {"the turret", EvVehicleLoop26, 0.0192f, 331, 79, 90 + 18, 9000 + 1500},
        {"a timed bomb armed", EvVehicle84, 0.0f, 187, 36, 50, RateOf(187)},
        {"a bump of 0: nothing", EvVehicleBump146, 0.0f, kNoRequestSample, 0, 0, 0},
        {"a bump of 10", EvVehicleBump146, 10.0f, 181, 50, 64, RateOf(181) / 2},
        {"a bump of 40", EvVehicleBump146, 40.0f, 181, 50, 127, RateOf(181) / 2},
        {"an event of the peds", EvFootstep1, 1.0f, kNoRequestSample, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The random table at 0: no spread of volume or pitch.
        const std::vector<SampleRequest> made = events({{c.event, c.parameter}});
        if (c.sample == kNoRequestSample) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].sampleId, c.sample);
        EXPECT_EQ(made[0].counter, c.counter);
        EXPECT_EQ(made[0].emittingVolume, c.volume);
        EXPECT_EQ(made[0].frequency, c.frequency);
        if (c.event == EvVehicleLoop26) {
            EXPECT_EQ(made[0].loopCount, 0u);
            EXPECT_EQ(made[0].retrigger, 0);
            EXPECT_EQ(made[0].releaseFrames, 3u);
        } else {
            EXPECT_EQ(made[0].loopCount, 1u);
            EXPECT_EQ(made[0].retrigger, 1);
        }
    }

    // The in-turn counters go round: the sprays 41..46, the jolts 82..85; the hits on peds
    // alternate their two samples.
    std::vector<uint32_t> sprays;
    for (int i = 0; i < 7; ++i)
        sprays.push_back(events({{EvVehicle22, 1200.0f}})[0].counter);
    EXPECT_EQ(sprays, (std::vector<uint32_t>{43, 44, 45, 46, 41, 42, 43}));
    std::vector<uint32_t> hits;
    for (int i = 0; i < 3; ++i)
        hits.push_back(events({{EvPedHitByVehicle, 0.0f}})[0].sampleId);
    EXPECT_EQ(hits, (std::vector<uint32_t>{324, 325, 324}));

    // The toy car's jolts are higher and quieter.
    CCar* toy = Car(131);
    FreshFrame();
    gAudioManager.QueueEvent(toy->audioEntity, EvVehicleJolt, 0.3f);
    const std::vector<SampleRequest> jolt = Process(toy->audioEntity);
    ASSERT_EQ(jolt.size(), 1u);
    EXPECT_EQ(jolt[0].frequency, 2 * RateOf(29));
    EXPECT_EQ(jolt[0].emittingVolume, 30);

    // Beyond an event's reach nothing: the windscreen within 30, the landing within 180.
    car->matrix.SetTranslate(0.0f, 60.0f, 0.0f);
    EXPECT_TRUE(events({{EvVehicleGlassBreak, 0.0f}}).empty());
    EXPECT_EQ(Samples(events({{EvPlane28, 0.0f}})), std::vector<uint32_t>{309});
}

}  // namespace
