// CScreenCountdown: the mission script's on-screen timer and counter. Each is bound to a global
// cell of the script space by the cell's byte offset: the timer counts its cell down in game
// milliseconds (beeping through the last twelve seconds), the counter shows its cell's value as a
// number or as a bar. The HUD draws both from the texts formatted here.
#pragma once

#include <cstdint>

class CScreenCountdown
{
public:
    static constexpr int kKeySize = 10;   // a label's key, its terminator included
    static constexpr int kTextSize = 42;  // a formatted text, its terminator included
    static constexpr int32_t kBeepSeconds = 12;

    // The counter's kinds.
    enum : int16_t
    {
        COUNTER_NUMBER = 0,
        COUNTER_BAR = 1,  // the value read as a percentage
    };

    static int32_t timerVariable;    // byte offset of the timer's cell; 0 = no timer
    static int32_t counterVariable;  // byte offset of the counter's cell; 0 = no counter
    static char timerKey[kKeySize];  // text key of the timer's label; empty = none
    static char counterKey[kKeySize];
    static int16_t counterKind;       // COUNTER_NUMBER or COUNTER_BAR
    static char counterText[kTextSize];  // "%d" of the counter's cell
    static char timerText[kTextSize];    // "%02d:%02d", minutes and seconds of the timer's cell
    static uint8_t timerVisible;     // set by FormatTexts
    static uint8_t counterVisible;
    static uint8_t anyVisible;       // set by PrepareDisplay
    static uint8_t timerFrozen;      // the timer does not count down

    // ---- life -------------------------------------------------------------------------------------
    // No timer, no counter, empty keys and texts, a number counter, nothing visible, not frozen;
    // game start and re-initialisation.
    static void Init();

    // ---- the script's entries ------------------------------------------------------------------------
    // Binds the timer to the cell unless a timer exists (then nothing changes). The key is copied
    // with at most 9 characters and a terminator (null: no label). A cell that is not a whole
    // global cell of the script space (offsets 1 to the main part's size - 4) is refused, traced.
    static void AddTimer(int32_t variable, const char* key);
    // The same for the counter, with its kind (any kind but COUNTER_BAR shows a number).
    static void AddCounter(int32_t variable, int16_t kind, const char* key);
    // Clears the entry when it is bound to that cell (cell 0, no key, not visible; the counter
    // also a number again); any other cell does nothing.
    static void ClearTimer(int32_t variable);
    static void ClearCounter(int32_t variable);

    // ---- the frame --------------------------------------------------------------------------------
    // Each frame of the on-screen displays: the timer's step, except while a replay plays back or
    // the timer is frozen.
    static void Process();
    // Before the 2D pass, while the HUD is on: the texts, and whether anything shows.
    static void PrepareDisplay();
    // The timer's cell falls by the frame's milliseconds; below 0 it is 0 and the timer goes. While
    // its whole seconds fall through the last twelve, each new second beeps (front-end event 147
    // with the seconds left).
    static void ProcessTimer();
    // Which entries show, and their texts; true when either shows.
    static bool FormatTexts();
    static void FormatTimerText();
    static void FormatCounterText();

    // ---- for the HUD ------------------------------------------------------------------------------
    // The bar's length: the counter's text read as a number, within 0..100.
    static int32_t GetCounterBarValue();

private:
    static bool IsScriptCell(int32_t variable);
    static bool Bind(int32_t& entry, int32_t variable, char (&field)[kKeySize], const char* key, const char* what);
};
