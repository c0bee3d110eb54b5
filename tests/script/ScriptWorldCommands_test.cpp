// The world and environment commands assembled into scripts over a small world (a floor at z 0
// with a bridge deck 10..11 above its middle, a zone, a few car roads): the zones' densities by
// name, the road switches with their corners in any order, the two ground rules, the values the
// owners refuse, the particle effects' colours, the one-frame drawings' ids, the area queries and
// the collision level switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/GameLevel.h"
#include "core/Pools.h"
#include "gameplay/Fires.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PedType.h"
#include "peds/Population.h"
#include "render/Coronas.h"
#include "render/ParticleEmitter.h"
#include "render/Weather.h"
#include "render/WorldMarkers.h"
#include "support/ColFileWriter.h"
#include "support/ColModelFixture.h"
#include "support/RoadGraph.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/StillEntity.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/Building.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

using test::ColFileWriter;

constexpr int32_t kFloorModel = 600;  // two triangles over (-100, -100)..(100, 100) at z 0
constexpr int32_t kDeckModel = 601;   // a box 20 x 20, z 10..11
constexpr int32_t kPropModel = 602;   // a box 1 x 1 x 1

class ScriptWorld : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        ColFileWriter::Model floor = test::BoundsOnly("floor", {-100, -100, -1}, {100, 100, 1});
        floor.vertices = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
        floor.faces = {{0, 3, 1, 1, 0}, {1, 3, 2, 1, 0}};
        Declare(kFloorModel, floor);
        ColFileWriter::Model deck = test::BoundsOnly("deck", {-10, -10, 10}, {10, 10, 11});
        deck.boxes = {{{-10, -10, 10}, {10, 10, 11}, 4, 0}};
        Declare(kDeckModel, deck);
        ColFileWriter::Model prop = test::BoundsOnly("prop", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1});
        prop.boxes = {{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, 4, 0}};
        Declare(kPropModel, prop);
        test::PlaceStill(new CBuilding(), kFloorModel, CVector(0, 0, 0));
        test::PlaceStill(new CBuilding(), kDeckModel, CVector(0, 0, 0));
        CZoneSet::CreateZone("DOCKS", 0, -50.0f, -50.0f, -50.0f, 50.0f, 50.0f, 50.0f, 0);
        CPathGraph::Init();
        CPedType::Initialise();
        CParticleEmitter::Init();
        CFires::Init();
        CWeather::Shutdown();
        CModelStreamer::Init();
    }

    void TearDown() override
    {
        CTheScripts::Shutdown();
        CFires::Shutdown();
        CParticleEmitter::Shutdown();
        CPedType::Shutdown();
        CPathGraph::Shutdown();
        for (CTreadable* piece : mPieces)
            delete piece;
        CWeather::Shutdown();
        CTraffic::Shutdown();
        CPopulation::Shutdown();
        CGameLevel::SetCurrentLevel(0);
        CCollisionTests::collisionLevel = 0;
        CCollisionTests::SetLinks(CCollisionTestsLinks());
        CModelStreamer::Init();  // the streaming switch back on, nothing requested
        CModelStreamer::Shutdown();
        CWorld::Init();  // the world's switches off: it steps every entity again
        test::ScriptFixture::TearDown();
    }

    static void Declare(int32_t id, const ColFileWriter::Model& collision)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(collision.name.c_str());
        CColModel* read = test::ReadFixtureColModel(collision);
        ASSERT_NE(read, nullptr) << collision.name;
        model->SetColModel(read, true);
    }

    static const CZoneDensity& Density(bool day)
    {
        const CZone* zone = CZoneSet::GetZone(CZoneSet::FindByName("DOCKS"));
        return CZoneSet::sDensities[day ? zone->dayDensity : zone->nightDensity];
    }

    static bool SwitchedOff(int node) { return (CPathGraph::sNodes[node].flags & CPathNode::kSwitchedOff) != 0; }

    test::WorldScope mWorld;
    std::vector<CTreadable*> mPieces;
};

// The zone commands change the named zone's day or night record: the car shares with the two
// zeros after the eighth, the ped values with the two zeros after the eighth, and the single
// values; an unknown name is traced and changes no record at all.
TEST_F(ScriptWorld, TheZoneCommandsChangeTheNamedZonesRecords)
{
    Run("    SET_ZONE_CAR_INFO \"DOCKS\" 0 20 10 11 12 13 14 15 16 7 100 2 3 4 5 6");
    const uint16_t cumulative[17] = {20, 100, 102, 105, 109, 114, 120, 127, 137, 148, 160, 173, 187, 202, 218, 218, 218};
    for (int k = 0; k <= 16; k++)
        EXPECT_EQ(Density(true).values[k], cumulative[k]) << k;
    CTheScripts::Shutdown();

    Run("    SET_ZONE_PED_INFO \"DOCKS\" 1 17 19 20 21 22 23 24 25 18\n"
        "    SET_CAR_DENSITY \"DOCKS\" 1 33\n"
        "    SET_PED_DENSITY \"DOCKS\" 0 44\n"
        "    SET_ZONE_GROUP \"DOCKS\" 1 5");
    // #17 .. #27 of the night record: the eight values, the ninth as #18 and the two zeros.
    const uint16_t ped[11] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 0, 0};
    for (int k = 17; k <= 27; k++)
        EXPECT_EQ(Density(false).values[k], ped[k - 17]) << k;
    EXPECT_EQ(Density(false).values[0], 33);
    EXPECT_EQ(Density(false).values[28], 5);
    EXPECT_EQ(Density(true).values[17], 44);
    CTheScripts::Shutdown();

    CZoneDensity before[CZoneSet::kNumDensities];
    std::memcpy(before, CZoneSet::sDensities, sizeof(before));
    test::TraceCapture traces;
    Run("    SET_CAR_DENSITY \"NOWHERE\" 0 33\n    SET_ZONE_GROUP \"DOCKSIDE\" 0 3");
    EXPECT_TRUE(traces.HasTrace("Couldn't find zone - NOWHERE\n"));
    EXPECT_TRUE(traces.HasTrace("Couldn't find zone - DOCKSIDE\n"));
    EXPECT_EQ(std::memcmp(before, CZoneSet::sDensities, sizeof(before)), 0);
}

// The road switches order their corners: whichever two opposite corners a script gives, the same
// roads go off, and the same come on again.
TEST_F(ScriptWorld, TheRoadSwitchesTakeTheirCornersInAnyOrder)
{
    test::RoadGraph graph;
    const int inA = graph.Node(CVector(10, 10, 0));
    const int inB = graph.Node(CVector(20, 10, 0));
    const int outA = graph.Node(CVector(80, 80, 0));
    const int outB = graph.Node(CVector(90, 80, 0));
    graph.Two(inA, inB, 1);
    graph.Two(outA, outB, 1);
    graph.Lay(mPieces);
    const char* corners[] = {"0.0 0.0 -5.0 30.0 30.0 5.0", "30.0 30.0 5.0 0.0 0.0 -5.0", "30.0 0.0 5.0 0.0 30.0 -5.0",
                             "0.0 30.0 -5.0 30.0 0.0 5.0"};
    for (const char* box : corners) {
        SCOPED_TRACE(box);
        Run(std::string("    SWITCH_ROADS_OFF ") + box);
        EXPECT_TRUE(SwitchedOff(inA));
        EXPECT_TRUE(SwitchedOff(inB));
        EXPECT_FALSE(SwitchedOff(outA));
        EXPECT_FALSE(SwitchedOff(outB));
        CTheScripts::Shutdown();
        Run(std::string("    SWITCH_ROADS_ON ") + box);
        EXPECT_FALSE(SwitchedOff(inA));
        EXPECT_FALSE(SwitchedOff(inB));
        CTheScripts::Shutdown();
    }
    // The nearest car node and its heading toward the other end of its road.
    Run("    GET_CLOSEST_CAR_NODE_WITH_HEADING 12.0 11.0 0.0 $x $y $z $n");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), 10.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("y"), 10.0f);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(Global("n")), CPathGraph::GetNodeHeading(inA));
}

// Under the bridge: GET_GROUND_Z_FOR_3D_COORD takes the first ground below the point, while a z of
// -100 or less stands for the ground at (x, y) from above, the deck's top.
TEST_F(ScriptWorld, TheGroundBelowAPointIsNotTheGroundAtItsColumn)
{
    Run("    GET_GROUND_Z_FOR_3D_COORD 5.0 5.0 5.0 $x\n"
        "    GET_GROUND_Z_FOR_3D_COORD 5.0 5.0 20.0 $y\n"
        "    GET_GROUND_Z_FOR_3D_COORD 50.0 50.0 20.0 $z\n"
        "    START_SCRIPT_FIRE 5.0 5.0 -100.0 $n\n"
        "    START_SCRIPT_FIRE 50.0 50.0 -100.0 $m");
    EXPECT_FLOAT_EQ(GlobalFloat("x"), 0.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("y"), 11.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), 0.0f);
    ASSERT_GE(Global("n"), 0);
    ASSERT_GE(Global("m"), 0);
    EXPECT_FLOAT_EQ(CFires::fires[Global("n")].position.z, 11.0f);
    EXPECT_FLOAT_EQ(CFires::fires[Global("m")].position.z, 0.0f);
    EXPECT_FALSE(Condition("IS_SCRIPT_FIRE_EXTINGUISHED " + std::to_string(Global("n"))));
    Run("    REMOVE_SCRIPT_FIRE " + std::to_string(Global("n")) + "\n    REMOVE_SCRIPT_FIRE -1");
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_SCRIPT_FIRE_EXTINGUISHED -1"));
}

// A value outside what its owner takes is traced and does nothing: the owner's state is as before
// and a condition is false; the values at the ends of each range are taken.
TEST_F(ScriptWorld, ValuesOutsideTheirOwnersRangesAreRefused)
{
    struct Case
    {
        const char* command;
        bool refused;
    };
    const Case cases[] = {
        {"FORCE_WEATHER 4", true},           {"FORCE_WEATHER -1", true},
        {"FORCE_WEATHER_NOW 4", true},       {"FORCE_WEATHER_NOW 3", false},
        {"FORCE_RANDOM_PED_TYPE 23", true},  {"FORCE_RANDOM_PED_TYPE -2", true},
        {"FORCE_RANDOM_PED_TYPE 22", false}, {"SET_THREAT_FOR_PED_TYPE 23 1", true},
        {"SET_THREAT_FOR_PED_TYPE -1 1", true}, {"CLEAR_THREAT_FOR_PED_TYPE 23 1", true},
        {"ADD_PARTICLE_EFFECT 20 1.0 1.0 1.0 0", true}, {"ADD_PARTICLE_EFFECT -1 1.0 1.0 1.0 0", true},
        {"ADD_PARTICLE_EFFECT 19 1.0 1.0 1.0 0", false},
        {"ADD_MOVING_PARTICLE_EFFECT 20 1.0 1.0 1.0 0.0 0.0 0.0 1.0 0 0 0 0", true},
        {"CREATE_SINGLE_PARTICLE 68 1.0 1.0 1.0 0.0 0.0 0.0 1.0", true},
        {"CREATE_SINGLE_PARTICLE -1 1.0 1.0 1.0 0.0 0.0 0.0 1.0", true},
        {"DRAW_SHADOW 0 1.0 1.0 1.0 0.0 1.0 200 255 255 255", true},
        {"DRAW_SHADOW 7 1.0 1.0 1.0 0.0 1.0 200 255 255 255", true},
        {"DRAW_SHADOW 6 1.0 1.0 1.0 0.0 1.0 200 255 255 255", false},
        {"LOAD_COLLISION 0", true},          {"LOAD_COLLISION 4", true},
        {"SET_TIME_OF_DAY 24 0", true},      {"SET_TIME_OF_DAY 12 60", true},
        {"SET_TIME_OF_DAY 23 59", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int16_t weather = CWeather::newWeatherType;
        const int32_t forced = CPopulation::forcedPedType;
        const uint32_t threats = CPedType::GetThreatMask(0);
        const int32_t level = CGameLevel::GetCurrentLevel();
        test::TraceCapture traces;
        Run(std::string("    ") + c.command);
        EXPECT_EQ(Refusals(traces), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(CWeather::newWeatherType, weather);
            EXPECT_EQ(CPopulation::forcedPedType, forced);
            EXPECT_EQ(CPedType::GetThreatMask(0), threats);
            EXPECT_EQ(CGameLevel::GetCurrentLevel(), level);
        }
        CTheScripts::Shutdown();
    }
    EXPECT_EQ(CWeather::newWeatherType, 3);
    EXPECT_EQ(CWeather::forcedWeatherType, 3);
    EXPECT_EQ(CPopulation::forcedPedType, 22);
    EXPECT_EQ(CClock::gameHours, 23);
    EXPECT_EQ(CClock::gameMinutes, 59);

    // The conditions of refused values are false.
    EXPECT_FALSE(Condition("IS_THREAT_FOR_PED_TYPE 23 -1"));
    EXPECT_FALSE(Condition("IS_COLLISION_IN_MEMORY 0"));
}

// The threats of a ped type are set, tested and cleared bit by bit.
TEST_F(ScriptWorld, ThreatsOfAPedTypeAreSetTestedAndCleared)
{
    const uint32_t start = CPedType::GetThreatMask(7);
    Run("    SET_THREAT_FOR_PED_TYPE 7 48");
    EXPECT_EQ(CPedType::GetThreatMask(7), start | 0x30u);
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_THREAT_FOR_PED_TYPE 7 16"));
    Run("    CLEAR_THREAT_FOR_PED_TYPE 7 16");
    EXPECT_EQ(CPedType::GetThreatMask(7), (start | 0x20u) & ~0x10u);
    CTheScripts::Shutdown();
    EXPECT_FALSE(Condition("IS_THREAT_FOR_PED_TYPE 7 16"));
}

// A moving effect gets its colour only for kind 14 (with an opaque alpha), the kind's own for any
// other (alpha 0); a negative size is 0; a point at -100 stands on the ground.
TEST_F(ScriptWorld, AMovingEffectsColourComesOnlyWithKindFourteen)
{
    Run("    ADD_MOVING_PARTICLE_EFFECT 14 50.0 50.0 -100.0 0.0 0.0 1.0 -2.0 10 20 30 500\n"
        "    ADD_MOVING_PARTICLE_EFFECT 3 60.0 60.0 4.0 0.0 0.0 1.0 0.5 10 20 30 500");
    std::vector<const CParticleEmitter*> made;
    for (const CParticleEmitter* object = CParticleEmitter::activeList; object; object = object->next)
        made.push_back(object);
    ASSERT_EQ(made.size(), 2u);
    const CParticleEmitter* smoke = made[0]->kind == 14 ? made[0] : made[1];
    const CParticleEmitter* other = made[0]->kind == 14 ? made[1] : made[0];
    EXPECT_EQ(smoke->colour.r, 10);
    EXPECT_EQ(smoke->colour.g, 20);
    EXPECT_EQ(smoke->colour.b, 30);
    EXPECT_EQ(smoke->colour.a, 255);
    EXPECT_FLOAT_EQ(smoke->scale, 0.0f);
    EXPECT_FLOAT_EQ(smoke->matrix.GetPosition().z, 0.0f);
    EXPECT_EQ(other->colour.a, 0);
    EXPECT_EQ(other->colour.r, 0);
    EXPECT_FLOAT_EQ(other->matrix.GetPosition().z, 4.0f);
    CTheScripts::Shutdown();

    // Both go with the box around them, whatever order its corners come in.
    Run("    REMOVE_PARTICLE_EFFECTS_IN_AREA 65.0 65.0 10.0 45.0 45.0 -10.0");
    EXPECT_EQ(CParticleEmitter::activeList, nullptr);
}

// What DRAW_CORONA and DRAW_SPHERE place lasts a frame and is known by where the command stands
// in which thread (an id with bit 31 set): two commands of one thread are two coronas, the same command again the next
// frame the same corona.
TEST_F(ScriptWorld, TheOneFrameDrawingsAreKnownByTheirThreadAndOffset)
{
    Start("GLOBAL after\nloop:\n"
          "red: DRAW_CORONA 1.0 2.0 3.0 1.5 0 0 255 0 0\n"
          "green: DRAW_CORONA 4.0 5.0 -100.0 1.5 0 0 0 255 0\n"
          "sphere: DRAW_SPHERE 50.0 50.0 -100.0 2.0\n"
          "    WAIT 0\n    GOTO loop\n");
    ASSERT_NE(CTheScripts::activeThreads, nullptr);
    const auto thread = static_cast<uint32_t>(CTheScripts::activeThreads - CTheScripts::scriptThreads);
    const auto idAt = [&](const char* label) {
        return EffectId(0x80000000u | thread << 18 | static_cast<uint32_t>(mScript.Offset(label)));
    };
    const auto corona = [](EffectId id) -> const CRegisteredCorona* {
        for (const CRegisteredCorona& record : CCoronas::coronas) {
            if (record.id == id)
                return &record;
        }
        return nullptr;
    };
    const auto cylinders = [](EffectId id) {
        int count = 0;
        for (const CWorldMarker& marker : CWorldMarkers::markers)
            count += marker.id == id && marker.type == CWorldMarkers::kCylinder && marker.placedThisFrame ? 1 : 0;
        return count;
    };
    CCoronas::Init();
    CWorldMarkers::Init();
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        // As the frame's corona update and marker drawing end each frame.
        for (CRegisteredCorona& record : CCoronas::coronas)
            record.registered = 0;
        for (CWorldMarker& marker : CWorldMarkers::markers)
            marker.placedThisFrame = 0;
        Frames(1);
        const CRegisteredCorona* red = corona(idAt("red"));
        const CRegisteredCorona* green = corona(idAt("green"));
        ASSERT_TRUE(red && green);
        EXPECT_TRUE(red->registered && green->registered);
        EXPECT_EQ(red->red, 255);
        EXPECT_EQ(green->green, 255);
        EXPECT_FLOAT_EQ(red->position.z, 3.0f);
        EXPECT_FLOAT_EQ(green->position.z, 11.0f) << "on the deck";
        EXPECT_EQ(cylinders(idAt("sphere")), 3) << "a set of three cylinders";
    }
    int held = 0;
    for (const CRegisteredCorona& record : CCoronas::coronas)
        held += record.id == idAt("red") || record.id == idAt("green") ? 1 : 0;
    EXPECT_EQ(held, 2) << "registered again, not added";
    CWorldMarkers::Shutdown();
    CCoronas::Shutdown();
}

// IS_AREA_OCCUPIED looks for the chosen kinds in the box, its corners in any order.
TEST_F(ScriptWorld, AnAreaIsOccupiedByTheChosenKindsOnly)
{
    auto* prop = test::PlaceStill(new CObject(kPropModel, false), kPropModel, CVector(30, 30, 0));
    struct Case
    {
        const char* command;
        bool occupied;
    };
    const Case cases[] = {
        {"IS_AREA_OCCUPIED 25.0 25.0 -1.0 35.0 35.0 2.0 0 0 0 1 0", true},
        {"IS_AREA_OCCUPIED 35.0 35.0 2.0 25.0 25.0 -1.0 0 0 0 1 0", true},
        {"IS_AREA_OCCUPIED 25.0 25.0 -1.0 35.0 35.0 2.0 0 1 1 0 1", false},
        {"IS_AREA_OCCUPIED 40.0 40.0 -1.0 45.0 45.0 2.0 0 0 0 1 0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Condition(c.command), c.occupied) << c.command;
    CWorld::RemoveEntity(prop);
    delete prop;
}

// A collision level is loaded through the level switch: the current level, the other levels'
// buildings and models out, the collision in; IS_COLLISION_IN_MEMORY then holds for it alone.
TEST_F(ScriptWorld, LoadCollisionSwitchesTheCollisionLevel)
{
    static std::vector<int32_t> gLoaded;
    gLoaded.clear();
    CCollisionTestsLinks links;
    links.loadLevelCollision = [](int32_t level) { gLoaded.push_back(level); };
    CCollisionTests::SetLinks(links);
    Run("    LOAD_COLLISION 2");
    EXPECT_EQ(CGameLevel::GetCurrentLevel(), 2);
    EXPECT_EQ(CCollisionTests::collisionLevel, 2);
    EXPECT_EQ(gLoaded, std::vector<int32_t>{2});
    CTheScripts::Shutdown();
    EXPECT_TRUE(Condition("IS_COLLISION_IN_MEMORY 2"));
    EXPECT_FALSE(Condition("IS_COLLISION_IN_MEMORY 1"));
    // Again for the same level: nothing more is loaded.
    Run("    LOAD_COLLISION 2");
    EXPECT_EQ(gLoaded, std::vector<int32_t>{2});
}

// Every command of the family reads exactly the operands the script compiler gives it: behind
// each one, with its operands filled in, the next command runs.
TEST_F(ScriptWorld, EveryCommandOfTheFamilyReadsItsOperands)
{
    ExpectEachReadsItsOperands({191, 192, 193, 338, 341, 342, 348, 349, 367, 437, 438, 439, 487, 488, 491, 524,
                               554, 555, 580, 591, 592, 593, 594, 595, 596, 674, 704, 705, 718, 719, 720, 721,
                               794, 804, 825, 849, 917, 920, 921, 922, 923, 925, 929, 941, 942, 943, 951, 954,
                               966, 979, 990, 991, 1002, 1009, 1010, 1012, 1015, 1035, 1036, 1057, 1062, 1063,
                               1066, 1067, 1079, 1082, 1083, 1092, 1093, 1121, 1122, 1153, 1154});
}

}  // namespace
