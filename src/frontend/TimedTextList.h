// CTimedTextList: up to 8 coloured lines in the top left corner, each dropped 20 s after its time;
// drawn in the 2D pass. Nothing of the game adds lines.
#pragma once

#include <cstdint>

class CTimedTextList
{
public:
    static constexpr int32_t kNumLines = 8;
    static constexpr int32_t kLineSize = 80;    // units, the terminator included
    static constexpr uint32_t kLifeMs = 20000;  // a line this old is dropped

    static uint8_t count;  // lines in the list; emptied at game start
    static uint8_t first;  // index of the oldest line, 0..7
    static char16_t lines[kNumLines][kLineSize];
    static uint32_t times[kNumLines];  // game ms of each line
    static uint8_t red[kNumLines];
    static uint8_t green[kNumLines];
    static uint8_t blue[kNumLines];

    // Empty: game start.
    static void Init();
    // Drops the lines that are too old, then draws the rest, oldest at the top.
    static void Draw();
};
