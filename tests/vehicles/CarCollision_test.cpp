// The car's collision test for its wheels: the suspension lines' touch of a floor gives the ratios
// and contacts, what each wheel stands on is kept (a building as the car's ground, an object as the
// wheel's carrier with its offset), nearer touches win over farther ones, and a car being pushed
// apart takes no wheel contact.
#include <gtest/gtest.h>

#include "vehicles/DrivingCar.h"
#include "world/Object.h"

namespace {

constexpr int32_t kFloorModel = 910;
constexpr uint8_t kTarmac = 1;

class CarCollisionTest : public test::DrivingCar
{
protected:
    void SetUp() override
    {
        DrivingCar::SetUp();
        if (HasFatalFailure())
            return;
        DeclareFloorModel(kFloorModel, 20.0f, kTarmac);
    }
    void TearDown() override
    {
        for (CEntity* entity : mEntities) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        DrivingCar::TearDown();
    }
    template <class T> T* Keep(T* entity)
    {
        mEntities.push_back(entity);
        return entity;
    }
    std::vector<CEntity*> mEntities;
};

TEST_F(CarCollisionTest, TheLinesTouchTheFloorWhereTheyCrossItAndTheNearerTouchWins)
{
    CBuilding* floor = Keep(Add(new CBuilding(), kFloorModel, CVector()));
    CCar* car = Make();
    car->matrix.SetTranslate(0.0f, 0.0f, 0.3f);  // the lines run from 0.6 down to -0.3
    CCollisionPoint points[CPhysicalEntity::kCollisionPointCapacity];
    EXPECT_EQ(car->CollideWithEntity(floor, points), 0);  // no body part reaches it
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        SCOPED_TRACE(wheel);
        EXPECT_NEAR(car->m_afSuspensionRatio[wheel], 0.6f / 0.9f, 1e-5f);
        EXPECT_NEAR(car->m_aWheelContacts[wheel].point.z, 0.0f, 1e-5f);
        EXPECT_EQ(car->m_aWheelContacts[wheel].surfaceB, kTarmac);
        EXPECT_EQ(car->m_apGroundEntity[wheel], nullptr);  // a building carries nothing
    }
    EXPECT_TRUE(car->m_bCollisionProcessed);
    EXPECT_EQ(car->m_pGroundEntity, floor);
    EXPECT_EQ(car->lastContactSurface, kTarmac);
    EXPECT_TRUE(car->TouchedEntity(floor));

    // A second floor further down touches no nearer: the first touch stays.
    CBuilding* lower = Keep(Add(new CBuilding(), kFloorModel, CVector(0.0f, 0.0f, -0.2f)));
    car->CollideWithEntity(lower, points);
    EXPECT_NEAR(car->m_afSuspensionRatio[0], 0.6f / 0.9f, 1e-5f);
    EXPECT_EQ(car->m_pGroundEntity, floor);

    // Being pushed apart, the car's wheels stand on nothing new.
    CCar* pushed = Make();
    pushed->matrix.SetTranslate(0.0f, 0.0f, 0.3f);
    pushed->separating = 1;
    pushed->CollideWithEntity(floor, points);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        EXPECT_EQ(pushed->m_afSuspensionRatio[wheel], 1.0f);
    EXPECT_FALSE(pushed->TouchedEntity(floor));
    EXPECT_TRUE(pushed->m_bCollisionProcessed);

    // A simple car is not marked as having collided.
    CCar* simple = Make(kCarModel, STATUS_SIMPLE);
    simple->matrix.SetTranslate(0.0f, 0.0f, 0.3f);
    simple->CollideWithEntity(floor, points);
    EXPECT_FALSE(simple->m_bCollisionProcessed);
    EXPECT_LT(simple->m_afSuspensionRatio[0], 1.0f);
}

TEST_F(CarCollisionTest, AWheelOnAnObjectKeepsItAndWhereOnItTheWheelStands)
{
    CObject* crate = Keep(new CObject());
    crate->AssignModelOnly(kFloorModel);
    crate->matrix.SetTranslate(1.0f, 2.0f, 0.0f);
    CCar* car = Make();
    car->matrix.SetTranslate(1.0f, 2.0f, 0.3f);
    CCollisionPoint points[CPhysicalEntity::kCollisionPointCapacity];
    car->CollideWithEntity(crate, points);
    for (int wheel = 0; wheel < CCar::kWheels; wheel++) {
        SCOPED_TRACE(wheel);
        EXPECT_EQ(car->m_apGroundEntity[wheel], crate);
        const CVector expected = car->m_aWheelContacts[wheel].point - crate->matrix.position;
        EXPECT_EQ(car->m_avGroundOffset[wheel], expected);
    }
    EXPECT_EQ(car->m_pGroundEntity, nullptr);
    // The carrier is watched: gone, the wheels forget it.
    mEntities.clear();
    delete crate;
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        EXPECT_EQ(car->m_apGroundEntity[wheel], nullptr);
}

}  // namespace
