// Ropes: laid out straight along their rest direction, following a moving anchor with damped
// swings, gone the frame after their owner stops registering them, drawn as 5 grey lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/Ropes.h"
#include "render/ScreenFixture.h"

namespace {

class RopesTest : public test::ScreenFixture
{
protected:
    void SetUp() override
    {
        Start();
        CRopes::Init();
    }

    void TearDown() override
    {
        CRopes::Shutdown();
        ScreenFixture::TearDown();
    }

    // The owner's frame: its rope hangs down from the anchor with length 1.2.
    static void Hang(uintptr_t id, const CVector& anchor)
    {
        CRopes::RegisterRope(id, 0.0f, 0.0f, -1.0f, anchor.x, anchor.y, anchor.z, 1.2f);
    }

    static const CRope* RopeOf(uintptr_t id)
    {
        for (const CRope& rope : CRopes::ropes) {
            if (rope.used && rope.id == id)
                return &rope;
        }
        return nullptr;
    }

    // Each point's distance from where a straight rope from the anchor would have it.
    static float LargestBend(const CRope& rope, const CVector& anchor)
    {
        float largest = 0.0f;
        for (int k = 0; k < CRope::kNumPoints; k++) {
            const CVector straight = anchor + CVector(0, 0, -0.2f * float(k));
            largest = std::max(largest, (rope.points[k] - straight).Magnitude());
        }
        return largest;
    }
};

TEST_F(RopesTest, ARopeAtRestStaysStraightAlongItsDirection)
{
    const CVector anchor(2, 20, 5);
    for (int frame = 0; frame < 30; frame++) {
        Hang(1, anchor);
        CRopes::Update();
    }
    const CRope* rope = RopeOf(1);
    ASSERT_NE(rope, nullptr);
    // Six points a sixth of the length apart: the last lies five sixths of the way.
    EXPECT_LT(LargestBend(*rope, anchor), 1e-5f);
    EXPECT_NEAR(rope->points[5].z, 4.0f, 1e-5f);
    for (const CVector& velocity : rope->velocities)
        EXPECT_LT(velocity.Magnitude(), 1e-5f);
}

TEST_F(RopesTest, AnAnchorMovedSidewaysLeavesTheLowerPointsBehindAndTheSwingDiesDown)
{
    CVector anchor(0, 20, 5);
    Hang(1, anchor);
    anchor.x = 0.5f;
    Hang(1, anchor);
    const CRope* rope = RopeOf(1);
    ASSERT_NE(rope, nullptr);
    // The first two points go with the anchor; those below lag, the lowest most.
    EXPECT_FLOAT_EQ(rope->points[1].x, 0.5f);
    for (int k = 2; k < CRope::kNumPoints; k++) {
        EXPECT_LT(rope->points[k].x, 0.5f) << k;
        EXPECT_GT(rope->velocities[k].x, 0.0f) << k;
    }
    EXPECT_LT(rope->points[5].x, rope->points[2].x);

    // Held still, the rope swings back under the anchor and comes to rest.
    float firstBend = LargestBend(*rope, anchor);
    for (int frame = 0; frame < 300; frame++)
        Hang(1, anchor);
    EXPECT_LT(LargestBend(*rope, anchor), firstBend * 0.01f);
    for (const CVector& velocity : rope->velocities)
        EXPECT_LT(velocity.Magnitude(), 1e-3f);
}

TEST_F(RopesTest, AMissedFrameLosesTheRopeAndTheNextRegistrationLaysANewOne)
{
    Hang(1, CVector(0, 20, 5));
    Hang(1, CVector(1, 20, 5));
    CRopes::Update();
    ASSERT_NE(RopeOf(1), nullptr);
    CRopes::Update();  // not registered since the last update
    EXPECT_EQ(RopeOf(1), nullptr);
    Hang(1, CVector(1, 20, 5));
    ASSERT_NE(RopeOf(1), nullptr);
    EXPECT_LT(LargestBend(*RopeOf(1), CVector(1, 20, 5)), 1e-6f);

    // Eight ropes at most.
    for (uintptr_t id = 10; id < 20; id++)
        Hang(id, CVector(0, 20, 5));
    int used = 0;
    for (const CRope& rope : CRopes::ropes)
        used += rope.used;
    EXPECT_EQ(used, CRopes::kNumRopes);
    EXPECT_EQ(RopeOf(17), nullptr);
}

TEST_F(RopesTest, ARopeWithoutADirectionKeepsItsPointsInsteadOfDividingByNothing)
{
    const CVector anchor(0, 20, 5);
    for (int frame = 0; frame < 3; frame++)
        CRopes::RegisterRope(1, 0.0f, 0.0f, 0.0f, anchor.x, anchor.y, anchor.z, 1.2f);
    const CRope* rope = RopeOf(1);
    ASSERT_NE(rope, nullptr);
    for (const CVector& point : rope->points) {
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
        EXPECT_LT((point - anchor).Magnitude(), 1e-6f);
    }
}

TEST_F(RopesTest, EachRopeIsDrawnAsFiveGreyLinesFromItsAnchor)
{
    Hang(1, CVector(0, 20, 5));
    Hang(2, CVector(3, 20, 5));
    kit::ClearNullDeviceDraws();
    CRopes::Render();
    const auto& draws = kit::GetNullDeviceLog().draws;
    ASSERT_EQ(draws.size(), 10u);
    for (size_t i = 0; i < draws.size(); i++) {
        const kit::NullDrawRecord& draw = draws[i];
        EXPECT_EQ(draw.primitive, kit::PrimitiveType::LineList);
        ASSERT_EQ(draw.positions.size(), 2u);
        EXPECT_FALSE(draw.textured);
        EXPECT_EQ(draw.colours[0], kit::PackColour(200, 200, 200, 100));
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
        const float x = i < 5 ? 0.0f : 3.0f;
        EXPECT_FLOAT_EQ(draw.positions[0].x, x);
        EXPECT_NEAR(draw.positions[0].z, 5.0f - 0.2f * float(i % 5), 1e-5f);
        EXPECT_NEAR(draw.positions[1].z, 5.0f - 0.2f * float(i % 5 + 1), 1e-5f);
    }
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
}

}  // namespace
