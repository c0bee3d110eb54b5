/*
 * Keeps timed text lines in a ring of parallel arrays, one index picking a line's text, time and
 * colour; Draw retires expired lines from the front, then prints the rest downwards.
 */
#include "frontend/TimedTextList.h"

#include "core/Timer.h"
#include "frontend/Font.h"
#include "render/KitHelpers.h"

uint8_t CTimedTextList::count = 0;
uint8_t CTimedTextList::first = 0;
char16_t CTimedTextList::lines[kNumLines][kLineSize] = {};
uint32_t CTimedTextList::times[kNumLines] = {};
uint8_t CTimedTextList::red[kNumLines] = {};
uint8_t CTimedTextList::green[kNumLines] = {};
uint8_t CTimedTextList::blue[kNumLines] = {};

void CTimedTextList::Init()
{
    // Old text and times stay in the arrays; with a count of 0 no slot is read.
    count = 0;
    first = 0;
}

void CTimedTextList::Draw()
{
    CFont::SetProportionalOff();
    CFont::SetBackgroundOff();
    CFont::SetTextScale(0.6f, 0.6f);
    CFont::SetCentreOff();
    CFont::SetRightJustifyOff();
    CFont::SetJustifyOn();
    CFont::SetBoxFitsTextOff();
    CFont::SetFontStyle(0);
    CFont::SetWrapX(static_cast<float>(GetScreenWidth()));

    // Stops at the first line young enough, so times must not decrease from first onwards; the
    // unsigned difference survives the timer wrapping.
    while (count > 0 && CTimer::timeInMilliseconds - times[first] > kLifeMs) {
        --count;
        first = static_cast<uint8_t>((first + 1) % kNumLines);
    }
    for (int32_t i = 0; i < count; ++i) {
        // With first 6 and i 3 this wraps to slot 1.
        const int32_t line = (first + i) % kNumLines;
        const float x = 30.0f;
        const float y = 10.0f + 12.0f * static_cast<float>(i);
        CFont::SetTextColour(CRGBA(0, 0, 0, 200));
        // The black shadow goes first so that the coloured text covers it.
        CFont::DrawText(x + 1.0f, y + 1.0f, lines[line]);
        CFont::SetTextColour(CRGBA(red[line], green[line], blue[line], 200));
        CFont::DrawText(x, y, lines[line]);
    }
}
