// CFont: 16-bit text printed with three bitmap fonts. One global state record (colour, scale,
// alignment, wrap widths, box, shadow) is set before each print and kept from call to call. Each
// character becomes a quad in its font's screen-sprite batch; the batches are drawn when they fill
// and at the end of each 2D pass (FlushBatches). Positions and sizes are screen pixels.
//
// A character code c is drawn from cell c - 32 of its font's texture (16 cells a row). Codes
// below 32 and above 223 have no cell: they are drawn as a blank of the space's width.
#pragma once

#include <cstdint>

#include "core/RGBA.h"

class CRect;
class CScreenSprite;

// The print state, in the order of its fields.
struct CFontState
{
    CRGBA colour;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float slant = 0.0f;  // 0 upright; otherwise every character's y is taken from the slant line
    float slantOriginX = 0.0f;
    float slantOriginY = 0.0f;
    bool justify = false;       // spread wrapped lines to wrapX
    bool centre = false;        // lines centred on the x given
    bool rightJustify = false;  // lines end at the x given
    bool background = false;    // a box behind the text
    bool boxFitsText = false;   // the box of centred text spans its widest line
    bool proportional = true;   // the widths of the characters; otherwise the style's fixed width
    float fade = 255.0f;        // applied to the alpha of the colours set after it
    CRGBA backgroundColour;
    float wrapX = 640.0f;  // where left-aligned and justified lines wrap
    float centreWidth = 640.0f;
    float rightJustifyLeftEdge = 0.0f;  // that right-justified lines may not cross
    int16_t style = 0;                  // 0..2
    int32_t firstFontBatch = 0;         // of the three batches of this pass; -1 when none could be had
    int16_t shadowOffset = 0;           // pixels; 0 no shadow
    CRGBA shadowColour;
};

class CFont
{
public:
    static constexpr int kNumStyles = 3;
    static constexpr int kNumCells = 192;  // codes 32..223
    static constexpr int kFirstCode = 32;

    static CFontState state;
    static CScreenSprite sprites[kNumStyles];  // with masks, from the dictionary slot "fonts"

    // ---- life and frames -----------------------------------------------------------------------
    // Reads the dictionary "MODELS\FONTS.TXD" into the slot "fonts", takes the three fonts from
    // it and sets the state to its start; the render side's start.
    static void Initialise();
    // Releases the fonts and the slot.
    static void Shutdown();
    // Reserves the three font batches of a 2D pass (30, 15 and 15 quads; the sprite batches were
    // reset just before) and turns the shadow off.
    static void BeginFrame();
    // Draws what waits in the three font batches; before each 2D pass ends.
    static void FlushBatches();

    // ---- printing ------------------------------------------------------------------------------
    // Prints the text with x its left edge (left-aligned and justified text), its centre or its
    // right edge, and y the top of its first line. Nothing for a text that starts with '*'.
    static void DrawText(float x, float y, const char16_t* text);
    // The lines the text takes with the present state.
    static int32_t CountLines(float x, float y, const char16_t* text);
    // The background box of the text.
    static void MeasureBox(CRect& rect, float x, float y, const char16_t* text);
    // The scaled width of the word at text (up to the next space or the end) or, with whole, of
    // the whole text; colour tokens add nothing.
    static float TextWidth(const char16_t* text, bool whole);
    // The next space or terminator, colour tokens skipped.
    static const char16_t* NextWordEnd(const char16_t* text);
    // The width of cell c (code - 32) in font units, unscaled; a blank's for a cell outside the
    // table.
    static float CharWidth(int32_t c);
    // The proportional width of cell c of the style (0..2) in font units, whatever the print
    // state: what a font's texture gives each character room for.
    static float TableWidth(int16_t style, int32_t c);
    static float ScaledCharWidth(int32_t c);
    // One line, from start up to end, at (x, y), every space widened by extra.
    static void PrintLine(float x, float y, const char16_t* start, const char16_t* end, float extra);
    // The quad (and its shadow) of cell c at (x, y); nothing unless 0 < x < width, 0 < y < height.
    static void PrintChar(float x, float y, int32_t c);
    // The colour of the token at text (a '~', a letter, a '~'), unless the text is black.
    static void ApplyColourToken(const char16_t* text);

    // ---- setters -------------------------------------------------------------------------------
    static void SetTextScale(float x, float y);
    static void SetSlantOrigin(float x, float y);
    static void SetSlant(float slant);
    // The alpha is scaled by the fade when the fade is below 255.
    static void SetTextColour(const CRGBA& colour);
    static void SetJustifyOn();
    static void SetJustifyOff();
    static void SetCentreOn();
    static void SetCentreOff();
    static void SetRightJustifyOn();
    static void SetRightJustifyOff();
    static void SetWrapX(float x);
    static void SetCentreLineWidth(float width);
    static void SetRightAlignLimit(float limit);
    static void SetBackgroundOn();
    static void SetBackgroundOff();
    static void SetBackgroundColour(const CRGBA& colour);
    static void SetBoxFitsTextOn();
    static void SetBoxFitsTextOff();
    static void SetProportionalOn();
    static void SetProportionalOff();
    static void SetFontStyle(int16_t style);  // 0..2; others are ignored
    static void SetFade(float fade);
    static void SetShadowColour(const CRGBA& colour);
    static void SetShadowOffset(int16_t offset);

    // Only the low 8 bits count: codes below 0x80 are returned unchanged; codes 0x80..0xFF give
    // the font's code of that Latin-1 letter, or 0 when the font has no such character.
    static uint16_t RemapCharacter(uint16_t code);
};
