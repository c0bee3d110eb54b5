// The camera's screen effects: the timed screen fade with its music and effects fade, the
// letterbox bars, the full-screen blur colour and the shake requests.
#include <algorithm>
#include <cmath>

#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/RGBA.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Raster.h"
#include "render/MotionBlur.h"
#include "render/ScreenSprite.h"
#include "save/SaveGame.h"

uint8_t fadeRed = 0;
uint8_t fadeGreen = 0;
uint8_t fadeBlue = 0;
uint8_t fadeAlphaByte = 0;

namespace {

constexpr int16_t kFadeIn = 1;
constexpr float kLetterboxPercent = 30.0f;

// Seconds since a fade started.
float SecondsSince(uint32_t start)
{
    return static_cast<float>(CTimer::timeInMilliseconds - start) * 0.001f;
}

// The fade's volume for audio, both effects and music.
void SetFadeVolume(int32_t volume)
{
    CGameAudio::SetEffectsFadeVolume(volume);
    CGameAudio::SetMusicFadeVolume(volume);
}

// How much is left of the present shake, decaying at 0.001 a millisecond, 0..2.
float CurrentShake(float strength, uint32_t start, float factor)
{
    const float left = factor * (strength - static_cast<float>(CTimer::timeInMilliseconds - start) * 0.001f);
    return std::clamp(left, 0.0f, 2.0f);
}

}  // namespace

void CCamera::GetScreenSize(int& width, int& height) const
{
    width = 640;
    height = 448;
    if (const kit::Raster* raster = renderCamera ? kit::CameraGetRaster(renderCamera) : nullptr) {
        if (raster->width > 0 && raster->height > 0) {
            width = raster->width;
            height = raster->height;
        }
    }
}

// ---- fades --------------------------------------------------------------------------------------------

void CCamera::StartFade(float seconds, int16_t direction)
{
    screenFadeRunning = 1;
    screenFadeDirection = direction;
    screenFadeDuration = seconds;
    screenFadeStartTime = CTimer::timeInMilliseconds;
    if (musicFadeDisabled)
        return;
    musicFadeRunning = 1;
    musicFadeDirection = direction;
    musicFadeDuration = seconds;
    musicFadeStartTime = CTimer::timeInMilliseconds;
    if (fadeOutSeen == 0 && direction != kFadeIn) {
        if (++fadeOutCount > 1) {
            fadeOutSeen = 1;
            fadeOutCount = 0;
        } else {
            musicFadeOutAtOnce = 1;
        }
    }
}

// A duration of 0 ends the fade at once. So does one below 0 or not a number, which would otherwise
// fade in for ever and push the alpha past 255.
void CCamera::ProcessScreenFade()
{
    const float duration = screenFadeDuration;
    const bool instant = !(duration > 0.0f);
    const float t = SecondsSince(screenFadeStartTime);
    if (screenFadeDirection == kFadeIn) {
        fadeAlpha = instant ? 0.0f : 255.0f - 255.0f * t / duration;
        if (fadeAlpha <= 0.0f) {
            fadeAlpha = 0.0f;
            screenFadeRunning = 0;
        }
    } else {
        fadeAlpha = instant ? 255.0f : 255.0f * t / duration;
        if (fadeAlpha >= 255.0f) {
            fadeAlpha = 255.0f;
            screenFadeRunning = 0;
        }
    }
    fadeAlphaByte = static_cast<uint8_t>(std::lround(fadeAlpha));
}

void CCamera::ProcessMusicFade()
{
    const float duration = musicFadeDuration > 0.0f ? musicFadeDuration : 1.0f;
    const float t = SecondsSince(musicFadeStartTime);
    musicFadeLevel = 255.0f * t / duration;
    if (musicFadeDirection == kFadeIn) {
        if (musicFadeLevel <= 255.0f) {
            SetFadeVolume(static_cast<int32_t>(std::lround(musicFadeLevel / 255.0f * 127.0f)));
        } else {
            musicFadeRunning = 0;
            musicFadeLevel = 0.0f;
            SetFadeVolume(127);
        }
        return;
    }
    if (musicFadeOutAtOnce || gSavedGameJustLoaded) {
        musicFadeLevel = 256.0f;
        musicFadeOutAtOnce = 0;
        gSavedGameJustLoaded = false;
    }
    if (musicFadeLevel <= 255.0f) {
        SetFadeVolume(static_cast<int32_t>(std::lround(127.0f - musicFadeLevel / 255.0f * 127.0f)));
    } else {
        musicFadeRunning = 0;
        musicFadeLevel = 255.0f;
        SetFadeVolume(0);
    }
}

void CCamera::SetFadeColour(uint8_t red, uint8_t green, uint8_t blue)
{
    fadeRed = red;
    fadeGreen = green;
    fadeBlue = blue;
    fadeToBlack = red == 0 && green == 0 && blue == 0;
}

int32_t CCamera::GetScreenFadeStatus() const
{
    if (!screenFadeRunning)
        return 2;
    return screenFadeDirection == kFadeIn ? 1 : 0;
}

int32_t CCamera::GetScreenFadeState() const
{
    if (fadeAlpha <= 0.0f)
        return FADE_CLEAR;
    return fadeAlpha >= 255.0f ? FADE_OPAQUE : FADE_FADING;
}

// ---- letterbox ----------------------------------------------------------------------------------------

void CCamera::DisableLetterbox()
{
    if (letterboxOn)
        letterboxOffRequested = 1;
}

void CCamera::UpdateLetterbox()
{
    if (letterboxOffRequested) {
        letterboxOffRequested = 0;
        letterboxOn = 0;
        letterboxSize = 0.0f;
    } else {
        letterboxSize = kLetterboxPercent;
    }
}

// Each bar is letterboxSize percent of half the screen height; the top one stops 8 pixels short of
// it and the bottom one starts 8 pixels above its edge, so they are not of the same height. A bar
// with no height (the letterbox switched on and not yet updated) is not drawn.
void CCamera::DrawLetterboxBars()
{
    if (blurType == 0 || blurType == 2)
        SetMotionBlurAlpha(80);
    int width = 0, height = 0;
    GetScreenSize(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float k = static_cast<float>(height / 2) * letterboxSize * 0.01f;
    const CRGBA black(0, 0, 0, 255);
    const CRect bars[] = {CRect(0.0f, 0.0f, w, k - 8.0f), CRect(0.0f, h - k - 8.0f, w, h)};
    for (const CRect& bar : bars) {
        if (bar.bottom > bar.top)
            CScreenSprite::DrawUntexturedRect(bar, black);
    }
}

// ---- blur ---------------------------------------------------------------------------------------------

void CCamera::SetMotionBlur(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t type)
{
    blurRed = red;
    blurGreen = green;
    blurBlue = blue;
    blurAlpha = alpha;
    blurType = type;
}

void CCamera::SetMotionBlurAlpha(int32_t alpha)
{
    blurExtraAlpha = alpha;
}

void CCamera::RenderMotionBlur()
{
    if (blurType == 0)
        return;
    MBlurRender(renderCamera, static_cast<uint8_t>(blurRed), static_cast<uint8_t>(blurGreen),
                static_cast<uint8_t>(blurBlue), static_cast<uint8_t>(blurAlpha), blurType, blurExtraAlpha);
}

// ---- shake --------------------------------------------------------------------------------------------

void CCamera::StartShake(float strength)
{
    if (strength > CurrentShake(shakeStrength, shakeStartTime, 1.0f)) {
        shakeStrength = strength;
        shakeStartTime = CTimer::timeInMilliseconds;
    }
}

void CCamera::StartShakeAtPoint(float strength, float x, float y, float z)
{
    const float d = std::clamp((GetActiveView().source - CVector(x, y, z)).Magnitude(), 0.0f, 100.0f);
    const float f = 1.0f - 0.01f * d;
    if (strength * f > CurrentShake(shakeStrength, shakeStartTime, f)) {
        shakeStrength = strength * f;
        shakeStartTime = CTimer::timeInMilliseconds;
    }
}
