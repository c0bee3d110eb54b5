// The game's own fonts, drawn by code: each glyph is a few strokes on a small grid (capitals in a
// box 4 wide and 6 tall, small letters as smaller capitals, accented letters as their base letter
// with the accent above), drawn as anti-aliased lines, white on transparent. Each glyph is
// stretched across the width the game's font gives its character (the style's width table), a
// small margin kept on both sides, so the letters of a printed word stand evenly apart. The HUD's
// font (style 2) has a heart, a shield and a star for '{', '[' and ']'.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

struct FontLook
{
    int cellWidth = 32;  // pixels of a cell; 16 cells a row
    int cellHeight = 20;
    float strokeRadius = 1.2f;  // half the line width, in pixels
    int16_t style = 0;          // the font style (0..2) whose widths the glyphs are drawn to
};

// The pixels of a font texture of width x height (16 cells a row, cell c for the code c + 32),
// 4 bytes a pixel in the order blue, green, red, alpha, top row first.
std::vector<uint8_t> DrawFontTexture(int width, int height, const FontLook& look);

// Whether the glyph of the code has strokes (a space and codes without a glyph have none).
bool FontHasGlyph(uint16_t code);

}  // namespace test
