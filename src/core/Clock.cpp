/*
 * Advances a time of day held in static fields from the game timer, and lets other code set it,
 * query it and save it. Update compares the timer with lastMinuteTime, the anchor of the current
 * minute, and derives the seconds from the same difference. Initialise and SetGameClock set that
 * anchor to the present, while Load takes it from the saved block.
 */
#include "core/Clock.h"

#include <algorithm>
#include <cstdint>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Timer.h"

uint32_t CClock::msPerGameMinute = 1000;
uint8_t CClock::gameHours = 12;
uint8_t CClock::gameMinutes = 0;
uint16_t CClock::gameSeconds = 0;
uint32_t CClock::lastMinuteTime = 0;
uint32_t CClock::daysPassed = 0;
uint8_t CClock::sStoredHours = 0;
uint8_t CClock::sStoredMinutes = 0;
uint16_t CClock::sStoredSeconds = 0;
uint8_t CClock::sClockStored = 0;
CClockLinks CClock::sLinks;

namespace {

constexpr uint32_t kMinutesPerDay = 24 * 60;
constexpr uint8_t kFastForwardMinutes = 8;

}  // namespace

void CClock::SetLinks(const CClockLinks& newLinks)
{
    sLinks = newLinks;
}

void CClock::Initialise(uint32_t msPerMinute)
{
    TraceMessage("Initialising CClock...");
    msPerGameMinute = msPerMinute;
    // The timer must already hold its starting value here, since the first minute is measured from
    // it.
    lastMinuteTime = CTimer::timeInMilliseconds;
    sClockStored = 0;
    gameSeconds = 0;
    gameHours = 12;
    gameMinutes = 0;
    TraceMessage("CClock ready");
}

void CClock::Shutdown()
{
    // Unlike Initialise, this also clears daysPassed and the stored time. The callbacks in sLinks
    // stay installed.
    msPerGameMinute = 1000;
    gameHours = 12;
    gameMinutes = 0;
    gameSeconds = 0;
    lastMinuteTime = 0;
    daysPassed = 0;
    sStoredHours = 0;
    sStoredMinutes = 0;
    sStoredSeconds = 0;
    sClockStored = 0;
}

void CClock::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const bool fastClock = sLinks.isFastClockOn && sLinks.isFastClockOn();

    if (sLinks.isSecondPadRightShoulder1Down && sLinks.isSecondPadRightShoulder1Down()) {
        // Fast-forward: eight minutes a frame, dropping the remainder at the hour and counting no days.
        gameMinutes += kFastForwardMinutes;
        lastMinuteTime = now;
        if (gameMinutes >= 60) {
            gameMinutes = 0;
            if (++gameHours >= 24)
                gameHours = 0;
        }
    } else if (now - lastMinuteTime > msPerGameMinute || fastClock) {
        gameMinutes += 1;
        // The anchor moves by exactly one minute length, so the excess carries over: at 1016 ms
        // with a 1000 ms minute, 16 ms remain. After a long frame the backlog is worked off one
        // minute per Update. The fast clock starts each minute at now, leaving no backlog.
        lastMinuteTime = fastClock ? now : lastMinuteTime + msPerGameMinute;
        if (gameMinutes >= 60) {
            gameMinutes = 0;
            if (++gameHours >= 24) {
                daysPassed += 1;
                gameHours = 0;
            }
        }
    }

    // With a 1000 ms minute, 250 ms gives 15. The product is 64-bit because 32 bits would overflow
    // beyond about 71.5 million ms. msPerGameMinute must not be zero.
    gameSeconds = static_cast<uint16_t>(uint64_t(now - lastMinuteTime) * 60 / msPerGameMinute);
}

void CClock::SetGameClock(uint8_t hours, uint8_t minutes)
{
    lastMinuteTime = CTimer::timeInMilliseconds;
    gameSeconds = 0;
    gameHours = hours;
    gameMinutes = minutes;
}

int32_t CClock::GetMinutesUntil(int32_t hours, int32_t minutes)
{
    // Worked in 64 bits: a script may ask for any hour and minute, and a time far outside the
    // day gives a far answer rather than an overflow.
    int64_t minutesUntil = (int64_t{hours} * 60 + minutes) - (gameHours * 60 + gameMinutes);
    // At 23:30, asking for 1:15 gives 75 - 1410 = -1335, and adding 1440 makes 105. The present
    // time itself gives 0, not a full day.
    if (minutesUntil < 0)
        minutesUntil += kMinutesPerDay;
    return static_cast<int32_t>(std::clamp<int64_t>(minutesUntil, INT32_MIN, INT32_MAX));
}

bool CClock::GetIsTimeInRange(uint8_t from, uint8_t to)
{
    // From 22 to 6 takes in 23 and 3 but not 6. Equal bounds fall to the plain test below and make
    // an empty range. Minutes play no part.
    if (to < from)
        return gameHours >= from || gameHours < to;
    return gameHours >= from && gameHours < to;
}

void CClock::StoreClock()
{
    sStoredHours = gameHours;
    sStoredMinutes = gameMinutes;
    sStoredSeconds = gameSeconds;
    sClockStored = 1;
}

void CClock::RestoreClock()
{
    gameHours = sStoredHours;
    gameMinutes = sStoredMinutes;
    gameSeconds = sStoredSeconds;
}

bool CClock::Save(uint8_t* buffer, uint32_t size)
{
    if (!buffer || size < kSaveBlockSize)
        return false;
    // The field order must match Load. gameSeconds is not in the record; Update derives it from
    // lastMinuteTime.
    CBoundedWriter out(buffer, kSaveBlockSize);
    out.U32(msPerGameMinute);
    out.U32(lastMinuteTime);
    out.U32(gameHours);
    out.U32(gameMinutes);
    return !out.Failed();
}

bool CClock::Load(const uint8_t* buffer, uint32_t size)
{
    if (!buffer || size < kSaveBlockSize)
        return false;
    CBoundedReader in(buffer, kSaveBlockSize);
    const uint32_t minuteLength = in.U32();
    const uint32_t minuteTime = in.U32();
    // The hour and the minute are the low bytes of their words.
    const uint8_t hours = static_cast<uint8_t>(in.U32());
    const uint8_t minutes = static_cast<uint8_t>(in.U32());
    // The minute length divides in Update, and the hour indexes the day's tables elsewhere.
    if (in.Failed() || minuteLength == 0 || hours >= 24 || minutes >= 60)
        return false;
    msPerGameMinute = minuteLength;
    lastMinuteTime = minuteTime;
    gameHours = hours;
    gameMinutes = minutes;
    return true;
}
