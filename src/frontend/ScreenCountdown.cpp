/*
 * Keeps at most one countdown and one counter, each tied to a cell in script memory, and turns
 * their values into text. The state is static: adding an entry stores its cell offset, and a
 * nonzero offset is what marks the entry as present to every later step. Process changes the
 * timer's cell, while PrepareDisplay only reads the cells and refreshes the flags and texts. The
 * bar value is parsed back from the counter's text, so it is only as fresh as the last formatting.
 */
#include "frontend/ScreenCountdown.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/AudioTypes.h"
#include "audio/GameAudio.h"
#include "core/Debug.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "save/Replay.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"

int32_t CScreenCountdown::timerVariable = 0;
int32_t CScreenCountdown::counterVariable = 0;
char CScreenCountdown::timerKey[kKeySize] = {};
char CScreenCountdown::counterKey[kKeySize] = {};
int16_t CScreenCountdown::counterKind = COUNTER_NUMBER;
char CScreenCountdown::counterText[kTextSize] = {};
char CScreenCountdown::timerText[kTextSize] = {};
uint8_t CScreenCountdown::timerVisible = 0;
uint8_t CScreenCountdown::counterVisible = 0;
uint8_t CScreenCountdown::anyVisible = 0;
uint8_t CScreenCountdown::timerFrozen = 0;

namespace {

// The key cut to the field with its terminator kept; a null key leaves it empty.
void CopyKey(char (&field)[CScreenCountdown::kKeySize], const char* key)
{
    // strncpy writes no terminator when it cuts a key; the zeroed last byte supplies it, so
    // "ABCDEFGHIJKL" is kept as "ABCDEFGHI".
    std::memset(field, 0, sizeof field);
    if (key)
        std::strncpy(field, key, sizeof field - 1);
}

// Does no range check: Bind has checked the offset, and callers first rule out 0.
int32_t ReadVariable(int32_t variable)
{
    return CScriptThread::ReadCell(CTheScripts::scriptSpace + variable);
}

void WriteVariable(int32_t variable, int32_t value)
{
    CScriptThread::WriteCell(CTheScripts::scriptSpace + variable, value);
}

void ClearTimerEntry()
{
    CScreenCountdown::timerVariable = 0;
    CScreenCountdown::timerKey[0] = 0;
    CScreenCountdown::timerVisible = 0;
}

void ClearCounterEntry()
{
    CScreenCountdown::counterVariable = 0;
    CScreenCountdown::counterKey[0] = 0;
    CScreenCountdown::counterVisible = 0;
    CScreenCountdown::counterKind = CScreenCountdown::COUNTER_NUMBER;
}

}  // namespace

bool CScreenCountdown::IsScriptCell(int32_t variable)
{
    // The globals live in the main part of the space; offset 0 stands for no entry, so the first
    // cell that can be bound is at 1.
    return variable >= 1 && variable <= CTheScripts::kMainPartSize - 4;
}

void CScreenCountdown::Init()
{
    ClearTimerEntry();
    ClearCounterEntry();
    // Clearing an entry zeroes only its key's first byte, so the whole arrays are wiped here.
    std::memset(timerKey, 0, sizeof timerKey);
    std::memset(counterKey, 0, sizeof counterKey);
    std::memset(timerText, 0, sizeof timerText);
    std::memset(counterText, 0, sizeof counterText);
    anyVisible = 0;
    timerFrozen = 0;
}

// Binds an entry with no cell yet to the cell, refusing (traced) a cell outside the globals.
bool CScreenCountdown::Bind(int32_t& entry, int32_t variable, char (&field)[kKeySize], const char* key,
                            const char* what)
{
    // The first binding wins, without a trace; an entry must be cleared before it can move to
    // another cell.
    if (entry != 0)
        return false;
    if (!IsScriptCell(variable)) {
        TraceMessage("The on-screen %s's cell %d is not in the script's globals; no %s\n", what, variable, what);
        return false;
    }
    entry = variable;
    CopyKey(field, key);
    return true;
}

void CScreenCountdown::AddTimer(int32_t variable, const char* key)
{
    Bind(timerVariable, variable, timerKey, key, "timer");
}

void CScreenCountdown::AddCounter(int32_t variable, int16_t kind, const char* key)
{
    // The kind changes only if the binding succeeds, so a refused call cannot alter a counter
    // already shown.
    if (Bind(counterVariable, variable, counterKey, key, "counter"))
        counterKind = kind;
}

void CScreenCountdown::ClearTimer(int32_t variable)
{
    if (variable == timerVariable)
        ClearTimerEntry();
}

void CScreenCountdown::ClearCounter(int32_t variable)
{
    if (variable == counterVariable)
        ClearCounterEntry();
}

void CScreenCountdown::Process()
{
    if (CReplay::Mode == CReplay::MODE_PLAYBACK || timerFrozen)
        return;
    ProcessTimer();
}

void CScreenCountdown::ProcessTimer()
{
    if (timerVariable == 0)
        return;
    const int32_t old = ReadVariable(timerVariable);
    // A time step of 1.0 gives 20 ms; any fraction of a millisecond is dropped.
    const int32_t frameMs = static_cast<int32_t>(CTimer::timeStep * 0.02f * 1000.0f);
    const int32_t now = old - frameMs;
    if (now < 0) {
        // The script finds 0 in the cell, never a negative time. This must precede the clearing,
        // which resets the offset being written through. A timer landing exactly on 0 stays until
        // a later step takes it below.
        WriteVariable(timerVariable, 0);
        ClearTimerEntry();
        return;
    }
    WriteVariable(timerVariable, now);
    const int32_t oldSeconds = old / 1000;
    const int32_t seconds = now / 1000;
    // Going from 11010 to 10990 beeps with 10, but 12010 to 11990 is silent because the old second
    // is still 12.
    if (oldSeconds < kBeepSeconds && oldSeconds != seconds)
        CGameAudio::QueueFrontEndEvent(EvCountdownBeep, static_cast<uint32_t>(seconds));
}

void CScreenCountdown::PrepareDisplay()
{
    // With the HUD off, the flags and texts keep their previous values.
    if (!CHud::IsOn())
        return;
    anyVisible = FormatTexts() ? 1 : 0;
}

bool CScreenCountdown::FormatTexts()
{
    timerVisible = timerVariable != 0 ? 1 : 0;
    counterVisible = counterVariable != 0 ? 1 : 0;
    if (timerVisible)
        FormatTimerText();
    if (counterVisible)
        FormatCounterText();
    return timerVisible || counterVisible;
}

void CScreenCountdown::FormatTimerText()
{
    if (timerVariable == 0)
        return;
    const int32_t value = ReadVariable(timerVariable);
    const int32_t minutes = value / 60000;
    // 125500 ms gives 2 minutes and 125 - 120 = 5 seconds, shown as "02:05".
    const int32_t seconds = value / 1000 - minutes * 60;
    std::snprintf(timerText, sizeof timerText, "%02d:%02d", minutes, seconds);
}

void CScreenCountdown::FormatCounterText()
{
    if (counterVariable == 0)
        return;
    std::snprintf(counterText, sizeof counterText, "%d", ReadVariable(counterVariable));
}

int32_t CScreenCountdown::GetCounterBarValue()
{
    // An empty text parses as 0; "150" is limited to 100 and "-5" to 0.
    const long value = std::strtol(counterText, nullptr, 10);
    return value < 0 ? 0 : (value > 100 ? 100 : static_cast<int32_t>(value));
}
