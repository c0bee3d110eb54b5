// The traffic lights beyond the cars' stop tests: the pedestrians' phase, the light's kind by the
// way it faces, the marking of the road-link records and crossings near the lights of the map,
// and what a light registers to be drawn (coronas by their ids, point light, lamp effects and the
// pedestrians' signal) on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Timer.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/WellKnownModels.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/SpecialEffects.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "support/TraceCapture.h"
#include "vehicles/RoadWorld.h"
#include "vehicles/TrafficLights.h"
#include "world/Dummy.h"

namespace {

constexpr float kPi = 3.14159265f;

// A light whose forward axis makes `degrees` with +x (counter-clockwise), upright, at the point.
CMatrix Facing(float degrees, const CVector& at)
{
    CMatrix m;
    m.SetRotateZ(degrees * kPi / 180.0f - kPi * 0.5f);  // heading 0 faces +y
    m.position = at;
    return m;
}

CVector CameraForward = CVector(0.0f, -1.0f, 0.0f);

class TrafficLightsTest : public test::RoadWorld
{
protected:
    static constexpr int32_t kLightModel = 740;
    static constexpr int32_t kShortLightModel = 741;  // five lamps only

    void SetUp() override
    {
        RoadWorld::SetUp();
        if (HasFatalFailure())
            return;
        CWellKnownModels::Init();
        // Six lamps: x 0.3, y -0.2 (back) .. 0.2 (front), z 0 (green), 0.5 (amber), 1 (red).
        const float z[3] = {0.0f, 0.5f, 1.0f};
        for (int i = 0; i < 6; i++) {
            mLamps[i].type = EFFECT_LIGHT;
            mLamps[i].position = CVector(0.3f, i < 3 ? 0.2f : -0.2f, z[i % 3]);
        }
        for (int32_t model : {kLightModel, kShortLightModel}) {
            DeclareBoxModel(model, CVector(-0.5f, -0.5f, -3.0f), CVector(0.5f, 0.5f, 3.0f));
            for (int i = 0; i < (model == kLightModel ? 6 : 5); i++)
                CModelInfoStore::GetModelInfo(model)->Add2dEffect(&mLamps[i]);
        }
        CWellKnownModels::MatchName("trafficlight1", kLightModel);
        TheCamera.Init();
        TheCamera.matrix.SetScale(1.0f);
        CameraForward = CVector(0.0f, -1.0f, 0.0f);
        CTrafficLinks links;
        links.getCameraForward = [] { return CameraForward; };
        CTraffic::SetLinks(links);
        CCoronas::Init();
        CSpecialEffects::Init();
        CPointLights::ClearLights();
        CTimeCycle::lightBrightness = 1.0f;
        CTimeCycle::lightCoronaSize = 2.0f;
        CTimeCycle::trafficLightGlow = 1.0f;
        CClock::gameHours = 12;
    }
    void TearDown() override
    {
        for (CDummy* light : mLights) {
            CWorld::RemoveEntity(light);
            delete light;
        }
        CPointLights::ClearLights();
        CSpecialEffects::Init();
        CSpecialEffects::Shutdown();
        CCoronas::Shutdown();
        CTraffic::SetLinks(CTrafficLinks{});
        TheCamera.Init();
        CTimeCycle::Shutdown();
        CWeather::Shutdown();
        CClock::Shutdown();
        CWellKnownModels::Shutdown();
        RoadWorld::TearDown();
    }
    CDummy* Light(const CMatrix& placed, int32_t model = kLightModel)
    {
        auto* light = new CDummy();
        light->AssignModelOnly(model);
        light->matrix = placed;
        CWorld::AddEntity(light);
        mLights.push_back(light);
        return light;
    }
    static const CRegisteredCorona* Corona(EffectId id)
    {
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == id)
                return &corona;
        return nullptr;
    }
    static int Coronas()
    {
        int n = 0;
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            n += corona.id != 0;
        return n;
    }

    C2dEffect mLamps[6];
    std::vector<CDummy*> mLights;
};

TEST_F(TrafficLightsTest, ThePedestriansWalkWhileBothRoadsAreRed)
{
    const struct
    {
        uint32_t t;
        int32_t phase;
    } phases[] = {{0, 2}, {11999, 2}, {12000, 0}, {15383, 0}, {15384, 1}, {16383, 1}, {16384, 2},
                  {16384 * 3 + 12500, 0}};
    for (const auto& p : phases) {
        CTimer::timeInMilliseconds = p.t;
        EXPECT_EQ(CTrafficLights::GetPedestrianPhase(), p.phase) << p.t;
        if (p.phase != CTrafficLights::kRed) {
            EXPECT_EQ(CTrafficLights::GetCarPhase1(), CTrafficLights::kRed) << p.t;
            EXPECT_EQ(CTrafficLights::GetCarPhase2(), CTrafficLights::kRed) << p.t;
        }
    }
}

TEST_F(TrafficLightsTest, ALightsKindFollowsTheWayItFaces)
{
    // By h, the angle of the forward axis from +x counter-clockwise in degrees, +x itself 360.
    const struct
    {
        float h;
        int32_t kind;
    } kinds[] = {{90.0f, 1}, {360.0f, 2}, {59.0f, 2}, {61.0f, 1}, {149.0f, 1}, {151.0f, 2}, {180.0f, 2},
                 {239.0f, 2}, {241.0f, 1}, {270.0f, 1}, {329.0f, 1}, {331.0f, 2}, {1.0f, 2}};
    for (const auto& k : kinds) {
        CDummy light;
        light.matrix = Facing(k.h, CVector());
        EXPECT_EQ(CTrafficLights::GetLightKind(&light), k.kind) << k.h;
    }
}

TEST_F(TrafficLightsTest, TheLightsMarkTheRoadsBesideThemAndTheirCrossings)
{
    // Two junctions: J1 (node 0) with its road to A1 passing 5 to the left of the first light,
    // which faces +y (kind 1); J2 (node 5) with its road from A2 (node 4, the record's node, so
    // not the junction end) 5 to the left of the second light, which faces +x (kind 2).
    test::RoadGraph graph;
    const int j1 = graph.Node(CVector(-5.0f, 10.0f, 0.0f));
    const int a1 = graph.Node(CVector(-5.0f, -8.0f, 0.0f));
    const int b1 = graph.Node(CVector(-5.0f, 30.0f, 0.0f));
    const int c1 = graph.Node(CVector(20.0f, 10.0f, 0.0f));
    const int a2 = graph.Node(CVector(200.0f, -10.0f, 0.0f));
    const int j2 = graph.Node(CVector(200.0f, 20.0f, 0.0f));
    const int b2 = graph.Node(CVector(230.0f, 20.0f, 0.0f));
    const int c2 = graph.Node(CVector(200.0f, 50.0f, 0.0f));
    for (const int end : {a1, b1, c1})
        graph.Two(j1, end, 1);
    graph.Two(a2, j2, 1);
    graph.Two(j2, b2, 1);
    graph.Two(j2, c2, 1);
    Lay(graph);
    const int32_t roads = CPathGraph::sNumRoadLinks;
    // A record beside the first light that no link uses.
    CRoadLink& unused = CPathGraph::sRoadLinks[roads];
    unused = CRoadLink{};
    unused.x = -5.0f;
    unused.y = 2.0f;
    CPathGraph::sNumRoadLinks = roads + 1;
    // Footpaths: a crossing from P1 near the first light, one far from it (both ends 40 away), and
    // a plain link from P1.
    const int32_t firstPed = CPathGraph::sNumNodes;
    const CVector peds[] = {{-3.0f, 5.0f, 0.0f}, {-3.0f, -30.0f, 0.0f}, {30.0f, 10.0f, 0.0f}, {30.0f, -10.0f, 0.0f}};
    const struct
    {
        int from, to;
        uint8_t flags;
    } pedLinks[] = {{0, 1, CPathGraph::kLinkCrossing}, {0, 2, 0}, {2, 3, CPathGraph::kLinkCrossing}};
    for (int i = 0; i < 4; i++) {
        CPathNode& node = CPathGraph::sNodes[firstPed + i];
        node = CPathNode{};
        node.position = peds[i];
        node.flags = 1;
        node.firstLink = int16_t(CPathGraph::sNumLinks);
        for (const auto& l : pedLinks) {
            if (l.from != i)
                continue;
            CPathGraph::sLinkTargets[CPathGraph::sNumLinks] = int16_t(firstPed + l.to);
            CPathGraph::sLinkFlags[CPathGraph::sNumLinks] = l.flags;
            CPathGraph::sNumLinks++;
            node.linkCount++;
        }
    }
    CPathGraph::sNumNodes += 4;
    CPathGraph::sNumPedNodes = 4;

    Light(Facing(90.0f, CVector(0.0f, 0.0f, 2.0f)));
    Light(Facing(360.0f, CVector(200.0f, 0.0f, 2.0f)));
    CTrafficLights::MarkLightNodes();

    const int32_t nearFirst = mGraph.Record(j1, a1);
    const int32_t nearSecond = mGraph.Record(a2, j2);
    EXPECT_EQ(CPathGraph::sRoadLinks[nearFirst].trafficLight, 1) << "its node is the junction end";
    EXPECT_EQ(CPathGraph::sRoadLinks[nearSecond].trafficLight, CRoadLink::kLightNotJunctionEnd | 2);
    for (int32_t k = 0; k < roads; k++) {
        if (k != nearFirst && k != nearSecond) {
            EXPECT_EQ(CPathGraph::sRoadLinks[k].trafficLight, 0) << k;
        }
    }
    EXPECT_EQ(unused.trafficLight, 0) << "no road to stop on";
    const int16_t p1 = CPathGraph::sNodes[firstPed].firstLink;
    const int16_t p3 = CPathGraph::sNodes[firstPed + 2].firstLink;
    EXPECT_EQ(CPathGraph::sLinkFlags[p1], CPathGraph::kLinkCrossing | CPathGraph::kLinkCrossingLights);
    EXPECT_EQ(CPathGraph::sLinkFlags[p1 + 1], 0) << "not a crossing";
    EXPECT_EQ(CPathGraph::sLinkFlags[p3], CPathGraph::kLinkCrossing) << "too far from the light";

    // A light 15 or more above the road marks nothing of it.
    CPathGraph::sRoadLinks[nearFirst].trafficLight = 0;
    mLights[0]->matrix.position.z = 15.5f;
    CTrafficLights::MarkLightNodes();
    EXPECT_EQ(CPathGraph::sRoadLinks[nearFirst].trafficLight, 0);
}

TEST_F(TrafficLightsTest, ALightShowsTheLampOfItsPhase)
{
    // The first light faces +y (kind 1) at (0, 5, 0); its lamps' front face is at y 5.2, the
    // back at 4.8; the camera looks along -y, against it, so the front face's corona shows.
    struct Case
    {
        const char* what;
        uint32_t t;
        uint8_t hour;
        float fog;
        CVector cameraForward;
        int32_t phase;
        bool front;
        bool pointLight;
    };
    const Case cases[] = {
        {"green at noon", 1000, 12, 0.0f, CVector(0.0f, -1.0f, 0.0f), 0, true, false},
        {"amber at 20:00", 5500, 20, 0.0f, CVector(0.0f, -1.0f, 0.0f), 1, true, true},
        {"red at 05:00", 7000, 5, 0.0f, CVector(0.0f, -1.0f, 0.0f), 2, true, true},
        {"red in fog", 7000, 12, 0.06f, CVector(0.0f, -1.0f, 0.0f), 2, true, true},
        {"red in a little fog", 7000, 12, 0.05f, CVector(0.0f, -1.0f, 0.0f), 2, true, false},
        {"seen from behind", 1000, 12, 0.0f, CVector(0.0f, 1.0f, 0.0f), 0, false, false},
    };
    const uint8_t colours[3][3] = {{0, 255, 0}, {255, 128, 0}, {255, 0, 0}};
    const float heights[3] = {0.0f, 0.5f, 1.0f};
    CDummy* light = Light(Facing(90.0f, CVector(0.0f, 5.0f, 0.0f)));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCoronas::Init();
        CSpecialEffects::Init();
        CPointLights::ClearLights();
        CTimer::timeInMilliseconds = 16384 * 10 + k.t;
        CClock::gameHours = k.hour;
        CWeather::fogAmount = k.fog;
        CameraForward = k.cameraForward;
        CTrafficLights::DisplayLight(light);

        const EffectId id = EffectIdOf(light, uintptr_t(k.phase) + (k.front ? 0 : 3));
        const CRegisteredCorona* corona = Corona(id);
        ASSERT_NE(corona, nullptr);
        EXPECT_EQ(Coronas(), 1);
        // Facing +y the light's right axis is +x: lamp x 0.3 lies at world x 0.3, lamp y along +y.
        EXPECT_NEAR(corona->position.x, 0.3f, 1e-4f);
        EXPECT_NEAR(corona->position.y, k.front ? 5.2f : 4.8f, 1e-4f);
        EXPECT_NEAR(corona->position.z, heights[k.phase], 1e-4f);
        EXPECT_EQ(corona->red, uint8_t(colours[k.phase][0] * 0.7f));
        EXPECT_EQ(corona->green, uint8_t(colours[k.phase][1] * 0.7f));
        EXPECT_EQ(corona->blue, uint8_t(colours[k.phase][2] * 0.7f));
        EXPECT_FLOAT_EQ(corona->size, 3.5f);
        EXPECT_EQ(corona->farClip, 50.0f);

        ASSERT_EQ(CPointLights::numLights, k.pointLight ? 1 : 0);
        if (k.pointLight) {
            const CPointLight& point = CPointLights::lights[0];
            EXPECT_NEAR(point.position.y, 5.2f, 1e-4f) << "at the front face";
            EXPECT_EQ(point.radius, 8.0f);
        }
        ASSERT_EQ(CSpecialEffects::numLights, 2);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(CSpecialEffects::lights[i].type, k.phase + 1);
            EXPECT_NEAR(CSpecialEffects::lights[i].position.y, 5.2f, 1e-4f);
        }
        EXPECT_NEAR(CSpecialEffects::lights[0].axisB.x, 1.0f, 1e-4f);
        EXPECT_NEAR(CSpecialEffects::lights[1].axisB.x, -1.0f, 1e-4f);
    }
}

TEST_F(TrafficLightsTest, ThePedestriansSignalShowsTheHandOrTheFlashingWalker)
{
    struct Case
    {
        const char* what;
        uint32_t t;
        int quads;
        uint8_t green;
        float zTop;  // of the quad, in the light's frame (which is the world's here)
    };
    const Case cases[] = {
        {"don't walk", 1000, 1, 0, -0.127f},
        {"walk", 13000, 1, 255, -0.4017f},
        {"flash, lit half", 15384 + 256, 1, 255, -0.4017f},
        {"flash, dark half", 15384, 0, 0, 0.0f},
    };
    CDummy* light = Light(Facing(90.0f, CVector(0.0f, 5.0f, 0.0f)));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CSpecialEffects::Init();
        CTimer::timeInMilliseconds = k.t;
        CTrafficLights::DisplayLight(light);
        ASSERT_EQ(CSpecialEffects::numQuads, k.quads);
        if (!k.quads)
            continue;
        const CRegisteredQuad& quad = CSpecialEffects::quads[0];
        EXPECT_EQ(quad.type, 1);
        EXPECT_EQ(quad.red, 255);
        EXPECT_EQ(quad.green, k.green);
        float top = -100.0f;
        for (const CVector& corner : quad.corners) {
            EXPECT_NEAR(corner.x, 2.7f, 1e-4f);
            EXPECT_TRUE(corner.y > 5.7f && corner.y < 6.26f) << corner.y;
            top = std::max(top, corner.z);
        }
        EXPECT_NEAR(top, k.zTop, 1e-4f);
    }
}

TEST_F(TrafficLightsTest, AFallenDamagedOrShortLightShowsNothing)
{
    CTimer::timeInMilliseconds = 1000;
    CMatrix tilted = Facing(90.0f, CVector(0.0f, 5.0f, 0.0f));
    tilted.up = CVector(0.0f, std::sqrt(1.0f - 0.95f * 0.95f), 0.95f);
    CDummy* fallen = Light(tilted);
    CDummy* damaged = Light(Facing(90.0f, CVector(3.0f, 5.0f, 0.0f)));
    damaged->flags.isDamaged = true;
    CDummy* shortOne = Light(Facing(90.0f, CVector(-3.0f, 5.0f, 0.0f)), kShortLightModel);
    CTrafficLights::MarkLightNodes();  // as a level load: no model told of yet
    test::TraceCapture traces;
    for (CDummy* light : {fallen, damaged, shortOne, shortOne})
        CTrafficLights::DisplayLight(light);
    EXPECT_EQ(Coronas(), 0);
    EXPECT_EQ(CSpecialEffects::numQuads, 0);
    EXPECT_EQ(CSpecialEffects::numLights, 0);
    EXPECT_EQ(traces.Traces().size(), 1u) << "the short model told of once";
    CTrafficLights::MarkLightNodes();
    CTrafficLights::DisplayLight(shortOne);
    EXPECT_EQ(traces.Traces().size(), 2u) << "and once again after the next level load";
}

}  // namespace
