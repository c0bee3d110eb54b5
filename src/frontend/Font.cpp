#include "frontend/Font.h"

namespace {

struct Remap
{
    uint8_t first;
    uint8_t last;
    uint8_t to;  // font code of `first`; the rest of the run follows on
};

constexpr Remap kRemaps[] = {
    {0xA1, 0xA1, 0xB0}, {0xB4, 0xB4, 0xB1}, {0xBA, 0xBA, 0x5F}, {0xBF, 0xBF, 0xAF}, {0xC0, 0xC2, 0x80},
    {0xC4, 0xC4, 0x83}, {0xC6, 0xC6, 0x84}, {0xC7, 0xC7, 0x85}, {0xC8, 0xCF, 0x86}, {0xD1, 0xD1, 0xAD},
    {0xD2, 0xD4, 0x8E}, {0xD6, 0xD6, 0x91}, {0xD9, 0xDC, 0x92}, {0xDF, 0xDF, 0x96}, {0xE0, 0xE2, 0x97},
    {0xE4, 0xE4, 0x9A}, {0xE6, 0xE6, 0x9B}, {0xE7, 0xE7, 0x9C}, {0xE8, 0xEF, 0x9D}, {0xF1, 0xF1, 0xAE},
    {0xF2, 0xF4, 0xA5}, {0xF6, 0xF6, 0xA8}, {0xF9, 0xFC, 0xA9},
};

}  // namespace

uint16_t CFont::RemapCharacter(uint16_t code)
{
    const uint8_t c = uint8_t(code & 0xFF);
    if (c < 0x80) {
        return c;
    }
    for (const Remap& r : kRemaps) {
        if (c >= r.first && c <= r.last) {
            return uint16_t(r.to + (c - r.first));
        }
    }
    return 0;
}

// No font sprite is loaded yet.
void CFont::Initialise()
{}

void CFont::Shutdown()
{}

void CFont::BeginFrame()
{}

void CFont::FlushBatches()
{}

// No font sprite is loaded yet, so the state is not kept and nothing is printed.
void CFont::SetTextScale(float, float)
{}

void CFont::SetTextColour(const CRGBA&)
{}

void CFont::SetRightJustifyOn()
{}

void CFont::SetRightAlignLimit(float)
{}

void CFont::SetBackgroundOff()
{}

void CFont::SetProportionalOn()
{}

void CFont::SetFontStyle(int16_t)
{}

void CFont::SetShadowColour(const CRGBA&)
{}

void CFont::SetShadowOffset(int16_t)
{}

void CFont::DrawText(float, float, const char16_t*)
{}
