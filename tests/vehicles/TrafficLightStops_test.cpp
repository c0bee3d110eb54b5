// The stop tests of AI cars at traffic lights and raised bridges, on a hand-laid road: the light's
// phase and kind, the junction end of the road, the window before the light and the previous
// road of a physics car.
#include <gtest/gtest.h>

#include "core/Timer.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/TrafficLights.h"

namespace {

class TrafficLightStopsTest : public test::RoadWorld
{
protected:
    void SetUp() override
    {
        RoadWorld::SetUp();
        if (HasFatalFailure())
            return;
        test::RoadGraph graph;
        a = graph.Node(CVector(-40.0f, 0.0f, 0.0f));
        b = graph.Node(CVector(-20.0f, 0.0f, 0.0f));
        c = graph.Node(CVector(20.0f, 0.0f, 0.0f));
        d = graph.Node(CVector(40.0f, 0.0f, 0.0f));
        graph.Two(a, b, 1);
        graph.Two(b, c, 1);  // its middle at the origin, its direction -x
        graph.Two(c, d, 1);
        Lay(graph);
    }
    int a = 0, b = 0, c = 0, d = 0;
};

TEST_F(TrafficLightStopsTest, TheLightsPhasesRunOneCycle)
{
    const struct
    {
        uint32_t t;
        int32_t phase1, phase2;
    } phases[] = {{0, 0, 2}, {4999, 0, 2}, {5000, 1, 2}, {6000, 2, 0}, {10999, 2, 0}, {11000, 2, 1},
                  {12000, 2, 2}, {16383, 2, 2}, {16384, 0, 2}, {16384 * 7 + 5500, 1, 2}};
    for (const auto& p : phases) {
        CTimer::timeInMilliseconds = p.t;
        EXPECT_EQ(CTrafficLights::GetCarPhase1(), p.phase1) << p.t;
        EXPECT_EQ(CTrafficLights::GetCarPhase2(), p.phase2) << p.t;
    }
}

TEST_F(TrafficLightStopsTest, ACarStopsInTheWindowBeforeALightThatIsNotGreen)
{
    // Kind 1 lights at c's end of b-c (its record keeps b, so the light marks the other end).
    CRoadLink& road = CPathGraph::sRoadLinks[mGraph.Record(b, c)];
    struct Case
    {
        const char* what;
        uint8_t light;
        uint32_t time;
        float x;  // the car's place along b-c; the light's record is at 0
        bool anyPhase;
        uint8_t status;
        bool onPrevious;  // b-c is the car's previous road, not its next
        bool stops;
    };
    const Case cases[] = {
        {"amber, 7.9 before", CRoadLink::kLightNotJunctionEnd | 1, 5500, -7.9f, false, STATUS_SIMPLE, false, true},
        {"amber, 8.0 before", CRoadLink::kLightNotJunctionEnd | 1, 5500, -8.0f, false, STATUS_SIMPLE, false, false},
        {"past the light", CRoadLink::kLightNotJunctionEnd | 1, 5500, 0.5f, false, STATUS_SIMPLE, false, false},
        {"green", CRoadLink::kLightNotJunctionEnd | 1, 1000, -4.0f, false, STATUS_SIMPLE, false, false},
        {"green, any phase", CRoadLink::kLightNotJunctionEnd | 1, 1000, -4.0f, true, STATUS_SIMPLE, false, true},
        {"kind 2 red", CRoadLink::kLightNotJunctionEnd | 2, 1000, -4.0f, false, STATUS_SIMPLE, false, true},
        {"the light at the other end", 1, 5500, -4.0f, false, STATUS_SIMPLE, false, false},
        {"no light", 0, 5500, -4.0f, true, STATUS_SIMPLE, false, false},
        {"behind a simple car", CRoadLink::kLightNotJunctionEnd | 1, 5500, -4.0f, false, STATUS_SIMPLE, true, false},
        {"behind a physics car", CRoadLink::kLightNotJunctionEnd | 1, 5500, -4.0f, false, STATUS_PHYSICS, true, true},
        {"behind a physics car, 6.0 back", CRoadLink::kLightNotJunctionEnd | 1, 5500, -6.0f, false, STATUS_PHYSICS,
         true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        road.trafficLight = k.light;
        CTimer::timeInMilliseconds = k.time;
        CCar* car = MakeCar(CVector(k.x, 0.0f, 0.5f), -1.5708f, k.status);
        if (k.onPrevious) {
            PutOn(car, c, d, c);  // round d and back: b-c lies behind
            car->m_autoDriver.m_nFromNode = c;
            car->m_autoDriver.m_nFromLink = mGraph.Record(b, c);
            car->m_autoDriver.m_nFromLinkDir = CAutoDriver::LinkDirection(b, c);
        } else {
            PutOn(car, a, b, c);
        }
        EXPECT_EQ(CTrafficLights::ShouldCarStopForLight(car, k.anyPhase), k.stops);
    }
}

TEST_F(TrafficLightStopsTest, ACarStopsBeforeARoadThatIsSwitchedOff)
{
    CCar* car = MakeCar(CVector(-30.0f, 0.0f, 0.5f), -1.5708f);
    PutOn(car, a, b, c);
    EXPECT_FALSE(CTrafficLights::ShouldCarStopForBridge(car));
    CPathGraph::sRoadLinks[mGraph.Record(b, c)].switchFlags = CRoadLink::kRoadSwitchedOff;
    EXPECT_TRUE(CTrafficLights::ShouldCarStopForBridge(car));
    CPathGraph::sRoadLinks[mGraph.Record(a, b)].switchFlags = CRoadLink::kRoadSwitchedOff;
    EXPECT_FALSE(CTrafficLights::ShouldCarStopForBridge(car)) << "already on it";
}

}  // namespace
