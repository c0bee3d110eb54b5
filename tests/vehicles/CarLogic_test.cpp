// The car's step of the frame: a car of another level, the status switch, freezing at rest, the
// collision retries, the postponed step on a moving ground, the centre of mass, the world's edge,
// the ignition bomb, the occupants of an overturned car, and the car in water (lift, drowning and
// the splash). The cars stand on the ped world's flat floor (a road of surface 0) or over a water
// table of our own, their models a box with the suspension lines of the handling record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedWorld.h"
#include "render/ParticleEmitter.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"

namespace {

// These tests set a car's state by hand, run one part of its frame and compare the speeds, pedals,
// flags and sounds that come out. Most call StepLogic, while the water and flight tests call
// ProcessBuoyancy or ProcessFlyingControl directly so that the rest of the step does not disturb
// their numbers. All models share one handling entry, the sounds go to one list through the
// vehicle links, and cheats, pads and clock are global, so the fixture resets them. Cars made for
// a case stay allocated until tear-down and are merely taken out of the world between cases.
constexpr int32_t kCarModel = 720;   // a 2 x 4 box, -0.6 (the lines' ends) to 1.0 high
constexpr int32_t kRaftModel = 721;  // a 32 x 32 box, -1 to 1 high, for the water
// The id itself matters: in water a remote car of this model ends the remote control, where one of
// kCarModel does not.
constexpr int32_t kToyCarModel = 131;
// Every model made here uses this entry, so a test that changes mHandling changes the handling of
// all of them.
constexpr int32_t kHandlingIndex = 7;
constexpr float kMass = 1500.0f;
constexpr float kWaterLevel = 10.0f;
constexpr float kPi = 3.14159265f;

// The vehicles' sound events, in order.
struct AudioEvent
{
    int32_t event;
    float parameter;
};
// The list stands outside the fixture because the link that fills it is a lambda without captures.
// It outlives a test, so set-up and tear-down both empty it.
std::vector<AudioEvent> gEvents;

int CountEvents(int32_t event)
{
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const AudioEvent& e : gEvents)
        n += e.event == event;
    return n;
}

float HeadingOf(const CEntity* entity)
{
    const CVector& forward = entity->matrix.GetForward();
    // With forward as (-sin h, cos h) this gives back h between -pi and pi: north is 0, west pi/2
    // and east -pi/2.
    return std::atan2(-forward.x, forward.y);
}

// The fixture sets up the vehicle tables on top of the ped world, builds the box models and owns
// the cars. Tests change the handling entry or the cheats before the step they look at, since the
// step reads them.
class CarLogicTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        CParticleEmitter::Init();
        // The pointer leads into the table itself, so a test's later changes reach the cars
        // through their handling index.
        mHandling = CHandlingTable::GetEntry(kHandlingIndex);
        mHandling->m_fSuspensionUpperLimit = 0.3f;
        // The limits 0.3 and -0.2 give a spring length of 0.5, which the centre of mass under the
        // handling cheat is worked out from.
        mHandling->m_fSuspensionLowerLimit = -0.2f;
        mHandling->m_fSuspensionForceLevel = 1.0f;
        mHandling->m_fMass = kMass;
        mHandling->m_fTurnMass = 4000.0f;
        mHandling->m_vecDimensions = CVector(2.0f, 4.5f, 1.5f);
        mHandling->m_vecCentreOfMass = CVector(0.0f, 0.1f, -0.2f);
        mHandling->m_fBrakeDeceleration = 0.5f;
        // Wholly under water the lift carries the car's weight: the lift ratio is the share of
        // the box under water.
        mHandling->m_fBuoyancyConstant = 0.008f * kMass;
        VehicleModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        VehicleModel(kRaftModel, CVector(-16.0f, -16.0f, -1.0f), CVector(16.0f, 16.0f, 1.0f));
        VehicleModel(kToyCarModel, CVector(-0.3f, -0.5f, -0.2f), CVector(0.3f, 0.5f, 0.2f));
        gEvents.clear();
        CVehicleLinks links;
        // The first argument, the sounding entity, is dropped: tests count events by number and
        // read their parameter.
        links.queueAudioEvent = [](int32_t, int32_t event, float parameter) { gEvents.push_back({event, parameter}); };
        CVehicle::SetLinks(links);
    }
    void TearDown() override
    {
        // NextCase does not delete, so the cars of every case are still listed here. They go
        // before the tables and the links they may use are taken down.
        for (CCar* car : mCars) {
            CWorld::RemoveEntity(car);
            delete car;
        }
        // Water and weather are started by Water() alone, so they are shut down just for the tests
        // that called it.
        if (mWater) {
            CWaterLevels::Shutdown();
            CWeather::Shutdown();
        }
        ResetCheats();
        CGameLevel::SetCurrentLevel(0);
        CPad::ResetAll();
        // Default links replace the ones of the test, so vehicles of later tests do not write into
        // this file's list.
        CVehicle::SetLinks(CVehicleLinks{});
        gEvents.clear();
        CParticleEmitter::Shutdown();
        CCar::Shutdown();
        // The entry was changed in place, and a new Init drops those changes before another test
        // reads the table.
        CHandlingTable::Init();
        CTraffic::Init();
        PedWorld::TearDown();
    }

    static void VehicleModel(int32_t id, const CVector& min, const CVector& max)
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->handlingId = kHandlingIndex;
        model->wheelScale = 0.8f;
        auto* col = new CColModel();
        col->boundingBox.Set(min, max, 0, 0);
        col->boundingSphere.Set((max - min).Magnitude() * 0.5f, CVector(), 0, 0);
        // The body rests on a sphere at each corner of its floor.
        col->spheres = new CCollisionSphere[4];
        // A quarter of the box's height. For the car, 1.5 high, it is 0.375, with the centres at x
        // of 0.625 and y of 1.625 to either side and the spheres' lowest points at -0.5, level
        // with the box's floor.
        const float radius = 0.5f * (max.z - min.z) * 0.5f;
        int n = 0;
        for (const float x : {min.x + radius, max.x - radius}) {
            for (const float y : {min.y + radius, max.y - radius})
                col->spheres[n++].Set(radius, CVector(x, y, min.z + radius), 0, 0);
        }
        col->numSpheres = 4;
        model->SetColModel(col, true);
    }

    // A car of the model in the status at the point, facing north, in the world.
    template <class T = CCar> T* MakeCar(uint8_t status, const CVector& at, int32_t model = kCarModel)
    {
        // The type can be chosen so that a test can use a car with scripted collisions. It must
        // derive from CCar, as the list keeps CCar pointers.
        T* car = new T(model, VEHICLE_CREATION_MISSION);
        // The list takes ownership: tests do not delete these cars themselves.
        mCars.push_back(car);
        car->matrix.SetTranslate(at.x, at.y, at.z);
        car->status = status;
        car->audioEntity = 5;
        CWorld::AddEntity(car);
        return car;
    }
    // A car that neither falls nor is slowed by the air, for the tests of its speeds.
    CCar* FloatingCar(uint8_t status, const CVector& at)
    {
        CCar* car = MakeCar(status, at);
        // Without gravity and air resistance a speed set by the test stays as it is unless the
        // code under test changes it.
        car->physicalFlags.affectedByGravity = false;
        car->airResistance = 0.0f;
        return car;
    }

    // Water at kWaterLevel everywhere, its waves at rest at x and y of 16 k.
    void Water()
    {
        test::WaterLevelsWriter file;
        file.numHeights = 1;
        file.heights[0] = kWaterLevel;
        file.Fill(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 0);
        // The levels file has one height, used over the whole map. It has to be in the data folder
        // before CWaterLevels::Initialise reads it.
        mFolder.WriteFile("DATA/waterpro.dat", file.Bytes());
        CWeather::Init();
        CWeather::wind = 0.0f;
        CWaterLevels::Initialise();
        mWater = true;
        // The waves follow the clock. At this time and without wind the surface is at the plain
        // level where the tests put their rafts, at 32 and 96, both multiples of 16.
        CTimer::timeInMilliseconds = 4096 * 5;
    }

    // The cars of the case before leave the world, so that a case's car meets none of them.
    void NextCase()
    {
        // The cars leave the world but stay in mCars, and their memory is freed in the tear-down.
        // Pointers a test still holds therefore stay valid.
        for (CCar* car : mCars)
            CWorld::RemoveEntity(car);
    }

    static int EmittersOfKind(int32_t kind)
    {
        int n = 0;
        // The active emitters are a linked list shared by all cars, so the count covers every
        // splash since the set-up.
        for (CParticleEmitter* object = CParticleEmitter::activeList; object; object = object->next)
            n += object->kind == kind;
        return n;
    }

    CHandlingEntry* mHandling = nullptr;
    std::vector<CCar*> mCars;
    // Set by Water() to tell the tear-down that there is something to shut down.
    bool mWater = false;
};

// ---- the step's frame --------------------------------------------------------------------------

TEST_F(CarLogicTest, ACarOfAnotherLevelDoesNothingNotEvenItsAlarm)
{
    // The level is made 1 and the car's 2, so they differ; each value set below would change if
    // the step ran.
    CGameLevel::SetCurrentLevel(1);
    CCar* car = MakeCar(STATUS_ABANDONED, CVector(0.0f, 0.0f, 5.0f));
    car->level = 2;
    car->m_nAlarmTimer = 5000;
    car->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
    car->m_fGasPedal = 0.5f;
    car->m_bAvoidanceSeen = true;
    car->StepLogic();
    EXPECT_EQ(car->m_nAlarmTimer, 5000);
    EXPECT_EQ(car->moveSpeed, CVector(0.1f, 0.0f, 0.0f)) << "no gravity, no move";
    EXPECT_EQ(car->matrix.position, CVector(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(car->m_fGasPedal, 0.5f) << "nobody took the controls";
    EXPECT_FALSE(car->m_bAvoidanceSeen) << "the avoidance scan's mark is a frame's only";

    // On the level loaded, or on every level, it runs.
    for (const uint16_t level : {1, 0}) {
        car->level = level;
        car->m_nAlarmTimer = 5000;
        car->StepLogic();
        EXPECT_LT(car->m_nAlarmTimer, 5000);
        EXPECT_EQ(car->m_fGasPedal, 0.0f);
    }
}

TEST_F(CarLogicTest, TheStatusDecidesWhoDrivesAndWhetherTheCarTakesPart)
{
    struct Case
    {
        uint8_t status;
        float brake;
        bool handbrake;
        float gas, steer;
        uint8_t horn;
        bool physics;  // falls and is moved by its own step
    };
    // Set before each step: brake 0.7, handbrake on, gas 0.6, steer 0.3, horn 5.
    const Case cases[] = {
        {STATUS_PLAYER, 0.7f, true, 0.6f, 0.3f, 0, true},  // no driver: nobody steers; pad 0's horn is not held
        {STATUS_PLAYBACK, 0.7f, true, 0.6f, 0.3f, 4, true},
        {STATUS_SIMPLE, 0.7f, true, 0.6f, 0.3f, 4, false},
        {STATUS_PHYSICS, 0.5f, true, 0.0f, 0.0f, 4, true},  // its AI's: with no mission, braked
        {STATUS_ABANDONED, 0.2f, false, 0.0f, 0.0f, 0, true},
        {STATUS_WRECKED, 0.05f, true, 0.0f, 0.0f, 0, true},
        {STATUS_TRAIN_MOVING, 0.7f, true, 0.6f, 0.3f, 4, true},
        {STATUS_TRAIN_NOT_MOVING, 0.7f, true, 0.6f, 0.3f, 4, true},
        {STATUS_HELI, 0.7f, true, 0.6f, 0.3f, 4, true},
        {STATUS_PLANE, 0.7f, true, 0.6f, 0.3f, 4, true},
        {STATUS_PLAYER_REMOTE, 0.7f, true, 0.6f, 0.3f, 4, true},  // not the player's remote car
        {STATUS_PLAYER_DISABLED, 1.0f, true, 0.0f, 0.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        NextCase();
        // Five units up no wheel reaches the floor, so gravity is the one thing that changes the
        // vertical speed.
        const CVector at(0.0f, 0.0f, 5.0f);
        CCar* car = MakeCar(c.status, at);
        car->m_fBrakePedal = 0.7f;
        car->m_bHandbrake = true;
        car->m_fGasPedal = 0.6f;
        car->m_fSteerAngle = 0.3f;
        car->m_nHornFrames = 5;
        // Two driven wheels on the ground differ from the 4 a simple car is given, so the old
        // count can be seen moving into the previous one.
        car->m_nDrivenWheelsOnGround = 2;
        car->moveSpeed = CVector(0.0f, 0.1f, 0.0f);
        // The flag is set to show that every status clears it, a simple car included. Left set, it
        // would keep the next frame's step from moving the car.
        car->m_bCollisionProcessed = true;
        car->StepLogic();
        EXPECT_EQ(car->m_fBrakePedal, c.brake);
        EXPECT_EQ(car->m_bHandbrake, c.handbrake);
        EXPECT_EQ(car->m_fGasPedal, c.gas);
        EXPECT_EQ(car->m_fSteerAngle, c.steer);
        EXPECT_EQ(car->m_nHornFrames, c.horn);
        EXPECT_FALSE(car->m_bCollisionProcessed);
        if (c.physics) {
            EXPECT_NEAR(car->moveSpeed.z, -0.008f, 1e-6f) << "gravity";
        } else {
            EXPECT_EQ(car->moveSpeed, CVector(0.0f, 0.1f, 0.0f)) << "a simple car has no physics";
            EXPECT_EQ(car->matrix.position, at);
            EXPECT_EQ(car->m_nWheelsOnGround, 4);
            EXPECT_EQ(car->m_nDrivenWheelsOnGround, 4);
            EXPECT_EQ(car->m_nPrevDrivenWheelsOnGround, 2);
            EXPECT_NE(car->m_afWheelRotation[0], 0.0f) << "its wheels roll with its speed";
        }
    }
}

TEST_F(CarLogicTest, AbandonedCarsAndWrecksFreezeAtRest)
{
    struct Case
    {
        const char* what;
        uint8_t status;
        CVector at;
        CVector move, turn;
        bool wheelTouches;
        int frozenOnFrame;  // 0 never within 30 frames
    };
    const CVector road(0.0f, 0.0f, 5.0f);
    // A wreck here has the same rest and wheel contact as the first row, which freezes at once,
    // yet it must stay unfrozen: the place alone makes the difference.
    const CVector fixedRectangle(-300.0f, -600.0f, 5.0f);
    // With a wheel touching, a wreck freezes on the first frame. Without one it takes ten quiet
    // frames and freezes on the eleventh. A turn of 0.01 or a speed of 0.004 is too much to count
    // as rest.
    const Case cases[] = {
        {"a wreck standing on a wheel", STATUS_WRECKED, road, CVector(), CVector(0.0005f, 0, 0), true, 1},
        {"a wreck standing on nothing", STATUS_WRECKED, road, CVector(), CVector(0.0005f, 0, 0), false, 11},
        {"a wreck turning too fast", STATUS_WRECKED, road, CVector(), CVector(0.01f, 0, 0), false, 0},
        {"an abandoned car creeping", STATUS_ABANDONED, road, CVector(0.001f, 0, 0), CVector(0.0005f, 0, 0),
         false, 11},
        {"an abandoned car rolling", STATUS_ABANDONED, road, CVector(0.004f, 0, 0), CVector(0.0005f, 0, 0), false,
         0},
        {"a wreck resting in the fixed rectangle", STATUS_WRECKED, fixedRectangle, CVector(),
         CVector(0.0005f, 0, 0), true, 0},
        {"a car driven by its AI", STATUS_PHYSICS, road, CVector(), CVector(0.0005f, 0, 0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // Gravity would soon take a car in the air over the rest threshold, so this one floats.
        CCar* car = FloatingCar(c.status, c.at);
        car->moveSpeed = c.move;
        int frozen = 0;
        for (int frame = 1; frame <= 30 && frozen == 0; frame++) {
            // The turn is set anew each frame, so a zero after the step can come from freezing and
            // not from the turn dying away.
            car->turnSpeed = c.turn;
            // A ratio under 1 means that the spring is pressed in. The step moves on to new
            // ratios, so last frame's contact has to be given again before each one.
            if (c.wheelTouches)
                car->m_afPrevSuspensionRatio[2] = 0.5f;  // the wheel touched last frame
            car->StepLogic();
            if (car->turnSpeed == CVector())
                frozen = frame;
        }
        EXPECT_EQ(frozen, c.frozenOnFrame);
        if (frozen > 0) {
            EXPECT_EQ(car->moveSpeed, CVector());
        }
    }
}

TEST_F(CarLogicTest, TheCarMovesAtMostSixTimesInItsOwnStep)
{
    struct Case
    {
        const char* what;
        bool collisionStepMovedIt;
        bool collides;
        int collisionTests;
    };
    // A clear way is tested once and a blocked one five times before the retries end. When the
    // collision step has already moved the car, the step does not test at all.
    const Case cases[] = {
        {"nothing in the way", false, false, 1},
        {"always in the way", false, true, 5},
        {"the collision step moved it last frame", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // The scripted car answers for its collisions with the floor from a list and counts the
        // calls, so the number of tries can be read exactly.
        auto* car = MakeCar<test::ScriptedCar>(STATUS_ABANDONED, CVector(0.0f, 0.0f, 5.0f));
        // The contact lies under the car and its normal points up, against the downward speed, so
        // each move tried runs into it again.
        if (c.collides)
            Script(car, mFloor, {test::Contact(CVector(0.0f, 0.0f, 1.0f), 0.1f, CVector(0.0f, 0.0f, 4.4f))}, true);
        car->moveSpeed = CVector(0.0f, 0.0f, -0.05f);
        car->m_bCollisionProcessed = c.collisionStepMovedIt;
        car->StepLogic();
        EXPECT_EQ(CallsOf(car, mFloor), c.collisionTests);
        EXPECT_EQ(car->flags.collisionsResolved, false) << "the base step starts the collision passes anew";
    }
}

TEST_F(CarLogicTest, ACarOnGroundThatHasNotMovedYetWaitsForTheSecondPass)
{
    CCar* ground = MakeCar(STATUS_ABANDONED, CVector(20.0f, 0.0f, 1.0f));
    CCar* car = MakeCar(STATUS_ABANDONED, CVector(20.0f, 0.0f, 3.0f));
    car->m_apGroundEntity[1] = ground;
    // On the ground car this flag means that it has not had its own move this frame, and that is
    // what makes the car on top wait.
    ground->flags.collisionsResolved = true;
    car->StepLogic();
    EXPECT_TRUE(car->flags.needsSecondLogicPass);
    // The step gives up before gravity acts. Had it gone on, the second pass would add gravity a
    // second time.
    EXPECT_EQ(car->moveSpeed, CVector()) << "nothing moved it yet";

    // The pass is a global switch. In the second pass the car runs whatever its ground is doing,
    // and the switch goes back at once so that the step below is a first pass again.
    CWorld::sSecondLogicPass = true;
    car->StepLogic();
    CWorld::sSecondLogicPass = false;
    EXPECT_FALSE(car->flags.needsSecondLogicPass);
    EXPECT_NEAR(car->moveSpeed.z, -0.008f, 1e-6f);

    // Ground that has moved already does not hold it back.
    ground->flags.collisionsResolved = false;
    car->StepLogic();
    EXPECT_FALSE(car->flags.needsSecondLogicPass);
}

TEST_F(CarLogicTest, ACarDroppedOnTheRoadSettlesOnItThroughTheWorldsUpdate)
{
    // Its wheels' springs meet the road first and, damped, let it down onto its body's spheres: it
    // comes to stand with their bottoms, 0.5 below its position, on the road, upright.
    mHandling->m_fSuspensionDamping = 0.1f;
    CCar* car = MakeCar(STATUS_ABANDONED, CVector(5.0f, 5.0f, 2.0f));
    // 300 frames of 20 ms are six seconds, long enough for the fall and the bouncing to die down.
    // Frame counter and clock are moved by hand because the world's update does not do it here.
    for (int frame = 0; frame < 300; frame++) {
        CTimer::frameCounter++;
        CTimer::timeInMilliseconds += 20;
        CWorld::UpdateEntities();
    }
    EXPECT_NEAR(car->matrix.position.z, 0.5f, 0.02f);
    // An up vector of more than 0.999 in z allows a tilt of about 2.5 degrees.
    EXPECT_GT(car->matrix.GetUp().z, 0.999f);
    // Its brake holds it to a creep (about 0.002 a step here, where the four lines share one
    // point under the body's middle), below the rest detection's threshold.
    EXPECT_LT(car->moveSpeed.Magnitude(), 0.003f);
}

TEST_F(CarLogicTest, TheCentreOfMassSinksUnderTheHandlingCheatAndForAiCarsOfFlag800)
{
    const struct
    {
        const char* what;
        uint8_t status;
        uint32_t flags;
        bool cheat;
        float z;
    } cases[] = {
        {"plain", STATUS_ABANDONED, 0, false, -0.2f},
        {"flag 0x800 in status 3", STATUS_PHYSICS, 0x800, false, -0.2f - 0.2f * 1.5f},
        {"flag 0x800 in status 4", STATUS_ABANDONED, 0x800, false, -0.2f},
        // 0.3 x the spring length 0.5 minus the ride height.
        {"the handling cheat", STATUS_ABANDONED, 0x800, true, 0.15f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // The flags are written to the shared entry before the car is made, and each case writes
        // them again, so none is left from the case before.
        mHandling->m_nModelFlags = c.flags;
        CheatToggleFlags.boostedCars = c.cheat;
        CCar* car = FloatingCar(c.status, CVector(0.0f, 0.0f, 5.0f));
        car->StepLogic();
        // The flag lowers the handling's -0.2 by 0.2 x 1.5 to -0.5, in status 3 alone. The cheat
        // replaces the value instead of lowering it, and as the ride height belongs to the car it
        // is taken off here and not in the table.
        EXPECT_FLOAT_EQ(car->centreOfMass.z, c.cheat ? c.z - car->m_fRideHeight : c.z);
    }
}

TEST_F(CarLogicTest, TheWorldsEdgeTurnsCarsBack)
{
    struct Case
    {
        const char* what;
        CVector at, speed;
        float heading;
        CVector speedAfter;
        float headingAfter;
    };
    // A small angle off north or south makes left and right differ, so a turn to the wrong side
    // shows in the heading.
    const float a = 0.3f;
    // 1899 is inside and 1901 outside. Outside, the speed across the edge is turned inwards, and a
    // car facing out is mirrored: at the north edge heading h becomes pi - h, so 0.3 becomes about
    // 2.84. A car that already faces in keeps its heading even if its speed has to turn.
    const Case cases[] = {
        {"east, driving out", {1901, 0, 5}, {0.1f, 0, 0}, -kPi / 2, {-0.1f, 0, 0}, kPi / 2},
        {"east, driving in", {1901, 0, 5}, {-0.1f, 0, 0}, kPi / 2, {-0.1f, 0, 0}, kPi / 2},
        {"east, pushed out backwards", {1901, 0, 5}, {0.1f, 0, 0}, kPi / 2, {-0.1f, 0, 0}, kPi / 2},
        {"west, driving out", {-1901, 0, 5}, {-0.1f, 0, 0}, kPi / 2, {0.1f, 0, 0}, -kPi / 2},
        {"inside", {1899, 0, 5}, {0.1f, 0, 0}, -kPi / 2, {0.1f, 0, 0}, -kPi / 2},
        {"north, out to the right", {0, 1901, 5}, {0, 0.1f, 0}, -a, {0, -0.1f, 0}, -kPi + a},
        {"north, out to the left", {0, 1901, 5}, {0, 0.1f, 0}, a, {0, -0.1f, 0}, kPi - a},
        {"north, driving in", {0, 1901, 5}, {0, -0.1f, 0}, kPi - a, {0, -0.1f, 0}, kPi - a},
        {"south, out to the left", {0, -1901, 5}, {0, -0.1f, 0}, kPi - a, {0, 0.1f, 0}, a},
        {"south, out to the right", {0, -1901, 5}, {0, -0.1f, 0}, -kPi + a, {0, 0.1f, 0}, -a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        CCar* car = FloatingCar(STATUS_PHYSICS, c.at);
        // Turned after it is put in the world, the car starts the step at exactly the case's
        // heading, which the mirrored one is compared with.
        car->TurnToHeading(c.heading);
        car->moveSpeed = c.speed;
        car->m_fGasPedal = 1.0f;
        car->StepLogic();
        EXPECT_NEAR(car->moveSpeed.x, c.speedAfter.x, 1e-6f);
        EXPECT_NEAR(car->moveSpeed.y, c.speedAfter.y, 1e-6f);
        EXPECT_NEAR(HeadingOf(car), c.headingAfter, 1e-4f);
    }
}

TEST_F(CarLogicTest, TheFinalClampStopsACreepingCarWithoutPedalsAndAFixedOne)
{
    const struct
    {
        const char* what;
        uint8_t status;
        float gas;
        bool fixed;
        bool stops;
    } cases[] = {
        // The player's car without its driver keeps the pedals it is given (an AI car's are its AI's).
        {"no pedals", STATUS_PLAYER, 0.0f, false, true},
        {"gas", STATUS_PLAYER, 0.2f, false, false},
        {"the abandoned car's brake", STATUS_ABANDONED, 0.0f, false, false},
        {"fixed, with gas", STATUS_PLAYER, 0.2f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        CCar* car = FloatingCar(c.status, CVector(0.0f, 0.0f, 5.0f));
        car->physicalFlags.isFixed = c.fixed;
        // Each part of the speed is 0.004, small enough to be stopped when no pedal is down. The
        // small turn must vanish along with it.
        car->moveSpeed = CVector(0.004f, -0.004f, 0.0f);
        car->turnSpeed = CVector(0.0f, 0.0f, 0.001f);
        car->m_fGasPedal = c.gas;
        car->StepLogic();
        // Gas holds the stop off, and so does the brake of 0.2 that the abandoned status puts on.
        // A fixed car is stopped whatever its pedals are.
        EXPECT_EQ(car->moveSpeed == CVector(), c.stops);
        EXPECT_EQ(car->turnSpeed.z == 0.0f, c.stops);
    }
}

TEST_F(CarLogicTest, ADamagedEngineDrainsTheHealthTowardsTheFire)
{
    const struct
    {
        uint32_t engine;
        float health, after;
    } cases[] = {
        {226, 600.0f, 598.0f},
        {225, 600.0f, 600.0f},
        {226, 250.0f, 250.0f},
        {226, 251.0f, 249.0f},
    };
    // From an engine status of 226 on, each step takes 2 from a health above 250. The check comes
    // before the loss, so 251 becomes 249 while 250 stays; 225 loses nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << " " << c.health);
        NextCase();
        CCar* car = FloatingCar(STATUS_PHYSICS, CVector(0.0f, 0.0f, 5.0f));
        car->m_damageState.SetEngineStatus(c.engine);
        car->m_fHealth = c.health;
        car->StepLogic();
        EXPECT_EQ(car->m_fHealth, c.after);
    }
}

TEST_F(CarLogicTest, TheRemoteCarEndsRemoteControlByTheFireButtonOrTheToyCarInWater)
{
    const struct
    {
        const char* what;
        int32_t model;
        bool fire, inWater;
        bool ends;
    } cases[] = {
        {"driving", kCarModel, false, false, false},
        {"the fire button", kCarModel, true, false, true},
        {"a car in water", kCarModel, false, true, false},
        {"the toy car", kToyCarModel, false, false, false},
        {"the toy car in water", kToyCarModel, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        // The pad and the player's record are global and still hold the case before, with its
        // button and its ended remote control.
        CPad::ResetAll();
        gPlayers[FocusPlayerIndex].Clear();
        CCar* car = MakeCar(STATUS_PLAYER_REMOTE, CVector(0.0f, 0.0f, 5.0f), c.model);
        // Status, player record and the car's own mark together make it the player's remote car.
        // With the status alone, as in the table of statuses above, nothing happens.
        gPlayers[FocusPlayerIndex].remoteVehicle = car;
        car->m_bRemoteControlled = true;
        car->physicalFlags.isInWater = c.inWater;
        CPad::ForIndex(0)->NewState.FaceButton4 = c.fire ? 255 : 0;
        // The car was created as a mission vehicle, so ending the remote control takes one from
        // this count. It is read after the car exists.
        const int32_t missionCars = CTraffic::missionCount;
        car->StepLogic();
        EXPECT_EQ(gPlayers[FocusPlayerIndex].remoteEnded != 0, c.ends);
        EXPECT_EQ(car->flags.removeOnUpdate, c.ends);
        EXPECT_EQ(car->m_bRemoteControlled, !c.ends);
        // Until it is gone the car keeps its status: the next frames end nothing again.
        CPad::ForIndex(0)->OldState.FaceButton4 = 0;
        // The new state still holds the button while the old one is 0, so this looks like a fresh
        // press. The count below must have dropped by one, not by two.
        car->StepLogic();
        EXPECT_EQ(CTraffic::missionCount, missionCars - (c.ends ? 1 : 0));
    }
}

// ---- the occupants ---------------------------------------------------------------------------------

TEST_F(CarLogicTest, AnIgnitionBombCountsDownOncePerDriversArrival)
{
    CCar* car = MakeCar(STATUS_ABANDONED, CVector(0.0f, 0.0f, 5.0f));
    CPed* owner = Civilian(CVector(10.0f, 0.0f, 1.0f));
    car->m_nBombType = CCar::kBombIgnitionArmed;
    // The owner is kept apart from the driver so that the check of the culprit shows who is blamed
    // for the explosion.
    car->m_pBombOwner = owner;
    car->StepLogic();
    EXPECT_EQ(car->m_nBlowUpTimer, 0) << "no driver yet";

    car->SetDriver(Civilian());
    car->StepLogic();
    // The timer starts at 1000 and may already lose a frame's time within the same step, hence the
    // range instead of one value.
    EXPECT_GT(car->m_nBlowUpTimer, 900);
    EXPECT_LE(car->m_nBlowUpTimer, 1000);
    EXPECT_EQ(car->m_pBlowUpCulprit, owner);
    EXPECT_EQ(CountEvents(87), 1);

    // Clearing the timer by hand stops the explosion and shows whether another step with the same
    // driver would start it again.
    car->m_nBlowUpTimer = 0;
    car->StepLogic();
    EXPECT_EQ(car->m_nBlowUpTimer, 0) << "the same driver sets it off once";
    EXPECT_EQ(CountEvents(87), 1);

    car->RemoveDriver();
    // The step with an empty seat is needed: it is how the car notices that the driver has gone,
    // so that the next one counts as a new arrival.
    car->StepLogic();
    car->SetDriver(Civilian());
    car->StepLogic();
    EXPECT_GT(car->m_nBlowUpTimer, 900) << "the next driver again";
    EXPECT_EQ(CountEvents(87), 2);
}

TEST_F(CarLogicTest, TheOccupantsOfAStillOverturnedCarGetOut)
{
    // Two cars on their roofs (up points down), standing still.
    auto overturned = [this](const CVector& at) {
        CCar* car = MakeCar(STATUS_PHYSICS, at);
        car->physicalFlags.affectedByGravity = false;
        // Forward and up are both reversed while right stays as it is, which is half a turn about
        // the car's right axis and still a proper rotation.
        car->matrix.GetForward() = CVector(0.0f, -1.0f, 0.0f);
        car->matrix.GetUp() = CVector(0.0f, 0.0f, -1.0f);
        return car;
    };
    CCar* car = overturned(CVector(0.0f, 0.0f, 5.0f));
    CPed* driver = Civilian();
    CPed* passenger = Civilian();
    car->SetDriver(driver);
    ASSERT_TRUE(car->AddPassenger(passenger));
    // The peds are seated by hand, without the steps of getting in, so their mark of being in a
    // vehicle is set here as well.
    driver->m_bInVehicle = passenger->m_bInVehicle = 1;
    car->StepLogic();
    EXPECT_EQ(driver->m_nObjective, OBJ_LEAVE_VEHICLE);
    EXPECT_EQ(passenger->m_nObjective, OBJ_LEAVE_VEHICLE);

    CCar* missionCar = overturned(CVector(-30.0f, 0.0f, 5.0f));
    CPed* missionPed = Civilian();
    missionPed->m_nCreator = PED_CREATOR_MISSION;
    CPlayerPed* player = Player();
    missionCar->SetDriver(missionPed);
    // Driver and passenger are both exceptions here, a mission ped and the player, so one step
    // checks the two rules in both seats.
    ASSERT_TRUE(missionCar->AddPassenger(player));
    missionPed->m_bInVehicle = player->m_bInVehicle = 1;
    missionCar->StepLogic();
    EXPECT_NE(missionPed->m_nObjective, OBJ_LEAVE_VEHICLE) << "a mission ped stays";
    EXPECT_NE(player->m_nObjective, OBJ_LEAVE_VEHICLE) << "the player gets out by himself";

    // Moving, they stay put.
    CCar* rolling = MakeCar(STATUS_PHYSICS, CVector(30.0f, 0.0f, 5.0f));
    rolling->matrix.GetForward() = CVector(0.0f, -1.0f, 0.0f);
    rolling->matrix.GetUp() = CVector(0.0f, 0.0f, -1.0f);
    // The car is overturned like the others but slides at 0.5, so its speed alone keeps the driver
    // in.
    rolling->moveSpeed = CVector(0.5f, 0.0f, 0.0f);
    CPed* other = Civilian();
    rolling->SetDriver(other);
    other->m_bInVehicle = 1;
    rolling->StepLogic();
    EXPECT_NE(other->m_nObjective, OBJ_LEAVE_VEHICLE);
}

// ---- water ---------------------------------------------------------------------------------------

TEST_F(CarLogicTest, WheelsOnShallowWaterThrowUpSprayHeardEverySixteenthFrame)
{
    const struct
    {
        const char* what;
        uint8_t surface;
        float ratio;
        float speed;
        uint32_t frame;
        int sounds;
    } cases[] = {
        {"shallow water", 19, 0.5f, 0.3f, 32, 1},
        {"between the sounds", 19, 0.5f, 0.3f, 33, 0},
        {"the road", 0, 0.5f, 0.3f, 32, 0},
        {"a wheel in the air", 19, 1.0f, 0.3f, 32, 0},
        {"too slow", 19, 0.5f, 0.045f, 32, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        gEvents.clear();
        CCar* car = FloatingCar(STATUS_PHYSICS, CVector(0.0f, 0.0f, 5.0f));
        car->moveSpeed = CVector(c.speed, 0.0f, 0.0f);
        // The buoyancy code reads ratio and contact as the suspension left them. Only wheel 0 is
        // given them, and calling that code directly keeps the step from working them out anew.
        car->m_afSuspensionRatio[0] = c.ratio;
        car->m_aWheelContacts[0].point = CVector(-0.8f, 1.5f, 4.2f);
        car->m_aWheelContacts[0].surfaceB = c.surface;
        // The sound comes on frames that divide by 16: 32 does and 33 does not.
        CTimer::frameCounter = c.frame;
        car->ProcessBuoyancy();
        ASSERT_EQ(CountEvents(22), c.sounds);
        if (c.sounds > 0) {
            // At a speed of 0.3 the parameter is 2000 x 0.3 = 600.
            EXPECT_NEAR(gEvents[0].parameter, 2000.0f * c.speed, 1e-2f) << "by the speed of the spray";
        }
        // Spray from shallow water is not floating: the car is above any water level, so the flag
        // stays off in all rows.
        EXPECT_FALSE(car->flags.floats);
    }
}

TEST_F(CarLogicTest, InWaterALiftOfMoreThanHalfTheWeightSinksTheCarAndDrownsItsOccupants)
{
    Water();
    struct Case
    {
        float share;  // of the box under water: the lift ratio
        bool safe;    // m_bOccupantsSafeInWater
        bool sinks;
        bool passengerDrowns;
    };
    const Case cases[] = {
        {0.2f, false, false, false},
        {0.6f, false, true, true},
        {0.6f, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share << (c.safe ? " safe" : ""));
        NextCase();
        // The raft's 2-unit box: its bottom at the level less 2 x the share.
        CCar* car = MakeCar(STATUS_PHYSICS, CVector(32.0f, 32.0f, kWaterLevel + 1.0f - 2.0f * c.share), kRaftModel);
        // For a share of 0.6 the raft stands at 9.8 and its bottom at 8.8, so 1.2 of its 2 units
        // are under the level of 10.
        car->m_bOccupantsSafeInWater = c.safe;
        CPlayerPed* player = Player();
        CPed* passenger = Civilian();
        car->SetDriver(player);
        ASSERT_TRUE(car->AddPassenger(passenger));
        const float playerHealth = player->m_fHealth;
        const float passengerHealth = passenger->m_fHealth;
        car->moveSpeed = CVector(0.0f, 0.0f, -0.15f);
        car->ProcessBuoyancy();
        // Any lift makes the car float, even the share of 0.2. Sinking, which marks it and its
        // passenger as in water, needs more than half of the weight.
        EXPECT_TRUE(car->flags.floats);
        EXPECT_EQ(car->physicalFlags.isInWater, c.sinks);
        EXPECT_EQ(passenger->flags.floats, c.sinks);
        // The lift pushed up by the share x the weight, then the drag of (1 - 0.05 x ratio).
        const float drag = 1.0f - 0.05f * c.share;
        // For 0.2 this is (-0.15 + 0.0016) x 0.99 = -0.1469. For 0.6 it is (-0.15 + 0.0048) x 0.97
        // = -0.1408, which the limit for a sinking car holds at -0.1.
        const float z = (-0.15f + 0.008f * c.share) * drag;
        EXPECT_NEAR(car->moveSpeed.z, c.sinks ? std::max(z, -0.1f) : z, 1e-4f);
        EXPECT_EQ(player->m_fHealth, c.sinks ? playerHealth - 0.33f : playerHealth)
            << "the player always drowns, a third as fast";
        // The passenger loses 1 a step, unless the car keeps its occupants safe. That mark does
        // not help the player, whose loss of 0.33 is the same in both rows.
        EXPECT_EQ(passenger->m_fHealth, c.passengerDrowns ? passengerHealth - 1.0f : passengerHealth);
        EXPECT_EQ(CountEvents(144), 0) << "too slow to splash";
        // The occupants are taken out and the player's slot is emptied, since each case makes a
        // new player and the old car lives on until the tear-down.
        car->RemoveDriver();
        car->RemovePassenger(passenger);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }

    // Out of the water nothing floats.
    CCar* dry = MakeCar(STATUS_PHYSICS, CVector(32.0f, 32.0f, kWaterLevel + 5.0f), kRaftModel);
    // Both flags are set beforehand, as if the raft had just left the water. Its bottom is at 14,
    // 4 above the level, so the call has to clear them itself.
    dry->flags.floats = true;
    dry->physicalFlags.isInWater = true;
    dry->ProcessBuoyancy();
    EXPECT_FALSE(dry->flags.floats);
    EXPECT_FALSE(dry->physicalFlags.isInWater);
}

TEST_F(CarLogicTest, ACarFallingIntoWaterSplashesThenDropsAndOneBigSplashFollow)
{
    Water();
    // 0.4 of it under water: the lift does not sink it, but it slows the fall.
    CCar* car = MakeCar(STATUS_PHYSICS, CVector(32.0f, 32.0f, kWaterLevel + 0.2f), kRaftModel);
    // A fall of 0.5 is fast enough to splash, where the 0.15 of the test before was not.
    car->moveSpeed = CVector(0.0f, 0.0f, -0.5f);
    car->ProcessBuoyancy();
    EXPECT_EQ(EmittersOfKind(6), 1);
    EXPECT_EQ(car->moveSpeed.z, -0.2f) << "the water stops the fall";
    EXPECT_EQ(CountEvents(144), 1);

    // One pair of timers for every car: another car in the water brings the big splash.
    CCar* other = MakeCar(STATUS_PHYSICS, CVector(96.0f, 96.0f, kWaterLevel + 0.2f), kRaftModel);
    const uint32_t start = CTimer::timeInMilliseconds;
    CTimer::timeInMilliseconds = start + 100;
    // This raft is at rest and would not splash by itself, so what appears later can come only
    // from the timers the first car started.
    other->ProcessBuoyancy();
    EXPECT_EQ(EmittersOfKind(8), 0) << "not yet";
    // Nothing has come after 100 ms, and after 301 ms the big splash is there. The call at 400 ms
    // shows that the timer is used up.
    CTimer::timeInMilliseconds = start + 301;
    other->ProcessBuoyancy();
    ASSERT_EQ(EmittersOfKind(8), 1);
    // A new emitter goes to the head of the list, so the first entry is the big splash. It sits
    // half a unit above the water, at 10.5.
    EXPECT_NEAR(CParticleEmitter::activeList->matrix.GetPosition().z, kWaterLevel + 0.5f, 1e-4f);
    EXPECT_EQ(CParticleEmitter::activeList->scale, 6.5f);
    CTimer::timeInMilliseconds = start + 400;
    other->ProcessBuoyancy();
    EXPECT_EQ(EmittersOfKind(8), 1) << "once";
}

}  // namespace

// ---- the flying-cars and handling cheats -------------------------------------------------------

TEST_F(CarLogicTest, FlightModelZeroLiftsAMovingCarAndHighUpHoldsItBelowItsWeight)
{
    const struct
    {
        const char* what;
        CVector speed;
        float z;
        float speedZAfter;
    } cases[] = {
        // Level at 0.5: K = 0.25 x 0.25, lift 0.5 x 0.05 x K of the weight.
        {"level", CVector(0.0f, 0.5f, 0.0f), 50.0f, 0.0015625f},
        // Diving at 1 forward and 0.5 down: far more lift than the weight, unless above 100.
        {"diving low", CVector(0.0f, 1.0f, -0.5f), 50.0f, -0.5f + (3.5f * 0.5f / std::sqrt(1.25f) + 0.5f) * 0.05f * 1.25f},
        {"diving high", CVector(0.0f, 1.0f, -0.5f), 150.0f, -0.5f + 0.0072f},
        {"standing", CVector(), 50.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        CCar* car = FloatingCar(STATUS_PLAYER, CVector(0.0f, 0.0f, c.z));
        car->moveSpeed = c.speed;
        // The flight code is called directly with model 0, so springs, pedals and the rest of the
        // step have no part in the numbers.
        car->ProcessFlyingControl(0);
        EXPECT_NEAR(car->moveSpeed.z, c.speedZAfter, 1e-5f);
        // The lift acts on z alone and leaves the forward speed as it was.
        EXPECT_FLOAT_EQ(car->moveSpeed.y, c.speed.y);
    }
    // Faster than 1.5 a step is brought back to 1.5.
    NextCase();
    CCar* car = FloatingCar(STATUS_PLAYER, CVector(0.0f, 0.0f, 50.0f));
    car->moveSpeed = CVector(0.0f, 2.0f, 0.0f);
    car->ProcessFlyingControl(0);
    EXPECT_NEAR(car->moveSpeed.Magnitude(), 1.5f, 1e-5f);
}

TEST_F(CarLogicTest, TheFlyingCarsCheatFliesEveryMovingCarOfThePlayerTheRemoteOrTheAi)
{
    // The three-wheeler's id needs model data of its own before a car can take that number, and it
    // gets the same box as the plain car.
    VehicleModel(126, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
    const struct
    {
        const char* what;
        uint8_t status;
        int32_t model;
        bool cheat;
        bool flies;
    } cases[] = {
        {"the player's car", STATUS_PLAYER, kCarModel, true, true},
        {"without the cheat", STATUS_PLAYER, kCarModel, false, false},
        {"the remote car", STATUS_PLAYER_REMOTE, kCarModel, true, true},
        {"an AI car", STATUS_PHYSICS, kCarModel, true, true},
        {"a traffic car", STATUS_SIMPLE, kCarModel, true, false},
        {"the three-wheeler", STATUS_PLAYER, 126, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NextCase();
        CheatToggleFlags.flyingCars = c.cheat;
        CCar* car = FloatingCar(c.status, CVector(0.0f, 0.0f, 50.0f));
        // The id is changed after the car was built as the plain model, so only code that asks for
        // the id during the step sees the three-wheeler.
        car->modelIndex = static_cast<int16_t>(c.model);
        car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
        car->StepLogic();
        // Level flight at 0.5 lifts by about 0.0016 a step. 0.001 lies safely under that and
        // 0.0001 under anything a flying car would gain, and there is no gravity to hide the
        // difference.
        if (c.flies)
            EXPECT_GT(car->moveSpeed.z, 0.001f);
        else
            EXPECT_LT(std::fabs(car->moveSpeed.z), 1e-4f);
    }
}

TEST_F(CarLogicTest, UnderTheHandlingCheatTheHornMakesThePlayersCarJumpWithEveryWheelDown)
{
    const struct
    {
        const char* what;
        bool cheat;
        float speed;
        float ratio;  // of every wheel's spring
        bool jumps;
    } cases[] = {
        {"moving with every wheel down", true, 0.5f, 0.5f, true},
        {"without the cheat", false, 0.5f, 0.5f, false},
        {"too slow", true, 0.15f, 0.5f, false},
        {"a wheel in the air", true, 0.5f, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs twice, without and with the horn, and the two upward speeds are compared.
        // What springs and other forces add is the same in both runs and cancels out.
        float speedZ[2] = {};
        for (int horn = 0; horn < 2; horn++) {
            // The car of the first run has to leave the world, as the second one is put at the
            // very same place.
            NextCase();
            gEvents.clear();
            CheatToggleFlags.boostedCars = c.cheat;
            CCar* car = FloatingCar(STATUS_PLAYER, CVector(0.0f, 0.0f, 50.0f));
            car->moveSpeed = CVector(0.0f, c.speed, 0.0f);
            // Each wheel gets the same ratio: 0.5 is a spring pressed in, and 1.0 a wheel hanging
            // free, which forbids the jump.
            for (float& ratio : car->m_afSuspensionRatio)
                ratio = c.ratio;
            CPad& pad = *CPad::ForIndex(0);
            // Old state 0 and new state 255 make a press that begins in this frame, and the left
            // stick's button serves as the horn.
            pad.OldState.LeftStickPress = 0;
            pad.NewState.LeftStickPress = horn ? 255 : 0;
            car->StepLogic();
            speedZ[horn] = car->moveSpeed.z;
            if (horn) {
                EXPECT_EQ(CountEvents(18), c.jumps ? 1 : 0);
            }
        }
        // The pad is global, and the horn of the last run would otherwise still be held in the
        // next case.
        CPad::ResetAll();
        // A push of 0.4 of the mass lifts it by 0.4 a step.
        EXPECT_NEAR(speedZ[1] - speedZ[0], c.jumps ? 0.4f : 0.0f, 1e-3f);
    }
}
