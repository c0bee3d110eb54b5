// The entity class tree: defaults of each map class, placement tests, footprints and the frustum
// test, render objects and their model references, drawing, big buildings and model swaps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/GameLevel.h"
#include "core/Pools.h"
#include "core/Rect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/KitHelpers.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Treadable.h"
#include "world/ZoneSet.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kBoxModel = 600;    // atomic model, box (-1, -2, 0)-(1, 2, 3)
constexpr int32_t kClumpModel = 601;  // hierarchy model of two atomics
constexpr int32_t kBareModel = 602;   // atomic model that no collision file named
constexpr int32_t kOtherModel = 603;  // atomic model

// Starts a world for each test and declares small models in the model store by id. A test chooses
// what its model has: a collision model, an atomic to clone, or neither. SetUp only has to check
// the world, because the member is constructed with the fixture, before SetUp runs.
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(world.Started()); }

    // An atomic model with the box collision model and (when `loaded`) one atomic to clone.
    CAtomicModelInfo* DeclareAtomicModel(int32_t id, const char* name, bool loaded, bool withCollision = true)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(name);
        if (withCollision) {
            auto* col = new CColModel();
            // The box stands on the entity's position, from z 0 to z 3, and the sphere's centre is
            // at z 1.5. The offset lets a test tell the centre of the bounds from the position
            // itself.
            col->boundingBox.Set(CVector(-1, -2, 0), CVector(1, 2, 3), 0, 0);
            col->boundingSphere.Set(2.5f, CVector(0, 0, 1.5f), 0, 0);
            model->SetColModel(col, true);
        }
        // Without an atomic the model has a record but nothing to clone, so AssignModel leaves the
        // entity's renderObject null. Several tests rely on that state.
        if (loaded) {
            model->numAtomics = 1;
            model->SetAtomic(0, kit::AtomicCreate());
        }
        return model;
    }

    // A hierarchy model whose clump has a root frame and two atomics on frames of their own.
    CHierarchyModelInfo* DeclareClumpModel(int32_t id)
    {
        CHierarchyModelInfo* model = CModelInfoStore::AddHierarchyModel(id);
        model->SetName("twins");
        kit::Clump* clump = kit::ClumpCreate();
        kit::Frame* root = kit::FrameCreate();
        kit::ClumpSetFrame(clump, root);
        // With a frame for each atomic below the root, the clump has three frames and two atomics.
        // Cleaning up an instance therefore means more than freeing a single frame.
        for (int i = 0; i < 2; i++) {
            kit::Frame* frame = kit::FrameCreate();
            kit::FrameAddChild(root, frame);
            kit::Atomic* atomic = kit::AtomicCreate();
            kit::AtomicSetFrame(atomic, frame);
            kit::ClumpAddAtomic(clump, atomic);
        }
        model->SetClump(clump);
        return model;
    }

    // Destroyed after TearDown, so the TearDown of a derived fixture can still use the model store
    // and the pools.
    test::WorldScope world;
};

// ---- defaults --------------------------------------------------------------------------------------

TEST_F(EntityTest, NewMapEntitiesStartUnplacedWithoutAModelAndOnlyVisible)
{
    struct Case
    {
        const char* name;
        CEntity* entity;
        uint8_t type;
        uint8_t flagByte1;  // usesCollision for the building classes
    };
    // The order of the rows matters: rows 0 and 1 are cast by index to CBuilding and CTreadable
    // further down.
    const Case cases[] = {
        {"building", new CBuilding(), ENTITY_TYPE_BUILDING, 0x01},
        {"treadable", new CTreadable(), ENTITY_TYPE_BUILDING, 0x01},
        {"dummy", new CDummy(), ENTITY_TYPE_DUMMY, 0x00},
        {"dormant object", new CDormantObject(), ENTITY_TYPE_DUMMY, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntity& e = *c.entity;
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.status, 4);
        EXPECT_EQ(e.modelIndex, -1);
        EXPECT_EQ(e.renderObject, nullptr);
        EXPECT_EQ(e.level, 0);
        EXPECT_EQ(e.visitMark, 0);
        EXPECT_EQ(e.watchers, nullptr);
        // Only an upper bound is checked, as the test fixes no particular seed; the seed must fit
        // in 15 bits.
        EXPECT_LT(e.randomSeed, 32768);
        // Whole bytes are compared instead of single flags, so an unexpected flag that is set by
        // default fails here too.
        EXPECT_EQ(e.flags.GetByte(1), c.flagByte1);
        EXPECT_EQ(e.flags.GetByte(2), 0x04);  // isVisible
        EXPECT_EQ(e.flags.GetByte(3), 0);
        EXPECT_EQ(e.flags.GetByte(4), 0);
        EXPECT_EQ(e.flags.GetByte(5), 0);
        EXPECT_EQ(e.matrix.right, CVector(1, 0, 0));
        EXPECT_EQ(e.matrix.forward, CVector(0, 1, 0));
        EXPECT_EQ(e.matrix.up, CVector(0, 0, 1));
        EXPECT_EQ(e.matrix.position, CVector(0, 0, 0));
        EXPECT_EQ(e.matrix.attached, nullptr);
    }
    auto* treadable = static_cast<CTreadable*>(cases[1].entity);
    for (int i = 0; i < CTreadable::kPathNodeCount; i++) {
        EXPECT_EQ(treadable->carPathNodes[i], -1);
        EXPECT_EQ(treadable->pedPathNodes[i], -1);
    }
    // True although each slot still holds -1: the answer tells which class the entity is, not
    // whether path nodes have been linked to it.
    EXPECT_TRUE(treadable->HasPathNodes());
    EXPECT_FALSE(static_cast<CBuilding*>(cases[0].entity)->HasPathNodes());
    // The deletes go through CEntity pointers, which needs a virtual destructor. With one, C++
    // also picks the operator delete of the real class, and so the slot goes back to the right
    // pool.
    for (const Case& c : cases)
        delete c.entity;
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetTreadablePool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(EntityTest, AFullBuildingsPoolGivesNoBuilding)
{
    std::vector<CBuilding*> buildings;
    // The pool must be empty at the start for this count to fill it exactly. The check after the
    // loop shows that the last slot can still be used.
    for (int i = 0; i < CPools::kBuildings; i++)
        buildings.push_back(new CBuilding());
    EXPECT_NE(buildings.back(), nullptr);
    // A full pool makes new yield null instead of throwing, and the constructor is then skipped.
    // Code that creates buildings has to test the result.
    EXPECT_EQ(new CBuilding(), nullptr);
    for (CBuilding* building : buildings)
        delete building;
}

// ---- placement -------------------------------------------------------------------------------------

TEST_F(EntityTest, TurnToHeadingKeepsThePosition)
{
    CDummy* dummy = new CDummy();
    dummy->matrix.position = CVector(5, 6, 7);
    // Forward starts as (0, 1, 0) and becomes (-sin, cos, 0) of the heading, here (-1, 0, 0). The
    // float value of pi / 2 is not exact, so forward is compared with a tolerance, while a turn
    // about z leaves up exactly as it was.
    dummy->TurnToHeading(kPi / 2);
    EXPECT_EQ(dummy->matrix.position, CVector(5, 6, 7));
    EXPECT_NEAR(dummy->matrix.forward.x, -1.0f, 1e-6f);
    EXPECT_NEAR(dummy->matrix.forward.y, 0.0f, 1e-6f);
    EXPECT_EQ(dummy->matrix.up, CVector(0, 0, 1));
    delete dummy;
}

TEST_F(EntityTest, RectangleAndBoxTestsTakeTheirCornersInAnyOrderBoundsIncluded)
{
    CDummy* dummy = new CDummy();
    struct Case
    {
        CVector position;
        bool inRect;  // InRect2D(10, 10, 0, 0)
        bool inBox;   // InBox3D(10, 10, 5, 0, 0, -5) and the same box from its other corners
    };
    // The first three rows lie exactly on a bound and count as inside. The next two are 0.01
    // outside in x and in y. The last leaves the box only in z, which the rectangle test ignores.
    const Case cases[] = {
        {{0, 10, 0}, true, true},   {{10, 0, 5}, true, true},     {{5, 5, -5}, true, true},
        {{10.01f, 5, 0}, false, false}, {{5, -0.01f, 0}, false, false}, {{5, 5, 5.01f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
        dummy->matrix.position = c.position;
        EXPECT_EQ(dummy->InRect2D(10, 10, 0, 0), c.inRect);
        EXPECT_EQ(dummy->InRect2D(0, 0, 10, 10), c.inRect);
        EXPECT_EQ(dummy->InBox3D(10, 10, 5, 0, 0, -5), c.inBox);
        // Here x and z run upwards while y runs downwards, so the bounds must be sorted axis by
        // axis; swapping the two corners as a whole would fail.
        EXPECT_EQ(dummy->InBox3D(0, 10, -5, 10, 0, 5), c.inBox);
    }
    delete dummy;
}

// ---- footprint and bounds --------------------------------------------------------------------------

TEST_F(EntityTest, FootprintGrowsFromFourCornersOfTheBoxUnderTheMatrix)
{
    DeclareAtomicModel(kBoxModel, "box", false);
    CBuilding* building = new CBuilding();
    // The model has no atomic, and none is needed: the footprint comes from the collision box and
    // the matrix.
    building->AssignModelOnly(kBoxModel);
    const float d = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        void (*place)(CMatrix&);
        CRect expected;  // left, top, right, bottom
    };
    // For the tilt about x, y becomes (y - z) * d, with d = 0.7071. The corners used are (x, -2,
    // 0), which lands at -2d = -1.41, and (x, 2, 3), which lands at (2 - 3)d = -0.71; those are
    // the top and bottom expected in the last row.
    const Case cases[] = {
        {"unturned at (100, 50)", [](CMatrix& m) { m.SetTranslate(100, 50, 0); }, CRect(99, 48, 101, 52)},
        // About z the four corners reach every corner of the box's outline.
        {"45 degrees about z", [](CMatrix& m) { m.SetRotateZ(kPi / 4); }, CRect(-3 * d, -3 * d, 3 * d, 3 * d)},
        // Tilted about x, the corners (x, 2, 0) and (x, -2, 3) are not among the four, and they
        // reach beyond the rectangle to y = 2.83 and y = -3.54.
        {"45 degrees about x", [](CMatrix& m) { m.SetRotateX(kPi / 4); }, CRect(-1, -2 * d, 1, -d)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one building, so each setter must replace the whole placement. The turned
        // rows expect rectangles without the (100, 50) of the first row, which means that
        // SetRotateZ drops the translation.
        c.place(building->matrix);
        CRect rect;
        building->GetFootprint(rect);
        EXPECT_NEAR(rect.left, c.expected.left, 1e-5f);
        EXPECT_NEAR(rect.right, c.expected.right, 1e-5f);
        EXPECT_NEAR(rect.top, c.expected.top, 1e-5f);
        EXPECT_NEAR(rect.bottom, c.expected.bottom, 1e-5f);
    }
    delete building;
}

TEST_F(EntityTest, BoundsComeFromTheCollisionModelAndAModelWithoutOneIsAPoint)
{
    DeclareAtomicModel(kBoxModel, "box", false);
    DeclareAtomicModel(kBareModel, "bare", false, false);
    CBuilding* box = new CBuilding();
    box->AssignModelOnly(kBoxModel);
    // The turn comes before the position because SetRotateZ resets the translation.
    box->matrix.SetRotateZ(kPi / 2);
    box->matrix.position = CVector(10, 20, 30);
    CVector centre;
    box->GetSphereCentre(centre);
    // The sphere's centre (0, 0, 1.5) lies on the axis of the turn, so only the position moves it:
    // 30 + 1.5 = 31.5.
    EXPECT_EQ(centre, CVector(10, 20, 31.5f));
    box->GetSphereCentreCopy(centre);
    EXPECT_EQ(centre, CVector(10, 20, 31.5f));
    EXPECT_EQ(box->GetSphereRadius(), 2.5f);
    // This is 0 although the sphere's centre is 1.5 above the position, so the two heights cannot
    // stand in for each other.
    EXPECT_EQ(box->GetCentreHeight(), 0.0f);
    // The radii add up to 2.5 + 2.0 = 4.5 around z 31.5. A point at 35.9 is 4.4 away and touches;
    // one at 36.0 is exactly 4.5 away and does not, since the comparison is strict.
    EXPECT_TRUE(box->TouchesPoint(CVector(10, 20, 35.9f), 2.0f));
    EXPECT_FALSE(box->TouchesPoint(CVector(10, 20, 36.0f), 2.0f));  // exactly on the grown sphere

    test::TraceCapture capture;
    CBuilding* bare = new CBuilding();
    bare->AssignModelOnly(kBareModel);
    bare->matrix.position = CVector(-7, 8, 9);
    CRect rect;
    bare->GetFootprint(rect);
    EXPECT_EQ(rect, CRect(-7, 8, -7, 8));
    bare->GetSphereCentre(centre);
    EXPECT_EQ(centre, CVector(-7, 8, 9));
    EXPECT_EQ(bare->GetSphereRadius(), 0.0f);
    EXPECT_EQ(bare->GetCentreHeight(), 0.0f);
    // Distance 0 is not less than radius 0, so a point does not even touch itself. With a radius
    // of 1.0 the point 0.5 away does touch.
    EXPECT_FALSE(bare->TouchesPoint(CVector(-7, 8, 9), 0.0f));
    EXPECT_TRUE(bare->TouchesPoint(CVector(-7, 8, 9.5f), 1.0f));
    // A single line for the several queries above: the notice is given once for the model, not
    // once per call.
    const std::vector<std::string> expected = {"Model 602:bare has no collision model; its entities count as points\n"};
    EXPECT_EQ(capture.Traces(), expected);

    // An id without a record gives the same answers and reads no record.
    bare->AssignModelOnly(4000);
    // Changing the model leaves the matrix alone, so the point is still at (-7, 8).
    bare->GetFootprint(rect);
    EXPECT_EQ(rect, CRect(-7, 8, -7, 8));
    EXPECT_EQ(bare->GetSphereRadius(), 0.0f);
    delete box;
    delete bare;
}

TEST_F(EntityTest, FrustumTestOfABigBuildingAgainstTheCameraView)
{
    DeclareAtomicModel(kBoxModel, "box", false);
    // The view settings and TheCamera are globals that outlast this test, so they are saved here
    // and put back at the end. The checks in between are EXPECTs, which let the function run on to
    // the restoring lines; a failing ASSERT would return before them.
    const float oldFieldOfView = GetFieldOfView();
    const float oldNear = frustumNearClip;
    const float oldFar = frustumFarClip;
    const CMatrix oldCameraMatrix = TheCamera.matrix;
    SetFieldOfView(45.0f);
    frustumNearClip = 1.0f;
    frustumFarClip = 100.0f;
    TheCamera.matrix.SetScale(1.0f);  // at the origin, looking along y
    // The frustum planes are derived from the field of view, the clip distances and the camera
    // matrix, so this must follow any change to them. That is why it is called again after the old
    // values are restored.
    TheCamera.CalculateViewFrustum();

    CBuilding* building = new CBuilding();
    building->AssignModelOnly(kBoxModel);
    struct Case
    {
        const char* name;
        CVector position;
        bool inView;
    };
    // In the second row the box spans y -2.5 to 1.5, so its front corners pass the near plane at 1
    // although its centre is at -0.5. A test of the centre alone would drop the building. The far
    // row spans y 198 to 202, beyond the far plane at 100.
    const Case cases[] = {
        {"centre inside", {0, 20, 0}, true},
        {"centre behind, box across the near plane", {0, -0.5f, -1.5f}, true},
        {"every corner past the far plane", {0, 200, 0}, false},
        {"every corner left of the left plane", {-50, 10, 0}, false},
        {"every corner right of the right plane", {50, 10, 0}, false},
        {"every corner behind the near plane", {0, -20, 0}, false},
        // Only the near, far and two side planes count: a building above the view is kept.
        {"every corner above the top plane", {0, 10, 50}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        building->matrix.position = c.position;
        EXPECT_EQ(building->InViewFrustum(), c.inView);
    }
    building->matrix.position = CVector(0, 10, 50);
    // The sphere's centre is at z 51.5 with radius 2.5, far above a 45 degree view at distance 10.
    EXPECT_FALSE(building->InView());  // the sphere test does use the top plane
    delete building;
    SetFieldOfView(oldFieldOfView);
    frustumNearClip = oldNear;
    frustumFarClip = oldFar;
    TheCamera.matrix.CopyOnlyMatrix(oldCameraMatrix);
    TheCamera.CalculateViewFrustum();
}

// ---- render objects --------------------------------------------------------------------------------

TEST_F(EntityTest, RenderObjectsHoldOneReferenceOfTheirModelEach)
{
    CAtomicModelInfo* atomicModel = DeclareAtomicModel(kBoxModel, "box", true);
    CHierarchyModelInfo* clumpModel = DeclareClumpModel(kClumpModel);
    // Both kinds of model go through the same steps, because an atomic instance and a clump
    // instance are built and destroyed by different kit calls.
    for (CModelInfo* model : {static_cast<CModelInfo*>(atomicModel), static_cast<CModelInfo*>(clumpModel)}) {
        const int32_t id = model == atomicModel ? kBoxModel : kClumpModel;
        SCOPED_TRACE(id);
        // The declared models own kit objects of their own, so the counts at the end are compared
        // with these starting values and not with zero.
        const int atomicsBefore = kit::LiveObjectCount(kit::ObjectType::Atomic);
        const int framesBefore = kit::LiveObjectCount(kit::ObjectType::Frame);
        CBuilding* a = new CBuilding();
        CBuilding* b = new CBuilding();
        // Placed before the model is assigned, so the 3 read from the frame below shows the
        // entity's matrix going into the frame. Adoption further down goes the other way.
        a->matrix.SetTranslate(3, 4, 5);
        a->AssignModel(id);
        b->AssignModel(id);
        ASSERT_NE(a->renderObject, nullptr);
        EXPECT_NE(a->renderObject, b->renderObject);
        EXPECT_EQ(model->refCount, 2);
        // The matrix is attached to the instance's frame and was written into it.
        kit::Frame* frame = a->SyncFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(a->matrix.attached, kit::FrameGetMatrix(frame));
        EXPECT_EQ(kit::FrameGetMatrix(frame)->pos.x, 3.0f);

        b->DestroyRenderObject();
        EXPECT_EQ(b->renderObject, nullptr);
        // The attached pointer refers to a matrix inside the frame. It must be cleared when the
        // frame goes, or a later update would write into freed memory.
        EXPECT_EQ(b->matrix.attached, nullptr);
        EXPECT_EQ(model->refCount, 1);

        // An instance made elsewhere is adopted: the matrix takes its frame's values.
        kit::Object* adopted = model->CreateInstance();
        // The instance comes back as a plain kit::Object, so the cast has to follow the kind of
        // model that made it.
        kit::Frame* adoptedFrame = model == atomicModel ? kit::AtomicGetFrame(static_cast<kit::Atomic*>(adopted))
                                                        : kit::ClumpGetFrame(static_cast<kit::Clump*>(adopted));
        // Set before the object is attached, and different from b's own position at the origin, so
        // the check can tell which side was copied.
        kit::FrameGetMatrix(adoptedFrame)->pos = {7, 8, 9};
        b->AttachRenderObject(adopted);
        EXPECT_EQ(b->renderObject, adopted);
        EXPECT_EQ(b->matrix.position, CVector(7, 8, 9));
        // One reference for a and one for b: making the instance and attaching it together add
        // just one.
        EXPECT_EQ(model->refCount, 2);
        b->ReleaseRenderObject();
        EXPECT_EQ(b->renderObject, nullptr);
        EXPECT_EQ(b->matrix.attached, nullptr);
        EXPECT_EQ(model->refCount, 1);
        b->ReleaseRenderObject();  // nothing left to release
        EXPECT_EQ(model->refCount, 1);
        // Attaching null is allowed and takes no reference.
        b->AttachRenderObject(nullptr);
        EXPECT_EQ(model->refCount, 1);
        // ReleaseRenderObject lets go of the object without destroying it, unlike
        // DestroyRenderObject, so the test has to free it. An atomic leaves its frame behind,
        // which needs a call of its own, while a clump takes its frames with it.
        if (model == atomicModel) {
            kit::AtomicDestroy(static_cast<kit::Atomic*>(adopted));
            kit::FrameDestroy(adoptedFrame);
        } else {
            kit::ClumpDestroy(static_cast<kit::Clump*>(adopted));
        }

        // A model assigned again, or another one, replaces the instance: the old one goes with
        // its frames and its reference.
        a->AssignModel(id);
        EXPECT_EQ(model->refCount, 1);
        // The other model gains a reference here and must lose it when a returns to this one. A
        // reference left on the clump model in the first round would break the count of 2 expected
        // in the second.
        a->AssignModel(model == atomicModel ? kClumpModel : kBoxModel);
        EXPECT_EQ(model->refCount, 0);
        a->AssignModel(id);
        EXPECT_EQ(model->refCount, 1);

        delete a;  // the destructor destroys the render object with its frames
        EXPECT_EQ(model->refCount, 0);
        // By now b holds no instance, so the counts must be back at their starting values although
        // b itself still exists.
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Atomic), atomicsBefore);
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Frame), framesBefore);
        delete b;
    }
}

TEST_F(EntityTest, ModelsWithoutARecordOrAnInstanceBuildNothing)
{
    DeclareAtomicModel(kOtherModel, "unloaded", false);
    // Only kOtherModel has a record here, but nothing to clone. The other ids have no record, and
    // -1 is the index a new entity starts with.
    const int32_t ids[] = {-1, 4321, 5500, 32000, kOtherModel};
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        CBuilding* building = new CBuilding();
        building->AssignModel(id);
        EXPECT_EQ(building->renderObject, nullptr);
        EXPECT_EQ(building->SyncFrame(), nullptr);
        building->Draw();
        EXPECT_FALSE(building->InViewIfDrawn());
        delete building;
    }
    // A failed attempt must not leave a reference behind, or the model would seem to be in use.
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kOtherModel)->refCount, 0);
}

// The entity whose drawing the render callback watches, and what it saw.
CEntity* gDrawn = nullptr;
std::vector<bool> gBeingDrawnSeen;

// Replaces the atomic's drawing and records the flag as it stands at that moment. The callback
// receives nothing but the atomic, so the entity reaches it through gDrawn, which must be set
// before Draw is called.
kit::Atomic* NoteDraw(kit::Atomic* atomic)
{
    gBeingDrawnSeen.push_back(gDrawn->flags.isBeingDrawn);
    return atomic;
}

bool UseNoteDraw(kit::Atomic* atomic, void*)
{
    kit::AtomicSetRenderCallback(atomic, NoteDraw);
    return true;
}

TEST_F(EntityTest, DrawRunsTheRenderObjectsCallbacksWithBeingDrawnSetOnlyMeanwhile)
{
    DeclareAtomicModel(kBoxModel, "box", true);
    DeclareClumpModel(kClumpModel);
    struct Case
    {
        int32_t model;
        size_t callbacks;
    };
    for (const Case& c : {Case{kBoxModel, 1}, Case{kClumpModel, 2}}) {
        SCOPED_TRACE(c.model);
        CBuilding* building = new CBuilding();
        building->AssignModel(c.model);
        ASSERT_NE(building->renderObject, nullptr);
        if (c.model == kBoxModel)
            kit::AtomicSetRenderCallback(static_cast<kit::Atomic*>(building->renderObject), NoteDraw);
        else
            kit::ClumpForAllAtomics(static_cast<kit::Clump*>(building->renderObject), UseNoteDraw, nullptr);
        gDrawn = building;
        gBeingDrawnSeen.clear();
        EXPECT_FALSE(building->flags.isBeingDrawn);
        building->Draw();
        // Comparing whole vectors checks the number of calls as well as the flag: one true for the
        // atomic, two for the clump.
        EXPECT_EQ(gBeingDrawnSeen, std::vector<bool>(c.callbacks, true));
        EXPECT_FALSE(building->flags.isBeingDrawn);
        delete building;
    }
    // The last building is deleted, so the global must not go on pointing at it.
    gDrawn = nullptr;
}

// ---- big buildings and model swaps -----------------------------------------------------------------

TEST_F(EntityTest, ABigBuildingOfTheSharedLevelTakesTheGenericDictionary)
{
    CAtomicModelInfo* city = DeclareAtomicModel(kBoxModel, "citylod", false);
    city->SetTexDictionary("city");
    CAtomicModelInfo* shared = DeclareAtomicModel(kOtherModel, "sharedlod", false);
    shared->SetTexDictionary("generic");
    const int32_t generic = CTexDictionaryStore::FindSlot("generic");

    test::TraceCapture capture;
    CBuilding* a = new CBuilding();
    a->AssignModelOnly(kBoxModel);
    a->MakeLodBuilding();
    EXPECT_TRUE(a->flags.isBigBuilding);
    EXPECT_TRUE(a->flags.streamingExempt);
    // A new building starts with this flag set, so it is MakeLodBuilding that clears it.
    EXPECT_FALSE(a->flags.usesCollision);
    EXPECT_EQ(a->level, 0);
    // The dictionary belongs to the model and not to the entity, so the change reaches each
    // building that uses model 600.
    EXPECT_EQ(city->texDictionary, generic);
    CBuilding* b = new CBuilding();
    b->AssignModelOnly(kOtherModel);
    b->MakeLodBuilding();
    EXPECT_EQ(shared->texDictionary, generic);
    // The second model already had the generic dictionary, so nothing changes for it and nothing
    // is traced.
    const std::vector<std::string> expected = {"600:citylod txd has been set to generic\n"};
    EXPECT_EQ(capture.Traces(), expected);
    delete a;
    delete b;
}

TEST_F(EntityTest, ABigBuildingTakesTheLevelOfItsMapZoneUnlessItIsSeenFromBeyond2000)
{
    // The zone covers x and y from 0 to 100 and z from -100 to 100 at level 2, so both buildings
    // at (50, 50, 0) lie inside it.
    CZoneSet::CreateMapZone("harbour", 0, 0, 0, -100, 100, 100, 100, 2);
    CAtomicModelInfo* near = DeclareAtomicModel(kBoxModel, "nearlod", false);
    near->SetTexDictionary("city");
    near->drawDistances[0] = 300.0f;
    CAtomicModelInfo* far = DeclareAtomicModel(kOtherModel, "farlod", false);
    far->SetTexDictionary("city");
    far->drawDistances[0] = 2500.0f;
    // Both models name the same dictionary, so this one slot number serves for both checks at the
    // end.
    const int16_t city = near->texDictionary;

    test::TraceCapture capture;
    CBuilding* a = new CBuilding();
    a->AssignModelOnly(kBoxModel);
    // The position has to be set before MakeLodBuilding, which looks up the zone where the
    // building stands.
    a->matrix.SetTranslate(50, 50, 0);
    a->MakeLodBuilding();
    EXPECT_EQ(a->level, 2);
    CBuilding* b = new CBuilding();
    b->AssignModelOnly(kOtherModel);
    b->matrix.SetTranslate(50, 50, 0);
    b->MakeLodBuilding();
    EXPECT_EQ(b->level, 0);  // drawn in every level, yet its dictionary was chosen for level 2
    EXPECT_EQ(near->texDictionary, city);
    EXPECT_EQ(far->texDictionary, city);
    EXPECT_TRUE(capture.Traces().empty());
    delete a;
    delete b;
}

class SwapModelTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        DeclareAtomicModel(kBoxModel, "old", true);
        DeclareAtomicModel(kOtherModel, "new", false);
        // Init comes after the declarations so that it finds the models: the one with an atomic
        // starts as loaded, the one without as not loaded.
        CModelStreamer::Init();  // the loaded model counts as loaded
    }
    void TearDown() override
    {
        for (int32_t id = 0; id < CModelStreamer::kNumRecords; ++id)
            CModelStreamer::UnloadModel(id);
        CModelStreamer::Shutdown();
    }
};

TEST_F(SwapModelTest, TheOldModelIsUnloadedWhenNothingUsesItAnyMore)
{
    CBuilding* a = new CBuilding();
    CBuilding* b = new CBuilding();
    a->AssignModel(kBoxModel);
    b->AssignModel(kBoxModel);
    // The box model's references fall from 2 to 1 here and to 0 with b's swap, and only then is it
    // unloaded. The new model has nothing to clone, so a is left without a render object.
    a->SwapModel(kOtherModel);
    EXPECT_EQ(a->modelIndex, kOtherModel);
    EXPECT_EQ(a->renderObject, nullptr);
    EXPECT_EQ(CModelStreamer::records[kBoxModel].loadState, STREAMSTATE_LOADED);  // b still uses it
    b->SwapModel(kOtherModel);
    EXPECT_EQ(CModelStreamer::records[kBoxModel].loadState, STREAMSTATE_NOT_LOADED);
    // Unloading also removes the model's own atomic, the one that instances are cloned from.
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kBoxModel)->GetRenderObject(), nullptr);
    // Neither is a big building: the new model is left for whoever draws them.
    EXPECT_EQ(CModelStreamer::records[kOtherModel].loadState, STREAMSTATE_NOT_LOADED);

    // An id without a model is refused as a whole, so the entity keeps the model it had.
    b->SwapModel(5600);  // no such model
    EXPECT_EQ(b->modelIndex, kOtherModel);
    delete a;
    delete b;
}

TEST_F(SwapModelTest, ABigBuildingOfTheSharedOrTheCurrentLevelAsksForTheNewModel)
{
    CGameLevel::SetCurrentLevel(2);
    struct Case
    {
        uint16_t level;
        bool big;
        bool requested;
    };
    // Level 0 is shared and level 2 is the current one; 1 and 3 are elsewhere. The last row has a
    // fitting level but is not a big building, so the level alone does not cause a request.
    const Case cases[] = {{0, true, true}, {2, true, true}, {1, true, false}, {3, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.big ? " big" : ""));
        CBuilding* building = new CBuilding();
        building->AssignModelOnly(kBoxModel);
        building->level = c.level;
        building->flags.isBigBuilding = c.big;
        building->SwapModel(kOtherModel);
        const CStreamingRecord& record = CModelStreamer::records[kOtherModel];
        EXPECT_EQ(record.loadState == STREAMSTATE_REQUESTED, c.requested);
        EXPECT_EQ((record.flags & STREAMFLAGS_GAME_KEEP) != 0, c.requested);
        // The rows share one streaming record. Without this release, the request of the second row
        // would still stand when the third expects none.
        CModelStreamer::ReleaseModelKeep(kOtherModel);  // and with it the request
        delete building;
    }
}

}  // namespace
