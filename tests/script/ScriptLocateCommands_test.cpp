// The locate and area commands: the forms as one table of subjects placed, moving or not, on foot
// or in a car, against points, entities, rectangles, boxes and angled rectangles; the markers and
// the debug lines; the area queries of the other systems; subjects that name nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "anim/ClipIds.h"
#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/WorldMarkers.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Car.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

class ScriptLocate : public test::ScriptFixture
{
protected:
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        CWorldMarkers::Init();
        player = new CPlayerPed();
        ASSERT_NE(player, nullptr);
        gPlayers[0].ped = player;
        player->matrix.SetTranslate(10.0f, 20.0f, 5.0f);
        ped = new CPed(PEDTYPE_CIVMALE);
        ped->matrix.SetTranslate(30.0f, 40.0f, 6.0f);
        car = new CCar(0, VEHICLE_CREATION_MISSION);
        car->matrix.SetTranslate(-10.0f, -20.0f, 1.0f);
        object = new CObject();
        object->matrix.SetTranslate(31.0f, 41.0f, 6.0f);
    }

    void TearDown() override
    {
        Leave(player);
        Leave(ped);
        delete object;
        delete car;
        delete ped;
        gPlayers[0].Clear();
        delete player;
        CWorldMarkers::Shutdown();
        test::ScriptFixture::TearDown();
    }

    static void Seat(CPed* who, CVehicle* vehicle)
    {
        who->m_bInVehicle = 1;
        who->m_pVehicle = vehicle;
    }
    static void Leave(CPed* who)
    {
        who->m_bInVehicle = 0;
        who->m_pVehicle = nullptr;
    }

    // The condition's answer; the command behind it must run too (the operands were read right).
    bool Condition(const std::string& command)
    {
        Start("GLOBAL flag after\n    SET_VAR_INT $flag 0\n    " + command +
              "\n    GOTO_IF_FALSE done\n    SET_VAR_INT $flag 1\ndone:\n    SET_VAR_INT $after 1\n    WAIT 100000\n");
        Frames(1);
        EXPECT_EQ(Global("after"), 1) << command;
        const bool result = Global("flag") == 1;
        CTheScripts::Shutdown();
        return result;
    }

    std::string Handle(const CPed* p) const { return std::to_string(CPools::GetPedHandle(p)); }
    std::string Handle(const CVehicle* v) const { return std::to_string(CPools::GetVehicleHandle(v)); }
    std::string Handle(const CObject* o) const { return std::to_string(CPools::GetObjectHandle(o)); }

    // The owners of the markers placed this frame (each area shows a set of three).
    static int PlacedMarkers()
    {
        std::set<EffectId> owners;
        for (const CWorldMarker& marker : CWorldMarkers::markers) {
            if (marker.placedThisFrame)
                owners.insert(marker.id);
        }
        return static_cast<int>(owners.size());
    }

    test::WorldScope mWorld;
    CPlayerPed* player = nullptr;
    CPed* ped = nullptr;
    CCar* car = nullptr;
    CObject* object = nullptr;
};

// One table of the forms: the subject as placed above (the player at (10, 20, 5) on foot, the ped
// at (30, 40, 6), the car at (-10, -20, 1)), what is changed before the command, and the answer.
TEST_F(ScriptLocate, TheFormsAnswerByPlaceMeansAndStopping)
{
    struct Case
    {
        const char* name;
        std::string command;
        std::function<void()> before;
        bool expected;
    };
    const auto none = [] {};
    const auto running = [this] { player->m_nGait = GAIT_RUN; };
    const auto drive = [this] { Seat(player, car); };
    const auto carMoving = [this] { car->moveSpeed = CVector(0.02f, 0.0f, 0.0f); };
    const std::string P = "0 ";
    const std::string C = Handle(ped) + " ";
    const std::string V = Handle(car) + " ";
    const Case cases[] = {
        // A point: on the rectangle's edge counts as inside.
        {"near a point", "LOCATE_PLAYER_ANY_MEANS_2D " + P + "12.0 20.0 2.0 1.0 0", none, true},
        {"on the edge", "LOCATE_PLAYER_ANY_MEANS_2D " + P + "12.0 21.0 2.0 1.0 0", none, true},
        {"just outside", "LOCATE_PLAYER_ANY_MEANS_2D " + P + "12.5 20.0 2.0 1.0 0", none, false},
        {"on foot", "LOCATE_PLAYER_ON_FOOT_2D " + P + "10.0 20.0 1.0 1.0 0", none, true},
        {"in a car, on foot", "LOCATE_PLAYER_IN_CAR_2D " + P + "10.0 20.0 1.0 1.0 0", none, false},
        {"stopped on foot", "LOCATE_STOPPED_PLAYER_ON_FOOT_2D " + P + "10.0 20.0 1.0 1.0 0", none, true},
        {"stopped while running", "LOCATE_STOPPED_PLAYER_ON_FOOT_2D " + P + "10.0 20.0 1.0 1.0 0", running, false},
        {"3D above", "LOCATE_PLAYER_ANY_MEANS_3D " + P + "10.0 20.0 8.0 1.0 1.0 2.0 0", none, false},
        {"3D within", "LOCATE_PLAYER_ANY_MEANS_3D " + P + "10.0 20.0 7.0 1.0 1.0 2.0 0", none, true},
        // Driving: the car's position and the in-car means.
        {"driving, at the car", "LOCATE_PLAYER_IN_CAR_2D " + P + "-10.0 -20.0 1.0 1.0 0", drive, true},
        {"driving, at the ped's old place", "LOCATE_PLAYER_ANY_MEANS_2D " + P + "10.0 20.0 1.0 1.0 0", drive,
         false},
        {"driving, on foot", "LOCATE_PLAYER_ON_FOOT_2D " + P + "-10.0 -20.0 1.0 1.0 0", drive, false},
        {"driving, stopped", "LOCATE_STOPPED_PLAYER_IN_CAR_2D " + P + "-10.0 -20.0 1.0 1.0 0", drive, true},
        {"driving, moving", "LOCATE_STOPPED_PLAYER_IN_CAR_2D " + P + "-10.0 -20.0 1.0 1.0 0",
         [&] { drive(), carMoving(); }, false},
        // Near entities.
        {"ped near ped", "LOCATE_CHAR_ANY_MEANS_CHAR_2D " + C + Handle(ped) + " 0.5 0.5 0", none, true},
        {"player near ped", "LOCATE_PLAYER_ANY_MEANS_CHAR_2D " + P + C + "19.0 19.0 0", none, false},
        {"player near ped, wide", "LOCATE_PLAYER_ANY_MEANS_CHAR_3D " + P + C + "20.0 20.0 1.0 0", none, true},
        {"player near car", "LOCATE_PLAYER_ANY_MEANS_CAR_2D " + P + V + "20.0 40.0 0", none, true},
        {"ped near object", "LOCATE_CHAR_ON_FOOT_OBJECT_2D " + C + Handle(object) + " 1.0 1.0 0", none, true},
        {"car near a point", "LOCATE_CAR_2D " + V + "-10.5 -20.0 1.0 1.0 0", none, true},
        {"car stopped, moving", "LOCATE_STOPPED_CAR_2D " + V + "-10.0 -20.0 1.0 1.0 0", carMoving, false},
        // Rectangles and boxes, their corners in either order.
        {"area", "IS_PLAYER_IN_AREA_2D " + P + "5.0 15.0 15.0 25.0 0", none, true},
        {"area reversed", "IS_PLAYER_IN_AREA_2D " + P + "15.0 25.0 5.0 15.0 0", none, true},
        {"area missed", "IS_PLAYER_IN_AREA_2D " + P + "11.0 15.0 15.0 25.0 0", none, false},
        {"box", "IS_PLAYER_IN_AREA_3D " + P + "5.0 15.0 4.0 15.0 25.0 6.0 0", none, true},
        {"box, heights reversed", "IS_PLAYER_IN_AREA_3D " + P + "5.0 15.0 6.0 15.0 25.0 4.5 0", none, true},
        {"box below", "IS_PLAYER_IN_AREA_3D " + P + "5.0 15.0 0.0 15.0 25.0 4.0 0", none, false},
        {"area on foot", "IS_PLAYER_IN_AREA_ON_FOOT_2D " + P + "5.0 15.0 15.0 25.0 0", none, true},
        {"area stopped, running", "IS_PLAYER_STOPPED_IN_AREA_2D " + P + "5.0 15.0 15.0 25.0 0", running, false},
        {"char area", "IS_CHAR_IN_AREA_2D " + C + "29.0 39.0 31.0 41.0 0", none, true},
        {"char area in car", "IS_CHAR_IN_AREA_IN_CAR_2D " + C + "29.0 39.0 31.0 41.0 0", none, false},
        {"car area", "IS_CAR_IN_AREA_3D " + V + "-11.0 -21.0 0.0 -9.0 -19.0 2.0 0", none, true},
        {"car still in area", "IS_CAR_STILL_IN_AREA_2D " + V + "-11.0 -21.0 -9.0 -19.0 0", carMoving, true},
        {"car stopped in area, moving", "IS_CAR_STOPPED_IN_AREA_2D " + V + "-11.0 -21.0 -9.0 -19.0 0", carMoving,
         false},
        {"shooting in area, not shooting", "IS_PLAYER_SHOOTING_IN_AREA " + P + "5.0 15.0 15.0 25.0 0", none, false},
        {"shooting in area", "IS_PLAYER_SHOOTING_IN_AREA " + P + "5.0 15.0 15.0 25.0 0",
         [this] { player->SetPedFlag(PEDFLAG_C6); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Leave(player);
        player->m_nGait = GAIT_STILL;
        player->ClearPedFlag(PEDFLAG_C6);
        car->moveSpeed = CVector();
        c.before();
        EXPECT_EQ(Condition(c.command), c.expected) << c.command;
    }
}

// An angled rectangle from (0, 0) to (10, 0), 4 to its side: inside, outside, on its edges, in
// height; a side of length 0 holds nothing.
TEST_F(ScriptLocate, TheAngledAreaHoldsWhatLiesBetweenItsSides)
{
    struct Case
    {
        float x, y, z;
        const char* area;
        bool expected;
    };
    const Case cases[] = {
        {5.0f, 2.0f, 5.0f, "0.0 0.0 10.0 0.0 4.0", true},  // the width's side: +y for this direction
        {5.0f, -2.0f, 5.0f, "0.0 0.0 10.0 0.0 4.0", false},
        {5.0f, -2.0f, 5.0f, "0.0 0.0 10.0 0.0 -4.0", true},
        {5.0f, 0.0f, 5.0f, "0.0 0.0 10.0 0.0 4.0", true},   // on the first side
        {9.9f, 3.9f, 5.0f, "0.0 0.0 10.0 0.0 4.0", true},   // at the far corner
        {10.5f, 2.0f, 5.0f, "0.0 0.0 10.0 0.0 4.0", false},
        {-0.5f, 2.0f, 5.0f, "0.0 0.0 10.0 0.0 4.0", false},
        {5.0f, 4.5f, 5.0f, "0.0 0.0 10.0 0.0 4.0", false},
        {0.0f, 0.0f, 5.0f, "0.0 0.0 0.0 0.0 4.0", false},   // no length
        {5.0f, 0.0f, 5.0f, "0.0 0.0 10.0 0.0 0.0", false},  // no width
        {3.0f, 4.0f, 5.0f, "0.0 0.0 10.0 10.0 2.0", true},  // along the diagonal, within 2 of it
        {4.0f, 3.0f, 5.0f, "0.0 0.0 10.0 10.0 2.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " at " + std::to_string(c.x) + " " + std::to_string(c.y));
        player->matrix.SetTranslate(c.x, c.y, c.z);
        EXPECT_EQ(Condition(std::string("IS_PLAYER_IN_ANGLED_AREA_2D 0 ") + c.area + " 0"), c.expected);
    }
    // In 3D the heights count too.
    player->matrix.SetTranslate(5.0f, 2.0f, 5.0f);
    EXPECT_TRUE(Condition("IS_PLAYER_IN_ANGLED_AREA_3D 0 0.0 0.0 6.0 10.0 0.0 4.0 4.0 0"));
    EXPECT_FALSE(Condition("IS_PLAYER_IN_ANGLED_AREA_3D 0 0.0 0.0 6.0 10.0 0.0 5.5 4.0 0"));
}

// Marker 0 shows no marker; marker 1 shows one, one for each command; with the debug flag on a
// rectangle is drawn as 4 lines and a box as 12, whatever the marker.
TEST_F(ScriptLocate, MarkersFollowTheOperandAndTheDebugFlagDrawsTheArea)
{
    Start("DEBUG_ON\n LOCATE_PLAYER_ANY_MEANS_2D 0 10.0 20.0 1.0 1.0 0\n WAIT 100000\n");
    CTheScripts::numDebugLines = 0;
    Frames(1);
    EXPECT_EQ(PlacedMarkers(), 0);
    EXPECT_EQ(CTheScripts::numDebugLines, 4);
    EXPECT_EQ(CTheScripts::areaDebug, 0);  // until the end of the pass
    EXPECT_EQ(CTheScripts::debugLines[0].colour1, 0x0000FFFF);
    CTheScripts::Shutdown();

    Start("DEBUG_ON\n LOCATE_PLAYER_ANY_MEANS_3D 0 10.0 20.0 5.0 1.0 1.0 1.0 1\n"
          " IS_PLAYER_IN_AREA_2D 0 0.0 0.0 1.0 1.0 1\n WAIT 100000\n");
    Frames(1);
    EXPECT_EQ(PlacedMarkers(), 2);
    EXPECT_EQ(CTheScripts::numDebugLines, 16);
    // The box's lines run between its corners at z 4 and 6.
    for (int i = 0; i < 12; i++) {
        const CScriptDebugLine& line = CTheScripts::debugLines[i];
        EXPECT_TRUE(line.z1 == 4.0f || line.z1 == 6.0f) << i;
        EXPECT_TRUE(line.x1 == 9.0f || line.x1 == 11.0f) << i;
    }
    CTheScripts::Shutdown();

    // Without the debug flag nothing is drawn.
    CTheScripts::numDebugLines = 0;
    Start("LOCATE_PLAYER_ANY_MEANS_2D 0 10.0 20.0 1.0 1.0 1\n WAIT 100000\n");
    Frames(1);
    EXPECT_EQ(CTheScripts::numDebugLines, 0);
}

// A player outside 0..3, a player without a ped and a handle whose entity is gone: false, traced,
// and the operands read all the same.
TEST_F(ScriptLocate, SubjectsThatNameNothingAreFalse)
{
    test::TraceCapture traces;
    EXPECT_FALSE(Condition("LOCATE_PLAYER_ANY_MEANS_2D 4 10.0 20.0 100.0 100.0 1"));
    EXPECT_EQ(PlacedMarkers(), 0);
    gPlayers[1].ped = nullptr;
    EXPECT_FALSE(Condition("IS_PLAYER_IN_AREA_2D 1 0.0 0.0 100.0 100.0 0"));

    const std::string gone = Handle(ped);
    Leave(ped);
    delete ped;
    ped = new CPed(PEDTYPE_CIVMALE);  // likely in the same slot, with another handle
    EXPECT_FALSE(Condition("LOCATE_CHAR_ANY_MEANS_2D " + gone + " 0.0 0.0 1000.0 1000.0 0"));
    EXPECT_FALSE(Condition("LOCATE_PLAYER_ANY_MEANS_CHAR_2D 0 " + gone + " 1000.0 1000.0 0"));
    int refused = 0;
    for (const std::string& trace : traces.Traces())
        refused += trace.find("a player outside 0..3") != std::string::npos ||
                   trace.find("a ped handle that names no ped") != std::string::npos ||
                   trace.find("a player without a ped") != std::string::npos;
    EXPECT_EQ(refused, 4);
}

// The queries of other systems: projectiles, explosions and sniper bullets in boxes, a zone no
// zone is named, the mission entities in a box, the point on screen.
TEST_F(ScriptLocate, TheOtherAreaQueriesAskTheirOwners)
{
    EXPECT_FALSE(Condition("IS_PROJECTILE_IN_AREA 0.0 0.0 0.0 10.0 10.0 10.0"));
    EXPECT_FALSE(Condition("IS_EXPLOSION_IN_AREA 0 0.0 0.0 0.0 10.0 10.0 10.0"));
    EXPECT_FALSE(Condition("IS_EXPLOSION_IN_ZONE 0 \"NOWHERE\""));
    EXPECT_FALSE(Condition("IS_SNIPER_BULLET_IN_AREA_2D 0.0 0.0 10.0 10.0 0"));
    EXPECT_FALSE(Condition("IS_SNIPER_BULLET_IN_AREA_3D 0.0 0.0 0.0 10.0 10.0 10.0 0"));
    // The car is a mission vehicle in the world.
    CWorld::AddEntity(car);
    EXPECT_TRUE(Condition("IS_POINT_OBSCURED_BY_A_MISSION_ENTITY -10.0 -20.0 1.0 2.0 2.0 2.0"));
    EXPECT_FALSE(Condition("IS_POINT_OBSCURED_BY_A_MISSION_ENTITY 100.0 100.0 1.0 2.0 2.0 2.0"));
    CWorld::RemoveEntity(car);
}

}  // namespace
