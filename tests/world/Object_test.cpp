// Objects in the world: the building they stand on, their passage between a placed dummy and a
// live object, the temporary objects and their count, the source model's user, the vanishing of a
// loose barrel, and moving.
#include <gtest/gtest.h>

#include <vector>

#include "core/Pools.h"
#include "core/Random.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Atomic.h"
#include "world/Building.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace {

// All three models are declared in SetUp, before a test makes an entity of one. The crate and the
// barrel share the same sphere, so what sets them apart in a test is the index.
constexpr int32_t kFloor = 310;
constexpr int32_t kCrate = 311;
constexpr int32_t kBarrel = 312;

class ObjectTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        DeclareFloorModel(kFloor, 50.0f);
        DeclareSphereModel(kCrate, 0.5f);
        DeclareSphereModel(kBarrel, 0.5f);
        // The same name goes to the model info and to the well-known models, which ties it to
        // kBarrel. The vanishing test depends on this step, since the barrel is otherwise declared
        // just like the crate.
        CModelInfoStore::GetModelInfo(kBarrel)->SetName("barrel4");
        CWellKnownModels::MatchName("barrel4", kBarrel);
    }

    // A temporary object of the crate model at the point, counted as its creators count it.
    static CObject* AddTemporary(const CVector& at)
    {
        // The kind and the count have to be set together: purging a temporary object takes one off
        // numTemporaries, so a kind set without the count would leave the total too low.
        CObject* object = Add(new CObject(kCrate, false), kCrate, at);
        object->creationKind = OBJECT_KIND_TEMPORARY;
        CObject::numTemporaries++;
        return object;
    }

    static std::vector<CObject*> LiveObjects()
    {
        std::vector<CObject*> live;
        CPools::CObjectPool* pool = CPools::GetObjectPool();
        // GetSize gives the number of slots, used or not, so free slots come back as null and are
        // skipped. The result is in slot order and includes objects that are not linked into the
        // world.
        for (int32_t i = 0; i < pool->GetSize(); i++) {
            if (CObject* object = pool->GetSlot(i))
                live.push_back(object);
        }
        return live;
    }
};

TEST_F(ObjectTest, AnObjectRemembersTheBuildingStraightBelowItWithinTen)
{
    CBuilding* floor = Add(new CBuilding(), kFloor, CVector(0, 0, 0));
    struct
    {
        CVector at;
        bool overFloor;
    } const cases[] = {
        {{0, 0, 5}, true},
        {{10, -20, 9.9f}, true},
        {{0, 0, 10.1f}, false},  // the floor lies more than 10 below
        {{70, 0, 1}, false},     // off the floor
    };
    for (const auto& c : cases) {
        CObject* object = new CObject();
        // The position goes in before the model and the data, because the search for a building
        // below starts from where the object stands by then. The object is not added to the world,
        // so a plain delete ends it.
        object->matrix.SetTranslate(c.at.x, c.at.y, c.at.z);
        object->AssignModelOnly(kCrate);
        object->InitFromData();
        EXPECT_EQ(object->entityBelow, c.overFloor ? floor : nullptr) << c.at.x << "," << c.at.z;
        delete object;
    }
}

TEST_F(ObjectTest, ADummyBecomesAnObjectWithItsRenderObjectAndBackAtItsPlacement)
{
    auto* model = static_cast<CAtomicModelInfo*>(CModelInfoStore::GetModelInfo(kCrate));
    // The sphere model gets an atomic here so that AssignModel has something to make a render
    // object from.
    model->numAtomics = 1;
    model->SetAtomic(0, kit::AtomicCreate());

    CDormantObject* dummy = new CDormantObject();
    dummy->matrix.SetTranslate(4, 5, 6);
    dummy->AssignModel(kCrate);
    dummy->level = 2;
    ASSERT_NE(dummy->renderObject, nullptr);
    kit::Object* instance = dummy->renderObject;
    // The count follows the render object and not the entity: it stays at 1 while the instance
    // changes hands, and falls to 0 further down when the instance is destroyed although its dummy
    // lives on.
    EXPECT_EQ(model->refCount, 1);

    // The constructor moves the instance out of the dummy instead of cloning it. The dummy is left
    // with a null render object and a detached matrix, so deleting it cannot take the instance
    // along.
    CObject* object = new CObject(*dummy);
    EXPECT_EQ(object->renderObject, instance);
    EXPECT_EQ(dummy->renderObject, nullptr);
    EXPECT_EQ(dummy->matrix.attached, nullptr);
    EXPECT_EQ(model->refCount, 1);
    EXPECT_EQ(object->modelIndex, kCrate);
    EXPECT_EQ(object->matrix.position, CVector(4, 5, 6));
    EXPECT_EQ(object->placementMatrix.position, CVector(4, 5, 6));
    // The placement is a separate copy attached to nothing, which is why it still holds (4, 5, 6)
    // after the object itself has been moved to (9, 9, 0).
    EXPECT_EQ(object->placementMatrix.attached, nullptr);
    EXPECT_EQ(object->level, 2);
    EXPECT_EQ(object->creationKind, OBJECT_KIND_MAP);
    EXPECT_TRUE(object->flags.isStatic);
    delete dummy;

    // Knocked away, then put back to sleep: the dormant object takes the render object over.
    object->matrix.SetTranslate(9, 9, 0);
    CDormantObject* again = new CDormantObject(*object);
    EXPECT_EQ(again->renderObject, instance);
    EXPECT_EQ(object->renderObject, nullptr);
    EXPECT_EQ(again->modelIndex, kCrate);
    EXPECT_EQ(again->level, 2);
    EXPECT_EQ(model->refCount, 1);
    // The way back to the original place is a step of its own, and it needs the object alive, as
    // its placementMatrix is the source.
    again->matrix.Assign(object->placementMatrix);
    EXPECT_EQ(again->matrix.position, CVector(4, 5, 6));
    delete object;
    EXPECT_EQ(model->refCount, 1);

    // Without a render object the dummy's matrix is copied.
    again->DestroyRenderObject();
    EXPECT_EQ(model->refCount, 0);
    CObject* bare = new CObject(*again);
    EXPECT_EQ(bare->renderObject, nullptr);
    EXPECT_EQ(bare->matrix.position, CVector(4, 5, 6));
    delete bare;
    delete again;
}

TEST_F(ObjectTest, PurgingNearAPointTakesOnlyTheTemporaryObjectsInsideTheRadius)
{
    // The count is a static shared by the tests, so expectations are relative to its value on
    // entry.
    const int16_t before = CObject::numTemporaries;
    CObject* inside = AddTemporary(CVector(3, 0, 0));
    CObject* edge = AddTemporary(CVector(0, 5, 0));  // at the radius itself: kept
    CObject* outside = AddTemporary(CVector(0, 0, 8));
    // At distance 1 this lies well inside the radius, yet its kind keeps it from being purged.
    CObject* mapObject = Add(new CObject(kCrate, false), kCrate, CVector(1, 0, 0));
    EXPECT_EQ(CObject::numTemporaries, before + 3);

    // The comparison is strict, so 3 goes and 5 stays. The object at (0, 0, 8) differs from the
    // point in height alone, so a distance over x and y would be 0 and would purge it.
    CObject::PurgeTemporariesNear(CVector(), 5.0f);
    std::vector<CObject*> live = LiveObjects();
    // The purged object is deleted, so its pointer is compared here but must not be followed.
    EXPECT_EQ(std::count(live.begin(), live.end(), inside), 0);
    EXPECT_EQ(std::count(live.begin(), live.end(), edge), 1);
    EXPECT_EQ(std::count(live.begin(), live.end(), outside), 1);
    EXPECT_EQ(std::count(live.begin(), live.end(), mapObject), 1);
    EXPECT_EQ(CObject::numTemporaries, before + 2);

    CObject::PurgeTemporaries();
    EXPECT_EQ(LiveObjects(), std::vector<CObject*>{mapObject});
    EXPECT_EQ(CObject::numTemporaries, before);

    // A temporary object made past the count's back leaves it at 0 rather than below.
    CObject::numTemporaries = 0;
    // Made without raising the count, so its deletion meets a count of 0 and must not take it to
    // -1.
    CObject* uncounted = Add(new CObject(kCrate, false), kCrate, CVector());
    uncounted->creationKind = OBJECT_KIND_TEMPORARY;
    CWorld::RemoveEntity(uncounted);
    delete uncounted;
    EXPECT_EQ(CObject::numTemporaries, 0);
    CObject::numTemporaries = before;
}

TEST_F(ObjectTest, TheSourceModelIsHeldUntilTheObjectGoes)
{
    CModelInfo* source = CModelInfoStore::GetModelInfo(kBarrel);
    const int16_t users = source->refCount;
    CObject* part = new CObject(kCrate, false);
    // The source model is counted apart from the object's own model, the crate. The object's
    // destructor gives that user back.
    part->SetSourceModel(kBarrel);
    EXPECT_EQ(part->sourceModel, kBarrel);
    EXPECT_EQ(source->refCount, users + 1);
    delete part;
    EXPECT_EQ(source->refCount, users);
}

TEST_F(ObjectTest, ALooseBarrelVanishesOnTheFrameTheGeneratorDraws10InItsLowBits)
{
    // Where the seeded sequence first has 10 in its low five bits.
    SeedRandomNumber(77);
    // Starts at 1 because the draw that ends the loop counts too: if the third draw gives 10, two
    // increments leave 3.
    int frames = 1;
    while ((GetRandomNumber() & 31) != 10)
        frames++;

    for (const bool loose : {true, false}) {
        SCOPED_TRACE(loose);
        CObject* barrel = Add(new CObject(kBarrel, false), kBarrel, CVector(0, 0, 20));
        barrel->flags.usesCollision = true;
        barrel->flags.isStatic = false;
        if (loose)
            barrel->objectFlags |= CObject::kKnockedLoose;
        // Seeding comes after the barrel is made, so that draws during its creation cannot shift
        // the sequence. The frame count holds as long as a loose barrel's step draws one number.
        SeedRandomNumber(77);
        for (int frame = 1; frame <= frames; frame++) {
            // Checked before the step, so on the last pass the barrel is still visible and the
            // vanishing falls in exactly that step.
            EXPECT_TRUE(barrel->flags.isVisible) << frame;
            barrel->StepLogic();
        }
        EXPECT_EQ(barrel->flags.isVisible, !loose);
        EXPECT_EQ(barrel->flags.usesCollision, !loose);
        EXPECT_EQ(barrel->flags.explosionProof, loose);
        EXPECT_EQ(barrel->physicalFlags.affectedByGravity, !loose);
        if (loose) {
            // Not checked for the other barrel, which is still under gravity and has been
            // gathering speed.
            EXPECT_EQ(barrel->moveSpeed, CVector());
        }
        CWorld::RemoveEntity(barrel);
        delete barrel;
    }
}

TEST_F(ObjectTest, MovingAnObjectLinksItWhereItNowStands)
{
    CObject* crate = Add(new CObject(kCrate, false), kCrate, CVector(10, 10, 0));
    // No relink follows, so the queries below succeed only if MoveTo changes the sector links
    // along with the position.
    crate->MoveTo(-500.0f, 300.0f, 2.0f);
    EXPECT_EQ(crate->matrix.position, CVector(-500.0f, 300.0f, 2.0f));
    int16_t count = 0;
    CEntity* found[4] = {};
    CWorld::GatherNear(CVector(-500.0f, 300.0f, 2.0f), 1.0f, false, count, 4, found, false, false, false, true, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found[0], crate);
    CWorld::GatherNear(CVector(10, 10, 0), 1.0f, false, count, 4, found, false, false, false, true, false);
    // The count was 1 from the first query, so 0 shows that GatherNear writes it afresh. The array
    // may still hold the earlier pointer and is not looked at.
    EXPECT_EQ(count, 0);
}

}  // namespace
