// The object and pickup commands assembled into scripts over a small world: mission objects made
// from models and used objects, placed, turned and slid (with the vehicles and peds in the way),
// tested and deleted, and the pickups the scripts make, collect and remove; refusals store -1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Pools.h"
#include "gameplay/Pickups.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/MissionCleanup.h"
#include "support/ScriptCommandTable.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

constexpr int32_t kCrate = 950;     // "crate": a box 2 x 2 x 1 from z -0.5 (centre height 0.5)
constexpr int32_t kBarrier = 951;   // "barrier": a bar 4 long along x, 0.5 wide, 1 high
constexpr int32_t kSign = 952;      // "sign"
constexpr int32_t kPedModel = 953;
constexpr int32_t kColt = 173;
// The three names below matter as much as the ids: DeclareBox hands each to
// CWellKnownModels::MatchName, and the pickup test later expects the money and mine pickups to
// carry exactly these ids.
constexpr int32_t kMoney = 954;     // "Money"
constexpr int32_t kMine = 955;      // "barrel1"
constexpr int32_t kPackage = 956;   // "floatpackge1"

// The fixture gives each test a started world with boxes for models and empty pickup and cleanup
// tables. Tests place entities straight from C++, splice their handles as numbers into the script
// text, run it, and then read the script's globals and the entities back.
class ScriptObjects : public test::ScriptFixture
{
protected:
    // The order counts: the base fixture comes first, CCollisionTests before its ped model is
    // borrowed below, and CWellKnownModels before DeclareBox offers it names.
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        CCollisionTests::Init();
        CWellKnownModels::Init();
        DeclareBox(kCrate, "crate", CVector(-1.0f, -1.0f, -0.5f), CVector(1.0f, 1.0f, 0.5f));
        DeclareBox(kBarrier, "barrier", CVector(-2.0f, -0.25f, 0.0f), CVector(2.0f, 0.25f, 1.0f));
        DeclareBox(kSign, "sign", CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 2.0f));
        DeclareBox(kColt, "colt45", CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f));
        DeclareBox(kMoney, "Money", CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f));
        DeclareBox(kMine, "barrel1", CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f));
        DeclareBox(kPackage, "floatpackge1", CVector(-0.2f, -0.2f, -0.2f), CVector(0.2f, 0.2f, 0.2f));
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        ped->SetName("walker");
        // The ped borrows the collision model that belongs to CCollisionTests, hence false here,
        // where DeclareBox passes true for a model it has just allocated.
        ped->SetColModel(&CCollisionTests::pedModel, false);
        CMissionCleanupList::Init();
        CPickups::Init();
    }

    // Scripts go down first, then the tables in the reverse order of SetUp, with the base fixture
    // last.
    void TearDown() override
    {
        CTheScripts::Shutdown();
        CPickups::Shutdown();
        CMissionCleanupList::Shutdown();
        CWellKnownModels::Shutdown();
        CCollisionTests::Shutdown();
        test::ScriptFixture::TearDown();
    }

    static void DeclareBox(int32_t id, const char* name, const CVector& min, const CVector& max)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(name);
        auto* col = new CColModel();
        col->boundingBox.Set(min, max, 0, 0);
        // The sphere encloses the box: its centre is the box's middle and its radius half the
        // diagonal. For the crate the extents 2, 2, 1 give a diagonal of 3, so the radius is 1.5
        // about the origin.
        col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
        model->SetColModel(col, true);
        CWellKnownModels::MatchName(name, id);
    }

    // The script, then one pass; the command behind it ran.
    void Run(const std::string& code, int passes = 1)
    {
        // Used objects are numbered from 1 in the order of these OBJECT lines, so -1 is the sign,
        // -2 the barrier and -3 the crate; reordering them changes what the tests create. The last
        // command sets $after, which shows that the code before it was read to its end, and the
        // long WAIT keeps the thread alive for inspection.
        Start("GLOBAL flag after o p x y z n\nOBJECT SIGN\nOBJECT BARRIER\nOBJECT CRATE\n" + code +
              "\n    SET_VAR_INT $after 1\n    WAIT 100000\n");
        // A pass ends at a WAIT, so code that waits needs more passes than the default of one, or
        // $after is still 0 at the check below.
        Frames(passes);
        EXPECT_EQ(Global("after"), 1) << code;
    }
    CObject* ObjectOf(std::string_view global) const
    {
        // A handle whose object has been deleted gives null here; the mission test relies on that.
        return CPools::GetObject(static_cast<PoolHandle>(Global(global)));
    }
    // Puts an object into the world without a script, marked as a mission object. The caller holds
    // the pointer and, where a test repeats the placing, must remove the object from the world
    // before deleting it.
    static CObject* Placed(int32_t model, const CVector& at, float headingDegrees = 0.0f)
    {
        auto* object = new CObject(model, true);
        object->creationKind = OBJECT_KIND_MISSION;
        // The rotation is written first and the position after it, so the position stands whatever
        // the rotation setter does to the rest of the matrix; the object enters the world once
        // both are set.
        object->matrix.SetRotateZ(headingDegrees * 3.14159265f / 180.0f);
        object->matrix.GetPosition() = at;
        CWorld::AddEntity(object);
        return object;
    }
    static std::string Handle(const CObject* object) { return std::to_string(CPools::GetObjectHandle(object)); }
    static float Heading(const CObject* object)
    {
        // A turn by h about z makes the forward vector (-sin h, cos h), so negating x lets atan2
        // return h itself. Its result lies in -180..180, and the next line lifts negatives: -90
        // becomes 270.
        float heading = std::atan2(-object->matrix.GetForward().x, object->matrix.GetForward().y) * 180.0f / 3.14159265f;
        return heading < 0.0f ? heading + 360.0f : heading;
    }
    // The difference of two headings in degrees, 0..180.
    static float AngleBetween(float a, float b)
    {
        // fmod keeps the sign of its first argument, so 720 is added to keep it positive for
        // headings within 0..360. Headings 359.99 and 0 give 359.99 here and 0.01 after the fold
        // below, so a rounding error just under north does not read as a full turn.
        const float d = std::fmod(a - b + 720.0f, 360.0f);
        return d < 180.0f ? d : 360.0f - d;
    }
    // The main thread's compare flag after its last command.
    static bool CompareFlag() { return CTheScripts::activeThreads && CTheScripts::activeThreads->compareFlag != 0; }
    // A ped to stand in the way of moving objects. Its model index is written directly, and it
    // joins the world after its position is set.
    static CPed* Walker(const CVector& at)
    {
        auto* ped = new CPed(PEDTYPE_CIVMALE);
        ped->modelIndex = kPedModel;
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        CWorld::AddEntity(ped);
        return ped;
    }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so the world
    // outlasts every shutdown call made there.
    test::WorldScope mWorld;
};

// The three commands differ in how they treat z: a given height raised by the model's centre
// height, a height taken as it is, and -100.0, which stands for the ground.
TEST_F(ScriptObjects, CreateObjectMakesAMissionObjectOfTheModelOrOfAUsedObject)
{
    Run("    CREATE_OBJECT -3 1.0 2.0 3.0 $o\n"
        "    CREATE_OBJECT_NO_OFFSET 951 5.0 6.0 7.0 $p\n"
        "    CREATE_OBJECT 952 8.0 9.0 -100.0 $x");
    CObject* crate = ObjectOf("o");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->modelIndex, kCrate) << "used object 3";
    EXPECT_EQ(crate->creationKind, OBJECT_KIND_MISSION);
    // The crate's box reaches 0.5 below its origin, so 3.0 + 0.5 puts its underside at the height
    // the script gave.
    EXPECT_FLOAT_EQ(crate->matrix.GetPosition().z, 3.5f) << "raised by its centre height";
    CObject* barrier = ObjectOf("p");
    ASSERT_NE(barrier, nullptr);
    EXPECT_FLOAT_EQ(barrier->matrix.GetPosition().z, 7.0f);
    CObject* sign = ObjectOf("x");
    ASSERT_NE(sign, nullptr);
    // The sign's box starts at z 0, so nothing is added to the ground height.
    EXPECT_FLOAT_EQ(sign->matrix.GetPosition().z, CWorld::GroundHeightAt(8.0f, 9.0f));
    // The array has room for two, so an object entered twice would show as a count of 2 rather
    // than pass as one.
    CEntity* near[2];
    int16_t count = 0;
    CWorld::GatherModelNear(kCrate, CVector(1.0f, 2.0f, 3.5f), 1.0f, false, count, 2, near, false, false, false, true,
                            false);
    EXPECT_EQ(count, 1) << "in the world";
    EXPECT_EQ(CMissionCleanupList::count, 0) << "the main thread is no mission";
}

TEST_F(ScriptObjects, BadModelsAndAFullPoolStoreMinusOne)
{
    struct Case
    {
        const char* name;
        const char* model;
    };
    // Run declares three used objects, so -9 points past them; the other two are plain ids that
    // lead to no model.
    const Case cases[] = {{"a used object beyond the script's", "-9"},
                          {"a model beyond the table", "i32:7000"},
                          {"a model with no record", "3000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TraceCapture traces;
        // Both variables start at 5, so a -1 afterwards must have been stored by the refused
        // command and cannot be a leftover.
        Run(std::string("    SET_VAR_INT $o 5\n    CREATE_OBJECT ") + c.model + " 1.0 2.0 3.0 $o\n" +
            "    SET_VAR_INT $p 5\n    CREATE_PICKUP " + c.model + " 3 1.0 2.0 3.0 $p");
        EXPECT_EQ(Global("o"), -1);
        EXPECT_EQ(Global("p"), -1);
        CTheScripts::Shutdown();
    }
    // The object pool full.
    std::vector<CObject*> filling;
    // The loop ends when new yields null, which is how CObject reports a full pool. The objects
    // are not put in the world, so deleting them below is enough.
    while (CObject* object = new CObject(kSign, false))
        filling.push_back(object);
    Run("    SET_VAR_INT $o 5\n    CREATE_OBJECT 950 1.0 2.0 3.0 $o");
    EXPECT_EQ(Global("o"), -1);
    for (CObject* object : filling)
        delete object;
}

// Run is not used here, as the object must be created in a launched mission thread for the cleanup
// list to take it.
TEST_F(ScriptObjects, AMissionsObjectsGoOnTheCleanupListAndLeaveItWhenDeleted)
{
    Start("GLOBAL o gone\n"
          "    LAUNCH_MISSION job\n"
          "    WAIT 100000\n"
          "job: CREATE_OBJECT 950 0.0 0.0 0.0 $o\n"
          "    WAIT 100\n"
          "    DELETE_OBJECT $o\n"
          "    SET_VAR_INT $gone 1\n"
          "    DOES_OBJECT_EXIST $o\n"
          "    GOTO_IF_FALSE end\n"
          "    SET_VAR_INT $gone 2\n"
          "end: WAIT 100000");
    // Two passes: one for the main thread to launch the mission and one for the job to reach its
    // WAIT, with the object made and not yet deleted.
    Frames(2);
    ASSERT_NE(ObjectOf("o"), nullptr);
    ASSERT_EQ(CMissionCleanupList::count, 1);
    EXPECT_EQ(CMissionCleanupList::entries[0].kind, CLEANUP_OBJECT);
    EXPECT_EQ(CMissionCleanupList::entries[0].handle, Global("o"));
    // These passes outlast WAIT 100, so the job deletes the object and goes on to its end.
    Frames(10);
    EXPECT_EQ(ObjectOf("o"), nullptr);
    // Deleting the object frees its entry on the list, so the mission's end has no dead handle to
    // deal with.
    EXPECT_EQ(CMissionCleanupList::entries[0].kind, CLEANUP_FREE);
    // 1 means the script went on after the deletion and DOES_OBJECT_EXIST was false; had it been
    // true, the jump would not be taken and $gone would be 2.
    EXPECT_EQ(Global("gone"), 1);
}

// A call turns the object by at most one step and sets the compare flag on the call that arrives,
// as well as on later calls that find it there.
TEST_F(ScriptObjects, RotateObjectTurnsTheShortWayByItsStep)
{
    struct Case
    {
        const char* name;
        float from;
        float target;
        float step;
        std::vector<float> headings;  // after each call
        std::vector<bool> reached;
    };
    // From 350 to 10 the short way is 20 degrees up through 0, four steps of 5, so the fourth call
    // is the first to report true. A step of 45 over a gap of 30 is cut to 30, and 100 to 40 by 25
    // ends with a step of 10. At exactly 180 apart neither way is shorter, and the turn goes down:
    // 90 to 60.
    const Case cases[] = {
        {"350 to 10 by 5", 350.0f, 10.0f, 5.0f, {355.0f, 0.0f, 5.0f, 10.0f, 10.0f}, {false, false, false, true, true}},
        {"a step beyond the angle", 20.0f, 50.0f, 45.0f, {50.0f, 50.0f}, {true, true}},
        {"opposite turns negative", 90.0f, 270.0f, 30.0f, {60.0f}, {false}},
        {"negative sense", 100.0f, 40.0f, 25.0f, {75.0f, 50.0f, 40.0f}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* object = Placed(kSign, CVector(0.0f, 0.0f, 0.0f), c.from);
        std::string code;
        // One command and one WAIT 0 per expected heading, so each pass makes exactly one call and
        // can be checked by itself.
        for (size_t i = 0; i < c.headings.size(); i++)
            code += "    ROTATE_OBJECT " + Handle(object) + " " + std::to_string(c.target) + " " +
                    std::to_string(c.step) + " 0\n    WAIT 0\n";
        Start("GLOBAL n\n" + code + "    WAIT 100000\n");
        for (size_t i = 0; i < c.headings.size(); i++) {
            Frames(1);
            const float heading = Heading(object);
            // The difference is compared rather than the heading, as the expected 0 may come back
            // as a hair under 360.
            EXPECT_NEAR(AngleBetween(heading, c.headings[i]), 0.0f, 0.01f) << "call " << i << ": " << heading;
            EXPECT_EQ(CompareFlag(), c.reached[i]) << "call " << i;
        }
        CTheScripts::Shutdown();
        // Each case places its own sign at the same spot, so the last one has to leave the world
        // first.
        CWorld::RemoveEntity(object);
        delete object;
    }
}

// With the last operand 1 a move that would meet a ped is not made, and the command reports true
// at once, so a script waiting on it does not hang.
TEST_F(ScriptObjects, RotateAndSlideWithCollisionStopWhereAPedIsInTheWay)
{
    CObject* barrier = Placed(kBarrier, CVector(0.0f, 0.0f, 0.0f), 0.0f);
    // Clear of the bar along x (1.35 from it), within the ped's 1.25 of it once turned by 10
    // degrees or slid by 1 along y.
    Walker(CVector(1.8f, 1.6f, 0.5f));
    // Turned by 10 degrees, the bar would come to about 1.01 from the ped, inside 1.25, so this
    // turn is refused. The second ROTATE_OBJECT aims at the heading the bar still has, so the
    // slides start from 0 degrees. Sliding up by 1 would leave 0.35 to the ped and is refused;
    // sliding down widens the gap and goes through.
    Run("    ROTATE_OBJECT " + Handle(barrier) + " 90.0 10.0 1\n"
        "    GOTO_IF_FALSE a\n    SET_VAR_INT $x 1\n"
        "a:  ROTATE_OBJECT " + Handle(barrier) + " 0.0 10.0 1\n"
        "    SLIDE_OBJECT " + Handle(barrier) + " 0.0 3.0 0.0 0.0 1.0 0.0 1\n"
        "    GOTO_IF_FALSE b\n    SET_VAR_INT $y 1\n"
        "b:  SLIDE_OBJECT " + Handle(barrier) + " 0.0 -3.0 0.0 0.0 -1.0 0.0 1\n"
        "    GOTO_IF_FALSE c\n    SET_VAR_INT $z 1\n"
        "c:");
    EXPECT_EQ(Global("x"), 1) << "blocked: true at once";
    EXPECT_EQ(Global("y"), 1);
    EXPECT_EQ(Global("z"), 0) << "away from the ped it moves, not there yet";
    // Had the first slide moved the bar to 1, the second would have brought it back to 0, so -1
    // tells the two outcomes apart.
    EXPECT_NEAR(barrier->matrix.GetPosition().y, -1.0f, 1e-5f) << "the first slide was blocked, the second moved 1";
    EXPECT_NEAR(Heading(barrier), 0.0f, 0.01f);
}

// Each axis moves towards its own target independently, and the sign of a step is ignored: the
// target alone decides the direction.
TEST_F(ScriptObjects, SlideObjectStepsEachAxisByItsStepsSizeAndThenHolds)
{
    CObject* crate = Placed(kCrate, CVector(0.0f, 0.0f, 0.0f));
    // The WAIT 0 inside the loop makes one slide per pass, and $n counts the calls that reported
    // true.
    Start("GLOBAL n\n"
          "loop: SLIDE_OBJECT " + Handle(crate) + " 3.0 -1.0 0.5 -1.0 0.25 2.0 0\n"
          "    GOTO_IF_FALSE next\n    ADD_VAL_TO_INT_VAR $n 1\n"
          "next: WAIT 0\n    GOTO loop\n");
    // x takes three steps of 1, although its step is given as -1, and y four steps of 0.25
    // downwards. z is given a step of 2 for a distance of 0.5, so it lands on the target in the
    // first pass without passing it.
    const CVector expected[] = {{1.0f, -0.25f, 0.5f}, {2.0f, -0.5f, 0.5f}, {3.0f, -0.75f, 0.5f}, {3.0f, -1.0f, 0.5f},
                                {3.0f, -1.0f, 0.5f}};
    for (int i = 0; i < 5; i++) {
        Frames(1);
        const CVector& at = crate->matrix.GetPosition();
        EXPECT_FLOAT_EQ(at.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(at.y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(at.z, expected[i].z) << i;
    }
    // y is the last axis to arrive, in the fourth pass, so the fourth and fifth calls count.
    EXPECT_EQ(Global("n"), 2) << "true on reaching the point and after";
}

TEST_F(ScriptObjects, ObjectPropertiesAndTests)
{
    CObject* crate = Placed(kCrate, CVector(4.0f, 5.0f, 6.0f), 90.0f);
    const std::string h = Handle(crate);
    // The heading is read first and set last, so $n keeps the 90 degrees of the placing while the
    // object ends at 180. The damage test runs while the object is still visible, so $flag stays
    // 0.
    Run("    GET_OBJECT_HEADING " + h + " $n\n"
        "    GET_OBJECT_COORDINATES " + h + " $x $y $z\n"
        "    SET_OBJECT_VELOCITY " + h + " 10.0 0.0 -5.0\n"
        "    ADD_TO_OBJECT_VELOCITY " + h + " 0.0 5.0 5.0\n"
        "    SET_OBJECT_COLLISION " + h + " 0\n"
        "    SET_OBJECT_DRAW_LAST " + h + " 1\n"
        "    SET_OBJECT_ENTITY_FLAG_2_5 " + h + " 1\n"
        "    HAS_OBJECT_BEEN_DAMAGED " + h + "\n    GOTO_IF_FALSE a\n    SET_VAR_INT $flag 1\n"
        "a:  SET_OBJECT_HEADING " + h + " 180.0\n");
    EXPECT_NEAR(GlobalFloat("n"), 90.0f, 0.01f);
    EXPECT_FLOAT_EQ(GlobalFloat("x"), 4.0f);
    EXPECT_FLOAT_EQ(GlobalFloat("z"), 6.0f);
    // The script's speeds are divided by 50: 10.0 becomes 0.2. On z, -5.0 and the added 5.0 cancel
    // out, which shows that ADD_TO_OBJECT_VELOCITY adds where SET_OBJECT_VELOCITY replaces.
    EXPECT_FLOAT_EQ(crate->moveSpeed.x, 0.2f);
    EXPECT_FLOAT_EQ(crate->moveSpeed.y, 0.1f);
    EXPECT_NEAR(crate->moveSpeed.z, 0.0f, 1e-6f);
    EXPECT_FALSE(crate->flags.usesCollision);
    EXPECT_TRUE(crate->flags.drawLast);
    EXPECT_TRUE(crate->flags.ignoresLightLevel);
    EXPECT_EQ(Global("flag"), 0);
    EXPECT_NEAR(Heading(crate), 180.0f, 0.01f);
    // Ending the script leaves the crate in the world, so its handle in h still serves the next
    // run.
    CTheScripts::Shutdown();

    crate->flags.isVisible = false;
    Run("    HAS_OBJECT_BEEN_DAMAGED " + h + "\n    GOTO_IF_FALSE a\n    SET_VAR_INT $flag 1\na:");
    EXPECT_EQ(Global("flag"), 1) << "an object made invisible counts as damaged";
}

TEST_F(ScriptObjects, TheClosestObjectOfTheModelIsFoundAndADummyBecomesAnObject)
{
    // Both signs lie within the radius of 20, at distances 9 and 2, so the nearer one being a
    // dummy must not keep it from being chosen.
    Placed(kSign, CVector(9.0f, 0.0f, 0.0f));
    auto* dummy = new CDummy();
    dummy->AssignModelOnly(kSign);
    dummy->matrix.SetTranslate(2.0f, 0.0f, 0.0f);
    CWorld::AddEntity(dummy);
    Run("    GET_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 20.0 952 $o\n"
        "    GET_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 0.0 20.0 950 $p");
    CObject* found = ObjectOf("o");
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->matrix.GetPosition().x, 2.0f) << "the dummy, nearer, made an object";
    // No crate was placed, so the search for model 950 finds nothing and stores -1.
    EXPECT_EQ(Global("p"), -1);
    // Counting the occupied slots shows that the dummy was replaced by the object, not left beside
    // it.
    int32_t dummies = 0;
    CPools::CDummyPool* pool = CPools::GetDummyPool();
    for (int32_t i = 0; i < pool->GetSize(); i++)
        dummies += pool->GetSlot(i) != nullptr;
    EXPECT_EQ(dummies, 0);
}

TEST_F(ScriptObjects, PickupCommandsMakeCollectAndRemovePickups)
{
    // The order fixes the slots checked below: $o takes 0, $p 1, the money 2 and the mine 3.
    // REMOVE_PICKUP comes last, so slot 1 is not free for reuse while the others are being made.
    Run("    CREATE_PICKUP 173 3 1.0 2.0 -100.0 $o\n"
        "    CREATE_PICKUP_WITH_AMMO 173 2 40 5.0 2.0 3.0 $p\n"
        "    CREATE_MONEY_PICKUP 7.0 2.0 3.0 500 $x\n"
        "    DROP_MINE 9.0 2.0 3.0\n"
        "    CREATE_FLOATING_PACKAGE 11.0 2.0 3.0 $y\n"
        "    SET_VAR_INT $z 5\n    CREATE_PICKUP 173 0 1.0 2.0 3.0 $z\n"
        "    SET_VAR_INT $n 5\n    CREATE_PICKUP 173 15 1.0 2.0 3.0 $n\n"
        "    REMOVE_PICKUP $p");
    const int32_t once = Global("o");
    ASSERT_GE(CPickups::IndexFromHandle(once), 0);
    const CPickup& pickup = CPickups::pickups[CPickups::IndexFromHandle(once)];
    EXPECT_EQ(pickup.kind, PICKUP_ONCE);
    // A z of -100.0 stands for the ground here too, and the pickup is set 0.5 above it.
    EXPECT_FLOAT_EQ(pickup.position.z, CWorld::GroundHeightAt(1.0f, 2.0f) + 0.5f);
    EXPECT_EQ(CPickups::IndexFromHandle(Global("p")), 1);
    EXPECT_EQ(CPickups::pickups[1].kind, PICKUP_NONE) << "removed";
    const CPickup& money = CPickups::pickups[CPickups::IndexFromHandle(Global("x"))];
    EXPECT_EQ(money.kind, PICKUP_MONEY);
    EXPECT_EQ(money.quantity, 500);
    EXPECT_EQ(money.modelIndex, kMoney);
    // DROP_MINE stores no handle, so the mine is looked up by its slot in the order of creation.
    EXPECT_EQ(CPickups::pickups[3].kind, PICKUP_MINE_INACTIVE);
    EXPECT_EQ(CPickups::pickups[3].modelIndex, kMine);
    // The floating package does not take the next slot, which would be 4, but one far up the
    // table.
    EXPECT_EQ(CPickups::IndexFromHandle(Global("y")), 335);
    EXPECT_EQ(CPickups::pickups[335].kind, PICKUP_PACKAGE_FALLING);
    EXPECT_EQ(Global("z"), -1) << "kind 0 would leave an object in a free slot";
    EXPECT_EQ(Global("n"), -1);
    CTheScripts::Shutdown();

    // The collection is entered by hand under the slot's index, while the script asks with the
    // full handle it was given at creation.
    CPickups::AddToCollectedList(CPickups::IndexFromHandle(once));
    Run("    HAS_PICKUP_BEEN_COLLECTED " + std::to_string(once) +
        "\n    GOTO_IF_FALSE a\n    SET_VAR_INT $flag 1\na:");
    EXPECT_EQ(Global("flag"), 1);
}

TEST_F(ScriptObjects, MakeObjectTargettableFillsThePlayersTargetSlots)
{
    auto* player = new CPlayerPed();
    player->modelIndex = kPedModel;
    CWorld::AddEntity(player);
    // The command finds the player through this record and the focus index, so both are set before
    // the script runs.
    gPlayers[0].ped = player;
    FocusPlayerIndex = 0;
    CObject* crate = Placed(kCrate, CVector(4.0f, 5.0f, 6.0f));
    Run("    MAKE_OBJECT_TARGETTABLE " + Handle(crate));
    EXPECT_EQ(player->m_aTargetObjects[0], static_cast<int32_t>(CPools::GetObjectHandle(crate)));
    // The record must not go on pointing at this test's ped in later tests.
    gPlayers[0].Clear();
}

// Every command of the family reads exactly the operands the script compiler gives it: behind
// each one, with its operands filled in (a handle that names no object, model 0), the next runs.
TEST_F(ScriptObjects, EveryCommandOfTheFamilyReadsItsOperands)
{
    const int32_t numbers[] = {263, 264, 374, 375, 443, 444, 531, 532, 533, 576, 667, 716, 737, 748, 752, 753, 811,
                               845, 846, 859, 860, 861, 870, 897, 898, 908, 914, 970, 1016, 1048, 1107, 1117, 1118};
    for (int32_t number : numbers) {
        const test::ScriptCommandForm* form = test::FindScriptCommand(number);
        ASSERT_NE(form, nullptr) << number;
        SCOPED_TRACE(form->name);
        std::string command = form->name;
        // Each letter of the form stands for one operand: i gets an integer, f a float, and other
        // letters the variable $n, which Run declares.
        for (const char* kind = form->operands; *kind; kind++) {
            switch (*kind) {
            case 'i': command += " 0"; break;
            case 'f': command += " 1.0"; break;
            default: command += " $n"; break;
            }
        }
        // The capture is made anew for each command, so a trace is reported under the command that
        // caused it.
        test::TraceCapture traces;
        Run("    " + command);
        for (const std::string& trace : traces.Traces())
            EXPECT_EQ(trace.find(" ended at "), std::string::npos) << trace;
        CTheScripts::Shutdown();
        // The pickup table is started afresh so that what one command made does not affect the
        // next.
        CPickups::Init();
    }
}

}  // namespace
