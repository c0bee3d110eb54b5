// The delivery run: load items weighing the player's vehicle down and raising the wanted level,
// the unload, the quarter of the items checked each frame, scattering onto ground with paths (and
// giving up over water or with the table full), the marker list, a placed marker and the route
// trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/DeliveryRun.h"
#include "gameplay/GarageWorld.h"
#include "support/TraceCapture.h"
#include "world/Treadable.h"

namespace {

// Takes the event numbers that the run queues through the link set in SetUp, and is emptied before
// each test. A test fills the item table by a scatter or a marker run, puts the player's car at an
// item and steps frames; a load item taken then leaves 82 here and a marker 81.
std::vector<int32_t> gSounds;

class DeliveryRunTest : public test::GarageWorld
{
protected:
    static constexpr int32_t kGround = 950;    // a treadable floor 100 x 100
    static constexpr int32_t kBullion = 951;
    static constexpr int32_t kMagazine = 952;

    void SetUp() override
    {
        GarageWorld::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before its world is used.
        if (HasFatalFailure())
            return;
        DeclareFloorModel(kGround, 50.0f);
        // The run's objects are expected to carry these two model ids, so the names are matched to
        // them before Init runs.
        for (const auto& [id, name] : {std::pair{kBullion, "bullion"}, std::pair{kMagazine, "donkeymag"}}) {
            DeclareSphereModel(id, 0.3f);
            CModelInfoStore::GetModelInfo(id)->SetName(name);
            CWellKnownModels::MatchName(name, id);
        }
        gSounds.clear();
        CDeliveryRunLinks links;
        links.queueFrontEndEvent = [](int32_t event, uint32_t) { gSounds.push_back(event); };
        CDeliveryRun::SetLinks(links);
        CDeliveryRun::Init();
    }
    void TearDown() override
    {
        CDeliveryRun::Shutdown();
        CDeliveryRun::SetLinks(CDeliveryRunLinks{});
        GarageWorld::TearDown();
    }

    // A floor at the point: a treadable (with path nodes) or a plain building.
    static CBuilding* Ground(const CVector& at, bool treadable = true)
    {
        CBuilding* ground = treadable ? new CTreadable() : new CBuilding();
        ground->AssignModelOnly(kGround);
        ground->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(ground);
        return ground;
    }
    // The player at the wheel of a car of mass 1000 standing at the point.
    CCar* DriveTo(const CVector& at)
    {
        // Both masses are round figures set by the test, so the checks on loading and unloading do
        // not depend on the car's own data.
        CCar* car = Car(at);
        car->mass = 1000.0f;
        car->turnMass = 3000.0f;
        Seat(car);
        return car;
    }
    static void Frame()
    {
        // The counter goes up before the update, so Update sees the new value: after setting it to
        // 4, the first frame runs with 5.
        CTimer::frameCounter++;
        CTimer::timeInMilliseconds += 20;
        CDeliveryRun::Update();
    }
    static int32_t Items(uint8_t kind)
    {
        int32_t count = 0;
        for (const CDeliveryItem& item : CDeliveryRun::items)
            count += item.kind == kind;
        return count;
    }
};

TEST_F(DeliveryRunTest, FourLoadItemsWeighTheVehicleDownAndTheUnloadRestoresIt)
{
    Ground(CVector(0.0f, 0.0f, 0.0f));
    // A radius of 0 puts the four items on the same spot, so the car reaches them together in one
    // frame.
    CDeliveryRun::ScatterLoadItems(10.0f, 10.0f, 0.0f, 0.0f, 4);
    ASSERT_EQ(Items(DELIVERY_ITEM_LOAD), 4);
    for (int32_t i = 0; i < 4; i++) {
        // Items lie 0.7 above the ground found under them: 0.7 on this floor at z 0, and 2.7 on
        // the floor at z 2 in the next test.
        EXPECT_NEAR(CDeliveryRun::items[i].position.z, 0.7f, 1e-4f);
        ASSERT_NE(CDeliveryRun::items[i].object, nullptr);
        EXPECT_EQ(CDeliveryRun::items[i].object->modelIndex, kBullion);
        EXPECT_FALSE(CDeliveryRun::items[i].object->flags.usesCollision);
    }
    EXPECT_TRUE(CDeliveryRun::active);
    CCar* car = DriveTo(CVector(10.0f, 10.0f, 0.5f));
    car->moveSpeed = CVector(1.0f, 0.0f, 0.0f);
    const int32_t objects = CPools::GetObjectPool()->GetNoOfUsedSpaces();
    // The items lie in the first quarter: only a frame whose counter is a multiple of 4 checks them.
    CTimer::frameCounter = 4;
    // These frames run with counters 5, 6 and 7 and must leave the items alone, although the car
    // stands on them. The frame after them has 8.
    for (int i = 0; i < 3; i++) {
        Frame();
        EXPECT_EQ(CDeliveryRun::GetCarriedCount(), 0) << CTimer::frameCounter;
    }
    Frame();
    EXPECT_EQ(CDeliveryRun::GetCarriedCount(), 4);
    EXPECT_EQ(Items(DELIVERY_ITEM_LOAD), 0);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), objects - 4);
    EXPECT_NEAR(car->mass, 2000.0f, 0.01f) << "each item's factor applies to the mass reached so far";
    EXPECT_NEAR(car->turnMass, 6000.0f, 0.05f);
    // The car keeps the combined factor of its load, here 2000 / 1000 = 2, and the unload brings
    // it back to exactly 1 along with both masses.
    EXPECT_NEAR(car->m_fDeliveryLoadFactor, 2.0f, 1e-5f);
    // Each item taken cuts the speed to 0.65 of what it was, which after four leaves about 0.18.
    EXPECT_NEAR(car->moveSpeed.x, 0.65f * 0.65f * 0.65f * 0.65f, 1e-5f);
    EXPECT_EQ(mPlayer->m_Wanted.chaos, 40);
    EXPECT_EQ(gSounds, (std::vector<int32_t>{82, 82, 82, 82}));
    CDeliveryRun::UnloadPlayerVehicle();
    EXPECT_EQ(CDeliveryRun::GetCarriedCount(), 0);
    EXPECT_NEAR(car->mass, 1000.0f, 0.01f);
    EXPECT_NEAR(car->turnMass, 3000.0f, 0.05f);
    EXPECT_EQ(car->m_fDeliveryLoadFactor, 1.0f);
    // On foot nothing is carried and nothing is unloaded.
    Unseat(CVector(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(CDeliveryRun::GetCarriedCount(), 0);
    // Nothing is checked afterwards; the call just has to return when the player has no vehicle.
    CDeliveryRun::UnloadPlayerVehicle();
}

TEST_F(DeliveryRunTest, AScatterFindsOnlyGroundWithPathsAndGivesUpOverWater)
{
    Ground(CVector(0.0f, 0.0f, 0.0f), false);  // a plain building: no paths
    {
        test::TraceCapture trace;
        CDeliveryRun::ScatterLoadItems(0.0f, 0.0f, 0.0f, 20.0f, 2);
        // There is one trace for each item that found no place, and the run still counts as active
        // with nothing placed.
        EXPECT_EQ(trace.Traces().size(), 2u);
    }
    EXPECT_EQ(Items(DELIVERY_ITEM_LOAD), 0);
    {
        test::TraceCapture trace;
        CDeliveryRun::ScatterLoadItems(1000.0f, -1000.0f, 0.0f, 50.0f, 3);  // open water
        EXPECT_EQ(trace.Traces().size(), 3u);
    }
    EXPECT_EQ(Items(DELIVERY_ITEM_LOAD), 0);
    EXPECT_TRUE(CDeliveryRun::active);

    // Over a treadable with a radius wider than it: only spots on it are taken.
    Ground(CVector(200.0f, 0.0f, 2.0f));
    // The radius of 80 reaches past the floor, which ends 50 from its middle, so some tries can
    // miss. A miss must lead to another try, since all 20 items have to be placed.
    CDeliveryRun::ScatterItems(200.0f, 0.0f, 0.0f, 80.0f, 20, DELIVERY_ITEM_MARKER);
    EXPECT_EQ(Items(DELIVERY_ITEM_MARKER), 20);
    for (const CDeliveryItem& item : CDeliveryRun::items) {
        if (item.kind != DELIVERY_ITEM_MARKER)
            continue;
        EXPECT_LE(std::fabs(item.position.x - 200.0f), 50.0f);
        EXPECT_LE(std::fabs(item.position.y), 50.0f);
        EXPECT_NEAR(item.position.z, 2.7f, 1e-4f);
    }
}

TEST_F(DeliveryRunTest, AFullTableAddsNothing)
{
    Ground(CVector(0.0f, 0.0f, 0.0f));
    CDeliveryRun::ScatterLoadItems(0.0f, 0.0f, 0.0f, 10.0f, CDeliveryRun::kNumItems);
    ASSERT_EQ(Items(DELIVERY_ITEM_LOAD), CDeliveryRun::kNumItems);
    {
        test::TraceCapture trace;
        CDeliveryRun::ScatterLoadItems(0.0f, 0.0f, 0.0f, 10.0f, 5);
        CDeliveryRun::StartMarkerRun(0);
        // The five items that find no room do not print a trace each: the scatter and the marker
        // run together leave two.
        EXPECT_EQ(trace.Traces().size(), 2u);
    }
    EXPECT_EQ(Items(DELIVERY_ITEM_LOAD), CDeliveryRun::kNumItems);
    CDeliveryRun::Clear();
    EXPECT_FALSE(CDeliveryRun::active);
    EXPECT_EQ(Items(DELIVERY_ITEM_LOAD), 0);
    for (const CDeliveryItem& item : CDeliveryRun::items)
        EXPECT_EQ(item.object, nullptr);
}

TEST_F(DeliveryRunTest, TheMarkerRunPlacesTheListsPointsAndCountsTheMarkersTaken)
{
    int32_t points = 0;
    // The list ends with a point whose x is 0. The bound lets the loop look one entry past the
    // expected number, so a missing end gives a count one too high instead of running on.
    while (points < CDeliveryRun::kNumMarkerPoints + 1 && CDeliveryRun::markerPoints[points].x != 0.0f)
        points++;
    EXPECT_EQ(points, CDeliveryRun::kNumMarkerPoints);
    {
        test::TraceCapture trace;
        // List 1 is refused with a trace, and neither items nor the active flag change.
        CDeliveryRun::StartMarkerRun(1);
        EXPECT_EQ(trace.Traces().size(), 1u);
    }
    EXPECT_EQ(Items(DELIVERY_ITEM_MARKER), 0);
    EXPECT_FALSE(CDeliveryRun::active);
    // A leftover count, so that the reset made by the start of the run can be seen.
    CDeliveryRun::markerCount = 7;
    CDeliveryRun::StartMarkerRun(0);
    EXPECT_EQ(Items(DELIVERY_ITEM_MARKER), CDeliveryRun::kNumMarkerPoints);
    EXPECT_EQ(CDeliveryRun::GetMarkerCount(), 0);
    EXPECT_EQ(CDeliveryRun::items[5].object->modelIndex, kMagazine);
    // The player drives through the sixth point: one marker, its object gone.
    const CVector at = CDeliveryRun::markerPoints[5];
    DriveTo(CVector(at.x, at.y, at.z - 0.5f));
    // Four frames in a row cover the four quarters of the table, so the item is checked whatever
    // the counter was.
    for (int i = 0; i < 4; i++)
        Frame();
    EXPECT_EQ(CDeliveryRun::GetMarkerCount(), 1);
    EXPECT_EQ(gSounds, std::vector<int32_t>{81});
    EXPECT_EQ(CDeliveryRun::items[5].kind, DELIVERY_ITEM_NONE);
    EXPECT_EQ(CDeliveryRun::items[5].object, nullptr);
    // A marker adds to the marker count but is no load on the car.
    EXPECT_EQ(CDeliveryRun::GetCarriedCount(), 0);
    CDeliveryRun::ClearMarkerCount();
    EXPECT_EQ(CDeliveryRun::GetMarkerCount(), 0);
    // A placed marker takes record 0, its object removed first.
    const int32_t objects = CPools::GetObjectPool()->GetNoOfUsedSpaces();
    // Record 0 still holds the first marker of the run. The new marker gets no object of its own,
    // so the pool ends with one object fewer.
    CDeliveryRun::PlaceMarkerItem(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), objects - 1);
    EXPECT_EQ(CDeliveryRun::items[0].object, nullptr);
    EXPECT_EQ(CDeliveryRun::items[0].kind, DELIVERY_ITEM_MARKER);
    EXPECT_EQ(CDeliveryRun::items[0].position.y, 2.0f);
}

TEST_F(DeliveryRunTest, TheRouteTracePrintsThePlayersWayEvery30Units)
{
    test::TraceCapture trace;
    CDeliveryRun::StartRouteTrace();
    // The player starts at x 0, so 29 is too near for a trace and 31 prints one. Distance then
    // counts from the printed point: 40 is only 9 further and prints nothing.
    Walk(CVector(29.0f, 0.0f, 1.0f));
    Frame();
    Walk(CVector(31.0f, 0.0f, 1.0f));
    Frame();
    Walk(CVector(40.0f, 0.0f, 1.0f));
    Frame();
    EXPECT_TRUE(trace.HasTrace("31.000000, 0.000000, 1.000000,\n"));
    EXPECT_EQ(trace.Traces().size(), 1u);
}

}  // namespace
