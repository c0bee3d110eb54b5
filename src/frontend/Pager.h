// CPager: the one-line pager. Messages wait in a queue by priority and scroll, one text unit a
// step, through a window of eight characters that the HUD shows.
#pragma once

#include <cstdint>

struct PagerEntry
{
    const char16_t* text = nullptr;  // null: a free entry
    int16_t speed = 0;               // milliseconds a scroll step
    int16_t scrollPosition = 0;      // the text unit in the window's first place; negative: blanks
    int16_t length = 0;              // of the text as queued (numbers not put in)
    uint16_t priority = 0;           // higher goes first
    uint32_t nextStepTime = 0;       // game time of the next scroll step
    int16_t flag = 0;                // the caller's; kept, not shown
    int32_t numbers[6] = {-1, -1, -1, -1, -1, -1};
};

class CPager
{
public:
    static constexpr int kNumEntries = 8;
    static constexpr int kWindowCapacity = 8;

    static int16_t windowWidth;              // characters visible at once
    static PagerEntry entries[kNumEntries];  // entry 0 is the current message

    // Every entry free, the window 8 wide; game start and re-initialisation.
    static void Init();
    // The pager as the program starts with it: Init's, no message and the full window.
    static void Shutdown();
    static void ClearAll();
    // Behind every waiting message of the same or a higher priority, in front of the first of a
    // lower one (the last waiting message then drops out); dropped when the 8 entries hold
    // messages of the same or higher priority. A null text is not queued. A message that becomes
    // current goes to the previous briefs.
    static void Queue(const char16_t* text, int16_t speed, uint16_t priority, int16_t flag);
    static void QueueWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                                 int32_t n6, int16_t speed, uint16_t priority, int16_t flag);
    // Each frame: the next message once the current one has scrolled out, the window to the HUD,
    // then a step of scrolling, held at its start while the letterbox is on, the HUD is off or a
    // big message of style 0 or 2 shows.
    static void Process();
    // The window of the current message to the HUD (empty without one).
    static void Display();
    // The current message starts again from a blank window.
    static void RestartCurrent();
};
