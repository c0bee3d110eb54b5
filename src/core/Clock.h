// The in-game time of day. One game minute passes per msPerGameMinute milliseconds of game time
// (CTimer::timeInMilliseconds); at most one minute passes per frame.
#pragma once

#include <cstdint>

// What the clock reads of the pads and the cheats. Set at start-up by their owners; an unset
// link reads as a released button and the cheat off.
struct CClockLinks
{
    bool (*isSecondPadRightShoulder1Down)() = nullptr;  // pad 1's new state, right shoulder 1 non-zero
    bool (*isFastClockOn)() = nullptr;                  // the fast-clock cheat
};

class CClock
{
public:
    static uint32_t msPerGameMinute;  // game milliseconds per game minute; 1000 in a new game
    static uint8_t gameHours;         // 0..23
    static uint8_t gameMinutes;       // 0..59
    static uint16_t gameSeconds;      // progress of the current minute in sixtieths
    static uint32_t lastMinuteTime;   // game time at which the current minute began
    static uint32_t daysPassed;       // days counted by the normal minute advance

    // The clock's record in a saved game: u32 msPerGameMinute at 0, u32 lastMinuteTime at 4,
    // gameHours at 8 and gameMinutes at 12, each byte followed by three zero bytes.
    static constexpr uint32_t kSaveBlockSize = 16;

    // ---- lifetime -----------------------------------------------------------------------------
    // 12:00, seconds 0, nothing stored; the current minute begins now.
    static void Initialise(uint32_t msPerMinute);
    // The clock as the program starts with it: 12:00 of the first day, 1000 ms a game minute,
    // nothing stored.
    static void Shutdown();
    static void Update();

    // ---- setting and asking -------------------------------------------------------------------
    static void SetGameClock(uint8_t hours, uint8_t minutes);
    // Minutes from now until hours:minutes, 0..1439; a time earlier in the day is tomorrow's.
    static int32_t GetMinutesUntil(int32_t hours, int32_t minutes);
    // Whether the hour lies in [from, to); when to < from the range runs over midnight.
    static bool GetIsTimeInRange(uint8_t from, uint8_t to);
    static void StoreClock();
    static void RestoreClock();

    // ---- saved games --------------------------------------------------------------------------
    // Writes kSaveBlockSize bytes; false when the buffer is smaller.
    static bool Save(uint8_t* buffer, uint32_t size);
    // Reads a block written by Save; false, leaving the clock as it is, when the block is short
    // or holds an impossible time (hours past 23, minutes past 59, a zero minute length).
    static bool Load(const uint8_t* buffer, uint32_t size);

    static void SetLinks(const CClockLinks& links);

private:
    static uint8_t sStoredHours;
    static uint8_t sStoredMinutes;
    static uint16_t sStoredSeconds;
    static uint8_t sClockStored;  // set by StoreClock
    static CClockLinks sLinks;
};
