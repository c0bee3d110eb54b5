// CTimedTextList: the timed coloured text lines drawn in the 2D pass (at most 8).
#pragma once

#include <cstdint>

class CTimedTextList
{
public:
    static uint8_t count;  // lines in the list; emptied at level load
    static uint8_t first;  // index of the oldest line, 0..7

    // Draws the lines; 2D pass.
    static void Draw();
};
