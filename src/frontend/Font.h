// The font, as far as the game is built so far: the mapping of 8-bit characters to font codes.
#pragma once

#include <cstdint>

#include "core/RGBA.h"

class CFont
{
public:
    // Only the low 8 bits count: codes below 0x80 are returned unchanged; codes 0x80..0xFF give
    // the font's code of that Latin-1 letter, or 0 when the font has no such character.
    static uint16_t RemapCharacter(uint16_t code);

    // Loads the font sprites; start of the render side.
    static void Initialise();
    // Releases the font sprites; end of the render side.
    static void Shutdown();
    // Opens the font sprite batches of a 2D pass.
    static void BeginFrame();
    // Draws the waiting font sprite batches.
    static void FlushBatches();

    // ---- the state of the next DrawText ------------------------------------------------------------
    static void SetTextScale(float x, float y);
    static void SetTextColour(const CRGBA& colour);
    static void SetRightJustifyOn();
    static void SetRightAlignLimit(float limit);
    static void SetBackgroundOff();
    static void SetProportionalOn();
    static void SetFontStyle(int16_t style);  // 0..2
    static void SetShadowColour(const CRGBA& colour);
    static void SetShadowOffset(int16_t offset);
    // Prints a 16-bit text with the state set before; x is the right edge of right-justified text.
    static void DrawText(float x, float y, const char16_t* text);
};
