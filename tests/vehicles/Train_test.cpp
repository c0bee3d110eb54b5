// The trains: the tracks read (shifted to their sides, their stations and the profile), the
// carriages made, the trains' distances from the clock (half and quarter cycles apart, the first
// track held while the camera is away from it), the halt at a station with the doors opening and
// closing, the rumble, the track cleared ahead, the seats, and the same matrices at the same time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Pad.h"
#include "support/TraceCapture.h"
#include "vehicles/AirWorld.h"

namespace {

// Inside the first track's area (and beside its loop).
const CVector kCameraAtFirstTrack(900.0f, -200.0f, 0.0f);

class TrainTest : public test::AirWorld
{
protected:
    void SetUp() override
    {
        AirWorld::SetUp();
        // Two 8-point loops: the first 2755 long round a point in its area, the second 4286.
        WritePath("tracks.dat", test::CirclePath(900.0f, -200.0f, 0.0f, 450.0f, 8));
        WritePath("tracks2.dat", test::CirclePath(-2000.0f, 0.0f, 0.0f, 700.0f, 8));
        test::AirLinksSeen::Get().camera = kCameraAtFirstTrack;
    }
    static void StepAll()
    {
        for (CTrain* train : VehiclesOf<CTrain>(VEHICLE_KIND_TRAIN))
            train->StepLogic();
    }
    // The clock at `now` and the distances from it; then sixteen frames, so that the far
    // carriages (which step on one frame in sixteen) step too.
    static void Run(uint32_t now)
    {
        SetTime(now);
        CTrain::UpdateTrackDistances();
        for (int frame = 0; frame < 16; frame++) {
            CTimer::frameCounter++;
            StepAll();
        }
    }
    // The carriages of a train of a track.
    static std::vector<CTrain*> Carriages(uint8_t track, int16_t train)
    {
        std::vector<CTrain*> found;
        for (CTrain* carriage : VehiclesOf<CTrain>(VEHICLE_KIND_TRAIN))
            if (carriage->m_nTrackId == track && carriage->m_nTrainNumber == train)
                found.push_back(carriage);
        return found;
    }
    // The game ms (of the first train) at which the profile's time is `t`.
    static uint32_t FirstTrackMs(float t)
    {
        return static_cast<uint32_t>(t * static_cast<float>(CTrain::kFirstTrackCycle) / CTrain::tracks[0].cycleTime);
    }
};

TEST_F(TrainTest, TheTracksAreShiftedToTheirSidesAndGetTheirStationsProfile)
{
    CTrain::InitTrains();
    const CTrain::Track& first = CTrain::tracks[0];
    const CTrain::Track& second = CTrain::tracks[1];
    ASSERT_EQ(first.count, 8);
    ASSERT_EQ(second.count, 8);
    // The loops run anticlockwise: the first track lies 0.9 to the right of its line (outside the
    // circle), the second 0.9 to the left (inside); with no ground below, 0.2 up.
    const CVector firstPoint(first.points[0].x, first.points[0].y, first.points[0].z);
    const CVector secondPoint(second.points[0].x, second.points[0].y, second.points[0].z);
    const CVector recorded = test::CirclePath(900.0f, -200.0f, 0.0f, 450.0f, 8)[0];
    const CVector next = test::CirclePath(900.0f, -200.0f, 0.0f, 450.0f, 8)[1];
    CVector right = CrossProduct(next - recorded, CVector(0.0f, 0.0f, 1.0f));
    right.Normalise();
    EXPECT_NEAR((firstPoint - (recorded + right * 0.9f + CVector(0.0f, 0.0f, 0.2f))).Magnitude(), 0.0f, 1e-3f);
    EXPECT_GT((secondPoint - CVector(-2000.0f, 0.0f, 0.0f)).Magnitude(), 0.0f);
    EXPECT_LT(std::hypot(secondPoint.x + 2000.0f, secondPoint.y), 700.0f);
    EXPECT_FLOAT_EQ(first.points[0].distance, 0.0f);
    EXPECT_GT(first.total, 2521.0f);

    // Per station: run, brake 40 before it, stand 25, pull away; then run on to the end.
    ASSERT_EQ(first.stageCount, 4 * 3 + 2);
    ASSERT_EQ(second.stageCount, 4 * 4 + 2);
    EXPECT_EQ(first.stages[2].kind, CSpeedStage::kHold);
    EXPECT_FLOAT_EQ(first.stages[2].startDistance, 873.0f);
    EXPECT_NEAR(first.stages[1].startTime, 833.0f / 15.0f, 1e-3f);
    EXPECT_NEAR(first.stages[3].startTime - first.stages[2].startTime, 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(first.stages[12].startDistance, 2521.0f);
    EXPECT_NEAR(first.cycleTime, first.stages[12].startTime + (first.total - 2521.0f) / 15.0f, 1e-3f);

    // Five carriages on the first track (trains of three and two), eight on the second.
    EXPECT_EQ(Carriages(0, 0).size(), 3u);
    EXPECT_EQ(Carriages(0, 1).size(), 2u);
    for (int16_t train = 0; train < 4; train++)
        EXPECT_EQ(Carriages(1, train).size(), 2u) << train;
    const std::vector<CTrain*> three = Carriages(0, 0);
    EXPECT_EQ(three[0]->m_bFrontCarriage, 1);
    EXPECT_EQ(three[2]->m_bRearCarriage, 1);
    EXPECT_FLOAT_EQ(three[2]->m_fCarriageOffset, 40.0f);
}

TEST_F(TrainTest, AStationPastTheEndOfItsTrackIsDropped)
{
    WritePath("tracks.dat", test::CirclePath(900.0f, -200.0f, 0.0f, 180.0f, 8));  // 1102 long
    test::TraceCapture traces;
    CTrain::InitTrains();
    const CTrain::Track& first = CTrain::tracks[0];
    EXPECT_EQ(first.stationCount, 1);
    EXPECT_EQ(first.stageCount, 4 + 2);
    int dropped = 0;  // 1522 and 2481
    for (const std::string& line : traces.Traces())
        dropped += line.rfind("Station at ", 0) == 0;
    EXPECT_EQ(dropped, 2);
    for (uint32_t t = 0; t < CTrain::kFirstTrackCycle; t += 4096)
        Run(t);
    for (CTrain* carriage : Carriages(0, 0))
        EXPECT_LT(std::hypot(carriage->matrix.position.x - 900.0f, carriage->matrix.position.y + 200.0f), 185.0f);
}

TEST_F(TrainTest, TrainsOfATrackRunHalfOrAQuarterCycleApartAndTheFirstWaitsForTheCamera)
{
    CTrain::InitTrains();
    const CTrain::Track& first = CTrain::tracks[0];
    const CTrain::Track& second = CTrain::tracks[1];
    for (uint32_t t : {0u, 12345u, 70000u, 131071u}) {
        SCOPED_TRACE(t);
        Run(t + CTrain::kTrainSpacing);
        const float firstAhead = first.distance[0];
        const float secondAhead[3] = {second.distance[0], 0.0f, 0.0f};
        Run(t + 2 * CTrain::kTrainSpacing);
        const float secondAhead2 = second.distance[0];
        Run(t + 3 * CTrain::kTrainSpacing);
        const float secondAhead3 = second.distance[0];
        Run(t);
        EXPECT_FLOAT_EQ(first.distance[1], firstAhead);
        EXPECT_FLOAT_EQ(second.distance[1], secondAhead[0]);
        EXPECT_FLOAT_EQ(second.distance[2], secondAhead2);
        EXPECT_FLOAT_EQ(second.distance[3], secondAhead3);
    }
    // Away from the first track's area its trains keep their distances; the second's move on.
    test::AirLinksSeen::Get().camera = CVector(100.0f, 0.0f, 0.0f);
    const float held = first.distance[0];
    const float moving = second.distance[0];
    Run(CTimer::timeInMilliseconds + 5000);
    EXPECT_FLOAT_EQ(first.distance[0], held);
    EXPECT_NE(second.distance[0], moving);
}

// At a station's halt the train's speed is 0: every carriage stands (status 7) and opens its
// doors over a second; the doors close only once the train moves again.
TEST_F(TrainTest, AtAStationTheCarriagesStandOpenTheirDoorsAndCloseThemOnlyWhenTheyMoveOff)
{
    CTrain::InitTrains();
    const CTrain::Track& first = CTrain::tracks[0];
    const float halt = first.stages[2].startTime;
    const float leave = first.stages[3].startTime;
    const std::vector<CTrain*> train = Carriages(0, 0);
    for (CTrain* carriage : train)
        carriage->audioEntity = 7;
    const auto heard = [](int32_t event) {
        int n = 0;
        for (const test::AirLinksSeen::Event& e : test::AirLinksSeen::Get().events)
            n += e.event == event && e.handle == 7;
        return n;
    };

    Run(FirstTrackMs(halt - 2.0f));
    for (CTrain* carriage : train) {
        EXPECT_EQ(carriage->status, STATUS_TRAIN_MOVING);
        EXPECT_EQ(carriage->m_nDoorState, CTrain::kDoorsClosed);
    }
    const uint32_t stop = FirstTrackMs(halt + 0.5f);
    Run(stop);

    for (CTrain* carriage : train) {
        EXPECT_EQ(carriage->status, STATUS_TRAIN_NOT_MOVING);
        EXPECT_EQ(carriage->m_bAtStation, 1);
        EXPECT_EQ(carriage->m_nDoorState, CTrain::kDoorsOpening);
        EXPECT_FLOAT_EQ(carriage->m_fStepSpeed, 0.0f);
    }
    EXPECT_EQ(heard(24), 3);
    // Fully open counts from 0.5 short of the open position on.
    Run(stop + 250);
    EXPECT_FALSE(train[0]->AreDoorsFullyOpen());
    EXPECT_NEAR(train[0]->m_aDoors[0].m_fPosition, 0.2f, 1e-4f);
    EXPECT_NEAR(train[0]->m_aDoors[1].m_fPosition, -0.2f, 1e-4f);
    Run(stop + 1000);
    for (CTrain* carriage : train) {
        EXPECT_EQ(carriage->m_nDoorState, CTrain::kDoorsOpen);
        EXPECT_TRUE(carriage->AreDoorsFullyOpen());
    }
    // Still standing: open.
    Run(FirstTrackMs(leave - 0.5f));
    EXPECT_EQ(train[1]->m_nDoorState, CTrain::kDoorsOpen);
    EXPECT_EQ(heard(25), 0);
    // Moving off: they close over a second, and the doors' records follow.
    const uint32_t off = FirstTrackMs(leave + 0.5f);
    Run(off);
    EXPECT_EQ(train[1]->status, STATUS_TRAIN_MOVING);
    EXPECT_EQ(train[1]->m_nDoorState, CTrain::kDoorsClosing);
    EXPECT_EQ(heard(25), 3);
    Run(off + 1000);
    EXPECT_EQ(train[1]->m_nDoorState, CTrain::kDoorsClosed);
    EXPECT_TRUE(train[1]->m_aDoors[0].IsClosed());
    EXPECT_FALSE(train[1]->AreDoorsFullyOpen());
}

TEST_F(TrainTest, OnlyTheCarriageTwentyBehindRumblesAndTheFrontClearsTheTrackAhead)
{
    CTrain::InitTrains();
    CTrain* front = Carriages(0, 0)[0];
    // The train runs between stations: a ped on the track just ahead of its front is made to
    // test its collisions even at rest; one well above it is not.
    Run(FirstTrackMs(20.0f));
    ASSERT_EQ(front->status, STATUS_TRAIN_MOVING);
    const CVector ahead = front->matrix.position + front->matrix.forward * 1.0f;
    CPed* onTrack = Civilian(ahead);
    CPed* above = Civilian(ahead + CVector(0.0f, 0.0f, 3.0f));
    CWorld::AddEntity(onTrack);
    CWorld::AddEntity(above);
    onTrack->physicalFlags.forceFinalCollisionTest = false;
    above->physicalFlags.forceFinalCollisionTest = false;
    Run(CTimer::timeInMilliseconds + 20);
    EXPECT_TRUE(onTrack->physicalFlags.forceFinalCollisionTest);
    EXPECT_FALSE(above->physicalFlags.forceFinalCollisionTest);
    CWorld::RemoveEntity(onTrack);
    CWorld::RemoveEntity(above);

    // The rumble: only a moving carriage at 20 behind its train's front, near the camera.
    CPadLinks pads;
    pads.mayVibrate = [] { return true; };
    pads.getCameraPosition = [] { return test::AirLinksSeen::Get().camera; };
    CPad::SetLinks(pads);
    int rumbling = 0;
    for (CTrain* carriage : VehiclesOf<CTrain>(VEHICLE_KIND_TRAIN)) {
        SCOPED_TRACE(carriage->m_nCarriageIndex);
        CPad::ForIndex(0)->ShakeDuration = 0;
        test::AirLinksSeen::Get().camera = carriage->matrix.position;
        carriage->m_nFar = 0;
        carriage->StepLogic();
        const bool shakes = CPad::ForIndex(0)->ShakeDuration > 0;
        if (carriage->m_fStepSpeed > 0.0001f) {
            EXPECT_EQ(shakes, carriage->m_fCarriageOffset == 20.0f);
            rumbling += shakes;
        } else {
            EXPECT_FALSE(shakes);
        }
    }
    EXPECT_GE(rumbling, 2);  // both trains of the first track are between stations
    CPad::ResetAll();
    CPad::SetLinks(CPadLinks{});
}

TEST_F(TrainTest, ABoardingPedTakesTheSeatOfItsDoorOrTheFirstFreeOneOfFive)
{
    CTrain::InitTrains();
    CTrain* carriage = Carriages(0, 0)[1];
    // Rebuilding its model keeps the carriage's five seats.
    carriage->AssignModel(CTrain::kTrainModel);
    EXPECT_EQ(carriage->m_nMaxPassengers, CTrain::kSeats);
    struct Case
    {
        int32_t door;
        int32_t seat;  // -1: not seated
    };
    const Case cases[] = {{2, 2}, {2, 0}, {4, 4}, {3, 3}, {3, 1}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        CPed* ped = Civilian();
        ped->m_nVehicleDoor = c.door;
        const uint8_t count = carriage->m_nPassengerCount;
        EXPECT_EQ(carriage->AddPassenger(ped), c.seat >= 0);
        if (c.seat >= 0) {
            EXPECT_EQ(carriage->m_apPassengers[c.seat], ped);
            EXPECT_EQ(carriage->m_nPassengerCount, count + 1);
        } else {
            EXPECT_EQ(carriage->m_nPassengerCount, count);
        }
    }
    // The peds go before the carriage: it forgets them.
    for (CPed*& ped : carriage->m_apPassengers)
        ped = nullptr;
    carriage->m_nPassengerCount = 0;
}

TEST_F(TrainTest, TheSameGameTimeGivesTheSameMatrices)
{
    CTrain::InitTrains();
    const std::vector<CTrain*> carriages = VehiclesOf<CTrain>(VEHICLE_KIND_TRAIN);
    ASSERT_EQ(carriages.size(), 13u);
    Run(77777);
    std::vector<CMatrix> first;
    for (CTrain* carriage : carriages)
        first.push_back(carriage->matrix);
    for (uint32_t t : {200000u, 3u, 150000u})
        Run(t);
    Run(77777);
    for (size_t i = 0; i < carriages.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((carriages[i]->matrix.position - first[i].position).Magnitude(), 0.0f, 1e-3f);
        EXPECT_NEAR((carriages[i]->matrix.forward - first[i].forward).Magnitude(), 0.0f, 1e-4f);
    }
}

}  // namespace
