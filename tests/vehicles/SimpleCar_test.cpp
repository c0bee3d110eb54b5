// Simple cars on a hand-laid road over the ped world's floor: the rail speed rising and falling,
// a car held at a red light that goes on from where it stopped, waiting, stepping on to the next
// curve, and the placing on the ground (the stored triangles, a lifting bridge re-probed, the
// heights kept over nothing, the axes).
#include <gtest/gtest.h>

#include <cmath>

#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"
#include "world/Building.h"

namespace {

constexpr int32_t kBridgeModel = 731;

class SimpleCarTest : public test::RoadWorld
{
protected:
    void SetUp() override
    {
        RoadWorld::SetUp();
        if (HasFatalFailure())
            return;
        CWellKnownModels::Init();
        const Cross k = LayCross(1);
        w2 = k.w2;
        w = k.w;
        j = k.j;
        n = k.n;
    }
    void TearDown() override
    {
        CWellKnownModels::Shutdown();
        RoadWorld::TearDown();
    }

    // A cruising simple car at the start of the curve from W2-W to W-J, at the rail speed.
    CCar* CruisingCar(float rail, int8_t cruise)
    {
        CCar* car = MakeCar(CVector(-32.5f, -2.5f, kRideHeight), -1.5708f, STATUS_SIMPLE);
        PutOn(car, w2, w, j);
        CAutoDriver& driver = car->m_autoDriver;
        driver.m_nMission = MISSION_CRUISE;
        driver.m_nCruiseSpeed = cruise;
        driver.m_fRailSpeed = rail;
        CTraffic::SetRailSpeed(driver, rail);
        return car;
    }

    // One frame of 20 ms.
    static void Frame(CCar* car)
    {
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds += 20;
        CVehicleAI::DriveSimpleCar(car);
    }

    int w2 = 0, w = 0, j = 0, n = 0;
};

TEST_F(SimpleCarTest, TheRailSpeedBrakesTenTimesFasterThanItSpeedsUp)
{
    struct Case
    {
        float rail;
        int8_t cruise;
        float step;
        float expected;
    };
    const Case cases[] = {
        {10.0f, 5, 1.0f, 9.5f},    // braking: 0.5 a step unit
        {10.0f, 5, 2.0f, 9.0f},
        {5.2f, 5, 1.0f, 5.0f},     // down to the speed allowed, no lower
        {5.0f, 10, 1.0f, 5.05f},   // speeding up: 0.05 a step unit
        {5.0f, 10, 2.0f, 5.1f},
        {9.98f, 10, 1.0f, 10.0f},  // up to the speed allowed, no higher
        {7.0f, 7, 1.0f, 7.0f},
        {0.09f, 0, 1.0f, 0.01f},   // below 0.1 a car stops at once (at the least rail speed)
        {0.1f, 0, 1.0f, 0.01f},    // at 0.1 it brakes to 0 as well
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rail << " towards " << int(c.cruise) << " step " << c.step);
        CCar* car = CruisingCar(c.rail, c.cruise);
        CTimer::timeStep = c.step;
        CVehicleAI::UpdateRailSpeed(car);
        EXPECT_NEAR(car->m_autoDriver.m_fRailSpeed, c.expected, 1e-5f);
    }
    CTimer::timeStep = 1.0f;
    // The share of the curve covered stays as the speed changes.
    CCar* car = CruisingCar(10.0f, 5);
    CTimer::timeInMilliseconds += 600;
    const float before = float(CTraffic::CurveTimeSpent(car->m_autoDriver)) / float(car->m_autoDriver.m_nCurveDuration);
    CVehicleAI::UpdateRailSpeed(car);
    EXPECT_NEAR(float(CTraffic::CurveTimeSpent(car->m_autoDriver)) / float(car->m_autoDriver.m_nCurveDuration), before,
                0.002f);
}

TEST_F(SimpleCarTest, ACarHeldAtARedLightGoesOnFromWhereItStopped)
{
    // Lights of kind 2 at J's end of W-J (red for the first 6000 ms of every cycle, and kNow
    // lies 1696 ms into one).
    CRoadLink& light = CPathGraph::sRoadLinks[mGraph.Record(w, j)];
    light.trafficLight = CRoadLink::kLightNotJunctionEnd | 2;
    CCar* car = CruisingCar(10.0f, 10);
    const CAutoDriver& driver = car->m_autoDriver;
    int frames = 0;
    while (driver.m_fRailSpeed > 0.01f && frames < 200) {
        Frame(car);
        frames++;
    }
    ASSERT_LT(frames, 200) << "the car stops";
    EXPECT_EQ(driver.m_nAtNode, w) << "before the junction";
    const CVector stopped = car->matrix.position;
    EXPECT_GT(stopped.x, -18.0f - 1.5f);
    EXPECT_LT(stopped.x, -10.0f);
    for (int i = 0; i < 100; i++) {
        Frame(car);
        EXPECT_EQ(driver.m_nBlockedSince, CTimer::timeInMilliseconds) << "waiting at a light is not being blocked";
    }
    // Two seconds at the least rail speed, 0.01 a second.
    EXPECT_NEAR((car->matrix.position - stopped).Magnitude(), 0.0f, 0.05f) << "two seconds at the light";
    EXPECT_NEAR(car->moveSpeed.Magnitude(), 0.0f, 1e-3f);

    light.trafficLight = 0;  // green
    Frame(car);
    EXPECT_LT((car->matrix.position - stopped).Magnitude(), 0.05f) << "it goes on from the same point";
    for (int i = 1; i < 150; i++)
        Frame(car);
    EXPECT_EQ(driver.m_nFromNode, w) << "onto the curve round the junction";
    EXPECT_EQ(driver.m_nAtNode, j);
    EXPECT_NEAR(driver.m_fRailSpeed, 0.01f + 150 * 0.05f, 1e-3f);
}

TEST_F(SimpleCarTest, AWaitingCarStandsUntilItsWaitEndsAndAFinishedCurveStepsOn)
{
    CCar* car = CruisingCar(10.0f, 10);
    CAutoDriver& driver = car->m_autoDriver;
    CTimer::timeInMilliseconds += 500;
    car->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
    driver.m_nTempAction = TEMPACT_WAIT;
    driver.m_nTempActionEnd = CTimer::timeInMilliseconds + 30;
    const CVector at = car->matrix.position;
    Frame(car);
    EXPECT_EQ(car->moveSpeed, CVector());
    EXPECT_EQ(car->matrix.position, at);
    EXPECT_EQ(driver.m_fRailSpeed, 0.01f);
    EXPECT_EQ(driver.m_nTempAction, TEMPACT_WAIT);
    const float share = float(CTraffic::CurveTimeSpent(driver)) / float(driver.m_nCurveDuration);
    Frame(car);
    EXPECT_EQ(driver.m_nTempAction, TEMPACT_NONE);
    EXPECT_EQ(driver.m_nLastMovedTime, CTimer::timeInMilliseconds);
    EXPECT_NEAR(float(CTraffic::CurveTimeSpent(driver)) / float(driver.m_nCurveDuration), share, 0.001f);

    // Past the curve's end the car steps on, keeping the time it overran.
    CCar* other = CruisingCar(10.0f, 10);
    CAutoDriver& next = other->m_autoDriver;
    const uint32_t start = next.m_nCurveStartTime;
    const int32_t duration = next.m_nCurveDuration;
    CTimer::timeInMilliseconds = start + uint32_t(duration) + 15;
    CVehicleAI::DriveSimpleCar(other);
    EXPECT_EQ(next.m_nAtNode, j);
    EXPECT_EQ(next.m_nFromNode, w);
    EXPECT_EQ(next.m_nCurveStartTime, start + uint32_t(duration));
    // It stands at the start of the new curve, facing along W-J, moving at the rail speed.
    EXPECT_NEAR(other->moveSpeed.Magnitude() * 60.0f, 10.0f, 0.5f);
    EXPECT_GT(other->matrix.forward.x, 0.99f);

    // A car on a route that has run out drives straight on to its destination.
    CCar* routed = CruisingCar(10.0f, 10);
    routed->m_autoDriver.m_nMission = MISSION_GOTO_ROUTE;
    routed->m_autoDriver.m_vecDestination = CVector(0.0f, 500.0f, 0.0f);
    CPathGraph::sNodes[n].group = 99;  // nothing joins the destination's node to the car's
    CTimer::timeInMilliseconds = routed->m_autoDriver.m_nCurveStartTime + uint32_t(routed->m_autoDriver.m_nCurveDuration);
    CVehicleAI::DriveSimpleCar(routed);
    EXPECT_EQ(routed->m_autoDriver.m_nMission, MISSION_GOTO_DIRECT);
}

TEST_F(SimpleCarTest, ASimpleCarIsSetOnTheGroundBelowItsFrontAndRear)
{
    // The floor at 0; a lifting bridge piece at 1.0 further east, and nothing beyond 300.
    DeclareFloorModel(kBridgeModel, 20.0f);
    CBuilding* bridge = Keep(Add(new CBuilding(), kBridgeModel, CVector(200.0f, 0.0f, 1.0f)));
    CWellKnownModels::MatchName("bridge_liftsec", kBridgeModel);

    struct Case
    {
        const char* what;
        CVector car, front;
        float groundZ;
        bool storedValid;
        const CEntity* ground;
    };
    const Case cases[] = {
        {"on the floor", CVector(0.0f, 0.0f, kRideHeight), CVector(0.0f, 2.0f, 0.0f), 0.0f, true, mFloor},
        {"on the bridge, probed again next frame", CVector(200.0f, 0.0f, 1.0f + kRideHeight),
         CVector(200.0f, 2.0f, 0.0f), 1.0f, false, bridge},
        {"over nothing: the last heights", CVector(400.0f, 0.0f, 7.5f), CVector(400.0f, 2.0f, 0.0f), 7.0f, false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = MakeCar(c.car);
        car->m_fFrontGroundZ = car->m_fRearGroundZ = 7.0f;
        car->m_pGroundEntity = nullptr;
        for (int frame = 0; frame < 2; frame++) {
            CVehicleAI::PlaceSimpleCarOnRoad(car, c.front);
            EXPECT_NEAR(car->m_fFrontGroundZ, c.groundZ, 1e-4f);
            EXPECT_NEAR(car->m_fRearGroundZ, c.groundZ, 1e-4f);
            EXPECT_NEAR(car->matrix.position.z, c.groundZ + kRideHeight, 1e-4f);
            EXPECT_EQ(car->m_aStoredGround[0].valid, c.storedValid);
            EXPECT_EQ(car->m_aStoredGround[1].valid, c.storedValid);
            EXPECT_EQ(car->m_pGroundEntity, c.ground);
        }
        // The rear 3.0 behind the front, the car between them.
        EXPECT_NEAR(car->matrix.position.x, c.front.x, 1e-4f);
        EXPECT_NEAR(car->matrix.position.y, c.front.y - 1.5f, 1e-4f);
    }

    // A stored triangle answers without a probe: one above the floor lifts the car.
    CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight));
    CStoredGroundTriangle& stored = car->m_aStoredGround[0];
    stored.vertices[0] = CVector(-10.0f, -10.0f, 0.6f);
    stored.vertices[1] = CVector(10.0f, -10.0f, 0.6f);
    stored.vertices[2] = CVector(0.0f, 20.0f, 0.6f);
    stored.valid = true;
    CVehicleAI::PlaceSimpleCarOnRoad(car, CVector(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(car->m_fFrontGroundZ, 0.6f, 1e-4f);
    EXPECT_NEAR(car->m_fRearGroundZ, 0.0f, 1e-4f);
    // Pitched up at the front by arctan(0.6 / 3).
    const float pitch = std::atan(0.2f);
    EXPECT_NEAR(car->matrix.forward.z, std::sin(pitch), 1e-4f);
    EXPECT_NEAR(car->matrix.forward.y, std::cos(pitch), 1e-4f);
    EXPECT_NEAR(car->matrix.right.x, 1.0f, 1e-4f);
    EXPECT_NEAR(car->matrix.up.z, std::cos(pitch), 1e-4f);
    EXPECT_NEAR(car->matrix.up.y, -std::sin(pitch), 1e-4f);
    EXPECT_NEAR(car->matrix.position.z, 0.3f + kRideHeight, 1e-4f);
}

TEST_F(SimpleCarTest, TheRearFollowsTheFrontRoundACornerAndKeepsItsAxesWhenTheFrontLandsOnIt)
{
    CCar* car = MakeCar(CVector(0.0f, 0.0f, kRideHeight));  // facing +y: the old rear at (0, -1.5)
    CVehicleAI::PlaceSimpleCarOnRoad(car, CVector(3.0f, -1.5f, 0.0f));
    // Straight east of the old rear: the car now faces +x.
    EXPECT_NEAR(car->matrix.forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(car->matrix.forward.y, 0.0f, 1e-4f);
    EXPECT_NEAR(car->matrix.right.y, -1.0f, 1e-4f);
    EXPECT_NEAR(car->matrix.position.x, 1.5f, 1e-4f);
    EXPECT_NEAR(car->matrix.position.y, -1.5f, 1e-4f);

    // The front onto the old rear point: the axes stay, the car moves back.
    const CVector rear = car->matrix.position - 1.5f * car->matrix.forward;
    CVehicleAI::PlaceSimpleCarOnRoad(car, CVector(rear.x, rear.y, 0.0f));
    EXPECT_NEAR(car->matrix.forward.x, 1.0f, 1e-4f);
    EXPECT_NEAR(car->matrix.position.x, rear.x - 1.5f, 1e-4f);
    EXPECT_FALSE(std::isnan(car->matrix.position.y));
}

}  // namespace
