// The scripts' debug lines: the queue of 1024, the render states around the drawing, one line
// drawn for each queued, and on the OpenGL device a red line where its projection falls, gone in
// the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/ScreenFixture.h"
#include "script/TheScripts.h"

namespace {

constexpr int32_t kRed = static_cast<int32_t>(0xFF0000FFu);
constexpr int32_t kBlue = static_cast<int32_t>(0x0000FFFFu);

class ScriptDebugLines : public test::ScreenFixture
{
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        CTheScripts::Shutdown();
        ScreenFixture::TearDown();
    }

    // A short line (a single segment) 20 ahead, moved across by `step`.
    static void QueueShortLine(int step, int32_t colour1 = kRed, int32_t colour2 = kBlue)
    {
        const float x = -5.0f + 0.01f * float(step % 1000);
        CTheScripts::QueueDebugLine(x, 20, 0, x + 1.0f, 20, 0, colour1, colour2);
    }

    static uint32_t State(const kit::NullDrawRecord& draw, kit::RenderState state) { return draw.states[state]; }
};

TEST_F(ScriptDebugLines, TheQueueHoldsTheFirst1024AndEachIsDrawnOnceBetweenItsStates)
{
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    for (int i = 0; i < 1100; i++)
        QueueShortLine(i);
    EXPECT_EQ(CTheScripts::numDebugLines, 1024);
    kit::ClearNullDeviceDraws();
    CTheScripts::DrawDebugLines();

    ASSERT_EQ(Draws().size(), 1024u);
    for (const kit::NullDrawRecord& draw : Draws()) {
        EXPECT_EQ(draw.primitive, kit::PrimitiveType::LineList);
        EXPECT_EQ(State(draw, kit::RenderState::ZWriteEnable), 1u);
        EXPECT_EQ(State(draw, kit::RenderState::VertexAlphaEnable), 1u);
    }
    // The first and the last queued, in order, with their end colours.
    EXPECT_FLOAT_EQ(Draws().front().positions[0].x, -5.0f);
    EXPECT_FLOAT_EQ(Draws().back().positions[0].x, -5.0f + 0.01f * 23.0f);
    EXPECT_EQ(Draws().front().colours[0], kit::PackColour(255, 0, 0, 255));
    EXPECT_EQ(Draws().front().colours[1], kit::PackColour(0, 0, 255, 255));

    // Both states set before the lines, vertex alpha set back after them; the queue is empty.
    const std::vector<kit::NullRenderStateSet>& sets = kit::GetNullDeviceLog().renderStateSets;
    ASSERT_GE(sets.size(), 3u);
    const auto setTo = [&sets](kit::RenderState state, uint32_t value) {
        return std::find_if(sets.begin(), sets.end(), [&](const kit::NullRenderStateSet& set) {
            return set.state == state && set.value == value;
        });
    };
    EXPECT_NE(setTo(kit::RenderState::ZWriteEnable, 1), sets.end());
    EXPECT_EQ(sets.back().state, kit::RenderState::VertexAlphaEnable);
    EXPECT_EQ(sets.back().value, 0u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
    EXPECT_EQ(CTheScripts::numDebugLines, 0);

    // Nothing queued: the next drawing draws nothing.
    kit::ClearNullDeviceDraws();
    CTheScripts::DrawDebugLines();
    EXPECT_TRUE(Draws().empty());
}

class ScriptDebugLinesBackend : public ScriptDebugLines
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }

    // The reddest pixel within two rows of where the point shows.
    kit::Rgba Reddest(const CVector& point)
    {
        CVector screen;
        float w = 0.0f, h = 0.0f;
        EXPECT_TRUE(CBillboards::ProjectToScreen(point, screen, w, h, false));
        kit::Rgba best{};
        for (int dy = -2; dy <= 2; dy++) {
            const kit::Rgba p = Pixel(int(screen.x), int(screen.y) + dy);
            if (p.red > best.red)
                best = p;
        }
        return best;
    }
};

TEST_F(ScriptDebugLinesBackend, AQueuedRedLineShowsAlongItsProjectionForOneFrame)
{
    SetDefaultRenderStates();
    CTheScripts::QueueDebugLine(-6, 20, -1, 6, 20, 1, kRed, kRed);
    CTheScripts::DrawDebugLines();
    Capture();
    for (const float t : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f}) {
        const CVector point(-6.0f + 12.0f * t, 20, -1.0f + 2.0f * t);
        const kit::Rgba p = Reddest(point);
        EXPECT_GT(p.red, 180) << t;
        EXPECT_LT(p.green, 40) << t;
        EXPECT_LT(p.blue, 40) << t;
    }
    // Off the line: the cleared black.
    const kit::Rgba off = Reddest(CVector(0, 20, 2));
    EXPECT_LT(off.red, 10);

    // The queue went with the drawing: the next frame shows no line.
    CTheScripts::DrawDebugLines();
    Capture();
    for (const float t : {0.3f, 0.5f, 0.7f})
        EXPECT_LT(Reddest(CVector(-6.0f + 12.0f * t, 20, -1.0f + 2.0f * t)).red, 10) << t;
}

}  // namespace
