// The sky: the background's gradient clipped to the screen with its horizon line and top fill,
// the grey (or flat) screen while the sky is hidden, the horizon band, the moon around three
// o'clock, the stars by the hour, the low clouds rolling with the view, the big clouds with the
// sun's tint, the sun-behind-cloud flag and their sunlit edges, the rainbow, and the ring's turning
// as the null device receives them; on the OpenGL device the background shows the top colour
// above the gradient and the horizon colour on the horizon line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "gameplay/Weapon.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "render/Billboards.h"
#include "render/Clouds.h"
#include "render/Coronas.h"
#include "render/SkyFixture.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "sampledata/SampleTextures.h"
#include "support/TempFolder.h"

namespace {

class CloudsTest : public test::SkyFixture
{
protected:
    // The camera at `source` looking along `front`, turned about it by `roll` radians.
    static void Aim(const CVector& front, float roll = 0.0f, const CVector& source = CVector())
    {
        SkyFixture::Aim(source, front, roll);
    }

    // Looking along y, pitched up by the angle (radians; negative looks down).
    static void AimPitched(float pitch) { Aim(CVector(0.0f, std::cos(pitch), std::sin(pitch))); }

    static kit::Raster* RasterOf(const kit::Texture* texture) { return texture ? texture->raster : nullptr; }

    // The screen drawings that sampled the texture.
    static std::vector<kit::NullDrawRecord> DrawsWith(const kit::Texture* texture)
    {
        std::vector<kit::NullDrawRecord> found;
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.screenSpace && draw.states.raster == RasterOf(texture))
                found.push_back(draw);
        return found;
    }

    static int Quads(const std::vector<kit::NullDrawRecord>& draws)
    {
        int quads = 0;
        for (const kit::NullDrawRecord& draw : draws)
            quads += draw.primitive == kit::PrimitiveType::TriFan ? 1 : draw.vertexCount / 6;
        return quads;
    }

    static void Render()
    {
        kit::ClearNullDeviceDraws();
        CClouds::Render();
    }

    // The sky background, with the menu's flat sky as the frame hands it in.
    static void Background(const CRGBA& top, const CRGBA& bottom, bool flatSky = false)
    {
        kit::ClearNullDeviceDraws();
        CClouds::RenderBackground(top.r, top.g, top.b, bottom.r, bottom.g, bottom.b, 255, flatSky);
    }

    static uint32_t Grey(int level) { return kit::PackColour(uint8_t(level), uint8_t(level), uint8_t(level), 255); }
    // A grey drawn at intensity 255.
    static uint32_t Dimmed(int level) { return Grey((level * 255) >> 8); }

    static float Top(const kit::NullDrawRecord& draw)
    {
        float top = 1e9f;
        for (const kit::Im2DVertex& v : draw.screenVertices)
            top = std::min(top, v.y);
        return top;
    }
    static float Bottom(const kit::NullDrawRecord& draw)
    {
        float bottom = -1e9f;
        for (const kit::Im2DVertex& v : draw.screenVertices)
            bottom = std::max(bottom, v.y);
        return bottom;
    }
    // The colour of the vertex with the smallest (top) or the largest y.
    static uint32_t ColourAt(const kit::NullDrawRecord& draw, bool top)
    {
        const kit::Im2DVertex* found = &draw.screenVertices[0];
        for (const kit::Im2DVertex& v : draw.screenVertices)
            if (top ? v.y < found->y : v.y > found->y)
                found = &v;
        return found->colour;
    }
    static uint32_t Packed(const CRGBA& c) { return kit::PackColour(c.r, c.g, c.b, c.a); }
};

// ---- the background and the horizon -------------------------------------------------------------

TEST_F(CloudsTest, TheBackgroundsGradientIsClippedToTheScreenAboveTheHorizon)
{
    const CRGBA top(20, 40, 200, 255), bottom(200, 180, 100, 255);
    const CRGBA horizon((2 * 200 + 20) / 3, (2 * 180 + 40) / 3, (2 * 100 + 200) / 3, 255);
    const float H = float(kHeight), half = H / 2.0f;
    const struct
    {
        float pitch;
        bool topFill;
    } cases[] = {{0.0f, false}, {0.15f, true}, {-0.15f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        AimPitched(c.pitch);
        const float y0 = CBillboards::GetHorizonScreenY();
        Background(top, bottom);
        // The gradient, the horizon line, then the fill above the gradient when it starts lower.
        ASSERT_EQ(Draws().size(), c.topFill ? 3u : 2u);
        const kit::NullDrawRecord& gradient = Draws()[0];
        const float from = std::max(y0 - half, 0.0f);
        EXPECT_NEAR(Top(gradient), from, 1.0f);
        EXPECT_NEAR(Bottom(gradient), y0, 1.0f);
        const float t = (from - (y0 - half)) / half;  // the gradient's share at the clipped edge
        const auto at = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * t); };
        EXPECT_EQ(ColourAt(gradient, true),
                  kit::PackColour(at(top.r, bottom.r), at(top.g, bottom.g), at(top.b, bottom.b), 255));
        EXPECT_EQ(ColourAt(gradient, false), Packed(bottom));

        const kit::NullDrawRecord& line = Draws()[1];
        EXPECT_NEAR(Top(line), y0, 1.0f);
        EXPECT_NEAR(Bottom(line), y0 + 4.0f, 1.0f);
        EXPECT_EQ(line.screenVertices[0].colour, Packed(horizon));
        if (c.topFill) {
            const kit::NullDrawRecord& fill = Draws()[2];
            EXPECT_NEAR(Top(fill), 0.0f, 1.0f);
            EXPECT_NEAR(Bottom(fill), y0 - half, 1.0f);
            EXPECT_EQ(fill.screenVertices[0].colour, Packed(top));
        }
        EXPECT_EQ(CClouds::topColour, horizon);
        EXPECT_EQ(CClouds::bottomColour, horizon);
    }

    // Looking up so far that the horizon is below the screen: only the top colour, clipped.
    AimPitched(0.95f);
    ASSERT_GT(CBillboards::GetHorizonScreenY() - half, H);
    Background(top, bottom);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NEAR(Bottom(Draws()[0]), H, 1.0f);
    EXPECT_EQ(Draws()[0].screenVertices[0].colour, Packed(top));
}

TEST_F(CloudsTest, LookingStraightDownFillsTheScreenGreyAndSkipsTheHorizonBand)
{
    Aim(CVector(0.0f, 0.3f, -0.95f));
    EXPECT_TRUE(CClouds::IsSkyHidden(false));
    Background(CRGBA(20, 40, 200, 255), CRGBA(200, 180, 100, 255));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_NEAR(Top(Draws()[0]), 0.0f, 1.0f);
    EXPECT_NEAR(Bottom(Draws()[0]), float(kHeight), 1.0f);
    for (const kit::Im2DVertex& v : Draws()[0].screenVertices)
        EXPECT_EQ(v.colour, Grey(50));
    kit::ClearNullDeviceDraws();
    CClouds::RenderHorizon(false);
    EXPECT_TRUE(Draws().empty());

    Aim(CVector(0.0f, 0.5f, -0.85f));
    EXPECT_FALSE(CClouds::IsSkyHidden(false));
}

TEST_F(CloudsTest, TheFlatSkyIsWhiteAndBlackOnAlternateFrames)
{
    EXPECT_TRUE(CClouds::IsSkyHidden(true));
    for (uint32_t frame : {4u, 5u}) {
        CTimer::frameCounter = frame;
        Background(CRGBA(20, 40, 200, 255), CRGBA(200, 180, 100, 255), true);
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].screenVertices[0].colour, Grey(frame % 2 ? 0 : 255));
    }
}

TEST_F(CloudsTest, TheHorizonBandBlendsBelowTheLineAndReachesFurtherTheMoreTheViewRolls)
{
    const float H = float(kHeight);
    const struct
    {
        float roll;
        CVector at;
    } cases[] = {{0.0f, {0, 0, 0}}, {0.0f, {0, 0, 30}}, {0.4f, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roll << " " << c.at.z);
        Aim(CVector(0.0f, 1.0f, 0.0f), c.roll, c.at);
        Background(CRGBA(20, 40, 200, 255), CRGBA(200, 180, 100, 255));
        const float y0 = CClouds::horizonScreenY;
        kit::ClearNullDeviceDraws();
        CClouds::RenderHorizon(false);
        ASSERT_EQ(Draws().size(), 2u);
        const kit::NullDrawRecord& band = Draws()[0];
        EXPECT_NEAR(Top(band), y0, 0.5f);
        EXPECT_NEAR(Bottom(band), y0 + 4.0f, 0.5f);
        EXPECT_EQ(ColourAt(band, true) >> 24, 230u);
        EXPECT_EQ(ColourAt(band, false) >> 24, 80u);
        EXPECT_EQ(band.states[kit::RenderState::VertexAlphaEnable], 1u);
        const kit::NullDrawRecord& below = Draws()[1];
        const float k = H * std::fabs(TheCamera.matrix.GetRight().z);
        const float reach = k + H * 0.0033333334f * std::max(c.at.z, 0.0f) + H * 0.0025f * 48.0f;
        EXPECT_NEAR(Top(below), y0 + 4.0f, 0.5f);
        EXPECT_NEAR(Bottom(below), std::min(H, y0 + 4.0f + TheCamera.lodDistanceScale * reach), 0.5f);
    }
    // Looking back along -y the band reaches the screen's bottom.
    Aim(CVector(0.0f, -1.0f, 0.0f));
    Background(CRGBA(20, 40, 200, 255), CRGBA(200, 180, 100, 255));
    kit::ClearNullDeviceDraws();
    CClouds::RenderHorizon(false);
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_NEAR(Bottom(Draws()[1]), H, 0.5f);
}

// ---- the moon and the stars ----------------------------------------------------------------------

TEST_F(CloudsTest, TheMoonShinesFromMidnightToSixBrightestAtThree)
{
    Aim(CVector(0.0f, -1.0f, 0.0f));  // the moon stands 100 along -y
    const struct
    {
        int hour, minute;
        float cover;
        int level;  // -1: not drawn
    } cases[] = {
        {3, 0, 0.0f, 180}, {3, 0, 0.5f, 90}, {1, 30, 0.0f, 90}, {4, 30, 0.0f, 90},
        {0, 0, 0.0f, -1},  {6, 0, 0.0f, -1}, {5, 59, 0.0f, 1},  {12, 0, 0.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " cover " << c.cover);
        CClock::SetGameClock(uint8_t(c.hour), uint8_t(c.minute));
        CWeather::cloudCoverage = c.cover;
        Render();
        const std::vector<kit::NullDrawRecord> moon = DrawsWith(CCoronas::textures[2]);
        ASSERT_EQ(moon.size(), c.level < 0 ? 0u : 1u);
        if (c.level >= 0) {
            EXPECT_EQ(moon[0].screenVertices[0].colour, Dimmed(c.level));
        }
    }
    CWeather::cloudCoverage = 0.0f;
    // The fog dims it as the clouds do, whichever is more.
    CWeather::fogAmount = 0.75f;
    CClock::SetGameClock(3, 0);
    Render();
    ASSERT_EQ(DrawsWith(CCoronas::textures[2]).size(), 1u);
    EXPECT_EQ(DrawsWith(CCoronas::textures[2])[0].screenVertices[0].colour, Dimmed(45));
}

TEST_F(CloudsTest, TheMoonIsSmallerWhileTheMoonSizeFlagIsSet)
{
    Aim(CVector(0.0f, -1.0f, 0.0f));
    CClock::SetGameClock(3, 0);
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(0, -100, 15), screen, wf, hf, true));
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        CWeapon::moonSizeFlag = flag;
        Render();
        const std::vector<kit::NullDrawRecord> moon = DrawsWith(CCoronas::textures[2]);
        ASSERT_EQ(moon.size(), 1u);
        EXPECT_NEAR(Bottom(moon[0]) - Top(moon[0]), 2.0f * (flag ? 4.0f : 10.0f) * hf, 0.01f);
    }
}

TEST_F(CloudsTest, StarsFadeInDuringHour22AndOutDuringHour5)
{
    Aim(CVector(1.0f, 0.0f, 0.0f));  // the stars stand 100 along +x
    const struct
    {
        int hour, minute, level;
    } cases[] = {
        {21, 59, 0}, {22, 0, 0},   {22, 30, 127}, {23, 0, 255}, {2, 0, 255},
        {5, 0, 255}, {5, 30, 127}, {5, 59, 4},    {6, 0, 0},    {12, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        CClock::SetGameClock(uint8_t(c.hour), uint8_t(c.minute));
        Render();
        const std::vector<kit::NullDrawRecord> stars = DrawsWith(CCoronas::textures[0]);
        if (c.level == 0) {
            EXPECT_TRUE(stars.empty());
            continue;
        }
        // Nine buffered stars ahead (the two behind the camera are not on it), then the bright one.
        ASSERT_EQ(stars.size(), 2u);
        EXPECT_EQ(stars[0].vertexCount, 9 * 6);
        for (uint32_t colour : stars[0].colours)
            EXPECT_EQ(colour, Dimmed(c.level));
        EXPECT_EQ(stars[1].primitive, kit::PrimitiveType::TriFan);
        const int bright = int((stars[1].colours[0] & 0xFF) * 256 / 255);
        EXPECT_GE(bright, int(0.5f * float(c.level)) - 1);
        EXPECT_LE(bright, int((127 * 0.0015625f + 0.5f) * float(c.level)) + 1);
    }
    // Two of the eleven stand behind: looking the other way shows them.
    Aim(CVector(-1.0f, 0.0f, 0.0f));
    CClock::SetGameClock(1, 0);
    Render();
    const std::vector<kit::NullDrawRecord> stars = DrawsWith(CCoronas::textures[0]);
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0].vertexCount, 2 * 6);
}

// ---- the clouds ----------------------------------------------------------------------------------

TEST_F(CloudsTest, TheLowCloudsAreDrawnInThreePassesDimmedByTheCover)
{
    CTimeCycle::lowCloudsRed = 200, CTimeCycle::lowCloudsGreen = 150, CTimeCycle::lowCloudsBlue = 100;
    CWeather::cloudCoverage = 0.5f;
    CClock::SetGameClock(12, 0);
    // Looking straight at entry i, drawn by pass i mod 3, 800 away across the ground.
    const struct
    {
        int entry;
        CVector at;
    } cases[] = {{6, {0, 800, 94}}, {7, {560, 560, 64}}, {5, {-560, 560, 58}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Aim((1.0f / c.at.Magnitude()) * c.at);
        Render();
        const std::vector<kit::NullDrawRecord> drawn = DrawsWith(CClouds::cloudTextures[c.entry % 3]);
        ASSERT_EQ(drawn.size(), 1u) << "one flush a pass";
        bool centred = false;
        for (int q = 0; q + 5 < drawn[0].vertexCount; q += 6) {
            float cx = 0.0f, cy = 0.0f;
            for (int k = 0; k < 6; ++k)
                cx += drawn[0].screenVertices[q + k].x / 6.0f, cy += drawn[0].screenVertices[q + k].y / 6.0f;
            centred = centred || (std::fabs(cx - kWidth / 2) < 1.0f && std::fabs(cy - kHeight / 2) < 1.0f);
        }
        EXPECT_TRUE(centred);
        for (uint32_t colour : drawn[0].colours)
            EXPECT_EQ(colour, kit::PackColour(uint8_t((100 * 255) >> 8), uint8_t((75 * 255) >> 8),
                                              uint8_t((50 * 255) >> 8), 255));
        EXPECT_EQ(drawn[0].states[kit::RenderState::SrcBlend], uint32_t(kit::BLEND_ONE));
        EXPECT_EQ(drawn[0].states[kit::RenderState::ZTestEnable], 0u);
    }
}

TEST_F(CloudsTest, TheLowCloudsRollWithTheViewAsTheBigCloudsDoWhicheverWayItRolls)
{
    CClock::SetGameClock(12, 0);
    bool sawNegative = false;
    for (float roll : {0.35f, -0.35f, 1.2f}) {
        SCOPED_TRACE(roll);
        Aim(CVector(0.0f, 1.0f, 0.0f), roll);
        Background(CRGBA(20, 40, 200, 255), CRGBA(200, 180, 100, 255));
        const float r = CClouds::cameraRoll;
        ASSERT_NEAR(std::fabs(r), std::fabs(roll), 1e-3f);
        sawNegative = sawNegative || r < 0.0f;
        CClouds::offset = 0;  // the big clouds are turned by the roll alone
        Render();
        // The low cloud of pass 0 straight ahead, entry 6.
        const std::vector<kit::NullDrawRecord> low = DrawsWith(CClouds::cloudTextures[0]);
        ASSERT_EQ(low.size(), 1u);
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        ASSERT_TRUE(CBillboards::ProjectToScreen(CVector(0.0f, 800.0f, 60.0f * 0.9f + 40.0f), screen, wf, hf, true));
        const kit::Im2DVertex* corner = nullptr;
        for (int q = 0; q + 5 < low[0].vertexCount; q += 6) {
            float cx = 0.0f, cy = 0.0f;
            for (int k = 0; k < 6; ++k)
                cx += low[0].screenVertices[q + k].x / 6.0f, cy += low[0].screenVertices[q + k].y / 6.0f;
            if (std::fabs(cx - screen.x) < 1.0f && std::fabs(cy - screen.y) < 1.0f)
                corner = &low[0].screenVertices[q];
        }
        ASSERT_NE(corner, nullptr);
        const float w = 320.0f * wf, h = 40.0f * hf;
        const float c = std::cos(r), s = std::sin(r);
        // Corner 0 of a sprite turned by the roll, as the big clouds' corners are.
        EXPECT_NEAR(corner->x - screen.x, -w * c - h * s, 3.0f);
        EXPECT_NEAR(corner->y - screen.y, -h * c + w * s, 3.0f);
    }
    EXPECT_TRUE(sawNegative);
}

TEST_F(CloudsTest, TheBigCloudsFadeWithTheFogAndAreNotDrawnInFullFog)
{
    CClock::SetGameClock(12, 0);
    const struct
    {
        float fog;
        int alpha;  // -1: none drawn
    } cases[] = {{0.0f, 160}, {0.5f, 80}, {1.0f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fog);
        CWeather::fogAmount = c.fog;
        CCoronas::sunScreenX = 320.0f, CCoronas::sunScreenY = 100.0f;
        Render();
        const std::vector<kit::NullDrawRecord> big = DrawsWith(CClouds::cloudTextures[4]);
        if (c.alpha < 0) {
            EXPECT_TRUE(big.empty());
            EXPECT_TRUE(DrawsWith(CClouds::cloudTextures[3]).empty()) << "no sunlit edges either";
            EXPECT_EQ(CClouds::sunBehindCloud, 0);
            continue;
        }
        ASSERT_FALSE(big.empty());
        for (uint32_t colour : big[0].colours)
            EXPECT_EQ(int(colour >> 24), c.alpha);
        EXPECT_EQ(big[0].states[kit::RenderState::SrcBlend], uint32_t(kit::BLEND_SRC_ALPHA));
        EXPECT_EQ(big[0].states[kit::RenderState::DestBlend], uint32_t(kit::BLEND_INV_SRC_ALPHA));
    }
}

TEST_F(CloudsTest, ACloudNearTheSunTakesItsTintAndHidesItsGlow)
{
    CClock::SetGameClock(12, 0);
    CTimeCycle::cloudTopRed = 100, CTimeCycle::cloudTopGreen = 100, CTimeCycle::cloudTopBlue = 120;
    CTimeCycle::cloudBottomRed = 60, CTimeCycle::cloudBottomGreen = 60, CTimeCycle::cloudBottomBlue = 80;
    // Big cloud 0, the highest of its side, stands at (0, -200, 120): looked at straight on.
    const CVector at(0.0f, -200.0f, 120.0f);
    Aim((1.0f / at.Magnitude()) * at);
    const CVector cloud(kWidth / 2, kHeight / 2, 0.0f);
    const float W = float(kWidth);
    // The sun straight above the cloud on the screen, where no other cloud stands.
    const struct
    {
        float d;
        bool behind, edge;
    } cases[] = {
        {0.05f * W, true, true},
        {0.2f * W, false, true},
        {0.4f * W, false, false},
        {0.6f * W, false, false},
    };
    // The quads of a drawing centred on the cloud, by their topmost vertex's colour.
    const auto centred = [&](const std::vector<kit::NullDrawRecord>& draws) {
        std::vector<uint32_t> found;
        for (const kit::NullDrawRecord& d : draws)
            for (int q = 0; q + 5 < int(d.screenVertices.size()); q += 6) {
                float cx = 0.0f, cy = 0.0f;
                const kit::Im2DVertex* topmost = &d.screenVertices[q];
                for (int k = 0; k < 6; ++k) {
                    const kit::Im2DVertex& v = d.screenVertices[q + k];
                    cx += v.x / 6.0f, cy += v.y / 6.0f;
                    if (v.y < topmost->y)
                        topmost = &v;
                }
                if (std::fabs(cx - cloud.x) < 1.0f && std::fabs(cy - cloud.y) < 1.0f)
                    found.push_back(topmost->colour);
            }
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        CCoronas::sunScreenX = cloud.x;
        CCoronas::sunScreenY = cloud.y - c.d;
        Render();
        EXPECT_EQ(CClouds::sunBehindCloud != 0, c.behind);
        EXPECT_EQ(CClouds::visibleMarks[0], 1);
        const float mix = c.d <= W / 2.0f ? 1.0f - c.d / (W / 2.0f) : 0.0f;
        const std::vector<uint32_t> big = centred(DrawsWith(CClouds::cloudTextures[4]));
        ASSERT_EQ(big.size(), 1u);
        // The top colour blends toward (255, 190, 190) with the mix; the alpha is the fog's.
        EXPECT_NEAR(int((big[0] >> 16) & 0xFF), int(100.0f + 155.0f * mix), 3);
        EXPECT_NEAR(int((big[0] >> 8) & 0xFF), int(100.0f + 90.0f * mix), 3);
        EXPECT_EQ(big[0] >> 24, 160u);
        // The sunlit edge in red, 200 x mix, within a third of the screen's width.
        const std::vector<uint32_t> edge = centred(DrawsWith(CClouds::cloudTextures[3]));
        ASSERT_EQ(edge.size(), c.edge ? 1u : 0u);
        if (c.edge) {
            EXPECT_NEAR(int((edge[0] >> 16) & 0xFF), int(200.0f * mix) * 255 / 256, 1);
            EXPECT_EQ(edge[0] & 0xFFFF, 0u);
        }
    }
    // The sun off the screen tints nothing and hides nothing.
    CCoronas::sunScreenX = CCoronas::sunScreenY = CCoronas::kOffScreen;
    Render();
    EXPECT_EQ(CClouds::sunBehindCloud, 0);
    EXPECT_TRUE(DrawsWith(CClouds::cloudTextures[3]).empty());
}

TEST_F(CloudsTest, TheRainbowShowsOnlyAfterRain)
{
    CClock::SetGameClock(12, 0);
    CCoronas::sunScreenX = CCoronas::sunScreenY = CCoronas::kOffScreen;
    CWeather::rainbow = 0.0f;
    Render();
    EXPECT_TRUE(DrawsWith(CCoronas::textures[0]).empty());
    CWeather::rainbow = 0.5f;
    Render();
    const std::vector<kit::NullDrawRecord> bands = DrawsWith(CCoronas::textures[0]);
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(bands[0].vertexCount, 6 * 6);
    const uint8_t expected[6][3] = {{15, 0, 0}, {15, 7, 0}, {15, 15, 0}, {5, 15, 5}, {0, 0, 15}, {7, 0, 15}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto dim = [](uint8_t c) { return uint8_t((c * 255) >> 8); };
        EXPECT_EQ(bands[0].screenVertices[6 * i].colour,
                  kit::PackColour(dim(expected[i][0]), dim(expected[i][1]), dim(expected[i][2]), 255));
    }
}

// ---- the turning ring ---------------------------------------------------------------------------

TEST_F(CloudsTest, TheRingTurnsWithTheWindAndTheOffsetKeepsItsLow16Bits)
{
    CWeather::wind = 0.5f;
    TheCamera.cameraHeading = 2.0f;
    CClouds::Update();
    EXPECT_NEAR(CClouds::rotation, std::sin(2.0f - 0.85f) * 0.0025f * 0.5f, 1e-7f);
    EXPECT_EQ(CClouds::offset, int((0.5f + 0.3f) * 60.0f));

    CWeather::wind = 0.0f;
    CClouds::offset = 65530;
    CClouds::Update();
    EXPECT_EQ(CClouds::offset, (65530 + 18) & 0xFFFF);
    for (int i = 0; i < 100000; ++i)
        CClouds::Update();
    EXPECT_EQ(CClouds::offset, (12 + 18 * 100000) & 0xFFFF) << "every step counts, however long it runs";
}

// ---- on the OpenGL device -----------------------------------------------------------------------

class CloudsBackend : public test::ScreenFixture
{
protected:
    void SetUp() override { Start("gl", os::BackendKind::Sdl); }
    void TearDown() override
    {
        CClouds::Shutdown();
        ScreenFixture::TearDown();
    }
};

TEST_F(CloudsBackend, TheBackgroundShowsTheTopColourAboveTheGradientAndTheHorizonColourOnItsLine)
{
    // Pitched up: the horizon is low on the screen and the top colour fills above the gradient.
    CCameraView& view = TheCamera.GetActiveView();
    view.front = CVector(0.0f, std::cos(0.15f), std::sin(0.15f));
    view.ResetUpVector();
    TheCamera.Process();
    kit::CameraUpdateViewMatrix(TheCamera.renderCamera);
    TheCamera.viewMatrix.UpdateFromRwMatrix();
    const int y0 = int(CBillboards::GetHorizonScreenY());
    ASSERT_GT(y0 - kHeight / 2, 40);
    ASSERT_LT(y0 + 4, kHeight);
    SetDefaultRenderStates();  // as every frame leaves them
    CClouds::RenderBackground(30, 60, 200, 210, 180, 90, 255, false);
    Capture();
    const auto near = [](const kit::Rgba& p, int r, int g, int b) {
        return std::abs(p.red - r) <= 3 && std::abs(p.green - g) <= 3 && std::abs(p.blue - b) <= 3;
    };
    EXPECT_TRUE(near(Pixel(kWidth / 2, 2), 30, 60, 200));
    EXPECT_TRUE(near(Pixel(20, (y0 - kHeight / 2) / 2), 30, 60, 200));
    EXPECT_TRUE(near(Pixel(kWidth / 2, y0 + 2), (2 * 210 + 30) / 3, (2 * 180 + 60) / 3, (2 * 90 + 200) / 3));
    EXPECT_TRUE(near(Pixel(kWidth / 2, y0 - 2), 210, 180, 90)) << "the bottom colour just above the line";
    const kit::Rgba ground = Pixel(kWidth / 2, y0 + 20);
    EXPECT_EQ(ground.red + ground.green + ground.blue, 0);
}

// The sample city's low clouds, which are drawn added to the sky (so their texture's colour, not
// its alpha, shapes them), fade to nothing at their rims: down the screen's middle column, through
// the middle of the cloud ahead, the brightness rises and falls in small steps, with no edge.
TEST_F(CloudsBackend, TheSampleCitysLowCloudsHaveSoftRims)
{
    test::TempFolder folder;
    folder.MakeFolder("MODELS");
    const std::vector<uint8_t> sprites = sample::SampleParticleDictionary();
    folder.WriteFile("MODELS/PARTICLE.TXD", std::string(sprites.begin(), sprites.end()));
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));
    CFileAccess::Initialise();
    CTexDictionaryStore::Init();
    ASSERT_TRUE(CTexDictionaryStore::LoadFromFile(CTexDictionaryStore::AddSlot("particle"), "MODELS\\PARTICLE.TXD"));
    CClouds::Init();
    ASSERT_NE(CClouds::cloudTextures[0], nullptr);
    // Only the low layer: the big clouds' texture let go, and their sunlit edges with them.
    kit::TextureDestroy(CClouds::cloudTextures[4]);
    CClouds::cloudTextures[4] = nullptr;

    CClock::SetGameClock(12, 0);
    CWeather::cloudCoverage = 0.0f;
    CWeather::fogAmount = 0.0f;
    CTimeCycle::lowCloudsRed = CTimeCycle::lowCloudsGreen = CTimeCycle::lowCloudsBlue = 250;
    // Low cloud 6 stands 800 ahead along y, 94 up: the camera looks straight at it.
    CCameraView& view = TheCamera.GetActiveView();
    view.front = CVector(0.0f, 800.0f, 94.0f);
    view.front.Normalise();
    view.ResetUpVector();
    TheCamera.Process();
    kit::CameraUpdateViewMatrix(TheCamera.renderCamera);
    TheCamera.viewMatrix.UpdateFromRwMatrix();
    SetDefaultRenderStates();
    CBillboards::PrepareBuffer();
    CClouds::Render();
    Capture();

    std::vector<int> column;
    for (int y = 0; y < kHeight; ++y) {
        const kit::Rgba p = Pixel(kWidth / 2, y);
        column.push_back(std::max({p.red, p.green, p.blue}));
    }
    const int peak = *std::max_element(column.begin(), column.end());
    ASSERT_GT(peak, 60) << "the cloud is seen";
    EXPECT_EQ(column.front(), 0) << "the sky above it is clear";
    EXPECT_EQ(column.back(), 0);
    int steepest = 0;
    for (size_t y = 1; y < column.size(); ++y)
        steepest = std::max(steepest, std::abs(column[y] - column[y - 1]));
    EXPECT_LE(steepest * 5, peak) << "a step of " << steepest << " where the cloud is " << peak << " at its brightest";
    CTexDictionaryStore::Shutdown();
}

}  // namespace
