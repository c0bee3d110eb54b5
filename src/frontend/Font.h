// The font, as far as the game is built so far: the mapping of 8-bit characters to font codes.
#pragma once

#include <cstdint>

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
};
