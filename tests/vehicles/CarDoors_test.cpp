// A car's doors as peds use them: the door following an enter or exit clip's time (opening clips
// never close it, closing clips never open it, a missing door ignores them all, the bounds
// exclusive), and the door tests. The car is of a vehicle model without a clump, with the side
// doors of the default handling (opening to -1.256637 about z).
#include <gtest/gtest.h>

#include <vector>

#include "anim/ClipIds.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"
#include "world/PhysicsFixture.h"

namespace {

constexpr int32_t kCarModel = 700;
constexpr int32_t kHandlingIndex = 7;

class CarDoorsTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
        model->handlingId = kHandlingIndex;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
        mCar = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
    }
    void TearDown() override
    {
        delete mCar;
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Shutdown();
        PhysicsWorld::TearDown();
    }

    float Ratio(int32_t door) const { return mCar->m_aDoors[door].GetAngleOpenRatio(); }

    CCar* mCar = nullptr;
};

TEST_F(CarDoorsTest, ADoorFollowsTheClipsTimeOnlyTheWayTheClipMovesIt)
{
    struct Case
    {
        const char* what;
        int32_t component, clip;
        float time, before, after;
    } const cases[] = {
        {"opening on its bound", CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, 0.8f, 0.0f, 0.0f},
        {"opening past it", CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, 0.81f, 0.0f, 1.0f},
        {"opening midway", CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.73f, 0.0f, 0.5f},
        {"opening never closes", CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.73f, 0.8f, 0.8f},
        {"before the opening", CAR_DOOR_LF, CLIP_CAR_QJACK, 0.66f, 0.3f, 0.3f},
        {"closing midway", CAR_DOOR_LF, CLIP_CAR_CLOSEDOOR_LHS, 0.415f, 1.0f, 0.5f},
        {"closing never opens", CAR_DOOR_LF, CLIP_CAR_CLOSEDOOR_LHS, 0.415f, 0.2f, 0.2f},
        {"closed past the end", CAR_DOOR_LR, CLIP_CAR_CLOSEDOORL_LHS, 0.7f, 0.6f, 0.0f},
        {"a pull-out opens fully", CAR_DOOR_RR, CLIP_CAR_PULLOUT_RHS, 0.1f, 0.0f, 1.0f},
        {"the roll first opens", CAR_DOOR_LF, CLIP_CAR_ROLLDOOR, 0.25f, 0.2f, 0.5f},
        {"then closes", CAR_DOOR_LF, CLIP_CAR_ROLLDOOR, 0.775f, 1.0f, 0.5f},
        {"getting out opens", CAR_DOOR_LF, CLIP_CAR_GETOUT_LHS, 0.5f, 0.0f, 1.0f},
        {"a van's rear door", CAR_DOOR_LR, CLIP_VAN_OPENL, 0.46f, 0.9f, 0.5f},
        {"the time as the ratio", CAR_DOOR_RF, CLIP_NONE, 0.25f, 0.0f, 0.25f},
        {"another clip", CAR_DOOR_LF, CLIP_CAR_SIT, 0.5f, 0.4f, 0.4f},
        {"no side door", CAR_BONNET, CLIP_CAR_OPEN_LHS, 0.9f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t door = c.component == CAR_DOOR_LF   ? CARDOOR_FRONT_LEFT
                             : c.component == CAR_DOOR_RF ? CARDOOR_FRONT_RIGHT
                             : c.component == CAR_DOOR_LR ? CARDOOR_REAR_LEFT
                             : c.component == CAR_DOOR_RR ? CARDOOR_REAR_RIGHT
                                                          : CARDOOR_BONNET;
        mCar->m_aDoors[door].Open(c.before);
        mCar->ProcessOpenDoor(c.component, c.clip, c.time);
        EXPECT_NEAR(Ratio(door), c.after, 1e-4f);
    }
}

TEST_F(CarDoorsTest, AMissingDoorIgnoresTheClipsAndASwingingDoorClosedIsClosed)
{
    mCar->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 3);
    mCar->ProcessOpenDoor(CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, 0.9f);
    EXPECT_EQ(Ratio(CARDOOR_FRONT_LEFT), 0.0f);
    EXPECT_TRUE(mCar->IsDoorMissing(CARDOOR_FRONT_LEFT));
    EXPECT_TRUE(mCar->IsDoorFullyOpen(CARDOOR_FRONT_LEFT)) << "a missing door counts as open";
    EXPECT_TRUE(mCar->IsDoorReady(CARDOOR_FRONT_LEFT));

    mCar->m_damageState.SetDoorStatus(CARDOOR_FRONT_RIGHT, 2);
    mCar->ProcessOpenDoor(CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.9f);
    EXPECT_TRUE(mCar->IsDoorFullyOpen(CARDOOR_FRONT_RIGHT));
    EXPECT_FALSE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    mCar->ProcessOpenDoor(CAR_DOOR_RF, CLIP_CAR_CLOSEDOOR_RHS, 1.0f);
    EXPECT_TRUE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    EXPECT_EQ(mCar->m_damageState.GetDoorStatus(CARDOOR_FRONT_RIGHT), 0);
}

TEST_F(CarDoorsTest, AnOpenDoorIsReadyUnlessAPedGetsInThroughIt)
{
    struct Case
    {
        int32_t door;
        uint8_t entering;
        bool ready;
    } const cases[] = {
        {CARDOOR_FRONT_LEFT, 0, true},   {CARDOOR_FRONT_LEFT, 1, false}, {CARDOOR_FRONT_LEFT, 4, true},
        {CARDOOR_FRONT_RIGHT, 4, false}, {CARDOOR_REAR_LEFT, 2, false},  {CARDOOR_REAR_RIGHT, 8, false},
        {CARDOOR_REAR_RIGHT, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        mCar->m_aDoors[c.door].Open(0.5f);
        mCar->m_nDoorsInUseEntering = c.entering;
        EXPECT_EQ(mCar->IsDoorReady(c.door), c.ready);
        EXPECT_FALSE(mCar->IsDoorFullyOpen(c.door));
        mCar->m_aDoors[c.door].Open(0.0f);
        EXPECT_TRUE(mCar->IsDoorReady(c.door)) << "a closed door is always ready";
    }
}

}  // namespace
