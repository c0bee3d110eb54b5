#include "render/Clouds.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "core/Rect.h"
#include "render/Billboards.h"
#include "render/KitHelpers.h"
#include "render/ScreenSprite.h"

// Of the sky only the background is drawn yet; the clouds, the moon and the stars keep no state.
float CClouds::cameraRoll = 0.0f;
CRGBA CClouds::topColour;
CRGBA CClouds::bottomColour;
float CClouds::horizonScreenY = 0.0f;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kHorizonLineHeight = 4.0f;
constexpr uint8_t kHiddenSkyGrey = 50;

uint8_t Channel(int value)
{
    return static_cast<uint8_t>(value);
}

// The colour a fraction t of the way from `a` to `b`.
CRGBA Mix(const CRGBA& a, const CRGBA& b, float t)
{
    const auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return CRGBA(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}

}  // namespace

void CClouds::Init()
{}

void CClouds::Shutdown()
{}

void CClouds::Update()
{}

void CClouds::Render()
{}

void CClouds::RenderHorizon()
{}

bool CClouds::IsSkyHidden()
{
    return TheCamera.matrix.GetForward().z < -0.9f;
}

void CClouds::RenderBackground(int r1, int g1, int b1, int r2, int g2, int b2, int a)
{
    const CVector& right = TheCamera.matrix.GetRight();
    const float r = std::min(1.0f, std::sqrt(right.x * right.x + right.y * right.y));
    cameraRoll = kHalfPi - std::asin(r);
    if (right.z < 0.0f)
        cameraRoll = -cameraRoll;

    const float width = static_cast<float>(GetScreenWidth());
    const float height = static_cast<float>(GetScreenHeight());
    if (IsSkyHidden()) {
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, width, height),
                                          CRGBA(kHiddenSkyGrey, kHiddenSkyGrey, kHiddenSkyGrey, 255));
        return;
    }

    topColour = CRGBA(Channel(r1), Channel(g1), Channel(b1), Channel(a));
    bottomColour = CRGBA(Channel(r2), Channel(g2), Channel(b2), Channel(a));
    const float half = height / 2.0f;
    const float y0 = CBillboards::GetHorizonScreenY();
    horizonScreenY = y0;

    const float gradientTop = y0 - half;
    if (y0 > 0.0f && gradientTop < height) {
        // Clipped to the screen, each clipped edge in the colour the gradient has there.
        const float top = std::max(gradientTop, 0.0f);
        const float bottom = std::min(y0, height);
        const CRGBA upper = Mix(topColour, bottomColour, (top - gradientTop) / half);
        const CRGBA lower = Mix(topColour, bottomColour, (bottom - gradientTop) / half);
        CScreenSprite::DrawOpaqueGradientRect(CRect(0.0f, top, width, bottom), lower, lower, upper, upper);
    }
    const CRGBA horizon(Channel((2 * r2 + r1) / 3), Channel((2 * g2 + g1) / 3), Channel((2 * b2 + b1) / 3), Channel(a));
    if (y0 > -kHorizonLineHeight && y0 < height)
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, y0, width, y0 + kHorizonLineHeight), horizon);
    if (gradientTop > 0.0f)
        CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, width, std::min(gradientTop, height)), topColour);
    topColour = horizon;
    bottomColour = horizon;
}
