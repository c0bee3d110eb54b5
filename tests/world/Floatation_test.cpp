// Buoyancy: the share of an entity's box below the water and the lift it gives, on a water table
// of our own (level 10 everywhere, the waves at rest where the columns fall): boxes above, half
// in, under and deep under the surface, with and without `floats`, the object that rests at its
// share, boats (their trimmed boxes and weighted columns, true wherever there is water), a box of
// no height or no width, a box over the coast, and an entity without a collision model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/os/Files.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "support/KitFixture.h"
#include "support/ModelStoresFixture.h"
#include "support/TempFolder.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Boat.h"
#include "world/ColModel.h"
#include "world/Floatation.h"
#include "world/PhysicalEntity.h"

namespace {

constexpr int32_t kBoxModel = 300;   // 32 x 32 x 2 (-1..1 in z)
constexpr int32_t kFlatModel = 301;  // no height
constexpr int32_t kThinModel = 302;  // no width in x
constexpr int32_t kBareModel = 303;  // no collision model
constexpr int32_t kOtherBoatModel = 150;

class FloatationTest : public test::KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        test::StartModelStores();
        Model(kBoxModel, CVector(-16, -16, -1), CVector(16, 16, 1));
        Model(kFlatModel, CVector(-16, -16, 0), CVector(16, 16, 0));
        Model(kThinModel, CVector(0, -16, -1), CVector(0, 16, 1));
        CModelInfoStore::AddAtomicModel(kBareModel);
        for (const int32_t boat : {CFloatation::kLongerBoatModel, CFloatation::kWholeBoatModel, kOtherBoatModel})
            Model(boat, CVector(-16, -16, -1), CVector(16, 16, 1));

        mFolder.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CTimer::Initialise();
        CTimer::timeStep = 2.0f;
        CWeather::Init();
        CWeather::wind = 0.0f;
        Water(0.0f);
    }
    void TearDown() override
    {
        CWaterLevels::Shutdown();
        CWeather::Shutdown();
        CTimer::Initialise();
        test::StopModelStores();
        KitTest::TearDown();
    }

    static void Model(int32_t id, const CVector& low, const CVector& high)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        auto* col = new CColModel();
        col->boundingBox.Set(low, high, 0, 0);
        model->SetColModel(col, true);
    }

    // Water at level 10 east of `fromX`. The game time is a whole wave: at x and y of 16 k the
    // waves stand at 0 (within a few millionths).
    void Water(float fromX)
    {
        test::WaterLevelsWriter file;
        file.numHeights = 1;
        file.heights[0] = 10.0f;
        file.Fill(fromX, -2048.0f, 2048.0f, 2048.0f, 0);
        mFolder.WriteFile("DATA/waterpro.dat", file.Bytes());
        CWaterLevels::Initialise();
        CTimer::timeInMilliseconds = 4096 * 5;
    }

    static void Place(CPhysicalEntity& entity, int32_t model, float z)
    {
        entity.modelIndex = static_cast<int16_t>(model);
        entity.matrix.SetIdentity();
        entity.matrix.position = CVector(32.0f, 32.0f, z);
    }

    test::TempFolder mFolder;
};

TEST_F(FloatationTest, TheLiftIsTheSubmergedShareOfTheBoxTimesTheBuoyancyAndTheTimeStep)
{
    struct Case
    {
        const char* what;
        float z;
        bool floats;
        bool result;
        float share;  // of the box under water
    };
    const Case cases[] = {
        {"wholly above", 20.0f, false, false, 0.0f},
        {"just clear of the surface", 11.01f, false, false, 0.0f},
        {"half in", 10.0f, false, true, 0.5f},
        {"a quarter in", 10.5f, false, true, 0.25f},
        {"wholly under", 9.0f, false, true, 1.0f},
        {"3.0 below the surface", 7.0f, false, true, 1.0f},
        {"3.1 below, not floating", 6.9f, false, false, 0.0f},
        {"3.1 below, floating", 6.9f, true, true, 1.0f},
        {"far below, floating", -50.0f, true, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPhysicalEntity entity;
        Place(entity, kBoxModel, c.z);
        entity.flags.floats = c.floats;
        CVector impulse(7, 7, 7), point(7, 7, 7);
        ASSERT_EQ(CFloatation::ComputeLift(&entity, 3.0f, impulse, point), c.result);
        if (!c.result) {
            EXPECT_EQ(impulse, CVector(7, 7, 7)) << "nothing is written";
            EXPECT_EQ(point, CVector(7, 7, 7));
            continue;
        }
        EXPECT_EQ(impulse.x, 0.0f);
        EXPECT_EQ(impulse.y, 0.0f);
        EXPECT_NEAR(impulse.z, c.share * 3.0f * 2.0f, 1e-3f);
        // Every column alike: the lift acts in the middle, half way up what is under water, the
        // height measured by the grid's ratio (1 / 16 here).
        EXPECT_NEAR(point.x, 0.0f, 1e-4f);
        EXPECT_NEAR(point.y, 0.0f, 1e-4f);
        EXPECT_NEAR(point.z, c.share * 2.0f * ((c.share * 2.0f - 2.0f) * 0.5f / 16.0f), 1e-4f);
    }
}

TEST_F(FloatationTest, AnObjectRestsWithThePercentOfItsBoxItsBuoyancyIsMadeFor)
{
    const float mass = 120.0f;
    for (const float percent : {25.0f, 50.0f, 80.0f}) {
        SCOPED_TRACE(percent);
        CPhysicalEntity object;
        // percent of the 2-unit box under water: its bottom at 10 - 0.02 x percent.
        Place(object, kBoxModel, 10.0f + 1.0f - 0.02f * percent);
        CVector impulse, point;
        ASSERT_TRUE(CFloatation::ComputeLift(&object, 0.008f * mass * 100.0f / percent, impulse, point));
        EXPECT_NEAR(impulse.z, 0.008f * mass * CTimer::timeStep, 1e-3f) << "the lift equals the gravity";
    }
}

TEST_F(FloatationTest, BoatsTrimTheirBoxesWeighTheirColumnsAndFloatWhereverThereIsWater)
{
    struct Case
    {
        int32_t model;
        float front;  // the sampled box's largest y
    };
    for (const Case c : {Case{CFloatation::kLongerBoatModel, 16.0f * 1.1f}, Case{CFloatation::kWholeBoatModel, 16.0f},
                         Case{kOtherBoatModel, 16.0f * 0.9f}}) {
        SCOPED_TRACE(c.model);
        CBoat boat(c.model, 2);
        Place(boat, c.model, 10.0f);
        CFloatation state;
        ASSERT_TRUE(state.SetupFromModelBox(&boat, 1.0f));
        EXPECT_TRUE(state.isBoat);
        EXPECT_FLOAT_EQ(state.boxMax.y, c.front);
        EXPECT_FLOAT_EQ(state.boxMin.y, -16.0f * 0.9f);
        EXPECT_FLOAT_EQ(state.step.y, (c.front + 16.0f * 0.9f) / 2.0f);

        // Half in the water: lifted behind the middle, toward the stern (the box's smallest y),
        // where the columns weigh most; the bow's columns weigh little.
        CVector impulse, point;
        ASSERT_TRUE(CFloatation::ComputeLift(&boat, 1.0f, impulse, point));
        EXPECT_GT(impulse.z, 0.0f);
        EXPECT_LT(point.y, 0.0f);
        EXPECT_NEAR(point.x, 0.0f, 1e-3f);
    }

    CBoat boat(CFloatation::kWholeBoatModel, 2);
    CPhysicalEntity object;
    // Turned a quarter about z, the lift point turns with it: behind (-y) becomes +x.
    Place(boat, CFloatation::kWholeBoatModel, 10.0f);
    boat.matrix.SetRotateZ(1.5707964f);
    boat.matrix.position = CVector(32.0f, 32.0f, 10.0f);
    CVector turnedLift, turnedPoint;
    ASSERT_TRUE(CFloatation::ComputeLift(&boat, 1.0f, turnedLift, turnedPoint));
    EXPECT_GT(turnedPoint.x, 0.0f);
    EXPECT_NEAR(turnedPoint.y, 0.0f, 1e-3f);

    // Wholly above the water a boat still floats, with nothing written; an object does not.
    Place(boat, CFloatation::kWholeBoatModel, 20.0f);
    Place(object, CFloatation::kWholeBoatModel, 20.0f);
    CVector untouched(7, 7, 7), where(7, 7, 7);
    EXPECT_TRUE(CFloatation::ComputeLift(&boat, 1.0f, untouched, where));
    EXPECT_EQ(untouched, CVector(7, 7, 7));
    EXPECT_EQ(where, CVector(7, 7, 7));
    EXPECT_FALSE(CFloatation::ComputeLift(&object, 1.0f, untouched, where));
    // Where there is no water at all, neither.
    Water(1000.0f);
    Place(boat, CFloatation::kWholeBoatModel, 10.0f);
    EXPECT_FALSE(CFloatation::ComputeLift(&boat, 1.0f, untouched, where));
}

TEST_F(FloatationTest, NoCollisionModelOrNoHeightGivesNoLiftAndNoWidthStillSamplesThreeColumns)
{
    CVector impulse(7, 7, 7), point(7, 7, 7);
    for (const int32_t model : {kBareModel, kFlatModel}) {
        SCOPED_TRACE(model);
        CPhysicalEntity object;
        Place(object, model, 9.0f);
        EXPECT_FALSE(CFloatation::ComputeLift(&object, 1.0f, impulse, point));
        CBoat boat(model, 2);
        Place(boat, model, 9.0f);
        EXPECT_TRUE(CFloatation::ComputeLift(&boat, 1.0f, impulse, point)) << "a boat in water floats";
        EXPECT_EQ(impulse, CVector(7, 7, 7));
    }
    // A box of no width in x: nine samples along its one line, all under water.
    CPhysicalEntity thin;
    Place(thin, kThinModel, 9.0f);
    ASSERT_TRUE(CFloatation::ComputeLift(&thin, 1.0f, impulse, point));
    EXPECT_NEAR(impulse.z, 2.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
}

TEST_F(FloatationTest, ColumnsOverTheShoreStandInNoWater)
{
    // Water from x = 20 on: of the columns at x 16, 32 and 48 the first stands over land.
    Water(20.0f);
    CPhysicalEntity object;
    Place(object, kBoxModel, 9.0f);
    CVector impulse, point;
    ASSERT_TRUE(CFloatation::ComputeLift(&object, 1.0f, impulse, point));
    EXPECT_NEAR(impulse.z, 2.0f * 6.0f / 9.0f, 1e-3f);
    EXPECT_GT(point.x, 0.0f) << "lifted on the water's side";
}

}  // namespace
