// Skid marks: a point every 100 ms at most, the fade by length once the wheel stops, the blood
// rules, the 32 marks, and the ribbons drawn (on the null device, and darkening the road on the
// real one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Timer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/ScreenFixture.h"
#include "render/Skidmarks.h"
#include "save/Replay.h"
#include "support/ParticleTextures.h"

namespace {

constexpr uint32_t kStart = 100000;  // game time of the first registration

class SkidmarksTest : public test::ScreenFixture
{
protected:
    void StartOn(const char* device = "null", os::BackendKind backend = os::BackendKind::Null)
    {
        Start(device, backend);
        if (HasFatalFailure())
            return;
        CTexDictionaryStore::Init();
        ASSERT_GE(test::MakeParticleDictionary(), 0);
        CTimer::Initialise();
        CTimer::timeInMilliseconds = kStart;
        CSkidmarks::Init();
        mSkidsStarted = true;
        kit::ClearNullDeviceDraws();
    }

    void SetUp() override { StartOn(); }

    void TearDown() override
    {
        if (mSkidsStarted) {
            CSkidmarks::Shutdown();
            CSkidmarks::Clear();
            CTexDictionaryStore::Shutdown();
            CTimer::Initialise();
        }
        CReplay::Shutdown();
        ScreenFixture::TearDown();
    }

    // A registration of the wheel at (x, y, -3) heading along y.
    static void Register(uintptr_t id, float x, float y, bool muddy = false, bool* bloody = nullptr)
    {
        bool notBloody = false;
        CSkidmarks::RegisterOne(id, x, y, -3.0f, 0.0f, 1.0f, &muddy, bloody ? bloody : &notBloody);
    }

    static const CSkidmark* MarkOf(uintptr_t id, uint8_t state = SKIDMARK_GROWING)
    {
        for (const CSkidmark& mark : CSkidmarks::marks) {
            if (mark.state == state && mark.id == id)
                return &mark;
        }
        return nullptr;
    }

    // A mark of `segments` segments for the id: a point every 101 ms along y, with updates.
    static void Grow(uintptr_t id, int segments)
    {
        for (int i = 0; i <= segments; i++) {
            Register(id, 0.0f, 15.0f + float(i));
            CSkidmarks::Update();
            CTimer::timeInMilliseconds += 101;
        }
    }

    bool mSkidsStarted = false;
};

TEST_F(SkidmarksTest, AWheelRegisteredEveryFrameAt30FpsAddsAPointEveryFourthFrame)
{
    std::vector<int> lastIndices;
    for (int frame = 0; frame < 14; frame++) {
        Register(7, 0.0f, float(frame));
        CSkidmarks::Update();
        const CSkidmark* mark = MarkOf(7);
        ASSERT_NE(mark, nullptr) << frame;
        lastIndices.push_back(mark->lastIndex);
        // The newest point follows the wheel between two new points.
        EXPECT_FLOAT_EQ(mark->points[mark->lastIndex].y, float(frame));
        CTimer::timeInMilliseconds += 33;
    }
    EXPECT_EQ(lastIndices, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
    // The ribbon is a quarter wide across the wheel's heading, side 0 copied from side 1.
    const CSkidmark* mark = MarkOf(7);
    EXPECT_FLOAT_EQ(mark->sides[1].x, 0.125f);
    EXPECT_FLOAT_EQ(mark->sides[1].y, 0.0f);
    EXPECT_FLOAT_EQ(mark->sides[0].x, 0.125f);
}

TEST_F(SkidmarksTest, AMarkFadesByItsLengthOnceItsWheelStopsAndIsFreedAfterwards)
{
    struct Case
    {
        int segments;
        uint32_t fadeStart, fadeEnd;
    };
    const Case cases[] = {{3, 2500, 5000}, {5, 5000, 10000}, {10, 10000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        CSkidmarks::Clear();
        Grow(1, c.segments);
        ASSERT_NE(MarkOf(1), nullptr);
        const uint32_t stopped = CTimer::timeInMilliseconds;
        CSkidmarks::Update();  // no registration since the last update
        const CSkidmark* fading = MarkOf(1, SKIDMARK_FADING);
        ASSERT_NE(fading, nullptr);
        EXPECT_EQ(fading->fadeStart - stopped, c.fadeStart);
        EXPECT_EQ(fading->fadeEnd - stopped, c.fadeEnd);

        // Full until the fade starts, half way through it at half strength.
        const auto middleAlpha = [] {
            kit::ClearNullDeviceDraws();
            CSkidmarks::Render();
            const auto& draws = kit::GetNullDeviceLog().draws;
            return draws.empty() ? -1 : int(draws[0].colours[1] >> 24);  // the second point's
        };
        CTimer::timeInMilliseconds = stopped + c.fadeStart;
        EXPECT_EQ(middleAlpha(), (128 * 255) >> 8);
        CTimer::timeInMilliseconds = stopped + (c.fadeStart + c.fadeEnd) / 2;
        EXPECT_EQ(middleAlpha(), (128 * 127) >> 8);

        CTimer::timeInMilliseconds = stopped + c.fadeEnd;
        CSkidmarks::Update();
        EXPECT_NE(MarkOf(1, SKIDMARK_FADING), nullptr);
        CTimer::timeInMilliseconds += 1;
        CSkidmarks::Update();
        EXPECT_EQ(MarkOf(1, SKIDMARK_FADING), nullptr);
        EXPECT_EQ(middleAlpha(), -1);
    }
}

TEST_F(SkidmarksTest, ASixteenthPointEndsTheMarkAndTheNextRegistrationStartsAnother)
{
    Grow(3, 15);
    ASSERT_EQ(MarkOf(3)->lastIndex, 15);
    Register(3, 0.0f, 40.0f);
    const CSkidmark* ended = MarkOf(3, SKIDMARK_FADING);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->fadeEnd - ended->fadeStart, 10000u);
    Register(3, 0.0f, 41.0f);
    ASSERT_NE(MarkOf(3), nullptr);
    EXPECT_EQ(MarkOf(3)->lastIndex, 0);
}

TEST_F(SkidmarksTest, BloodEndsItsTrailAfterTheNinthPointAndAChangeOfBloodEndsTheMark)
{
    bool bloody = true;
    std::vector<int> clearedAt;
    for (int i = 0; i < 12 && bloody; i++) {
        Register(5, 0.0f, float(i), false, &bloody);
        CTimer::timeInMilliseconds += 101;
        if (!bloody)
            clearedAt.push_back(MarkOf(5)->lastIndex);
    }
    EXPECT_EQ(clearedAt, (std::vector<int>{9}));
    EXPECT_TRUE(MarkOf(5)->bloody);

    // Now clean, the wheel's bloody mark ends at once and the next registration starts anew.
    Register(5, 0.0f, 20.0f, false, &bloody);
    const CSkidmark* ended = MarkOf(5, SKIDMARK_FADING);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->fadeStart - CTimer::timeInMilliseconds, 10000u);
    EXPECT_EQ(MarkOf(5), nullptr);
    Register(5, 0.0f, 21.0f, false, &bloody);
    ASSERT_NE(MarkOf(5), nullptr);
    EXPECT_FALSE(MarkOf(5)->bloody);
    EXPECT_EQ(MarkOf(5)->lastIndex, 0);
}

TEST_F(SkidmarksTest, WithEveryMarkTakenANewWheelGetsNoneAndLosesItsBlood)
{
    for (uintptr_t id = 100; id < 100 + CSkidmarks::kNumMarks; id++)
        Register(id, 0.0f, 0.0f);
    bool bloody = true;
    Register(999, 0.0f, 0.0f, false, &bloody);
    EXPECT_EQ(MarkOf(999), nullptr);
    EXPECT_FALSE(bloody);

    // A replay playing back registers nothing.
    CSkidmarks::Clear();
    CReplay::Mode = CReplay::MODE_PLAYBACK;
    Register(1, 0.0f, 0.0f);
    EXPECT_EQ(MarkOf(1), nullptr);
}

TEST_F(SkidmarksTest, MarksOfTwoOrMorePointsAreDrawnAsRibbonsInTheirTexture)
{
    const auto raster = [](const char* name) {
        kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("particle"));
        return kit::TexDictionaryFindTexture(dictionary, name)->raster;
    };
    Register(1, 0.0f, 10.0f);  // one point: not drawn
    bool bloody = true;
    CSkidmarks::RegisterOne(2, 5.0f, 10.0f, -3.0f, 0.0f, 1.0f, nullptr, &bloody);
    bool muddy = true;
    CSkidmarks::RegisterOne(3, -5.0f, 10.0f, -3.0f, 0.0f, 1.0f, &muddy, nullptr);
    CTimer::timeInMilliseconds += 101;
    CSkidmarks::RegisterOne(2, 5.0f, 12.0f, -3.0f, 0.0f, 1.0f, nullptr, &bloody);
    CSkidmarks::RegisterOne(3, -5.0f, 12.0f, -3.0f, 0.0f, 1.0f, &muddy, nullptr);
    CTimer::timeInMilliseconds += 101;
    CSkidmarks::RegisterOne(3, -5.0f, 14.0f, -3.0f, 1.0f, 0.0f, &muddy, nullptr);  // heading across: wider

    kit::ClearNullDeviceDraws();
    CSkidmarks::Render();
    const auto& draws = kit::GetNullDeviceLog().draws;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].states.raster, raster("particleskidblood"));
    EXPECT_EQ(draws[1].states.raster, raster("particleskidmud"));
    for (const kit::NullDrawRecord& draw : draws) {
        EXPECT_EQ(draw.primitive, kit::PrimitiveType::TriList);
        EXPECT_TRUE(draw.textured);
        EXPECT_EQ(draw.states[kit::RenderState::ZWriteEnable], 0u);
        EXPECT_EQ(draw.states[kit::RenderState::VertexAlphaEnable], 1u);
    }
    EXPECT_EQ(draws[0].indexCount, 6);
    EXPECT_EQ(draws[1].indexCount, 12);
    // The blood mark's ribbon: a quarter wide, 0.1 above its points; clear at its first point,
    // half opaque at the others.
    std::vector<float> xs, zs;
    for (const kit::V3d& p : draws[0].positions) {
        xs.push_back(p.x);
        zs.push_back(p.z);
    }
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), 4.875f);
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 5.125f);
    for (float z : zs)
        EXPECT_FLOAT_EQ(z, -2.9f);
    // Indices 0, 2, 1: the first point's vertex, then the second's.
    EXPECT_EQ(draws[0].colours[0] >> 24, 0u);
    EXPECT_EQ(draws[0].colours[1] >> 24, 127u);
    EXPECT_EQ(draws[0].colours[0] & 0xFFFFFFu, 0xFFFFFFu);
    // Heading across the step doubles the half width at the mud mark's third point.
    float widest = 0.0f;
    for (const kit::V3d& p : draws[1].positions)
        widest = std::max(widest, p.x + 5.0f);
    EXPECT_FLOAT_EQ(widest, 0.25f);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::VertexAlphaEnable), 0u);
}

// ---- the real device ------------------------------------------------------------------------------

class SkidmarksBackend : public SkidmarksTest
{
protected:
    void SetUp() override
    {
        StartOn("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        // A dark, opaque plain skid texture.
        kit::Raster* raster = CSkidmarks::plainTexture->raster;
        uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
        ASSERT_NE(pixels, nullptr);
        for (int i = 0; i < 4; i++) {
            pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = 20;
            pixels[4 * i + 3] = 255;
        }
        kit::RasterUnlock(raster);
    }
};

TEST_F(SkidmarksBackend, ASkidMarkDarkensTheRoadUnderIt)
{
    // The road: mid grey from x -10 to 10, y 10 to 30, at z -3.
    kit::Im3DVertex corners[4];
    const float xs[4] = {-10, 10, 10, -10}, ys[4] = {10, 10, 30, 30};
    for (int k = 0; k < 4; ++k) {
        corners[k].position = {xs[k], ys[k], -3.0f};
        corners[k].colour = kit::PackColour(128, 128, 128, 255);
    }
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);
    kit::RenderStateSetRaster(nullptr);
    ASSERT_TRUE(kit::Im3DTransform(corners, 4, nullptr, 0));
    kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, quad, 6);
    kit::Im3DEnd();

    for (int i = 0; i < 6; i++) {
        Register(1, 0.0f, 14.0f + 2.0f * float(i));
        CTimer::timeInMilliseconds += 101;
    }
    CSkidmarks::Render();
    Capture();

    const auto grey = [](const kit::Rgba& p) { return (int(p.red) + p.green + p.blue) / 3; };
    const auto pixelOf = [](float x, float y) {
        CVector screen;
        float w = 0.0f, h = 0.0f;
        CBillboards::ProjectToScreen(CVector(x, y, -2.9f), screen, w, h, false);
        return std::pair<int, int>{int(screen.x), int(screen.y)};
    };
    const auto [markX, markY] = pixelOf(0.0f, 20.0f);
    const auto [besideX, besideY] = pixelOf(1.0f, 20.0f);
    const int road = grey(Pixel(besideX, besideY));
    EXPECT_NEAR(road, 128, 6);
    // Half opaque: half way from the road's grey to the texture's dark.
    EXPECT_NEAR(grey(Pixel(markX, markY)), (128 + 20) / 2, 10);
}

}  // namespace
