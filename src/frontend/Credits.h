// CCredits: the end credits, a fixed list of text keys scrolled up the screen from when the
// script starts them until it stops them. Each line is printed centred in one of five sizes, with
// gaps between the groups; the texts come from the text table.
#pragma once

#include <cstdint>

// One entry of the list: a line (its key and font scale) or a gap (key null, its height factor).
struct CCreditsItem
{
    const char* key;
    float scaleX;
    float scaleY;
    float gap;
};

class CCredits
{
public:
    static constexpr int32_t kNumItems = 387;  // 279 lines and 108 gaps
    static constexpr int32_t kRowHeight = 25;  // pixels of a gap of factor 1 and of a line of scale 1
    static constexpr uint32_t kMsPerPixel = 24;
    static constexpr int32_t kMargin = 50;  // lines enter this far below the screen and leave this far above it

    static const CCreditsItem items[kNumItems];

    // Credits not running; game start.
    static void Init();
    // As Init: nothing else is held.
    static void Shutdown();
    // Running, from the game time now.
    static void Start();
    static void Stop();
    static bool IsStopped() { return !sRunning; }
    // The credits pass, every frame: nothing unless running or while the menu is up.
    static void Render();
    // A line at `height` down the list: printed when it stands within the margins, `height` moved
    // on by the line's height. True when printed.
    static bool DrawLine(float scaleX, float scaleY, const char16_t* text, int32_t& height, uint32_t scroll);
    // A gap of the factor.
    static void SkipSpace(float factor, int32_t& height);

private:
    static bool sRunning;
    static uint32_t sStartTime;  // game ms
};
