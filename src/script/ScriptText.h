// The texts and rectangles that the script draws itself: the text commands fill a record, then
// DISPLAY_TEXT, DRAW_RECT and DRAW_SPRITE move on to the next one; the HUD draws the records in use.
#pragma once

#include <cstdint>

#include "core/RGBA.h"
#include "core/Rect.h"

class CScriptText
{
public:
    static constexpr int kTextLength = 500;

    float scaleX = 0.48f;
    float scaleY = 1.12f;
    CRGBA colour{225, 225, 225, 255};
    uint8_t justify = 0;
    uint8_t centre = 0;
    uint8_t background = 0;
    uint8_t backgroundOnlyText = 0;
    float wrapX = 182.0f;
    float centreSize = 640.0f;
    CRGBA backgroundColour{128, 128, 128, 128};
    uint8_t proportional = 1;
    uint8_t drawBeforeFade = 0;
    uint8_t rightJustify = 0;
    int32_t font = 2;
    float x = 0.0f;
    float y = 0.0f;
    char16_t text[kTextLength] = {};

    // Every field back to the values above.
    void Reset() { *this = CScriptText(); }
};

class CScriptRect
{
public:
    uint8_t inUse = 0;
    uint8_t drawBeforeFade = 0;
    int16_t sprite = -1;  // -1 for a plain rectangle
    CRect rect;
    CRGBA colour;

    // Not in use, not before the fade.
    void Reset()
    {
        inUse = 0;
        drawBeforeFade = 0;
    }
};
