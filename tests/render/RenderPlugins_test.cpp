// The visibility plug-ins: the one-sided choice of atomic models, the per-frame distance limits,
// the level-of-detail and facing tests of the vehicle and ped callbacks, the see-through lists and
// drawing with alpha. The null device records the meshes drawn; the Backend cases check pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Material.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "render/RenderPlugins.h"
#include "shell/EnginePlugins.h"
#include "support/KitOnWindow.h"
#include "support/ModelStoresFixture.h"
#include "support/ShownFrame.h"
#include "world/Building.h"

namespace {

using Callback = CRenderPlugins::RenderCallback;

// The window and the camera share this size, so Capture can check the width it reads back and the
// pixel cases can name the centre and a corner.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A square of half-size `half` in the local x-y plane, seen from -z (a camera at the origin looking
// along +z sees its front); one unlit material of `colour`, which the drawing shows.
kit::Geometry* MakeQuad(const kit::Rgba& colour, float half = 1.0f)
{
    // The modulate flag makes the material colour, alpha included, count in the drawing. The null
    // device's record of that colour is how the tests below tell the parts apart.
    kit::Geometry* geometry =
        kit::GeometryCreate(4, 2, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_MODULATE_MATERIAL_COLOUR);
    geometry->morphTargets[0].vertices = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    // Wound so that its front is the side the camera sees (the camera's right is the screen's left).
    geometry->triangles[0] = {{0, 3, 2}, 0};
    geometry->triangles[1] = {{0, 2, 1}, 0};
    // The geometry holds its own hold on the material once it is added, so the creating one is
    // given up at once and destroying the geometry is enough later.
    kit::Material* material = kit::MaterialCreate();
    material->colour = colour;
    kit::GeometryAddMaterial(geometry, material);
    kit::MaterialDestroy(material);
    // Meshes are built from the triangles and their material indices, so this comes after both are
    // set. The bounds in turn need the final vertices: whoever moves the vertices later must
    // update them again, as FacingBackQuad does.
    kit::GeometryBuildMeshes(geometry);
    kit::GeometryUpdateBounds(geometry);
    return geometry;
}

// Reads the first material unchecked, so it suits only an atomic whose geometry has one, as a
// MakeQuad geometry does.
kit::Material* FirstMaterial(kit::Atomic* atomic)
{
    return atomic->geometry->materials.materials[0];
}

// An atomic of its own geometry on a frame of its own at `position`.
kit::Atomic* MakeAtomic(const kit::Rgba& colour, const kit::V3d& position = {}, float half = 1.0f)
{
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::Frame* frame = kit::FrameCreate();
    // The position is written straight into the frame's matrix, which the frame cannot notice;
    // FrameUpdateObjects tells it that the matrix has changed.
    kit::FrameGetMatrix(frame)->pos = position;
    kit::FrameUpdateObjects(frame);
    kit::AtomicSetFrame(atomic, frame);
    kit::Geometry* geometry = MakeQuad(colour, half);
    kit::AtomicSetGeometry(atomic, geometry);
    // Gives up the creator's hold only; the atomic keeps the geometry alive from here on.
    kit::GeometryDestroy(geometry);
    return atomic;
}

// For a loose atomic from MakeAtomic only. Atomics added to a clump go when the clump is
// destroyed.
void DestroyAtomic(kit::Atomic* atomic)
{
    // Fetched before the atomic goes, since the atomic cannot be asked for it afterwards and does
    // not destroy it itself.
    kit::Frame* frame = kit::AtomicGetFrame(atomic);
    kit::AtomicDestroy(atomic);
    kit::FrameDestroy(frame);
}

// A vehicle (or ped) clump whose root frame stands at `position`, turned about z by `degrees`.
kit::Clump* MakeClump(const kit::V3d& position, float degrees = 0.0f)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    // Replace overwrites the whole matrix, position included, so the rotation must come before the
    // position is written. With 90 degrees the local y axis, the vehicle's forward, turns to point
    // along -x.
    kit::MatrixRotate(*kit::FrameGetMatrix(root), {0, 0, 1}, degrees, kit::Combine::Replace);
    kit::FrameGetMatrix(root)->pos = position;
    kit::FrameUpdateObjects(root);
    kit::ClumpSetFrame(clump, root);
    return clump;
}

// Only the position changes, so a turn given by MakeClump is kept.
void MoveClump(kit::Clump* clump, const kit::V3d& position)
{
    kit::Frame* root = kit::ClumpGetFrame(clump);
    kit::FrameGetMatrix(root)->pos = position;
    kit::FrameUpdateObjects(root);
}

// A part of the clump at `offset` from its root, drawn by `callback`, with the part flags.
kit::Atomic* AddPart(kit::Clump* clump, Callback callback, uint32_t bits, const kit::Rgba& colour,
                     const kit::V3d& offset = {})
{
    // The offset becomes local to the clump's root once the frame is its child, so the part turns
    // and moves with the vehicle. From then on the part belongs to the clump, and callers never
    // destroy it themselves.
    kit::Atomic* atomic = MakeAtomic(colour, offset);
    kit::FrameAddChild(kit::ClumpGetFrame(clump), kit::AtomicGetFrame(atomic));
    kit::ClumpAddAtomic(clump, atomic);
    CRenderPlugins::SetAtomicRenderCallback(atomic, callback);
    CRenderPlugins::SetAtomicFlags(atomic, bits);
    return atomic;
}

// The number travels in the red channel of the material colour, from which TakeDrawnNumbers reads
// it back, so it must lie within 0 to 255. Alpha starts opaque so that a lowered one stands out.
kit::Rgba Numbered(int number)
{
    return {uint8_t(number), 100, 50, 255};
}

// The kit started with the game's plug-ins, a camera at the origin looking along +z whose update
// is open, the pools and model stores, the see-through lists, and the game camera's two
// level-of-detail scales at 1.
class PluginScene : public ::testing::Test
{
protected:
    void Start(const char* device, os::BackendKind backend)
    {
        std::string error;
        // The plug-ins are attached while the kit starts, before any clump or atomic exists,
        // because each object gets its plug-in room when it is created. On failure the assertion
        // leaves Start with mStarted still false, and TearDown then skips everything but the
        // window.
        ASSERT_TRUE(test::StartKitOnWindow(device, backend, "plugins", kWidth, kHeight, 0x100000, mWindow,
                                           AttachEnginePlugins, &error))
            << error;
        mStarted = true;
        // Without this the shown frames could not be read back by Capture.
        kit::KeepShownFrames(true);
        CPools::Initialise();
        test::StartModelStores();
        TheCamera.Init();
        // mCamera is still null at this point, so this call only puts known scales and mode into
        // the game camera. The limits the tests rely on are taken by the later SetRenderCamera
        // call.
        SetScales(1.0f, 1.0f);
        CRenderPlugins::InitLists();
        mCamera = kit::CameraCreate(kWidth, kHeight, true);
        ASSERT_NE(mCamera, nullptr);
        // The far plane at 1000 leaves room for the most distant atomics drawn below, which stand
        // 500 units away.
        ASSERT_TRUE(kit::CameraSetFarClipPlane(mCamera, 1000.0f));
        ASSERT_TRUE(kit::CameraSetNearClipPlane(mCamera, 0.5f));
        CRenderPlugins::SetRenderCamera(mCamera);
        BeginUpdate({0, 0, 0, 255});
    }

    // Undoes Start in roughly the reverse order: the update and camera first, then the lists, the
    // model stores and the pools.
    void TearDown() override
    {
        if (mStarted) {
            // False when Capture failed half way, in which case there is no open update left to
            // end.
            if (mUpdating)
                kit::CameraEndUpdate(mCamera);
            kit::CameraDestroy(mCamera);
            CRenderPlugins::ShutdownLists();
            // The players are global, so a skin set by one test would otherwise still be worn in
            // the next.
            gPlayers[0].DeleteSkin();
            test::StopModelStores();
            CPools::Shutdown();
            // Puts the global game camera's scales and view mode back, which SetScales changes
            // behind its back.
            TheCamera.Init();
            kit::KeepShownFrames(false);
        }
        // Runs even when Start failed, so it must cope with a kit that never came up.
        test::StopKitOnWindow(mWindow);
    }

    // Opens an update on a cleared image and depth buffer. The null device's record is emptied
    // last, so whatever Meshes() shows afterwards was drawn by the test itself.
    void BeginUpdate(const kit::Rgba& clear)
    {
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        mUpdating = true;
        kit::CameraClear(mCamera, clear, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        kit::ClearNullDeviceDraws();
    }

    // The game camera's scales (and the active view's mode), taken by the next frame's limits.
    void SetScales(float first, float second, int16_t mode = PedFollow)
    {
        TheCamera.lodDistanceScale = first;
        TheCamera.lodDistanceScaleRaw = second;
        TheCamera.GetActiveView().mode = mode;
        // The limits are worked out when the render camera is set, not when the scales change, so
        // it is set again to make the new values count.
        CRenderPlugins::SetRenderCamera(mCamera);
    }

    // Ends the update, shows the frame and reads it back; a new update is open after.
    void Capture(const kit::Rgba& clear)
    {
        // Lowered before the frame is shown: if showing fails, the assertion returns from here and
        // TearDown must not end the same update a second time.
        mUpdating = false;
        ASSERT_TRUE(mShown.Show(mCamera));
        ASSERT_EQ(mShown.Width(), kWidth);
        BeginUpdate(clear);
    }

    // Reads the frame of the last Capture, not what has been drawn since.
    kit::Rgba Pixel(int x, int y) const { return mShown.Pixel(x, y); }

    // A reference to the live record, which ClearNullDeviceDraws empties. Tests that use it
    // directly clear it themselves between drawings.
    static const std::vector<kit::NullMeshRecord>& Meshes() { return kit::GetNullDeviceLog().meshes; }

    // The red channels (the part numbers) of the meshes drawn since the last look, in order.
    static std::vector<int> TakeDrawnNumbers()
    {
        // Reading also empties the record, so two calls in a row split the drawings between them.
        // The see-through tests use this to tell what was drawn at once from what waited in the
        // list.
        std::vector<int> numbers;
        for (const kit::NullMeshRecord& mesh : Meshes())
            numbers.push_back(mesh.materialColour.red);
        kit::ClearNullDeviceDraws();
        return numbers;
    }

    // Draws the clump and then its see-through parts, as the vehicle's drawing does.
    static std::vector<int> DrawVehicle(kit::Clump* clump)
    {
        // Cleared first so that no part of an earlier clump is drawn along, and again after
        // drawing so that the list holds no pointer to a clump the caller is about to destroy.
        CRenderPlugins::ClearAlphaAtomicList();
        kit::ClumpRender(clump);
        CRenderPlugins::DrawAlphaAtomicList();
        CRenderPlugins::ClearAlphaAtomicList();
        return TakeDrawnNumbers();
    }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
    test::ShownFrame mShown;
    bool mStarted = false;
    bool mUpdating = false;
};

// Runs on the null device, which shows nothing but records each mesh with its material colour and
// render states.
class RenderPlugins : public PluginScene
{
protected:
    void SetUp() override { Start("null", os::BackendKind::Null); }
};

// A marker callback that draws nothing. Its address differs from every callback of CRenderPlugins,
// so finding it still in place proves that setting the model did not replace it.
kit::Atomic* KeepCallback(kit::Atomic* atomic)
{
    return atomic;
}

}  // namespace

// ---- the one-sided choice ---------------------------------------------------------------------------

TEST_F(RenderPlugins, AtomicAndTimedModelsDrawnOneSidedGetTheOneSidedCallback)
{
    // The plain atomic model carries other flags and the one-sided timed model carries an
    // additional one, so the cases show that the choice hangs on the kOneSided bit and not on the
    // flags being empty or not.
    CAtomicModelInfo* oneSidedAtomic = CModelInfoStore::AddAtomicModel(1);
    oneSidedAtomic->flags = CAtomicModelInfo::kOneSided;
    CAtomicModelInfo* plainAtomic = CModelInfoStore::AddAtomicModel(2);
    plainAtomic->flags = CAtomicModelInfo::kNoFade | CAtomicModelInfo::kDrawLast;
    CTimedModelInfo* oneSidedTimed = CModelInfoStore::AddTimedModel(3);
    oneSidedTimed->flags = CAtomicModelInfo::kOneSided | CAtomicModelInfo::kAdditive;
    CTimedModelInfo* plainTimed = CModelInfoStore::AddTimedModel(4);
    CVehicleModelInfo* vehicle = CModelInfoStore::AddVehicleModel(5);
    CHierarchyModelInfo* hierarchy = CModelInfoStore::AddHierarchyModel(6);

    struct Case
    {
        CModelInfo* model;
        bool oneSided;
    };
    // A vehicle, a hierarchy and no model at all must leave the callback alone as well.
    const Case cases[] = {
        {oneSidedAtomic, true}, {plainAtomic, false}, {oneSidedTimed, true}, {plainTimed, false},
        {vehicle, false},       {hierarchy, false},   {nullptr, false},
    };
    for (const Case& c : cases) {
        kit::Atomic* atomic = MakeAtomic(Numbered(1));
        // Set before the model, because giving the model is the step that may replace the
        // callback.
        CRenderPlugins::SetAtomicRenderCallback(atomic, KeepCallback);
        CRenderPlugins::SetAtomicModelInfo(atomic, c.model);
        EXPECT_EQ(CRenderPlugins::GetAtomicModelInfo(atomic), CRenderPlugins::Word(c.model));
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), c.oneSided ? CRenderPlugins::RenderOneSided : KeepCallback)
            << (c.model ? int(c.model->kind) : 0);
        DestroyAtomic(atomic);
    }
}

// ---- the distance limits ------------------------------------------------------------------------------

TEST_F(RenderPlugins, TheLimitsFollowBothScalesAndTheTopDownViews)
{
    struct Case
    {
        float first, second;
        int16_t mode;
        CRenderPlugins::DistanceLimits expected;
    };
    // The limits are squared distances. At scale 1 they stand for 20, 70, 60, 150 and 25 units.
    // The first scale stretches the facing cull and the ped detail, so 1.5 gives 30 x 30 = 900 and
    // 37.5 x 37.5 = 1406.25. The second stretches the rest, so 0.5 gives 35 x 35 = 1225, 30 x 30 =
    // 900 and 75 x 75 = 5625. In the top-down modes the facing cull is 1000 x 1000 whatever the
    // scale.
    const Case cases[] = {
        {1.0f, 1.0f, PedFollow, {400.0f, 4900.0f, 3600.0f, 22500.0f, 625.0f}},
        {1.0f, 1.0f, TopDownVehicle, {1000000.0f, 4900.0f, 3600.0f, 22500.0f, 625.0f}},
        {1.0f, 1.0f, TopDownPed, {1000000.0f, 4900.0f, 3600.0f, 22500.0f, 625.0f}},
        {1.5f, 0.5f, PedFollow, {900.0f, 1225.0f, 900.0f, 5625.0f, 1406.25f}},
        {1.5f, 0.5f, TopDownVehicle, {1000000.0f, 1225.0f, 900.0f, 5625.0f, 1406.25f}},
        {1.5f, 0.5f, TopDownPed, {1000000.0f, 1225.0f, 900.0f, 5625.0f, 1406.25f}},
    };
    for (const Case& c : cases) {
        SetScales(c.first, c.second, c.mode);
        const CRenderPlugins::DistanceLimits& limits = CRenderPlugins::GetDistanceLimits();
        const std::string label =
            std::to_string(c.first) + " " + std::to_string(c.second) + " mode " + std::to_string(c.mode);
        EXPECT_FLOAT_EQ(limits.vehicleFacingCull, c.expected.vehicleFacingCull) << label;
        EXPECT_FLOAT_EQ(limits.carDetail, c.expected.carDetail) << label;
        EXPECT_FLOAT_EQ(limits.nearPart, c.expected.nearPart) << label;
        EXPECT_FLOAT_EQ(limits.bigVehicleDetail, c.expected.bigVehicleDetail) << label;
        EXPECT_FLOAT_EQ(limits.pedDetail, c.expected.pedDetail) << label;
    }
}

TEST_F(RenderPlugins, DistancesAreMeasuredFromTheCamerasFrameOrPlacement)
{
    kit::Atomic* atomic = MakeAtomic(Numbered(1), {3, 4, 12});
    kit::Frame* frame = kit::AtomicGetFrame(atomic);
    // From the camera at the origin: 9 + 16 + 144 = 169. The root is never taken; callers compare
    // this with squared limits.
    EXPECT_FLOAT_EQ(CRenderPlugins::SqDistanceToCamera(frame), 169.0f);

    kit::Matrix placement;
    kit::MatrixSetIdentity(placement);
    // This camera has no frame, so its placement is what counts. From (3, 4, 0) only the 12 units
    // along z remain, and 12 x 12 = 144.
    placement.pos = {3, 4, 0};
    kit::CameraSetMatrix(mCamera, placement);
    CRenderPlugins::SetRenderCamera(mCamera);
    EXPECT_FLOAT_EQ(CRenderPlugins::SqDistanceToCamera(frame), 144.0f);

    kit::Camera* framed = kit::CameraCreate(kWidth, kHeight, false);
    kit::Frame* cameraFrame = kit::FrameCreate();
    // A camera with a frame is measured from that frame. Only the 3 units along x separate it from
    // the atomic, so the result is 9.
    kit::FrameGetMatrix(cameraFrame)->pos = {0, 4, 12};
    kit::FrameUpdateObjects(cameraFrame);
    kit::CameraSetFrame(framed, cameraFrame);
    CRenderPlugins::SetRenderCamera(framed);
    EXPECT_FLOAT_EQ(CRenderPlugins::SqDistanceToCamera(frame), 9.0f);
    // Without a frame the distance is 0, which lies inside every limit.
    EXPECT_FLOAT_EQ(CRenderPlugins::SqDistanceToCamera(nullptr), 0.0f);

    // The fixture's camera goes back first, so the plug-ins do not keep pointing at the camera
    // destroyed next.
    CRenderPlugins::SetRenderCamera(mCamera);
    kit::CameraDestroy(framed);
    kit::FrameDestroy(cameraFrame);
    DestroyAtomic(atomic);
}

// ---- the level of detail of vehicle and ped parts ----------------------------------------------------

TEST_F(RenderPlugins, EachDistanceCallbackDrawsOnlyInItsBand)
{
    struct Case
    {
        const char* name;
        Callback callback;
        float distance;
        bool drawn;
    };
    // Each pair straddles a limit. A near band ends just before its limit and the far band starts
    // exactly on it: 69.5 squared is 4830.25, below 4900, while 70 squared equals 4900 and already
    // belongs to the low detail. The middle part therefore runs from 60 inclusive to 150
    // exclusive, and at no distance do a high and a low part both draw or both vanish.
    const Case cases[] = {
        {"car low", CRenderPlugins::RenderVehicleLoDetail, 69.5f, false},
        {"car low", CRenderPlugins::RenderVehicleLoDetail, 70.0f, true},
        {"car high", CRenderPlugins::RenderVehicleHiDetail, 69.5f, true},
        {"car high", CRenderPlugins::RenderVehicleHiDetail, 70.0f, false},
        {"car high see-through", CRenderPlugins::RenderVehicleHiDetailAlpha, 69.5f, true},
        {"car high see-through", CRenderPlugins::RenderVehicleHiDetailAlpha, 70.0f, false},
        {"big high", CRenderPlugins::RenderBigVehicleHiDetail, 149.5f, true},
        {"big high", CRenderPlugins::RenderBigVehicleHiDetail, 150.0f, false},
        {"big high see-through", CRenderPlugins::RenderBigVehicleHiDetailAlpha, 149.5f, true},
        {"big high see-through", CRenderPlugins::RenderBigVehicleHiDetailAlpha, 150.0f, false},
        {"big low", CRenderPlugins::RenderBigVehicleLoDetail, 149.5f, false},
        {"big low", CRenderPlugins::RenderBigVehicleLoDetail, 150.0f, true},
        {"near part", CRenderPlugins::RenderVehicleNearPart, 59.5f, true},
        {"near part", CRenderPlugins::RenderVehicleNearPart, 60.0f, false},
        {"near part see-through", CRenderPlugins::RenderVehicleNearPartAlpha, 59.5f, true},
        {"near part see-through", CRenderPlugins::RenderVehicleNearPartAlpha, 60.0f, false},
        {"middle part", CRenderPlugins::RenderVehicleMidPart, 59.5f, false},
        {"middle part", CRenderPlugins::RenderVehicleMidPart, 60.0f, true},
        {"middle part", CRenderPlugins::RenderVehicleMidPart, 149.5f, true},
        {"middle part", CRenderPlugins::RenderVehicleMidPart, 150.0f, false},
        {"middle part see-through", CRenderPlugins::RenderVehicleMidPartAlpha, 60.0f, true},
        {"middle part see-through", CRenderPlugins::RenderVehicleMidPartAlpha, 150.0f, false},
        {"within the big limit", CRenderPlugins::RenderVehicleWithinBigLimit, 149.5f, true},
        {"within the big limit", CRenderPlugins::RenderVehicleWithinBigLimit, 150.0f, false},
        {"ped low", CRenderPlugins::RenderPedLoDetail, 24.5f, false},
        {"ped low", CRenderPlugins::RenderPedLoDetail, 25.0f, true},
        {"ped high", CRenderPlugins::RenderPedHiDetail, 24.5f, true},
        {"ped high", CRenderPlugins::RenderPedHiDetail, 25.0f, false},
    };
    for (const Case& c : cases) {
        kit::Clump* clump = MakeClump({0, 0, c.distance});
        // No part flags, so no facing test can interfere and the distance alone decides.
        AddPart(clump, c.callback, 0, Numbered(7));
        // DrawVehicle also draws the see-through list, so a part that was only listed counts as
        // drawn too.
        EXPECT_EQ(DrawVehicle(clump).size(), c.drawn ? 1u : 0u) << c.name << " at " << c.distance;
        kit::ClumpDestroy(clump);
    }
}

TEST_F(RenderPlugins, AWindscreenAtExactlyTheCarDetailLimitIsDrawnByTheLowDetailPartAlone)
{
    constexpr uint32_t kWindscreen =
        VEHICLE_ATOMIC_WINDOW | VEHICLE_ATOMIC_SORT_BY_DISTANCE | VEHICLE_ATOMIC_FACES_FRONT;
    // The vehicle lies straight along z, at right angles to its forward axis, so the windscreen
    // does not face away and only the distance can leave it out.
    kit::Clump* clump = MakeClump({0, 0, 70});
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, kWindscreen, Numbered(1));
    AddPart(clump, CRenderPlugins::RenderVehicleLoDetail, 0, Numbered(2));
    EXPECT_EQ(DrawVehicle(clump), std::vector<int>{2});

    // 69.9 squared is 4886.01, just under 4900, so the two parts swap over.
    MoveClump(clump, {0, 0, 69.9f});
    EXPECT_EQ(DrawVehicle(clump), std::vector<int>{1});
    kit::ClumpDestroy(clump);
}

TEST_F(RenderPlugins, PartsAndPedsFarAwayDrawWithTheirClumpsAlpha)
{
    const Callback callbacks[] = {CRenderPlugins::RenderVehicleLoDetail, CRenderPlugins::RenderPedLoDetail,
                                  CRenderPlugins::RenderPedHiDetail};
    // Each distance puts its callback inside its own band: 80 is past the car limit of 70, 30 past
    // the ped limit of 25, and 10 within it.
    const float distances[] = {80.0f, 30.0f, 10.0f};
    for (int i = 0; i < 3; i++) {
        kit::Clump* clump = MakeClump({0, 0, distances[i]});
        kit::Atomic* part = AddPart(clump, callbacks[i], 0, Numbered(3));
        CRenderPlugins::SetClumpAlpha(clump, 100);
        kit::ClumpRender(clump);
        ASSERT_EQ(Meshes().size(), 1u) << i;
        EXPECT_EQ(Meshes()[0].materialColour.alpha, 100) << i;
        // The alpha of 100 is seen by the drawing only; the material, which other atomics may
        // share, has its own value back afterwards.
        EXPECT_EQ(FirstMaterial(part)->colour.alpha, 255) << i;
        kit::ClearNullDeviceDraws();

        // Back to opaque on the same clump, which shows that nothing of the lowered alpha lingers
        // from the drawing before.
        CRenderPlugins::SetClumpAlpha(clump, CRenderPlugins::kOpaqueAlpha);
        kit::ClumpRender(clump);
        ASSERT_EQ(Meshes().size(), 1u) << i;
        EXPECT_EQ(Meshes()[0].materialColour.alpha, 255) << i;
        kit::ClearNullDeviceDraws();
        kit::ClumpDestroy(clump);
    }
}

// ---- facing -------------------------------------------------------------------------------------------

TEST_F(RenderPlugins, PartsFacingAwayAreLeftOutByTheFullAndTheSimpleTest)
{
    // The camera stands at the origin; the vehicle (turned about z by `degrees`) at `position`.
    struct Case
    {
        uint32_t bits;
        kit::V3d position;
        float degrees;
        int16_t mode;
        // The full test is reached through RenderVehicleHiDetail and the simple one through
        // RenderVehicleNearPart. They differ only for parts turned slightly away.
        bool drawnFull, drawnSimple;
    };
    const uint32_t right = VEHICLE_ATOMIC_FACES_RIGHT, left = VEHICLE_ATOMIC_FACES_LEFT;
    const uint32_t front = VEHICLE_ATOMIC_FACES_FRONT, rear = VEHICLE_ATOMIC_FACES_REAR;
    // A part faces away when the vector from the camera to it runs along its own facing axis. At
    // (30, 0, 0) that is 30 for the right side, so it is left out. At (8, 29, 0) it is only 8
    // against a distance of about 30: the simple test drops the part and the full one keeps it.
    // Adding the forward axis gives 8 + 29 = 37 and drops it; adding the backward one gives 8 - 29
    // = -21 and the full test keeps it.
    const Case cases[] = {
        {right, {30, 0, 0}, 0, PedFollow, false, false},  // its right side is seen from the left
        {right, {-30, 0, 0}, 0, PedFollow, true, true},
        {left, {-30, 0, 0}, 0, PedFollow, false, false},
        {left, {30, 0, 0}, 0, PedFollow, true, true},
        {front, {0, 30, 0}, 0, PedFollow, false, false},
        {front, {0, -30, 0}, 0, PedFollow, true, true},
        {rear, {0, -30, 0}, 0, PedFollow, false, false},
        {rear, {0, 30, 0}, 0, PedFollow, true, true},
        {front, {-30, 0, 0}, 90, PedFollow, false, false},  // turned: forward is -x
        {front, {30, 0, 0}, 90, PedFollow, true, true},
        {0, {30, 0, 0}, 0, PedFollow, true, true},
        // Slightly away: the full test keeps a part whose facing is small beside its distance.
        {right, {8, 29, 0}, 0, PedFollow, true, false},
        {right | VEHICLE_ATOMIC_CULL_ANY_AWAY, {8, 29, 0}, 0, PedFollow, false, false},
        {right | VEHICLE_ATOMIC_ADD_FORWARD, {8, 29, 0}, 0, PedFollow, false, false},
        {right | VEHICLE_ATOMIC_ADD_BACKWARD, {8, 29, 0}, 0, PedFollow, true, false},
        {right | VEHICLE_ATOMIC_ADD_BACKWARD, {8, -29, 0}, 0, PedFollow, false, false},
        {right | VEHICLE_ATOMIC_NEVER_CULL, {30, 0, 0}, 0, PedFollow, true, true},
        // Within the facing-cull distance (20) nothing is left out.
        {right, {15, 0, 0}, 0, PedFollow, true, true},
        // Nor in the two top-down views.
        {right, {30, 0, 0}, 0, TopDownVehicle, true, true},
        {front, {0, 30, 0}, 0, TopDownPed, true, true},
    };
    for (const Case& c : cases) {
        // The mode has to be set for each case because it changes the facing-cull limit. At 30
        // units the squared distance of 900 is past the usual 400 but far within the top-down
        // 1000000, so there nothing is left out.
        SetScales(1.0f, 1.0f, c.mode);
        // All positions are within 31 units, inside the bands of both callbacks (70 and 60), so a
        // missing part can only be the work of the facing test.
        kit::Clump* full = MakeClump(c.position, c.degrees);
        AddPart(full, CRenderPlugins::RenderVehicleHiDetail, c.bits, Numbered(1));
        kit::Clump* simple = MakeClump(c.position, c.degrees);
        AddPart(simple, CRenderPlugins::RenderVehicleNearPart, c.bits, Numbered(2));
        const std::string label = "bits " + std::to_string(c.bits) + " at " + std::to_string(c.position.x) + ", " +
                                  std::to_string(c.position.y) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(DrawVehicle(full).size(), c.drawnFull ? 1u : 0u) << "full, " << label;
        EXPECT_EQ(DrawVehicle(simple).size(), c.drawnSimple ? 1u : 0u) << "simple, " << label;
        kit::ClumpDestroy(full);
        kit::ClumpDestroy(simple);
    }
}

TEST_F(RenderPlugins, ASeeThroughPartFacingAwayIsNeitherListedNorDrawn)
{
    // With the vehicle to one side, its right faces away and its left faces the camera. Part 1 is
    // dropped by the full test and part 2 by the simple one, before either reaches the list.
    kit::Clump* clump = MakeClump({30, 0, 0});
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, VEHICLE_ATOMIC_FACES_RIGHT, Numbered(1));
    AddPart(clump, CRenderPlugins::RenderVehicleNearPartAlpha, VEHICLE_ATOMIC_FACES_RIGHT, Numbered(2));
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, VEHICLE_ATOMIC_FACES_LEFT, Numbered(3));
    EXPECT_EQ(DrawVehicle(clump), std::vector<int>{3});
    kit::ClumpDestroy(clump);
}

// ---- the see-through parts ----------------------------------------------------------------------------

TEST_F(RenderPlugins, SeeThroughPartsDrawFarToNearAndThe21stAtOnce)
{
    // Parts further along the vehicle's forward axis face further away: their keys grow.
    kit::Clump* clump = MakeClump({0, 0, 10});
    // The list holds 20 parts and the clump draws its atomics in the order they were added, so the
    // last one finds it full. At 10 units the vehicle is inside the facing-cull distance, so none
    // of the parts is left out.
    for (int i = 0; i < 21; i++)
        AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, VEHICLE_ATOMIC_FACES_FRONT, Numbered(i),
                {0, 0.1f * float(i), 0});
    CRenderPlugins::ClearAlphaAtomicList();
    kit::ClumpRender(clump);
    // Only the part that found no room has been drawn so far; the other 20 are waiting in the
    // list.
    EXPECT_EQ(TakeDrawnNumbers(), std::vector<int>{20});
    CRenderPlugins::DrawAlphaAtomicList();
    std::vector<int> farToNear;
    // The greatest key is drawn first, so part 19, furthest along the forward axis, leads and part
    // 0 closes.
    for (int i = 19; i >= 0; i--)
        farToNear.push_back(i);
    EXPECT_EQ(TakeDrawnNumbers(), farToNear);

    // A cleared list takes parts again.
    CRenderPlugins::ClearAlphaAtomicList();
    kit::ClumpRender(clump);
    EXPECT_EQ(TakeDrawnNumbers(), std::vector<int>{20});
    kit::ClumpDestroy(clump);
}

TEST_F(RenderPlugins, SortByDistancePartsKeyOnTheirVehiclesDistanceAlone)
{
    // Part 1 faces the camera more than part 2 and would sort nearer, but sorting by distance
    // alone puts it just nearer than the vehicle itself: it is drawn first.
    kit::Clump* clump = MakeClump({0, 0, 10});
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha,
            VEHICLE_ATOMIC_FACES_FRONT | VEHICLE_ATOMIC_SORT_BY_DISTANCE, Numbered(1), {0, -4, 0});
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, VEHICLE_ATOMIC_FACES_FRONT, Numbered(2), {0, -2, 0});
    // Part 3 has the same offset as part 1 and lacks only the sort flag, so their different places
    // in the order come from that flag alone.
    AddPart(clump, CRenderPlugins::RenderVehicleHiDetailAlpha, VEHICLE_ATOMIC_FACES_FRONT, Numbered(3), {0, -4, 0});
    EXPECT_EQ(DrawVehicle(clump), (std::vector<int>{1, 2, 3}));
    kit::ClumpDestroy(clump);
}

// ---- wheels, one-sided atomics, the player's skin, and what has no clump or model ----------------------

TEST_F(RenderPlugins, AWheelTakesTheGeometryOfItsModelForItsDistance)
{
    CAtomicModelInfo* wheel = CModelInfoStore::AddAtomicModel(20);
    wheel->numAtomics = 2;
    // Geometry 0 serves up to 10 units and geometry 1 up to 50; beyond that there is none and the
    // wheel is not drawn.
    wheel->SetDrawDistances(10.0f, 50.0f, 0.0f);
    wheel->SetAtomic(0, MakeAtomic(Numbered(1)));
    wheel->SetAtomic(1, MakeAtomic(Numbered(2)));

    struct Case
    {
        float distance;
        int drawnNumber;  // 0: not drawn
    };
    const Case cases[] = {{5.0f, 1}, {30.0f, 2}, {60.0f, 0}};
    for (const Case& c : cases) {
        // Its own geometry is numbered 9, so a wheel drawn without taking the model's geometry
        // would be noticed.
        kit::Atomic* atomic = MakeAtomic(Numbered(9), {0, 0, c.distance});
        CRenderPlugins::SetAtomicModelInfo(atomic, wheel);
        CRenderPlugins::SetAtomicRenderCallback(atomic, CRenderPlugins::RenderWheelByDistance);
        kit::AtomicRender(atomic);
        EXPECT_EQ(TakeDrawnNumbers(), c.drawnNumber ? std::vector<int>{c.drawnNumber} : std::vector<int>{})
            << c.distance;
        if (c.drawnNumber) {
            // The wheel shares the geometry of the model's atomic rather than a copy, and it keeps
            // it after the drawing.
            EXPECT_EQ(atomic->geometry, wheel->atomics[c.drawnNumber - 1]->geometry) << c.distance;
        }
        DestroyAtomic(atomic);
    }
}

TEST_F(RenderPlugins, WithoutAModelAClumpOrAFrameACallbackDrawsByDefault)
{
    const Callback callbacks[] = {
        CRenderPlugins::RenderWheelByDistance,
        CRenderPlugins::RenderOneSided,
        CRenderPlugins::RenderVehicleLoDetail,
        CRenderPlugins::RenderVehicleHiDetail,
        CRenderPlugins::RenderVehicleHiDetailAlpha,
        CRenderPlugins::RenderBigVehicleHiDetail,
        CRenderPlugins::RenderBigVehicleHiDetailAlpha,
        CRenderPlugins::RenderBigVehicleLoDetail,
        CRenderPlugins::RenderVehicleNearPart,
        CRenderPlugins::RenderVehicleMidPart,
        CRenderPlugins::RenderVehicleNearPartAlpha,
        CRenderPlugins::RenderVehicleMidPartAlpha,
        CRenderPlugins::RenderVehicleWithinBigLimit,
        CRenderPlugins::RenderPedLoDetail,
        CRenderPlugins::RenderPedHiDetail,
        CRenderPlugins::RenderWithPlayerSkin,
    };
    int index = 0;
    // The two atomics catch opposite mistakes. At 500 units a near band would leave its part out,
    // and without a frame the distance counts as 0, where a far band would. Both must draw.
    for (Callback callback : callbacks) {
        // Far away, in no clump, with no model in its word.
        kit::Atomic* loose = MakeAtomic(Numbered(index), {0, 0, 500});
        CRenderPlugins::SetAtomicRenderCallback(loose, callback);
        kit::AtomicRender(loose);
        // The see-through list is never drawn here, so the callbacks for see-through parts must
        // draw at once instead of listing an atomic that has no clump.
        EXPECT_EQ(TakeDrawnNumbers(), std::vector<int>{index}) << "callback " << index;
        DestroyAtomic(loose);

        // Built by hand because MakeAtomic always gives a frame. For the same reason it is
        // destroyed directly and not through DestroyAtomic.
        kit::Atomic* frameless = kit::AtomicCreate();
        kit::Geometry* geometry = MakeQuad(Numbered(index));
        kit::AtomicSetGeometry(frameless, geometry);
        kit::GeometryDestroy(geometry);
        CRenderPlugins::SetAtomicRenderCallback(frameless, callback);
        kit::AtomicRender(frameless);
        EXPECT_EQ(TakeDrawnNumbers(), std::vector<int>{index}) << "callback " << index << " without a frame";
        kit::AtomicDestroy(frameless);
        index++;
    }

    // Fading takes the distance as an argument and is no render callback, so it cannot be part of
    // the loop above.
    kit::Atomic* modelless = MakeAtomic(Numbered(40), {0, 0, 500});
    CRenderPlugins::RenderFading(modelless, 500.0f);
    EXPECT_EQ(TakeDrawnNumbers(), std::vector<int>{40});
    DestroyAtomic(modelless);
}

TEST_F(RenderPlugins, ThePlayersSkinGoesOnEveryMaterialFirst)
{
    kit::Atomic* atomic = MakeAtomic(Numbered(1));
    CRenderPlugins::SetAtomicRenderCallback(atomic, CRenderPlugins::RenderWithPlayerSkin);
    kit::AtomicRender(atomic);
    ASSERT_EQ(Meshes().size(), 1u);
    // With no skin set the atomic is still drawn and its material is left without a texture.
    EXPECT_EQ(FirstMaterial(atomic)->texture, nullptr);
    kit::ClearNullDeviceDraws();

    // The texels are never filled in, since only the texture's identity is compared. The player
    // owns the texture, and TearDown deletes it through DeleteSkin.
    gPlayers[0].skinTexture =
        kit::TextureCreate(kit::RasterCreate(2, 2, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888));
    kit::AtomicRender(atomic);
    ASSERT_EQ(Meshes().size(), 1u);
    EXPECT_EQ(FirstMaterial(atomic)->texture, gPlayers[0].skinTexture);
    DestroyAtomic(atomic);
}

// ---- fading and drawing with alpha -----------------------------------------------------------------------

namespace {

// An atomic model drawn to 100 units, its one atomic numbered 1.
CAtomicModelInfo* FadingModel(int32_t id, uint8_t alpha, uint16_t flags = 0)
{
    // The model's atomic is numbered 1 while the atomics handed to RenderFading are numbered 9, so
    // the recorded colour tells which of the two looks was drawn. Model ids must differ within a
    // test.
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    model->numAtomics = 1;
    model->SetDrawDistances(100.0f, 0.0f, 0.0f);
    kit::Atomic* atomic = MakeAtomic(Numbered(1));
    CRenderPlugins::SetAtomicModelInfo(atomic, model);
    model->SetAtomic(0, atomic);
    model->alpha = alpha;
    model->flags = flags;
    return model;
}

}  // namespace

TEST_F(RenderPlugins, AFadingAtomicFadesOverTheTwentyUnitsPastItsDrawDistance)
{
    struct Case
    {
        uint8_t modelAlpha;
        float distance;
        int drawnNumber;  // the atomic's own look (9) or the model's (1)
        int alpha;
    };
    // Past 100 units the alpha falls evenly to 0 at 120. At 110 half remains, 127.5 cut to 127; at
    // 115 a quarter remains, 63.75 cut to 63. At 120 nothing is left and the atomic keeps its own
    // look, drawn with alpha 0. A model alpha of 128 counts even at 70 units, where no fading has
    // begun.
    const Case cases[] = {
        {255, 70.0f, 9, 255},  // within the draw distance less 20: drawn as it is
        {255, 110.0f, 1, 127}, {255, 115.0f, 1, 63}, {255, 120.0f, 9, 0}, {128, 70.0f, 1, 128},
    };
    int32_t id = 40;
    for (const Case& c : cases) {
        CAtomicModelInfo* model = FadingModel(id++, c.modelAlpha);
        kit::Atomic* atomic = MakeAtomic(Numbered(9));
        // Kept to check that an opaque drawing leaves the atomic with its own geometry; a fading
        // one may put the model's in its place.
        kit::Geometry* own = atomic->geometry;
        const uint32_t ownFlags = own->flags;
        CRenderPlugins::SetAtomicModelInfo(atomic, model);
        CRenderPlugins::RenderFading(atomic, c.distance);
        ASSERT_EQ(Meshes().size(), 1u) << c.distance;
        EXPECT_EQ(Meshes()[0].materialColour.red, c.drawnNumber) << c.distance;
        EXPECT_EQ(Meshes()[0].materialColour.alpha, c.alpha) << c.distance;
        EXPECT_EQ(FirstMaterial(atomic)->colour.alpha, 255) << c.distance;
        // Drawing with alpha may alter the geometry's flags for a moment. MakeQuad gives every
        // geometry the same flags, so the comparison holds whichever geometry the atomic ends up
        // with.
        EXPECT_EQ(atomic->geometry->flags, ownFlags) << c.distance;
        if (c.alpha == 255) {
            EXPECT_EQ(atomic->geometry, own);
        }
        kit::ClearNullDeviceDraws();
        DestroyAtomic(atomic);
    }
}

TEST_F(RenderPlugins, AnAdditiveFadingAtomicAddsItsColourAndPutsTheBlendBack)
{
    CAtomicModelInfo* model = FadingModel(50, 255, CAtomicModelInfo::kAdditive);
    kit::Atomic* atomic = MakeAtomic(Numbered(9));
    CRenderPlugins::SetAtomicModelInfo(atomic, model);
    // Fixes the starting point; without it, finding this blend again at the end would not prove
    // that it was put back.
    ASSERT_EQ(kit::RenderStateGet(kit::RenderState::DestBlend), kit::BLEND_INV_SRC_ALPHA);
    CRenderPlugins::RenderFading(atomic, 110.0f);
    ASSERT_EQ(Meshes().size(), 1u);
    // The states are those recorded with the mesh, so this sees the blend in force during the
    // drawing, which is already undone by the time of the check.
    EXPECT_EQ(Meshes()[0].states[kit::RenderState::DestBlend], kit::BLEND_ONE);
    // At 110 units a model without the additive flag would show its own look at alpha 127. An
    // additive one keeps the atomic's look and full alpha.
    EXPECT_EQ(Meshes()[0].materialColour.alpha, 255);
    EXPECT_EQ(Meshes()[0].materialColour.red, 9);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::DestBlend), kit::BLEND_INV_SRC_ALPHA);
    DestroyAtomic(atomic);
}

TEST_F(RenderPlugins, SeeThroughEntitiesDrawFarToNearWithoutDepthWritesWhereTheirModelSaysSo)
{
    FadingModel(60, 255);
    // Renumbered so that each model can be recognised in the record; FadingModel numbers them all
    // 1.
    FadingModel(61, 255, CAtomicModelInfo::kNoDepthWrite)->atomics[0]->geometry->materials.materials[0]->colour =
        Numbered(2);
    FadingModel(62, 255)->atomics[0]->geometry->materials.materials[0]->colour = Numbered(3);

    struct Listed
    {
        int32_t model;
        float key;
        bool fading;
        bool drawable;
    };
    // The key decides the order and, for a fading entity, is also the distance to fade by. From
    // the greatest down: 110 draws model 62, 40 has nothing to draw, 30 draws model 61, then 20
    // and 10 draw model 60.
    const Listed listed[] = {
        {60, 10.0f, false, true}, {61, 30.0f, false, true},  {62, 110.0f, true, true},
        {60, 20.0f, false, true}, {60, 40.0f, false, false},
    };
    std::vector<CBuilding*> buildings;
    for (const Listed& l : listed) {
        CBuilding* building = new CBuilding();
        ASSERT_NE(building, nullptr);
        // An entity given only its model number has no atomic of its own, so it stays in the list
        // but must be passed over when the list is drawn.
        if (l.drawable)
            building->AssignModel(l.model);
        else
            building->AssignModelOnly(l.model);
        building->flags.fadeMark = l.fading;
        EXPECT_TRUE(CRenderPlugins::AddAlphaEntity(building, l.key));
        buildings.push_back(building);
    }
    CRenderPlugins::DrawAlphaEntityList();
    // Five entities are listed and four drawn. The assertion also keeps the indexed loop below
    // within the record.
    ASSERT_EQ(Meshes().size(), 4u);
    const int numbers[] = {3, 2, 1, 1};
    const uint32_t depthWrites[] = {1, 0, 1, 1};
    // Only the fading entity, with key 110, is lowered, to the same 127 as a single fading atomic
    // at that distance.
    const int alphas[] = {127, 255, 255, 255};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(Meshes()[i].materialColour.red, numbers[i]) << i;
        EXPECT_EQ(Meshes()[i].states[kit::RenderState::ZWriteEnable], depthWrites[i]) << i;
        EXPECT_EQ(Meshes()[i].materialColour.alpha, alphas[i]) << i;
    }
    // Model 61 turned depth writes off in the middle of the list, so this checks that they were on
    // again for whatever is drawn next.
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_FALSE(buildings[2]->flags.isBeingDrawn);

    kit::ClearNullDeviceDraws();
    // The list holds plain pointers to the buildings, so it is emptied before they are deleted.
    CRenderPlugins::ClearAlphaEntityList();
    CRenderPlugins::DrawAlphaEntityList();
    EXPECT_TRUE(Meshes().empty());
    for (CBuilding* building : buildings)
        delete building;
}

TEST_F(RenderPlugins, RenderWithAlphaModulatesForOneDrawingOnly)
{
    kit::Atomic* atomic = MakeAtomic(Numbered(5));
    // With the flag taken away the material's alpha would not count, so RenderWithAlpha has to set
    // it for the drawing and then remove it again, as the last check confirms.
    atomic->geometry->flags &= ~kit::GEOMETRY_MODULATE_MATERIAL_COLOUR;
    CRenderPlugins::RenderWithAlpha(atomic, 64);
    ASSERT_EQ(Meshes().size(), 1u);
    EXPECT_EQ(Meshes()[0].materialColour.red, 5);
    EXPECT_EQ(Meshes()[0].materialColour.alpha, 64);
    EXPECT_EQ(Meshes()[0].states[kit::RenderState::VertexAlphaEnable], 1u);
    EXPECT_EQ(FirstMaterial(atomic)->colour.alpha, 255);
    EXPECT_EQ(atomic->geometry->flags & kit::GEOMETRY_MODULATE_MATERIAL_COLOUR, 0u);
    DestroyAtomic(atomic);
}

// ---- pixels -----------------------------------------------------------------------------------------------

namespace {

class RenderPluginsBackend : public PluginScene
{
protected:
    // Draws through a real device in a real window, so these cases check what ends up on the
    // screen instead of the record of meshes.
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

    // Allows a few steps either way, as blending may round differently from one graphics driver to
    // the next.
    static bool Near(int value, int expected) { return value >= expected - 4 && value <= expected + 4; }
};

// The background and the quads share no colour channel, so red measures the quad and green the
// background showing through.
constexpr kit::Rgba kGreen{0, 255, 0, 255};
constexpr kit::Rgba kRed{255, 0, 0, 255};

// A square upright in its frame's first and third axes (x-z), its second axis pointing back
// towards a camera at the origin, `distance` ahead along +z.
kit::Atomic* FacingBackQuad(float distance, float half)
{
    kit::Atomic* atomic = MakeAtomic(kRed, {0, 0, distance}, half);
    // Together with the axes below, these corners land in the same places in the world as those of
    // MakeQuad, with the same triangles. The winding therefore still faces the camera, and only
    // the callback's look at the frame's second axis can hide the quad.
    atomic->geometry->morphTargets[0].vertices = {
        {-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // MakeQuad took the bounds from the corners in the x-y plane, which have just been replaced.
    kit::GeometryUpdateBounds(atomic->geometry);
    kit::Matrix* m = kit::FrameGetMatrix(kit::AtomicGetFrame(atomic));
    m->right = {1, 0, 0};
    m->up = {0, 0, -1};
    m->at = {0, 1, 0};
    kit::FrameUpdateObjects(kit::AtomicGetFrame(atomic));
    return atomic;
}

}  // namespace

TEST_F(RenderPluginsBackend, HalfAlphaShowsTheQuadHalfOverTheClearAndPutsTheAlphaBack)
{
    // The open update was cleared to black by Start, so green has to be laid down before the quad
    // is blended over it.
    kit::CameraClear(mCamera, kGreen, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
    kit::Atomic* quad = MakeAtomic(kRed, {0, 0, 5});
    CRenderPlugins::RenderWithAlpha(quad, 128);
    EXPECT_EQ(FirstMaterial(quad)->colour.alpha, 255);
    Capture(kGreen);
    // Red gives 255 x 128 / 255 = 128, and the green behind it keeps the remaining 127 parts.
    const kit::Rgba centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(centre.red, 128)) << int(centre.red);
    EXPECT_TRUE(Near(centre.green, 127)) << int(centre.green);
    EXPECT_EQ(centre.blue, 0);
    // The quad does not reach the corner, which shows that the blend touched nothing outside it.
    const kit::Rgba corner = Pixel(1, 1);
    EXPECT_EQ(corner.green, 255);
    EXPECT_EQ(corner.red, 0);
    DestroyAtomic(quad);
}

TEST_F(RenderPluginsBackend, AOneSidedQuadSeenFromBehindShowsOnlyNearby)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(70);
    model->flags = CAtomicModelInfo::kOneSided;
    kit::CameraClear(mCamera, kGreen, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);

    kit::Atomic* nearQuad = FacingBackQuad(5.0f, 4.0f);
    CRenderPlugins::SetAtomicModelInfo(nearQuad, model);
    // Checks that giving the model installed the callback, since the pixels below would mean
    // little with the default one.
    ASSERT_EQ(kit::AtomicGetRenderCallback(nearQuad), CRenderPlugins::RenderOneSided);
    kit::AtomicRender(nearQuad);
    // Also opens a fresh green update, so no trace of the near quad can show behind the far one.
    Capture(kGreen);
    const kit::Rgba shown = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(shown.red, 255);
    EXPECT_EQ(shown.green, 0);

    // Even at 20 units a quad of half-size 4 covers the centre of the view, so a green centre
    // means that it was left out and not that it was out of sight.
    kit::Atomic* farQuad = FacingBackQuad(20.0f, 4.0f);
    CRenderPlugins::SetAtomicModelInfo(farQuad, model);
    kit::AtomicRender(farQuad);
    Capture(kGreen);
    const kit::Rgba hidden = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(hidden.red, 0);
    EXPECT_EQ(hidden.green, 255);

    DestroyAtomic(nearQuad);
    DestroyAtomic(farQuad);
}
