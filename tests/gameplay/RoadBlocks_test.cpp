// The road blocks: the spots taken from the path graph's objects, a spot building at most one
// block per approach, the wanted record's chance, the number of cars a road takes, the car model
// by the wanted level, an obstacle on one car's place, full pools, and the officers beside a car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gameplay/GarageWorld.h"
#include "gameplay/RoadBlocks.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "world/Treadable.h"

namespace {

class RoadBlocksTest : public test::GarageWorld
{
protected:
    // The cars' collision model (its sphere grown to 2.79 by the wheels once a car is made) takes
    // 5.84 of a road's width.
    static constexpr int32_t kNarrowRoad = 940;  // 8 wide: one car
    static constexpr int32_t kRoad = 941;        // 24 wide: four cars
    static constexpr int32_t kWideRoad = 942;    // 36 wide: six cars, too many
    static constexpr int32_t kCopModel = 1;      // of officers of kind 0

    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareFloorModel(kNarrowRoad, 4.0f);
        DeclareFloorModel(kRoad, 12.0f);
        DeclareFloorModel(kWideRoad, 18.0f);
        CPedModelInfo* cop = CModelInfoStore::AddPedModel(kCopModel);
        cop->SetColModel(&CCollisionTests::pedModel, false);
        CVehicleModelInfo* level4 = CModelInfoStore::AddVehicleModel(117);
        level4->SetColModel(CModelInfoStore::GetModelInfo(kCarModel)->colModel, false);
        level4->vehicleKind = VEHICLE_KIND_CAR;
        for (int32_t model : {116, 117})
            CModelStreamer::records[model].loadState = STREAMSTATE_LOADED;
        CPathGraph::Shutdown();
        CRoadBlocksLinks links;
        links.getCameraPosition = [] { return gCamera; };
        CRoadBlocks::SetLinks(links);
        gCamera = CVector(0.0f, -60.0f, 5.0f);
    }
    void TearDown() override
    {
        CRoadBlocks::Shutdown();
        CRoadBlocks::SetLinks(CRoadBlocksLinks{});
        CPathGraph::Shutdown();
        GarageWorld::TearDown();
    }

    // A road piece of the model at the point, turned by the angle, in the world and listed among
    // the path graph's objects with the flags.
    static CTreadable* Spot(int32_t model, const CVector& at, uint8_t flags = CPathGraph::kRoadBlockSite, float angle = 0.0f)
    {
        auto* road = new CTreadable();
        road->AssignModelOnly(model);
        road->matrix.SetRotateZ(angle);
        road->matrix.GetPosition() = at;
        CWorld::AddEntity(road);
        CPathGraph::sRoadBlockFlags[CPathGraph::sNumPathObjects] = flags;
        CPathGraph::RegisterPathObject(road);
        return road;
    }
    // The player at the wheel of a car of its own at the point, with the wanted record's chance.
    void Drive(const CVector& at, int32_t wantedLevel = 2, int16_t chance = 128)
    {
        if (!mPlayer->m_bInVehicle)
            Seat(Car(at));
        mPlayer->m_pVehicle->matrix.GetPosition() = at;
        mPlayer->matrix.GetPosition() = at;
        mPlayer->SetWantedLevel(wantedLevel);
        mPlayer->m_Wanted.roadBlockDensity = chance;
    }
    // Sixteen frames: every spot tested once.
    static void BlockFrames()
    {
        for (int i = 0; i < 16; i++) {
            CTimer::frameCounter++;
            CRoadBlocks::Update();
        }
    }
    static std::vector<CVehicle*> BlockCars()
    {
        std::vector<CVehicle*> cars;
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1))
            if (pool->GetSlot(i)->m_bRoadBlockCar)
                cars.push_back(pool->GetSlot(i));
        return cars;
    }

    static float CarLength() { return 2.0f * CModelInfoStore::GetModelInfo(116)->colModel->boundingSphere.radius + 0.25f; }

    static inline CVector gCamera;
};

TEST_F(RoadBlocksTest, SpotsAreThePathObjectsMarkedForRoadBlocks)
{
    Spot(kRoad, CVector(0, 0, 0));
    Spot(kRoad, CVector(100, 0, 0), 0);
    Spot(kRoad, CVector(200, 0, 0), CPathGraph::kRoadBlockSite | CPathGraph::kRoadBlockAlongX);
    CRoadBlocks::Init();
    ASSERT_EQ(CRoadBlocks::numSpots, 2);
    EXPECT_EQ(CRoadBlocks::spots[0], 0);
    EXPECT_EQ(CRoadBlocks::spots[1], 2);
    EXPECT_EQ(CRoadBlocks::active[0], 1);
    EXPECT_EQ(CRoadBlocks::active[1], 1);
}

TEST_F(RoadBlocksTest, ASpotBuildsOneBlockPerApproachOnceThePlayerHasLeftAndComeBack)
{
    Spot(kNarrowRoad, CVector(0, 0, 0));
    CRoadBlocks::Init();
    Drive(CVector(0, -60, 0.5f));
    BlockFrames();
    EXPECT_TRUE(BlockCars().empty()) << "active from the start: the player was never out of range";
    Drive(CVector(0, -80, 0.5f));
    BlockFrames();
    EXPECT_EQ(CRoadBlocks::active[0], 0);
    Drive(CVector(0, -60, 0.5f));
    BlockFrames();
    std::vector<CVehicle*> cars = BlockCars();
    ASSERT_EQ(cars.size(), 1u);
    BlockFrames();
    BlockFrames();
    EXPECT_EQ(BlockCars().size(), 1u) << "one approach, one block";
    CVehicle* car = cars[0];
    EXPECT_EQ(car->modelIndex, 116);
    EXPECT_TRUE(car->m_bRoadBlockCopsPending);
    EXPECT_EQ(car->m_nRoadBlockData, 0);
    EXPECT_EQ(car->status, STATUS_ABANDONED);
    EXPECT_EQ(car->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_NEAR(car->matrix.GetPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(car->matrix.GetPosition().y, 0.0f, 1e-3f);
    // Across the road (its forward along x), with the officers' side away from the player's.
    EXPECT_GT(std::fabs(car->matrix.GetForward().x), 0.9f);
    const CVector left = car->matrix.GetRight() * -1.0f;
    EXPECT_GT(left.y * (car->m_nRoadBlockCops == 0 ? 1.0f : -1.0f), 0.0f) << "the player comes from -y";
    // A diagonal within 80 on each axis but 80 or more away counts as out of range.
    Drive(CVector(57, -57, 0.5f));
    BlockFrames();
    EXPECT_EQ(CRoadBlocks::active[0], 0);
}

TEST_F(RoadBlocksTest, NoChanceNoBlock)
{
    Spot(kNarrowRoad, CVector(0, 0, 0));
    CRoadBlocks::Init();
    CRoadBlocks::active[0] = 0;
    // Wanted level 0: the record's chance is 0.
    mPlayer->SetWantedLevel(0);
    Seat(Car(CVector(0, -60, 0.5f)));
    mPlayer->matrix.GetPosition() = CVector(0, -60, 0.5f);
    EXPECT_EQ(mPlayer->m_Wanted.roadBlockDensity, 0);
    BlockFrames();
    EXPECT_TRUE(BlockCars().empty());
    EXPECT_EQ(CRoadBlocks::active[0], 1);
    // On foot nothing is built either.
    Drive(CVector(0, -90, 0.5f));
    BlockFrames();
    Unseat(CVector(0, -60, 0.5f));
    mPlayer->m_Wanted.roadBlockDensity = 128;
    BlockFrames();
    EXPECT_TRUE(BlockCars().empty());
}

TEST_F(RoadBlocksTest, TheRoadsWidthGivesTheCarsAndTooWideARoadGetsNone)
{
    struct Case
    {
        int32_t road;
        uint8_t flags;
        size_t cars;
    };
    for (const Case& c : {Case{kNarrowRoad, CPathGraph::kRoadBlockSite, 1}, Case{kRoad, CPathGraph::kRoadBlockSite, 4},
                          Case{kRoad, CPathGraph::kRoadBlockSite | CPathGraph::kRoadBlockAlongX, 4},
                          Case{kWideRoad, CPathGraph::kRoadBlockSite, 0}}) {
        CPathGraph::Shutdown();
        CTreadable* spot = Spot(c.road, CVector(0, 0, 0), c.flags);
        CRoadBlocks::Init();
        Drive(CVector(0, -60, 0.5f));
        CRoadBlocks::CreateRoadBlockBetween(0);
        std::vector<CVehicle*> cars = BlockCars();
        EXPECT_EQ(cars.size(), c.cars) << c.road;
        // Spread 2 x the model's radius + 0.25 apart about the spot, along its x axis or, with bit
        // 1, its y axis.
        const float length = CarLength();
        const bool alongY = (c.flags & CPathGraph::kRoadBlockAlongX) != 0;
        for (CVehicle* car : cars) {
            const CVector& at = car->matrix.GetPosition();
            const float along = alongY ? at.y : at.x;
            EXPECT_NEAR(alongY ? at.x : at.y, 0.0f, 1e-3f);
            const float steps = (along + 0.5f * length * static_cast<float>(c.cars - 1)) / length;
            EXPECT_NEAR(steps, std::round(steps), 1e-3f) << along;
            CWorld::RemoveEntity(car);
            delete car;
        }
        CWorld::RemoveEntity(spot);
        delete spot;
    }
}

TEST_F(RoadBlocksTest, TheCarModelFollowsTheWantedLevelAndFallsBackTo116)
{
    Spot(kNarrowRoad, CVector(0, 0, 0));
    CRoadBlocks::Init();
    struct Case
    {
        int32_t wanted;
        bool modelLoaded;
        bool fallbackLoaded;
        int32_t model;  // -1 no block
    };
    for (const Case& c : {Case{2, true, true, 116}, Case{4, true, true, 117}, Case{4, false, true, 116},
                          Case{4, false, false, -1}, Case{2, true, false, -1}}) {
        CModelStreamer::records[117].loadState = c.modelLoaded ? STREAMSTATE_LOADED : STREAMSTATE_NOT_LOADED;
        CModelStreamer::records[116].loadState = c.fallbackLoaded ? STREAMSTATE_LOADED : STREAMSTATE_NOT_LOADED;
        Drive(CVector(0, -60, 0.5f), c.wanted);
        CRoadBlocks::CreateRoadBlockBetween(0);
        std::vector<CVehicle*> cars = BlockCars();
        ASSERT_EQ(cars.size(), c.model < 0 ? 0u : 1u) << c.wanted;
        if (c.model >= 0) {
            EXPECT_EQ(cars[0]->modelIndex, c.model) << c.wanted;
            CWorld::RemoveEntity(cars[0]);
            delete cars[0];
        }
    }
}

TEST_F(RoadBlocksTest, ACarWhosePlaceIsTakenIsSkippedAndTheOthersAreBuilt)
{
    Spot(kRoad, CVector(0, 0, 0));
    CRoadBlocks::Init();
    Drive(CVector(0, -60, 0.5f));
    CObject* crate = new CObject();
    crate->AssignModelOnly(kCrateModel);
    // On the third of the four cars' places.
    const float third = 0.5f * CarLength();
    crate->matrix.SetTranslate(third, 0.0f, 0.5f);
    CWorld::AddEntity(crate);
    CRoadBlocks::CreateRoadBlockBetween(0);
    std::vector<CVehicle*> cars = BlockCars();
    ASSERT_EQ(cars.size(), 3u);
    for (CVehicle* car : cars)
        EXPECT_GT(std::fabs(car->matrix.GetPosition().x - third), 1.0f);
}

TEST_F(RoadBlocksTest, AFullVehiclePoolEndsTheBlock)
{
    Spot(kRoad, CVector(0, 0, 0));
    CRoadBlocks::Init();
    Drive(CVector(0, -60, 0.5f));
    std::vector<CCar*> filler;
    while (auto* car = new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC))
        filler.push_back(car);
    delete filler.back();
    filler.pop_back();
    delete filler.back();
    filler.pop_back();
    {
        test::TraceCapture trace;
        CRoadBlocks::CreateRoadBlockBetween(0);
        const auto full = std::count_if(trace.Traces().begin(), trace.Traces().end(), [](const std::string& text) {
            return text.find("the vehicle pool is full") != std::string::npos;
        });
        EXPECT_EQ(full, 1) << (trace.Traces().empty() ? std::string() : trace.Traces().front());
    }
    EXPECT_EQ(BlockCars().size(), 2u);
    for (CCar* car : filler)
        delete car;
}

TEST_F(RoadBlocksTest, TwoOfficersStandBesideTheCarAttackingThePlayer)
{
    CCar* car = Car(CVector(10.0f, 20.0f, 0.0f), 116);
    car->matrix.SetRotateZ(0.5f * 3.14159265f);  // facing -x: its left is -y
    car->matrix.GetPosition() = CVector(10.0f, 20.0f, 0.0f);
    Drive(CVector(0, -60, 0.5f));
    struct Case
    {
        int32_t side;
        int32_t mode;
        float y;  // where the officers stand across the car
        uint8_t exempt;
    };
    for (const Case& c : {Case{0, 5, 18.5f, 1}, Case{1, 2, 21.5f, 0}}) {
        const int32_t peds = CPools::GetPedPool()->GetNoOfUsedSpaces();
        EXPECT_TRUE(CRoadBlocks::GenerateRoadBlockCops(car, c.side, c.mode));
        ASSERT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), peds + 2);
        std::vector<CPolicePed*> cops;
        CPools::CPedPool* pool = CPools::GetPedPool();
        for (int32_t i = pool->NextUsedSlot(0); i < pool->GetSize(); i = pool->NextUsedSlot(i + 1))
            if (pool->GetSlot(i)->m_nPedType == PEDTYPE_COP)
                cops.push_back(static_cast<CPolicePed*>(pool->GetSlot(i)));
        ASSERT_EQ(cops.size(), 2u);
        float xs[2];
        for (int32_t i = 0; i < 2; i++) {
            CPolicePed* cop = cops[i];
            EXPECT_NEAR(cop->matrix.GetPosition().y, c.y, 1e-3f) << c.side;
            xs[i] = cop->matrix.GetPosition().x;
            EXPECT_EQ(cop->m_bAtRoadBlock, 1);
            EXPECT_EQ(cop->m_nRoadBlockIndex, c.mode);
            EXPECT_EQ(cop->m_bRoadBlockExempt, c.exempt);
            EXPECT_EQ(cop->m_pVehicle, car);
            EXPECT_EQ(cop->m_pAimTarget, mPlayer->m_pVehicle) << "the player's car is the target";
            EXPECT_EQ(cop->m_nCopKind, 0);
        }
        EXPECT_NEAR(std::fabs(xs[0] - xs[1]), 3.6f, 1e-3f);
        for (CPolicePed* cop : cops)
            CWorld::RemoveAndDelete(cop);
    }
}

}  // namespace
