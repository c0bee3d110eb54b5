// The kill frenzy on the screen. CKillFrenzy keeps the frenzy in the gameplay room; its drawing
// needs the font and the text table of the front end, so it is defined here.
#include <cstdio>

#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/TextTable.h"
#include "gameplay/KillFrenzy.h"
#include "render/KitHelpers.h"

namespace {

constexpr uint32_t kIntroEnd = 8000;          // ms the intro of a scripted frenzy shows
constexpr uint32_t kPickupIntroStart = 3000;  // a pickup frenzy's intro shows from 3000 to 11000
constexpr uint32_t kPickupIntroEnd = 11000;
constexpr uint32_t kPassedTextEnd = 5000;
constexpr int32_t kBlinkBelowMs = 4000;  // the time blinks below this

// The figures in black one design unit lower left, then in their colour at the right edge's place
// `fromRight` design units in and `y` down.
void PrintFigures(float fromRight, float y, const char* ascii, const CRGBA& colour)
{
    const float w = static_cast<float>(GetScreenWidth());
    const float h = static_cast<float>(GetScreenHeight());
    char16_t text[32];
    AsciiToWide(ascii, text);
    CFont::SetTextColour(CRGBA(0, 0, 0, 255));
    CFont::DrawText(w - (fromRight + 1.0f) * w / 640.0f, (y + 1.0f) * h / 448.0f, text);
    CFont::SetTextColour(colour);
    CFont::DrawText(w - fromRight * w / 640.0f, y * h / 448.0f, text);
}

uint8_t AlphaByte(uint32_t alpha)
{
    return static_cast<uint8_t>(alpha > 255 ? 255 : alpha);
}

}  // namespace

void CKillFrenzy::Draw()
{
    const float w = static_cast<float>(GetScreenWidth());
    const float h = static_cast<float>(GetScreenHeight());
    const uint32_t t = CTimer::timeInMilliseconds - startTime;
    if (state == kRunning) {
        CFont::SetJustifyOff();
        CFont::SetBackgroundOff();
        CFont::SetCentreLineWidth(w - 30.0f);
        CFont::SetCentreOn();
        CFont::SetProportionalOn();
        const bool introTime = pickupFrenzy ? (t >= kPickupIntroStart && t < kPickupIntroEnd) : t < kIntroEnd;
        if (introText && introTime) {
            const uint32_t alpha =
                pickupFrenzy ? FadeAlpha(t, kPickupIntroStart, kPickupIntroEnd) : FadeAlpha(t, 0, kIntroEnd);
            CFont::SetTextScale(1.3f, 1.3f);
            CFont::SetTextColour(CRGBA(255, 255, 128, AlphaByte(alpha)));
            CFont::SetFontStyle(0);
            CFont::DrawText(w / 2.0f, h / 2.0f, introText);
        }
        CFont::SetTextScale(0.75f, 1.5f);
        CFont::SetCentreOff();
        CFont::SetRightJustifyOn();
        CFont::SetFontStyle(2);
        char ascii[32];
        if (timeLimit != kNoTimeLimit) {
            int32_t remaining = timeLimit - static_cast<int32_t>(t);
            if (remaining < 0)
                remaining = 0;
            if (remaining > kBlinkBelowMs || (CTimer::frameCounter & 1) != 0) {
                const int32_t seconds = remaining / 1000;
                std::snprintf(ascii, sizeof ascii, "%d:%02d", seconds / 60, seconds % 60);
                PrintFigures(34.0f, 108.0f, ascii, CRGBA(150, 100, 255, 255));
            }
        }
        std::snprintf(ascii, sizeof ascii, "%d", killsLeft < 0 ? 0 : killsLeft);
        PrintFigures(34.0f, 128.0f, ascii, CRGBA(255, 128, 128, 255));
        CFont::SetRightJustifyOff();
        return;
    }
    if (state == kPassed && pickupFrenzy && t < kPassedTextEnd) {
        CFont::SetJustifyOff();
        CFont::SetBackgroundOff();
        CFont::SetCentreLineWidth(w - 20.0f);
        CFont::SetCentreOn();
        CFont::SetProportionalOn();
        CFont::SetTextScale(1.5f, 1.5f);
        CFont::SetTextColour(CRGBA(128, 255, 128, AlphaByte(FadeAlpha(t, 0, kPassedTextEnd))));
        CFont::SetFontStyle(0);
        CFont::DrawText(w / 2.0f, h / 2.0f + 25.0f - static_cast<float>(t) * 0.01f, CTextTable::Get("KF_3"));
    }
}
