/*
 * Paints the sky behind the world: a background gradient, moon, stars, two kinds of cloud, sunlit
 * cloud edges, a rainbow and a haze band at the horizon. Update turns the cloud ring with the
 * wind. RenderBackground has to come first in a frame, since it works out the camera roll that
 * Render tilts the clouds by, and the horizon row and colour that RenderHorizon continues from.
 * Within Render the big clouds record which of them are on screen, and the sunlit edges rely on
 * those marks. The textures are loaded by Init, and a missing one makes its part of the sky be
 * skipped.
 */
#include "render/Clouds.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "gameplay/Weapon.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/Coronas.h"
#include "render/KitHelpers.h"
#include "render/ScreenSprite.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"

kit::Texture* CClouds::cloudTextures[5] = {};
float CClouds::rotation = 0.0f;
uint16_t CClouds::offset = 0;
float CClouds::cameraRoll = 0.0f;
// Written by RenderBigClouds and read by RenderSunlitEdges in the same frame.
uint8_t CClouds::visibleMarks[kNumBigClouds] = {};
uint8_t CClouds::sunBehindCloud = 0;
CRGBA CClouds::topColour;
CRGBA CClouds::bottomColour;
float CClouds::horizonScreenY = 0.0f;

namespace {

// The order matters: entries 0 to 2 are picked by the low clouds' pass number, the last two by the
// constants below.
constexpr const char* kTextureNames[5] = {"cloud1", "cloud2", "cloud3", "cloudhilit", "cloudmasked"};
constexpr int kHighlightTexture = 3;
constexpr int kBigCloudTexture = 4;
constexpr int kStarTexture = 0;  // of the coronas' textures
constexpr int kMoonTexture = 2;

constexpr float kHalfPi = 1.5707964f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kHorizonLineHeight = 4.0f;
constexpr uint8_t kHiddenSkyGrey = 50;

struct Star
{
    float x, y, size;
};
// x runs sideways and y upward within the patch of sky the stars fill; RenderStars scales them by
// 90 and 80.
constexpr Star kStars[9] = {
    {0.0f, 0.0f, 1.0f},  {0.05f, 0.45f, 1.4f}, {0.12f, 0.9f, 0.9f},  {0.5f, 1.0f, 1.0f},  {0.8f, 0.85f, 0.6f},
    {0.6f, 0.52f, 1.5f}, {0.27f, 0.48f, 1.3f}, {0.55f, 0.35f, 1.0f}, {0.75f, 0.2f, 0.8f},
};

struct Point
{
    float x, y, z;
};
// Every third entry shares a texture, so an entry's place in the table decides its look as well as
// its position.
constexpr Point kLowClouds[12] = {
    {1.0f, 0.0f, 0.0f},  {0.7f, -0.7f, 1.0f}, {0.0f, -1.0f, 0.5f}, {-0.7f, -0.7f, 0.0f},
    {-1.0f, 0.0f, 1.0f}, {-0.7f, 0.7f, 0.3f}, {0.0f, 1.0f, 0.9f},  {0.7f, 0.7f, 0.4f},
    {0.8f, 0.4f, 1.3f},  {-0.8f, 0.4f, 1.4f}, {0.4f, -0.8f, 1.2f}, {-0.4f, -0.8f, 1.7f},
};
// x and y are doubled when placed and z becomes a height of 40 + 40 * z, so z = 2 stands at 120.
constexpr Point kBigClouds[CClouds::kNumBigClouds] = {
    {0, 100, 2.0f},   {60, 100, 1.0f},   {72, 100, 0},       {48, 100, 0.3f},   {21, 100, 0.7f},  {12, 100, 1.4f},
    {9, 100, 1.7f},   {-3, 100, 0.24f},  {-8.4f, 100, 0.7f}, {-18, 100, 1.3f},  {-15, 100, 1.6f}, {-36, 100, 1.0f},
    {-40, 100, 1.2f}, {-48, 100, 0.3f},  {-60, 100, 0.7f},   {-24, 100, 1.4f},  {100, -30, 0},    {100, 10, 0.1f},
    {100, -25, 0.5f}, {100, -5, 0.4f},   {100, 28, 0.55f},   {100, -10, 0.75f}, {100, 10, 1.0f},  {100, 0, 1.4f},
    {100, 15, 1.7f},  {100, 40, 2.0f},   {-30, -100, 2.0f},  {-20, -100, 2.3f}, {10, -100, 1.9f}, {30, -100, 2.4f},
    {0, -100, 2.0f},  {-100, -40, 2.0f}, {-100, -20, 1.5f},  {-100, 0, 1.2f},   {-100, 10, 1.7f}, {-100, 30, 1.5f},
    {-100, 35, 2.1f},
};
// Kept dark because the bands are meant to be added onto the sky, not to replace it.
constexpr uint8_t kRainbow[6][3] = {{30, 0, 0}, {30, 15, 0}, {30, 30, 0}, {10, 30, 10}, {0, 0, 30}, {15, 0, 30}};

// Keeps the low eight bits without clamping: 256 becomes 0, so inputs should already be 0..255.
uint8_t Channel(int value)
{
    return static_cast<uint8_t>(value);
}

// The colour a fraction t of the way from `a` to `b`.
CRGBA Mix(const CRGBA& a, const CRGBA& b, float t)
{
    // Worked out in float so that falling channels go through zero correctly: 200 to 100 at t =
    // 0.25 gives 175. t must stay within 0..1, or the cast back to a byte can go out of range.
    const auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return CRGBA(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

// Makes the texture's raster current; false, and nothing is drawn with it, when the texture is
// missing: the sky's sprites are never drawn as bare squares.
bool SetTexture(const kit::Texture* texture)
{
    if (!texture)
        return false;
    kit::RenderStateSetRaster(texture->raster);
    return true;
}

// The camera's roll in degrees, brought into 0 .. below 360 for the sprites turned by the tables.
float RollInDegrees()
{
    // fmod keeps the sign of its argument, so a roll of -10 stays -10 and becomes 350 below.
    float degrees = std::fmod(CClouds::cameraRoll * kRadiansToDegrees, 360.0f);
    if (degrees < 0.0f)
        degrees += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float; that case becomes 0 to
    // stay below the limit.
    return degrees < 360.0f ? degrees : 0.0f;
}

// Where a big cloud stands this frame, turned with the ring about the camera.
CVector BigCloudPosition(int i)
{
    // The ring follows the camera in x and y but has fixed world heights, so the clouds never come
    // closer yet sink as the camera climbs. At rotation 0 the first cloud stands 200 from the
    // camera along negative y, at height 120.
    const CVector& camera = TheCamera.GetPosition();
    const float x = 2.0f * kBigClouds[i].x, y = 2.0f * kBigClouds[i].y;
    const float c = std::cos(CClouds::rotation), s = std::sin(CClouds::rotation);
    return CVector(camera.x + c * x + s * y, camera.y + s * x - c * y, 40.0f * kBigClouds[i].z + 40.0f);
}

// The mix toward the sun's colour of a big cloud on the screen, and its distance to the sun.
float SunMix(const CVector& screen, float cover, float& distance)
{
    const float dx = screen.x - CCoronas::sunScreenX;
    const float dy = screen.y - CCoronas::sunScreenY;
    distance = std::sqrt(dx * dx + dy * dy);
    // The mix falls linearly to 0 at half the screen's width: on a 640-wide screen under an open
    // sky, 80 pixels from the sun gives 0.75. Full cover gives 0 everywhere.
    const float half = static_cast<float>(GetScreenWidth()) * 0.5f;
    return distance <= half ? (1.0f - cover) * (1.0f - distance / half) : 0.0f;
}

void RenderMoon(float cover)
{
    // Minutes away from 3:00, when the moon is brightest. At 1:00 it is 120 away and has level 60;
    // at midnight and from 6:00 on it is not drawn.
    const int minutes = CClock::gameHours * 60 + CClock::gameMinutes - 180;
    const int away = std::abs(minutes);
    if (away >= 180)
        return;
    const uint8_t level = static_cast<uint8_t>((1.0f - cover) * static_cast<float>(180 - away));
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    // Placed relative to the camera, so moving about never brings the moon nearer.
    if (!CBillboards::ProjectToScreen(TheCamera.GetPosition() + CVector(0.0f, -100.0f, 15.0f), screen, wf, hf, true))
        return;
    const float size = CWeapon::moonSizeFlag ? 4.0f : 10.0f;
    if (!SetTexture(CCoronas::textures[kMoonTexture]))
        return;
    CBillboards::DrawSpriteNow(screen.x, screen.y, screen.z, size * wf, size * hf, level, level, level, 255,
                               1.0f / screen.z, 255);
}

void RenderStars(float cover)
{
    const int hour = CClock::gameHours, minutes = CClock::gameMinutes;
    int level = 255;
    // Stars are out from 22:00 to 6:00, with an hour of fading at each end: 22:30 gives 127 and
    // 5:15 gives 191. The remaining hours keep the full 255.
    if (hour >= 6 && hour <= 21)
        level = 0;
    else if (hour == 22)
        level = minutes * 255 / 60;
    else if (hour == 5)
        level = (60 - minutes) * 255 / 60;
    if (level == 0)
        return;
    const uint8_t b = static_cast<uint8_t>((1.0f - cover) * static_cast<float>(level));
    const CVector& camera = TheCamera.GetPosition();
    if (!SetTexture(CCoronas::textures[kStarTexture]))
        return;
    CVector screen;
    float wf = 0.0f, hf = 0.0f;
    // Eleven sprites from nine entries: the last two reuse stars 0 and 1 on the opposite side of
    // the camera.
    for (int i = 0; i <= 10; ++i) {
        const Star& star = kStars[i % 9];
        const CVector at(camera.x + (i > 8 ? -100.0f : 100.0f), camera.y - 90.0f * star.x,
                         camera.z + 80.0f * star.y + 10.0f);
        if (CBillboards::ProjectToScreen(at, screen, wf, hf, true))
            CBillboards::AddSprite(screen.x, screen.y, screen.z, 0.8f * star.size * wf, 0.8f * star.size * hf, b, b, b,
                                   255, 1.0f / screen.z, 255);
    }
    // The batched stars must go out before the single sprite below is drawn directly.
    CBillboards::FlushBuffer();
    // Picks a new brightness between 0.5 and about 0.7 of the others' on every call, which makes
    // the one large star twinkle.
    const uint8_t bright =
        static_cast<uint8_t>((static_cast<float>(GetRandomNumber() & 127) * 0.0015625f + 0.5f) * static_cast<float>(b));
    if (CBillboards::ProjectToScreen(camera + CVector(100.0f, -90.0f, 10.0f), screen, wf, hf, true))
        CBillboards::DrawSpriteNow(screen.x, screen.y, screen.z, 5.0f * wf, 5.0f * hf, bright, bright, bright, 255,
                                   1.0f / screen.z, 255);
}

void RenderLowClouds(float cover)
{
    const CVector& camera = TheCamera.GetPosition();
    // The blending is additive, so darkening the colour is what makes these clouds fade as cover
    // grows.
    const auto dim = [cover](int channel) {
        return static_cast<uint8_t>(static_cast<int>(static_cast<float>(channel) * (1.0f - cover)) & 255);
    };
    const uint8_t r = dim(CTimeCycle::lowCloudsRed), g = dim(CTimeCycle::lowCloudsGreen),
                  b = dim(CTimeCycle::lowCloudsBlue);
    const float roll = RollInDegrees();
    for (int pass = 0; pass < 3; ++pass) {
        if (!SetTexture(CClouds::cloudTextures[pass]))
            continue;
        // Pass 1, for example, takes clouds 1, 4, 7 and 10. Grouping by texture lets each pass go
        // out in a single flush.
        for (int i = pass; i < 12; i += 3) {
            const Point& cloud = kLowClouds[i];
            CVector screen;
            float wf = 0.0f, hf = 0.0f;
            // 800 units out around the camera but at a fixed world height of 40 to 142, so the
            // layer sinks toward the horizon as the camera climbs.
            const CVector at(camera.x + 800.0f * cloud.x, camera.y + 800.0f * cloud.y, 60.0f * cloud.z + 40.0f);
            if (CBillboards::ProjectToScreen(at, screen, wf, hf, true))
                CBillboards::AddRotatedSpriteByTable(screen.x, screen.y, screen.z, 320.0f * wf, 40.0f * hf, r, g, b,
                                                     255, 1.0f / screen.z, roll, 255);
        }
        CBillboards::FlushBuffer();
    }
}

void RenderBigClouds(float cover)
{
    const int alpha = static_cast<int>(160.0f - 160.0f * CWeather::fogAmount);
    // An alpha whose low byte is 0 would draw nothing. The marks are cleared here because
    // otherwise RenderSunlitEdges would light clouds left over from an earlier frame.
    if (alpha % 256 == 0 || !SetTexture(CClouds::cloudTextures[kBigCloudTexture])) {
        std::fill(std::begin(CClouds::visibleMarks), std::end(CClouds::visibleMarks), uint8_t(0));
        return;
    }
    // Unlike the rest of the sky these clouds cover what lies behind them, so they need ordinary
    // alpha blending.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    const float width = static_cast<float>(GetScreenWidth());
    // The factor makes 65536 steps about 6.28 radians, one full turn, so the sprites do not
    // visibly jump when the 16-bit offset wraps.
    const float angle = static_cast<float>(CClouds::offset) * 0.0000958252f + CClouds::cameraRoll;
    const CRGBA sunlit(255, 190, 190, 255);
    const CRGBA top(Channel(CTimeCycle::cloudTopRed), Channel(CTimeCycle::cloudTopGreen),
                    Channel(CTimeCycle::cloudTopBlue), 255);
    const CRGBA bottom(Channel(CTimeCycle::cloudBottomRed), Channel(CTimeCycle::cloudBottomGreen),
                       Channel(CTimeCycle::cloudBottomBlue), 255);
    for (int i = 0; i < CClouds::kNumBigClouds; ++i) {
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        if (!CBillboards::ProjectToScreen(BigCloudPosition(i), screen, wf, hf, true)) {
            CClouds::visibleMarks[i] = 0;
            continue;
        }
        float distance = 0.0f;
        const float mix = SunMix(screen, cover, distance);
        // Set when a big cloud's centre is within a tenth of the screen's width from the sun, 64
        // pixels at 640. It is only raised here; Render clears it beforehand.
        if (distance <= width / 10.0f)
            CClouds::sunBehindCloud = 1;
        // Both halves lean toward the same pinkish tone the nearer the cloud is to the sun.
        const CRGBA upper = Mix(top, sunlit, mix);
        const CRGBA lower = Mix(bottom, sunlit, mix);
        CBillboards::AddRotatedSpriteTwoColours(screen.x, screen.y, screen.z, 55.0f * wf, 55.0f * hf, upper.r, upper.g,
                                                upper.b, lower.r, lower.g, lower.b, 0.0f, -1.0f, 1.0f / screen.z, angle,
                                                static_cast<uint8_t>(alpha));
        CClouds::visibleMarks[i] = 1;
    }
    CBillboards::FlushBuffer();
}

void RenderSunlitEdges(float cover)
{
    if (!SetTexture(CClouds::cloudTextures[kHighlightTexture]))
        return;
    // Back to adding after the big clouds' alpha blending; the rainbow that follows uses this
    // setting too.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    const float width = static_cast<float>(GetScreenWidth());
    for (int i = 0; i < CClouds::kNumBigClouds; ++i) {
        if (!CClouds::visibleMarks[i])
            continue;
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        // The rotation has not changed since the big clouds were drawn, so this lands on the same
        // spot.
        if (!CBillboards::ProjectToScreen(BigCloudPosition(i), screen, wf, hf, true))
            continue;
        float distance = 0.0f;
        const float mix = SunMix(screen, cover, distance);
        // The mix reaches out to half the screen's width; the edges stop sooner, at a third.
        if (!(mix > 0.0f && distance < width / 3.0f))
            continue;
        // Turns the highlight by the direction from the sun to the cloud, so the lit rim keeps its
        // relation to the sun as either moves on the screen.
        const float angle =
            1.7f - ArcTangentXY(screen.x - CCoronas::sunScreenX, screen.y - CCoronas::sunScreenY) + CClouds::cameraRoll;
        CBillboards::AddRotatedSprite(screen.x, screen.y, screen.z, 30.0f * wf, 30.0f * hf,
                                      static_cast<uint8_t>(200.0f * mix), 0, 0, 255, 1.0f / screen.z, angle, 255);
    }
    CBillboards::FlushBuffer();
}

void RenderRainbow()
{
    const float amount = CWeather::rainbow;
    if (amount == 0.0f || !SetTexture(CCoronas::textures[kStarTexture]))
        return;
    const CVector& camera = TheCamera.GetPosition();
    for (int i = 0; i < 6; ++i) {
        CVector screen;
        float wf = 0.0f, hf = 0.0f;
        // Six tall strips, 1.5 units apart and fixed relative to the camera, form the bands side
        // by side.
        if (!CBillboards::ProjectToScreen(camera + CVector(1.5f * static_cast<float>(i), 100.0f, 5.0f), screen, wf, hf,
                                          true))
            continue;
        // At an amount of 0.5 a channel of 30 becomes 15, so the rainbow fades in and out by
        // brightness.
        const auto band = [amount](uint8_t c) { return static_cast<uint8_t>(static_cast<float>(c) * amount); };
        CBillboards::AddSprite(screen.x, screen.y, screen.z, 2.0f * wf, 50.0f * hf, band(kRainbow[i][0]),
                               band(kRainbow[i][1]), band(kRainbow[i][2]), 255, 1.0f / screen.z, 255);
    }
    CBillboards::FlushBuffer();
}

// The ring unturned and nothing drawn yet.
void ResetState()
{
    CClouds::rotation = 0.0f;
    CClouds::offset = 0;
    CClouds::cameraRoll = 0.0f;
    std::fill(std::begin(CClouds::visibleMarks), std::end(CClouds::visibleMarks), uint8_t(0));
    CClouds::sunBehindCloud = 0;
    CClouds::topColour = CRGBA();
    CClouds::bottomColour = CRGBA();
    CClouds::horizonScreenY = 0.0f;
}

}  // namespace

// ---- lifetime ----------------------------------------------------------------------------------------

void CClouds::Init()
{
    // Releases textures from an earlier Init, so calling it again does not leak them.
    for (kit::Texture*& texture : cloudTextures) {
        kit::TextureDestroy(texture);
        texture = nullptr;
    }
    const int32_t slot = CTexDictionaryStore::FindSlot("particle");
    // TextureRead looks in the current dictionary, so the previous one is saved here and must be
    // restored once the textures are read.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(slot);
    for (int i = 0; i < 5; ++i)
        cloudTextures[i] = slot >= 0 ? kit::TextureRead(kTextureNames[i], nullptr) : nullptr;
    CTexDictionaryStore::PopCurrent();
    ResetState();
}

void CClouds::Shutdown()
{
    for (kit::Texture*& texture : cloudTextures) {
        kit::TextureDestroy(texture);
        texture = nullptr;
    }
    ResetState();
}

// ---- the frame ---------------------------------------------------------------------------------------

void CClouds::Update()
{
    const float wind = CWeather::wind;
    // The wind's push depends on where the camera looks: it vanishes at a heading of 0.85, changes
    // sign across it and reaches at most 0.0025 times the wind per call.
    rotation += std::sin(TheCamera.cameraHeading - 0.85f) * 0.0025f * wind;
    // Only the low 16 bits are ever read: they are all that is kept.
    offset = static_cast<uint16_t>(offset + static_cast<int>((wind * CTimer::timeStep + 0.3f) * 60.0f));
}

bool CClouds::IsSkyHidden(bool flatSky)
{
    // Looking down steeper than about 64 degrees counts as hidden. RenderBackground and
    // RenderHorizon must share this test, since the second reuses what the first leaves behind.
    return TheCamera.matrix.GetForward().z < -0.9f || flatSky;
}

void CClouds::RenderBackground(int r1, int g1, int b1, int r2, int g2, int b2, int a, bool flatSky)
{
    const CVector& right = TheCamera.matrix.GetRight();
    // The horizontal length of the camera's right vector is the cosine of the roll. Rounding can
    // push it just over 1, where asin would return NaN.
    const float r = std::min(1.0f, std::sqrt(right.x * right.x + right.y * right.y));
    // With right.z = 0.5 the length is 0.866, its asin 60 degrees and the roll 30; a level camera
    // gives 0. The sign comes from right.z below. All this precedes the early return, so the roll
    // is current even when the sky is hidden.
    cameraRoll = kHalfPi - std::asin(r);
    if (right.z < 0.0f)
        cameraRoll = -cameraRoll;

    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    if (IsSkyHidden(flatSky)) {
        uint8_t level = kHiddenSkyGrey;
        // A flat sky flickers between black on odd frames and white on even ones.
        if (flatSky)
            level = (CTimer::frameCounter & 1) ? 0 : 255;
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, width, height), CRGBA(level, level, level, 255));
        return;
    }

    topColour = CRGBA(Channel(r1), Channel(g1), Channel(b1), Channel(a));
    bottomColour = CRGBA(Channel(r2), Channel(g2), Channel(b2), Channel(a));
    const float half = height / 2.0f;
    const float y0 = CBillboards::GetHorizonScreenY();
    horizonScreenY = y0;

    // The gradient covers half a screen height ending at the horizon, so it may start above the
    // screen or lie wholly outside it.
    const float gradientTop = y0 - half;
    if (y0 > 0.0f && gradientTop < height) {
        // Clipped to the screen, each clipped edge in the colour the gradient has there.
        const float top = std::max(gradientTop, 0.0f);
        const float bottom = std::min(y0, height);
        // With a height of 480 and the horizon at row 100 the gradient starts at -140; the
        // screen's top edge is then 140 / 240 = 0.58 of the way to the bottom colour.
        const CRGBA upper = Mix(topColour, bottomColour, (top - gradientTop) / half);
        const CRGBA lower = Mix(topColour, bottomColour, (bottom - gradientTop) / half);
        CScreenSprite::DrawOpaqueGradientRect(CRect(0.0f, top, width, bottom), lower, lower, upper, upper);
    }
    // Two parts bottom colour to one part top: 120 and 30 give 90.
    const CRGBA horizon(Channel((2 * r2 + r1) / 3), Channel((2 * g2 + g1) / 3), Channel((2 * b2 + b1) / 3), Channel(a));
    if (y0 > -kHorizonLineHeight && y0 < height)
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, y0, width, y0 + kHorizonLineHeight), horizon);
    // Fills what is left above the gradient when the horizon sits in the lower half of the screen
    // or below it.
    if (gradientTop > 0.0f)
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, width, std::min(gradientTop, height)), topColour);
    // From here on both hold the horizon's colour, which RenderHorizon needs to join the strip
    // without a seam.
    topColour = horizon;
    bottomColour = horizon;
}

void CClouds::Render()
{
    // The sky neither tests nor writes depth, so the world drawn later covers it whatever the
    // sprites' distances. These states are not restored here.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    CBillboards::PrepareBuffer();
    // The thicker of fog and cloud decides how far everything behind it is dimmed; at 1 the moon,
    // stars and low clouds add nothing.
    const float cover = std::max(CWeather::fogAmount, CWeather::cloudCoverage);
    sunBehindCloud = 0;
    // Moon, stars and low clouds come first so that the big clouds can cover them; the edges must
    // follow the big clouds, whose marks they read.
    RenderMoon(cover);
    RenderStars(cover);
    RenderLowClouds(cover);
    RenderBigClouds(cover);
    RenderSunlitEdges(cover);
    RenderRainbow();
}

void CClouds::RenderHorizon(bool flatSky)
{
    // When the sky is hidden RenderBackground returns early, and the horizon row and colours would
    // be those of an earlier frame.
    if (IsSkyHidden(flatSky))
        return;
    const float height = static_cast<float>(GetScreenHeight());
    const float width = static_cast<float>(GetScreenWidth());
    const float y0 = horizonScreenY;
    if (y0 > height)
        return;
    // Only the blended strip below depends on these alphas; RenderBackground sets both colours
    // anew the next time it draws the sky.
    topColour.a = 230;
    bottomColour.a = 80;
    const float line = std::min(y0 + kHorizonLineHeight, height);
    CScreenSprite::DrawBlendedGradientRect(CRect(0.0f, y0, width, line), bottomColour, bottomColour, topColour,
                                           topColour);
    const CMatrix& m = TheCamera.matrix;
    // Facing negative y the band starts from a full screen height; otherwise from a share that
    // grows with the camera's tilt, and is 0 when level.
    const float k = m.GetForward().y < 0.0f ? height : height * std::fabs(m.GetRight().z);
    // A higher camera gets a deeper band: at a screen height of 480 and a camera height of 30 this
    // adds 48 rows, on top of a constant 57.6.
    const float reach = k + height * 0.0033333334f * std::max(m.GetPosition().z, 0.0f) + height * 0.0025f * 48.0f;
    // Scaled with the level-of-detail distance and cut off at the bottom of the screen.
    const float y1 = std::min(height, line + TheCamera.lodDistanceScale * reach);
    CScreenSprite::DrawOpaqueGradientRect(CRect(0.0f, line, width, y1), bottomColour, bottomColour, topColour,
                                          topColour);
}
