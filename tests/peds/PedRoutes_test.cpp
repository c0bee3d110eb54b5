// The route table of the scripts' walking routes, and the placement checks of code that puts a
// ped somewhere: free spots, the vehicle at a point and the standing height on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "peds/PedCarWorld.h"
#include "peds/PedRoutes.h"
#include "support/TraceCapture.h"
#include "world/Object.h"

namespace {

class PedRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override { CPedRoutes::Initialise(); }
    void TearDown() override { CPedRoutes::Shutdown(); }

    // Every record's route id, in table order.
    static std::vector<int16_t> RouteIds()
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < CPedRoutes::kMaxPoints; i++)
            ids.push_back(CPedRoutes::GetRouteId(i));
        return ids;
    }
    // The ids expected: the given ones first, the rest of the table free.
    static std::vector<int16_t> Expected(std::vector<int16_t> used)
    {
        used.resize(CPedRoutes::kMaxPoints, CPedRoutes::kFreeRecord);
        return used;
    }
    static void ExpectPoint(int16_t index, float x, float y, float z)
    {
        const CVector point = CPedRoutes::GetRoutePoint(index);
        EXPECT_EQ(point.x, x) << "record " << index;
        EXPECT_EQ(point.y, y) << "record " << index;
        EXPECT_EQ(point.z, z) << "record " << index;
    }
};

TEST_F(PedRoutesTest, RemovingARouteClosesTheGapAndTheNextPointGoesAfterTheRest)
{
    for (int i = 0; i < 3; i++)
        CPedRoutes::AddRoutePoint(5, float(i), 1.0f, 2.0f);
    CPedRoutes::AddRoutePoint(7, 10.0f, 11.0f, 12.0f);
    CPedRoutes::AddRoutePoint(7, 20.0f, 21.0f, 22.0f);
    EXPECT_EQ(RouteIds(), Expected({5, 5, 5, 7, 7}));
    EXPECT_EQ(CPedRoutes::FindRouteStart(5), 0);
    EXPECT_EQ(CPedRoutes::FindRouteStart(7), 3);

    CPedRoutes::RemoveRoute(5);
    EXPECT_EQ(RouteIds(), Expected({7, 7}));
    ExpectPoint(0, 10.0f, 11.0f, 12.0f);
    ExpectPoint(1, 20.0f, 21.0f, 22.0f);
    for (int16_t i = 2; i < CPedRoutes::kMaxPoints; i++)
        ExpectPoint(i, 0.0f, 0.0f, 0.0f);  // the records moved down leave nothing behind
    EXPECT_EQ(CPedRoutes::FindRouteStart(5), -1);
    EXPECT_EQ(CPedRoutes::FindRouteStart(7), 0);

    CPedRoutes::AddRoutePoint(9, 30.0f, 31.0f, 32.0f);
    EXPECT_EQ(CPedRoutes::FindRouteStart(9), 2);
    ExpectPoint(2, 30.0f, 31.0f, 32.0f);

    // Routes without points, and the free records' id, change nothing.
    CPedRoutes::RemoveRoute(5);
    CPedRoutes::RemoveRoute(CPedRoutes::kFreeRecord);
    EXPECT_EQ(RouteIds(), Expected({7, 7, 9}));
    EXPECT_EQ(CPedRoutes::FindRouteStart(CPedRoutes::kFreeRecord), -1);
}

TEST_F(PedRoutesTest, ARouteAddedInTwoRunsIsRemovedWhole)
{
    // A script adds route 5's points, then route 7's, then more of route 5's.
    CPedRoutes::AddRoutePoint(5, 1.0f, 0.0f, 0.0f);
    CPedRoutes::AddRoutePoint(5, 2.0f, 0.0f, 0.0f);
    CPedRoutes::AddRoutePoint(7, 3.0f, 0.0f, 0.0f);
    CPedRoutes::AddRoutePoint(5, 4.0f, 0.0f, 0.0f);
    CPedRoutes::AddRoutePoint(8, 5.0f, 0.0f, 0.0f);
    CPedRoutes::AddRoutePoint(5, 6.0f, 0.0f, 0.0f);
    CPedRoutes::RemoveRoute(5);
    EXPECT_EQ(RouteIds(), Expected({7, 8}));
    ExpectPoint(0, 3.0f, 0.0f, 0.0f);
    ExpectPoint(1, 5.0f, 0.0f, 0.0f);
    ExpectPoint(2, 0.0f, 0.0f, 0.0f);
}

TEST_F(PedRoutesTest, AFullTableDropsThePointAndSaysSo)
{
    for (int i = 0; i < CPedRoutes::kMaxPoints; i++)
        CPedRoutes::AddRoutePoint(int16_t(i / 50), float(i), 0.0f, 0.0f);
    test::TraceCapture trace;
    CPedRoutes::AddRoutePoint(9, 500.0f, 0.0f, 0.0f);
    EXPECT_EQ(trace.Errors(), std::vector<std::string>{"Route table full, AddRoutePoint, PedRoutes"});
    EXPECT_EQ(CPedRoutes::FindRouteStart(9), -1);
    EXPECT_EQ(CPedRoutes::GetRouteId(199), 3);
    ExpectPoint(199, 199.0f, 0.0f, 0.0f);

    // Once a route leaves, the table takes points again, after the others.
    CPedRoutes::RemoveRoute(1);
    CPedRoutes::AddRoutePoint(9, 500.0f, 0.0f, 0.0f);
    EXPECT_EQ(CPedRoutes::FindRouteStart(9), 150);
    EXPECT_EQ(CPedRoutes::GetRouteId(149), 3);
}

TEST_F(PedRoutesTest, IndicesOutsideTheTableReadAsAFreeRecordAtTheOrigin)
{
    CPedRoutes::AddRoutePoint(4, 1.0f, 2.0f, 3.0f);
    for (int i = 1; i < CPedRoutes::kMaxPoints; i++)
        CPedRoutes::AddRoutePoint(6, 7.0f, 8.0f, 9.0f);
    struct Case
    {
        int16_t index;
        int16_t routeId;
        float x, y, z;
    } cases[] = {
        {-32768, -1, 0.0f, 0.0f, 0.0f}, {-1, -1, 0.0f, 0.0f, 0.0f},  {0, 4, 1.0f, 2.0f, 3.0f},
        {199, 6, 7.0f, 8.0f, 9.0f},     {200, -1, 0.0f, 0.0f, 0.0f}, {32767, -1, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPedRoutes::GetRouteId(c.index), c.routeId) << "index " << c.index;
        ExpectPoint(c.index, c.x, c.y, c.z);
    }
}

// ---- placement checks -----------------------------------------------------------------------------

class PedPlacementTest : public test::PedCarWorld
{
protected:
    static constexpr int32_t kStepModel = 730;
    static constexpr int32_t kCrateModel = 731;
};

TEST_F(PedPlacementTest, APointGoesToStandingHeightOnTheHigherOfTheTwoProbes)
{
    // A raised floor at 3.0 whose edge lies at x 10.05, between the two probes of x 10.0.
    DeclareFloorModel(kStepModel, 5.0f);
    Keep(Add(new CBuilding(), kStepModel, CVector(15.05f, 0.0f, 3.0f)));
    struct Case
    {
        const char* what;
        CVector point;
        float wantZ;
    } cases[] = {
        {"50 above the ground", {3.0f, 4.0f, 50.0f}, 1.04f},
        {"just within the probes' reach", {3.0f, 4.0f, 99.5f}, 1.04f},
        {"beyond the probes' reach", {3.0f, 4.0f, 101.5f}, 101.5f},
        {"below the ground, within 1.0", {3.0f, 4.0f, -0.5f}, 1.04f},
        {"over a gap", {70.0f, 0.0f, 5.0f}, 5.0f},
        {"the second probe on the raised floor", {10.0f, 0.0f, 6.0f}, 4.04f},
        {"both on the raised floor", {12.0f, 0.0f, 6.0f}, 4.04f},
        {"both below the raised floor's edge", {9.8f, -0.2f, 6.0f}, 1.04f},
    };
    for (const Case& c : cases) {
        CVector point = c.point;
        PutPointOnGroundForPed(point);
        EXPECT_NEAR(point.z, c.wantZ, 1e-4f) << c.what;
        EXPECT_EQ(point.x, c.point.x) << c.what;
        EXPECT_EQ(point.y, c.point.y) << c.what;
    }
}

TEST_F(PedPlacementTest, VehiclesAndPedsWithinTheCircleTakeASpotWhateverTheirHeight)
{
    // The car stands at (5, 0, 1); its bounding sphere lies about its position.
    CCar* car = MakeCar(CVector(5.0f, 0.0f, 1.0f));
    const float reach = car->GetSphereRadius();
    struct Case
    {
        const char* what;
        float dx, dy, dz;  // from the car's position to the sphere's edge, plus this
        bool free;
    } cases[] = {
        {"0.7 beside the car's sphere at its height", -0.7f, 0.0f, 0.0f, false},
        {"the same, 20 above", -0.7f, 0.0f, 20.0f, false},
        {"the same, 20 below", -0.7f, 0.0f, -20.0f, false},
        {"0.8 beside it", -0.8f, 0.0f, 0.0f, true},
        {"0.7 beside it across y", 0.0f, 0.7f, 0.0f, false},
        {"0.8 beside it across y", 0.0f, 0.8f, 0.0f, true},
    };
    for (const Case& c : cases) {
        const CVector point(5.0f + (c.dx < 0.0f ? c.dx - reach : 0.0f), c.dy > 0.0f ? c.dy + reach : 0.0f, 1.0f + c.dz);
        EXPECT_EQ(IsPointFreeForPed(point), c.free) << c.what;
    }

    // A ped counts too, unless it is one of those the caller places; buildings and objects never do.
    CPed* ped = Civilian(CVector(-5.0f, 0.0f, 1.0f));
    CWorld::AddEntity(ped);
    const CVector besidePed(-5.0f - ped->GetSphereRadius() - 0.5f, 0.0f, 1.0f);
    EXPECT_FALSE(IsPointFreeForPed(besidePed));
    CEntity* const mine[] = {ped};
    EXPECT_TRUE(IsPointFreeForPed(besidePed, mine, 1));

    DeclareBoxModel(kCrateModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 1.0f));
    Keep(Add(new CObject(), kCrateModel, CVector(0.0f, -8.0f, 0.0f)));
    Keep(Add(new CBuilding(), kCrateModel, CVector(0.0f, 8.0f, 0.0f)));
    EXPECT_TRUE(IsPointFreeForPed(CVector(0.0f, -8.5f, 1.0f)));
    EXPECT_TRUE(IsPointFreeForPed(CVector(0.0f, 8.5f, 1.0f)));  // and the floor under every point
}

TEST_F(PedPlacementTest, TheVehicleAtAPointIsTheOneWhoseModelTheSmallSphereTouches)
{
    // The car's box reaches 1.0 to each side and 2.0 ahead and behind, from 0.5 under its
    // position to 1.0 over it.
    CCar* car = MakeCar(CVector(5.0f, 0.0f, 1.0f));
    CPed* ped = Civilian(CVector(-5.0f, 0.0f, 1.0f));
    CWorld::AddEntity(ped);
    struct Case
    {
        const char* what;
        CVector point;
        bool found;
    } cases[] = {
        {"inside the box", {5.5f, 1.0f, 1.0f}, true},   {"0.2 beside it", {6.2f, 0.0f, 1.0f}, true},
        {"0.3 beside it", {6.3f, 0.0f, 1.0f}, false},   {"0.2 ahead of it", {5.0f, 2.2f, 1.0f}, true},
        {"0.3 ahead of it", {5.0f, 2.3f, 1.0f}, false}, {"well above it", {5.0f, 0.0f, 4.0f}, false},
        {"at the ped", {-5.0f, 0.0f, 1.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindVehicleAtPoint(c.point), c.found ? car : nullptr) << c.what;
}

}  // namespace
