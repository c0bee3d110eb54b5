// The aircraft: the flight path files (their distances, and the bad files refused), the airport
// path put on the ground with its take-off and landing, the clock-driven distances and speed
// profile, the pitch at take-off and landing, the touch-down sound, the far flag, rockets against
// light aircraft and airliners, the scripts' two aircraft arriving and shot down, and the same
// matrices at the same game time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/TraceCapture.h"
#include "vehicles/AirWorld.h"

namespace {

constexpr uint32_t kCycle = CPlane::kLoopCycle;

class PlaneTest : public test::AirWorld
{
protected:
    // The four paths: an airport loop 100 up (its ground, if any, a test gives it), a light
    // aircraft circle, and the two open script paths.
    void WriteFourPaths()
    {
        WritePath("flight.dat", test::CirclePath(0.0f, 0.0f, 100.0f, 2000.0f, 16));
        WritePath("flight2.dat", test::CirclePath(0.0f, 0.0f, 120.0f, 600.0f, 8));
        WritePath("flight3.dat", {{3000.0f, 0.0f, 200.0f}, {1000.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 10.0f}});
        WritePath("flight4.dat", {{0.0f, 0.0f, 10.0f}, {0.0f, 2000.0f, 200.0f}});
    }
    // An airport: a runway floor from x 200 to 1800 at z 0, and a circuit whose points below it
    // lie on it: ground from the start to 790, air from 1600 (the take-off) to the landing at
    // 8610, ground again to the end at 9400.
    void WriteAirport()
    {
        constexpr int32_t kRunwayModel = 701;
        DeclareFloorModel(kRunwayModel, 800.0f);
        Keep(Add(new CBuilding(), kRunwayModel, CVector(1000.0f, 0.0f, 0.0f)));
        WritePath("flight.dat", {{1000, 0, -1}, {1790, 0, -1}, {2600, 0, 60}, {2600, 1500, 150}, {-600, 1500, 150},
                                 {-600, 0, 60}, {210, 0, -1}});
    }
    static void StepAll()
    {
        for (CPlane* plane : VehiclesOf<CPlane>(VEHICLE_KIND_PLANE))
            plane->StepLogic();
    }
    // The clock at `now`, the distances from it, every aircraft stepped.
    static void Fly(uint32_t now)
    {
        SetTime(now);
        CPlane::UpdatePathDistances();
        StepAll();
    }
};

TEST_F(PlaneTest, APathGetsTheHorizontalRunningDistancesAndALoopAlsoTheWayBack)
{
    WritePath("square.dat", {{0, 0, 5}, {100, 0, 50}, {100, 100, 5}, {0, 100, 5}});
    int32_t count = 0;
    float total = 0.0f;
    CFlightPathPoint* loop = CPlane::LoadFlightPath("data\\paths\\square.dat", count, total, true);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(count, 4);
    EXPECT_FLOAT_EQ(total, 400.0f);
    for (int k = 0; k < 4; k++)
        EXPECT_FLOAT_EQ(loop[k].distance, 100.0f * k) << k;
    delete[] loop;
    CFlightPathPoint* open = CPlane::LoadFlightPath("data\\paths\\square.dat", count, total, false);
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(total, 300.0f);
    EXPECT_FLOAT_EQ(open[3].distance, 300.0f);
    delete[] open;
}

// Both readers refuse the same bad files, so that path runs nothing; a good file of any length and
// with any line ends is read whole.
TEST_F(PlaneTest, BadPathFilesAreRefusedAndTheirPathRunsNothing)
{
    const std::vector<CVector> eight = test::CirclePath(0.0f, 0.0f, 0.0f, 50.0f, 8);
    std::string crlf = test::WritePathFileText(eight);
    for (size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.insert(at, "\r");
    std::vector<CVector> many;
    for (int i = 0; i < 3000; i++)
        many.emplace_back(1234.56789f + static_cast<float>(i % 7), -2345.6789f + static_cast<float>(i), 12.345678f);
    const std::vector<CVector> longLoop = test::CirclePath(0.0f, 0.0f, 0.0f, 5000.0f, 32768);
    struct Case
    {
        const char* what;
        std::string text;  // empty: no file at all
        const char* trace;
        int32_t points;       // read, 0 when refused
        int32_t trackPoints;  // read as a track, where that differs (-1: the same)
    };
    const Case cases[] = {
        {"no file", "", "Failed to load", 0, -1},
        {"an empty file", " ", "no point count", 0, -1},
        {"no count", test::WritePathFileText("eight", eight), "no point count", 0, -1},
        {"a count of 1", test::WritePathFileText("1", eight), "a point count out of range", 0, -1},
        {"a negative count", test::WritePathFileText("-8", eight), "a point count out of range", 0, -1},
        {"a count above the lines", test::WritePathFileText("9", eight), "fewer point lines than its count", 0, -1},
        {"a count beyond 32 bits", test::WritePathFileText("99999999999", eight), "a point count out of range", 0, -1},
        {"a count above 32767", test::WritePathFileText(longLoop), "a point count out of range", 32768, 0},
        {"a point that is no number", "2\n0 0 0\nnan 0 0\n", "a point beyond the world", 0, -1},
        {"a point beyond the world", "2\n0 0 0\n1e30 0 0\n", "a point beyond the world", 0, -1},
        {"line ends of two bytes", crlf, nullptr, 8, -1},
        {"missing numbers read as 0", "3\n1 2 3\n4 5\n\n", nullptr, 3, -1},
        {"a file above 55000 bytes", test::WritePathFileText(many), nullptr, 3000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(mFolder.Path("data/paths/flight2.dat").c_str());
        std::remove(mFolder.Path("data/paths/tracks2.dat").c_str());
        if (!c.text.empty()) {
            WritePathText("flight2.dat", c.text);
            WritePathText("tracks2.dat", c.text);
        }
        test::TraceCapture traces;
        int32_t count = -5;
        float total = -5.0f;
        CFlightPathPoint* points = CPlane::LoadFlightPath("data\\paths\\flight2.dat", count, total, true);
        CTrain::Track track;
        const float stations[] = {55.0f};
        CTrain::LoadTrack("data\\paths\\tracks2.dat", track, 1, stations, 0.9f);
        // A flight path may hold more points than a track.
        const int32_t flightPoints = c.points;
        const int32_t trackPoints = c.trackPoints < 0 ? c.points : c.trackPoints;
        EXPECT_EQ(count, flightPoints);
        EXPECT_EQ(points != nullptr, flightPoints > 0);
        EXPECT_EQ(track.count, trackPoints);
        EXPECT_EQ(track.points != nullptr, trackPoints > 0);
        if (c.points == 3000) {
            EXPECT_FLOAT_EQ(points[2999].y, -2345.6789f + 2999.0f);
        }
        if (c.points == 3) {
            EXPECT_FLOAT_EQ(points[1].z, 0.0f);
            EXPECT_FLOAT_EQ(points[2].x, 0.0f);
        }
        if (c.trace) {
            bool traced = false;
            for (const std::string& line : traces.Traces())
                traced = traced || line.find(c.trace) != std::string::npos;
            EXPECT_TRUE(traced);
        }
        delete[] points;
        delete[] track.points;
    }

    // Refused files create no aircraft and move nothing.
    std::remove(mFolder.Path("data/paths/flight2.dat").c_str());
    WritePathText("flight.dat", "1\n0 0 0\n");
    CPlane::InitPlanes();
    EXPECT_TRUE(VehiclesOf<CPlane>(VEHICLE_KIND_PLANE).empty());
    CPlane::CreateIncomingCesna();
    EXPECT_EQ(CPlane::incoming.plane, nullptr);
    EXPECT_FALSE(CPlane::IncomingCesnaArrived());
    Fly(5000);
}

// The airport path's points under a building go up onto it; where the path leaves the ground is
// the take-off distance, where it meets it again the landing distance. A path that never
// changes keeps -1 for both, and its airliners still fly.
TEST_F(PlaneTest, TheAirportPathFindsItsGroundTakeOffAndLanding)
{
    WriteAirport();
    CPlane::InitPlanes();
    const CPlane::FlightPath& path = CPlane::paths[CPlane::PATH_AIRPORT];
    ASSERT_EQ(path.count, 7);
    const uint8_t ground[] = {1, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 7; k++) {
        EXPECT_EQ(path.points[k].onGround, ground[k]) << k;
        EXPECT_FLOAT_EQ(path.points[k].z, ground[k] ? 0.0f : path.points[k].z) << k;
    }
    EXPECT_FLOAT_EQ(path.points[3].z, 150.0f);
    EXPECT_FLOAT_EQ(CPlane::takeOffDistance, 1600.0f);
    EXPECT_FLOAT_EQ(CPlane::landingDistance, 8610.0f);
    EXPECT_FLOAT_EQ(path.total, 9400.0f);
    // The profile: taxi at 5 to 600 before the take-off, 50 in the air, back to 5 600 after the
    // landing; the cycle ends when the taxi reaches the end.
    const CSpeedStage* stage = CPlane::airportStages;
    EXPECT_FLOAT_EQ(stage[1].startTime, 1000.0f * 0.2f);
    EXPECT_FLOAT_EQ(stage[1].startDistance, 1000.0f);
    EXPECT_FLOAT_EQ(stage[3].startDistance, 8610.0f);
    EXPECT_NEAR(CPlane::airportCycleTime, 200.0f + 21.818182f + 7010.0f * 0.02f + 21.818182f + 190.0f * 0.2f, 1e-3f);
    EXPECT_EQ(VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kAirlinerModel).size(), 3u);
    CPlane::FreeFlightPaths();
    RemoveAllVehicles();

    WritePath("flight.dat", test::CirclePath(0.0f, 0.0f, 100.0f, 2000.0f, 16));
    CPlane::InitPlanes();
    EXPECT_FLOAT_EQ(CPlane::takeOffDistance, -1.0f);
    EXPECT_FLOAT_EQ(CPlane::landingDistance, -1.0f);
    // The profile built from -1 runs its distances past the path's end; the flight wraps them.
    for (uint32_t t = 0; t < kCycle; t += 16384)
        Fly(t);
    for (CPlane* plane : VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kAirlinerModel))
        EXPECT_NEAR(plane->matrix.position.Magnitude(), 2000.0f, 300.0f);
}

TEST_F(PlaneTest, AProfileStageStartsAfterItsStartTimeAndTheDistanceFollowsItsKind)
{
    const CSpeedStage stages[] = {
        {CSpeedStage::kConstantSpeed, 0.0f, 0.0f, 5.0f, 0.0f},
        {CSpeedStage::kConstantAcceleration, 10.0f, 50.0f, 5.0f, 1.0f},
        {CSpeedStage::kHold, 20.0f, 200.0f, 0.0f, 0.0f},
        {CSpeedStage::kHold, 30.0f, 0.0f, 0.0f, 0.0f},
    };
    struct Case
    {
        float t, distance, speed;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 10.0f},     {10.0f, 50.0f, 10.0f},  // exactly at a stage's start: still the stage before
        {12.0f, 64.0f, 18.0f},   {20.0f, 200.0f, 50.0f}, {25.0f, 200.0f, 0.0f},
        {40.0f, 200.0f, 0.0f},  // past the end: the last stage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        float distance = -1.0f, speed = -1.0f;
        pathpoints::Evaluate(stages, 4, c.t, 2.0f, distance, speed);
        EXPECT_FLOAT_EQ(distance, c.distance);
        EXPECT_FLOAT_EQ(speed, c.speed);
    }
}

// The pitch term lifts the nose: 1 at the take-off distance, falling to 0 at 100 past it and 70
// before it; the landing window (200 before, 70 after) wins where both apply.
TEST_F(PlaneTest, TheNoseRisesAtTakeOffAndLandingAndTheLandingWindowWins)
{
    WritePath("flight.dat", {{0, 0, 100}, {4000, 0, 100}});  // a flat line there and back
    CPlane::InitPlanes();
    CPlane* airliner = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kAirlinerModel)[0];
    struct Case
    {
        float takeOff, landing, distance;
        float pitch;
    };
    const Case cases[] = {
        // The take-off window alone.
        {1000.0f, 5000.0f, 500.0f, 0.0f}, {1000.0f, 5000.0f, 930.0f, 0.0f}, {1000.0f, 5000.0f, 965.0f, 0.5f},
        {1000.0f, 5000.0f, 1000.0f, 1.0f}, {1000.0f, 5000.0f, 1050.0f, 0.5f}, {1000.0f, 5000.0f, 1100.0f, 0.0f},
        // The landing window alone.
        {0.0f, 1150.0f, 1000.0f, 0.25f}, {0.0f, 1150.0f, 1185.0f, 0.5f}, {0.0f, 1150.0f, 1220.0f, 0.0f},
        // Both: the take-off window would give 0.4 and 0.
        {1000.0f, 1150.0f, 1060.0f, 0.55f}, {1000.0f, 1150.0f, 1100.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        CPlane::takeOffDistance = c.takeOff;
        CPlane::landingDistance = c.landing;
        CPlane::airportDistance[airliner->m_nPathSlot] = c.distance;
        CPlane::airportPreviousDistance[airliner->m_nPathSlot] = c.distance;
        airliner->StepLogic();
        const float lift = 0.4f * c.pitch;
        EXPECT_NEAR(airliner->matrix.forward.z, lift / std::sqrt(1.0f + lift * lift), 1e-4f);
    }
}

TEST_F(PlaneTest, EachAirlinerSoundsItsTouchDownOncePerCycleAndTheyNeverShareAPlace)
{
    WriteAirport();
    CPlane::InitPlanes();
    const std::vector<CPlane*> airliners = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kAirlinerModel);
    ASSERT_EQ(airliners.size(), 3u);
    for (size_t i = 0; i < airliners.size(); i++)
        airliners[i]->audioEntity = 100 + static_cast<int32_t>(i);
    for (uint32_t t = 1000; t <= kCycle + 1000; t += 250) {
        Fly(t);
        for (size_t i = 0; i < airliners.size(); i++)
            for (size_t j = i + 1; j < airliners.size(); j++)
                EXPECT_GT((airliners[i]->matrix.position - airliners[j]->matrix.position).Magnitude(), 1.0f) << t;
    }
    int perAirliner[3] = {};
    for (const test::AirLinksSeen::Event& e : test::AirLinksSeen::Get().events)
        if (e.event == 28)
            perAirliner[e.handle - 100]++;
    for (int n : perAirliner)
        EXPECT_EQ(n, 1);
}

TEST_F(PlaneTest, AnAircraftExactlyThreeHundredFromTheCameraCountsAsFar)
{
    WritePath("flight2.dat", {{0, 0, 100}, {1000, 0, 100}});
    CPlane::InitPlanes();
    CPlane* light = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kLightAircraftModel)[0];
    // Its distance 500: its point ahead (B) lies 20 on, at x 510.
    CPlane::loopDistance[light->m_nPathSlot] = 500.0f;
    test::AirLinksSeen::Get().camera = CVector(510.0f, 299.9f, -500.0f);
    light->StepLogic();
    EXPECT_EQ(light->m_nFar, 0);
    test::AirLinksSeen::Get().camera = CVector(510.0f, 300.0f, 100.0f);
    light->StepLogic();
    EXPECT_EQ(light->m_nFar, 1);
    // A far light aircraft steps only on every eighth frame, by its random value.
    CPlane::loopDistance[light->m_nPathSlot] = 700.0f;
    int moved = 0;
    for (int frame = 0; frame < 16; frame++) {
        CTimer::frameCounter++;
        const CVector before = light->matrix.position;
        light->StepLogic();
        moved += (light->matrix.position - before).Magnitude() > 1.0f;
    }
    EXPECT_EQ(moved, 1);
}

TEST_F(PlaneTest, ARocketNearALightAircraftBringsItDownButNotAnAirliner)
{
    WriteFourPaths();
    CPlane::InitPlanes();
    Fly(40000);
    CPlane* airliner = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kAirlinerModel)[0];
    CPlane* light = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kLightAircraftModel)[1];
    EXPECT_FALSE(CPlane::TestProjectileAgainstPlanes(airliner->matrix.position));
    EXPECT_FALSE(CPlane::TestProjectileAgainstPlanes(light->matrix.position + CVector(5.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(CPlane::TestProjectileAgainstPlanes(light->matrix.position + CVector(4.9f, 0.0f, 0.0f)));
    EXPECT_TRUE(light->m_bDestroyed);
    EXPECT_EQ(light->m_nDestructionFrame, CTimer::frameCounter);
    // Hit once: the same rocket again finds nothing left to hit.
    EXPECT_FALSE(CPlane::TestProjectileAgainstPlanes(light->matrix.position));
    // It burns at 30 frames and goes at 62 with a white flash.
    for (int frame = 1; frame <= 62; frame++) {
        Fly(40000 + 20 * frame);
        EXPECT_EQ(light->flags.isBurnt, frame >= 30) << frame;
        EXPECT_EQ(light->flags.removeOnUpdate, frame >= 62) << frame;
    }
    EXPECT_EQ(test::AirLinksSeen::Get().flashes, 1);
}

TEST_F(PlaneTest, TheScriptsAircraftArriveOrAreShotDownAndReplaceOneAnother)
{
    WriteFourPaths();
    CPlane::InitPlanes();
    SetTime(10000);
    CPlane::CreateIncomingCesna();
    CPlane* first = CPlane::incoming.plane;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_bIncoming);
    // Created again while it flies: the new one replaces it.
    CPlane::CreateIncomingCesna();
    CPlane* incoming = CPlane::incoming.plane;
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(VehiclesOf<CPlane>(VEHICLE_KIND_PLANE, CPlane::kLightAircraftModel).size(), 4u);

    // It reports arrived 128072 ms after its creation, although its path takes 131072.
    Fly(10000 + 128071);
    EXPECT_FALSE(CPlane::IncomingCesnaArrived());
    CVector at(1.0f, 2.0f, 3.0f);
    CPlane::GetIncomingCesnaPosition(at);
    EXPECT_EQ(at.x, incoming->matrix.position.x);
    Fly(10000 + 128072);
    EXPECT_TRUE(CPlane::IncomingCesnaArrived());
    EXPECT_TRUE(incoming->flags.removeOnUpdate);
    EXPECT_EQ(CPlane::incoming.plane, nullptr);

    // The drop-off aircraft shot down: its state at the white flash, and its pointer forgotten.
    CPlane::CreateDropOffCesna();
    CPlane* dropOff = CPlane::dropOff.plane;
    ASSERT_NE(dropOff, nullptr);
    Fly(200000);
    ASSERT_TRUE(CPlane::TestProjectileAgainstPlanes(dropOff->matrix.position));
    for (int frame = 1; frame < 62; frame++)
        Fly(200000 + 20 * frame);
    EXPECT_FALSE(CPlane::DropOffCesnaDestroyed());
    Fly(200000 + 20 * 62);
    EXPECT_TRUE(CPlane::DropOffCesnaDestroyed());
    EXPECT_EQ(CPlane::dropOff.plane, nullptr);
    // Deleting an aircraft clears the pointer that names it.
    CPlane::CreateIncomingCesna();
    CPlane* again = CPlane::incoming.plane;
    ASSERT_NE(again, nullptr);
    CWorld::RemoveEntity(again);
    delete again;
    EXPECT_EQ(CPlane::incoming.plane, nullptr);
}

TEST_F(PlaneTest, TheSameGameTimeGivesTheSameMatrices)
{
    WriteFourPaths();
    CPlane::InitPlanes();
    CPlane::CreateDropOffCesna();
    const std::vector<CPlane*> planes = VehiclesOf<CPlane>(VEHICLE_KIND_PLANE);
    ASSERT_EQ(planes.size(), 7u);
    // Far aircraft step on one frame in eight: eight frames at each time step every one.
    const auto flyAll = [](uint32_t now) {
        for (int frame = 0; frame < 8; frame++)
            Fly(now);
    };
    flyAll(123456);
    std::vector<CMatrix> first;
    for (CPlane* plane : planes)
        first.push_back(plane->matrix);
    for (uint32_t t : {300000u, 9999u, 500000u})
        flyAll(t);
    flyAll(123456);
    for (size_t i = 0; i < planes.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((planes[i]->matrix.position - first[i].position).Magnitude(), 0.0f, 1e-3f);
        EXPECT_NEAR((planes[i]->matrix.forward - first[i].forward).Magnitude(), 0.0f, 1e-4f);
        EXPECT_NEAR((planes[i]->matrix.right - first[i].right).Magnitude(), 0.0f, 1e-4f);
    }
}

}  // namespace
