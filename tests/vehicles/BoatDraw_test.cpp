// The boat's hull mask on the null device: two triangles over the model's four corners, placed by
// the boat's matrix, drawn writing nothing but depth, and the blending put back after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Os.h"
#include "support/KitOnWindow.h"
#include "vehicles/Boat.h"

namespace {

// SetUp builds in dependency order: the kit on the null backend, a 64 by 48 camera, an open camera
// update, then the pools. The update stays open through the test body, so the mask is drawn inside
// it.
class BoatHullMask : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(
            test::StartKitOnWindow("null", os::BackendKind::Null, "kit", 64, 48, 0x100000, mWindow, nullptr, &error))
            << error;
        mCamera = kit::CameraCreate(64, 48, true);
        ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
        CPools::Initialise();
    }
    void TearDown() override
    {
        // Torn down in reverse: the update is ended before its camera is destroyed, and the kit
        // stops last.
        CPools::Shutdown();
        kit::CameraEndUpdate(mCamera);
        kit::CameraDestroy(mCamera);
        test::StopKitOnWindow(mWindow);
    }

    os::Window* mWindow = nullptr;
    kit::Camera* mCamera = nullptr;
};

TEST_F(BoatHullMask, TwoTrianglesOverTheModelsCornersWriteOnlyDepth)
{
    struct Case
    {
        int32_t model;
        // In model space, as two pairs: 0 and 1 are the left and right of one end, 2 and 3 the
        // left and right of the other.
        CVector corners[4];
    };
    const Case cases[] = {
        {142, {{-1.15f, 3.61f, 1.03f}, {1.15f, 3.61f, 1.03f}, {-1.15f, 0.06f, 1.03f}, {1.15f, 0.06f, 1.03f}}},
        {143, {{-1.66f, -4.48f, 0.83f}, {1.66f, -4.48f, 0.83f}, {-1.9f, 2.83f, 1.0f}, {1.9f, 2.83f, 1.0f}}},
        {120, {{-1.45f, 1.9f, 0.96f}, {1.45f, 1.9f, 0.96f}, {-1.45f, -3.75f, 0.96f}, {1.45f, -3.75f, 0.96f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto* boat = new CBoat(c.model, 2);
        // A quarter turn to the left, at (10, 20, 1).
        boat->matrix.SetRotateZ(1.5707964f);
        // Set after the rotation, so it stands whatever SetRotateZ does to the translation. The
        // first corner of model 142, (-1.15, 3.61, 1.03), turns to (-3.61, -1.15, 1.03) and lands
        // at (6.39, 18.85, 2.03).
        boat->matrix.position = CVector(10.0f, 20.0f, 1.0f);
        // Emptied here so that the single draw and the state list below belong to DrawHullMask
        // alone.
        kit::ClearNullDeviceDraws();
        boat->DrawHullMask();

        const kit::NullDeviceLog& log = kit::GetNullDeviceLog();
        ASSERT_EQ(log.draws.size(), 1u);
        const kit::NullDrawRecord& draw = log.draws[0];
        EXPECT_FALSE(draw.screenSpace);
        EXPECT_EQ(draw.primitive, kit::PrimitiveType::TriList);
        EXPECT_EQ(draw.primitiveCount, 2);
        // The triangles share the edge from 1 to 2 and wind the same way. Model 143 lists its rear
        // pair first, so seen from above it winds opposite to the other two.
        const int order[6] = {0, 2, 1, 1, 2, 3};
        ASSERT_EQ(draw.positions.size(), 6u);
        for (int i = 0; i < 6; i++) {
            const CVector& local = c.corners[order[i]];
            const CVector world = boat->matrix * local;
            EXPECT_NEAR(draw.positions[size_t(i)].x, world.x, 1e-4f) << i;
            EXPECT_NEAR(draw.positions[size_t(i)].y, world.y, 1e-4f) << i;
            EXPECT_NEAR(draw.positions[size_t(i)].z, world.z, 1e-4f) << i;
            EXPECT_EQ(draw.colours[size_t(i)], 0xFFFFFFFFu);
        }
        // Zero times the source plus one times the destination leaves the colour as it was, so the
        // white vertices never show.
        EXPECT_EQ(draw.states[kit::RenderState::SrcBlend], kit::BLEND_ZERO);
        EXPECT_EQ(draw.states[kit::RenderState::DestBlend], kit::BLEND_ONE);
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
        EXPECT_EQ(draw.states[kit::RenderState::FogEnable], 0u);

        // The states in their order: set for the mask, then the blending put back.
        std::vector<std::pair<kit::RenderState, uint32_t>> sets;
        for (const kit::NullRenderStateSet& set : log.renderStateSets)
            sets.emplace_back(set.state, set.value);
        const std::vector<std::pair<kit::RenderState, uint32_t>> expected = {
            {kit::RenderState::VertexAlphaEnable, 1},         {kit::RenderState::FogEnable, 0},
            {kit::RenderState::SrcBlend, kit::BLEND_ZERO},    {kit::RenderState::DestBlend, kit::BLEND_ONE},
            {kit::RenderState::VertexAlphaEnable, 0},         {kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA},
            {kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA},
        };
        // Comparing the whole list catches an extra, missing or reordered set as well as a wrong
        // value.
        EXPECT_EQ(sets, expected);
        EXPECT_EQ(kit::RenderStateGet(kit::RenderState::SrcBlend), kit::BLEND_SRC_ALPHA);
        delete boat;
    }
}

}  // namespace
