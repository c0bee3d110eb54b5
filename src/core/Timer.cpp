/*
 * Turns readings of the system clock into the static counters and the time step of the game.
 * Initialise chooses the clock, and a zero cyclesPerMillisecond marks the millisecond timer from
 * then on; it has to run before Update so that sLastCounter holds a reading of the same clock.
 * Update measures from sLastCounter and replaces it, while the outermost Resume moves it forward
 * by the suspended span. SetLinks supplies the optional callbacks that Initialise and Update test
 * before calling.
 */
#include "core/Timer.h"

#include "core/Debug.h"
#include "platform/os/Os.h"

uint32_t CTimer::timeInMilliseconds = 0;
uint32_t CTimer::previousTimeInMilliseconds = 0;
uint32_t CTimer::timeInMillisecondsNonClipped = 0;
uint32_t CTimer::timeInMillisecondsPauseMode = 0;
float CTimer::timeStep = 1.0f;
float CTimer::timeStepNonClipped = 1.0f;
float CTimer::timeScale = 1.0f;
uint32_t CTimer::frameCounter = 0;
uint8_t CTimer::userPause = 0;
uint8_t CTimer::discErrorPause = 0;
uint32_t CTimer::cyclesPerMillisecond = 0;
uint64_t CTimer::sLastCounter = 0;
uint32_t CTimer::sSuspendDepth = 0;
uint64_t CTimer::sSuspendStart = 0;
CTimerLinks CTimer::sLinks;

namespace {

constexpr uint32_t kCounterDeltaMask = 0x7FFFFFFF;  // counter deltas are taken on 31 bits
constexpr float kMinimumTimeStep = 0.01f;
constexpr float kMaximumTimeStep = 3.0f;
constexpr uint32_t kMaximumFrameMs = 60;
constexpr uint32_t kChaseFrameMs = 16;
constexpr uint8_t kInputPlayingBack = 2;
constexpr uint8_t kChaseRecording = 1;

// The integer part of a millisecond counter moved on by a (non-negative) frame time, wrapping
// at 2^32 as the counter does.
uint32_t Advance(uint32_t counter, double frameMs)
{
    // The sum is worked in double, which holds every 32-bit value exactly, and goes through 64
    // bits so that a result past 2^32 wraps; a direct conversion to 32 bits would be undefined
    // there. The fraction is dropped: 100 moved on by 16.7 gives 116.
    return static_cast<uint32_t>(static_cast<uint64_t>(counter + frameMs));
}

uint64_t ReadSystemTime(bool counter)
{
    return counter ? os::GetPerformanceCounter() : os::GetMillisecondTime();
}

}  // namespace

void CTimer::SetLinks(const CTimerLinks& newLinks)
{
    sLinks = newLinks;
}

void CTimer::Initialise()
{
    TraceMessage("Initialising CTimer...");
    timeScale = 1.0f;
    timeStep = 1.0f;
    sSuspendDepth = 0;
    userPause = 0;
    timeInMillisecondsNonClipped = 0;
    discErrorPause = 0;
    previousTimeInMilliseconds = 0;

    // A counter slower than 1000 counts a second cannot give milliseconds, so it counts as none.
    const uint64_t frequency = os::GetPerformanceFrequency();
    if (frequency / 1000 != 0) {
        DebugOutput("Performance counter available\n");
        cyclesPerMillisecond = static_cast<uint32_t>(frequency / 1000);
    } else {
        DebugOutput("Performance counter not available, using millesecond timer\n");
        cyclesPerMillisecond = 0;
    }
    sLastCounter = ReadSystemTime(cyclesPerMillisecond != 0);

    timeInMilliseconds = previousTimeInMilliseconds;
    frameCounter = 0;
    // The clock is already back at 0 here, and that is the time the callback receives.
    if (sLinks.restartAudioClocksAt)
        sLinks.restartAudioClocksAt(timeInMilliseconds);
    TraceMessage("CTimer ready");
}

void CTimer::Update()
{
    previousTimeInMilliseconds = timeInMilliseconds;

    double frameMs;
    if (cyclesPerMillisecond != 0) {
        const uint64_t now = os::GetPerformanceCounter();
        // The masked difference stays right when the low word wraps between two readings, as long
        // as fewer than 2^31 counts have passed. At 10000 counts a millisecond, a delta of 200000
        // is 20 ms.
        const uint32_t delta = (static_cast<uint32_t>(now) - static_cast<uint32_t>(sLastCounter)) & kCounterDeltaMask;
        sLastCounter = now;
        frameMs = static_cast<double>(delta) * timeScale / cyclesPerMillisecond;
    } else {
        const uint32_t now = os::GetMillisecondTime();
        const uint32_t delta = now - static_cast<uint32_t>(sLastCounter);
        sLastCounter = now;
        frameMs = static_cast<double>(delta) * timeScale;
    }

    // Comes before the pause test, so this clock runs on through a pause.
    timeInMillisecondsPauseMode = Advance(timeInMillisecondsPauseMode, frameMs);

    const bool paused = userPause || discErrorPause;
    if (paused) {
        timeStep = 0.0f;
    } else {
        timeInMilliseconds = Advance(timeInMilliseconds, frameMs);
        timeInMillisecondsNonClipped = Advance(timeInMillisecondsNonClipped, frameMs);
        // Both branches take a twentieth of the milliseconds: 20 ms gives 1.0 and 50 ms gives 2.5.
        if (cyclesPerMillisecond != 0)
            timeStep = static_cast<float>(frameMs * 0.05);
        else
            timeStep = static_cast<float>(frameMs * 0.001 * 50.0);
        // The floor belongs to the running branch alone, so the zero step of a pause is not
        // raised.
        if (timeStep < kMinimumTimeStep)
            timeStep = kMinimumTimeStep;
    }

    timeStepNonClipped = timeStep;

    const bool playingBackInput = sLinks.getInputRecordingMode && sLinks.getInputRecordingMode() == kInputPlayingBack;
    // Played-back input keeps the full frame: 100 ms gives a step of 5.0 and moves the clock by
    // 100, where the caps would give 3.0 and 60.
    if (!playingBackInput) {
        if (timeStep > kMaximumTimeStep)
            timeStep = kMaximumTimeStep;
        if (timeInMilliseconds - previousTimeInMilliseconds > kMaximumFrameMs)
            timeInMilliseconds = previousTimeInMilliseconds + kMaximumFrameMs;
    }

    // Comes after the caps and replaces both results, so a recorded frame counts the same however
    // long it took.
    if (sLinks.getChaseRecordingState && sLinks.getChaseRecordingState() == kChaseRecording) {
        timeStep = 1.0f;
        timeInMilliseconds = previousTimeInMilliseconds + kChaseFrameMs;
    }

    frameCounter += 1;
}

void CTimer::Suspend()
{
    sSuspendDepth += 1;
    // Inner calls leave the start time of the outermost one in place.
    if (sSuspendDepth == 1 || sSuspendDepth == 0)
        sSuspendStart = ReadSystemTime(cyclesPerMillisecond != 0);
}

void CTimer::Resume()
{
    sSuspendDepth -= 1;
    if (sSuspendDepth != 0)
        return;
    // Moving sLastCounter on by the suspended span, not up to now, keeps the time that ran before
    // Suspend: 5 ms before, 100 ms suspended and 3 ms after leave 8 ms for the next Update.
    if (cyclesPerMillisecond != 0)
        sLastCounter += static_cast<uint32_t>(os::GetPerformanceCounter() - sSuspendStart);
    else
        sLastCounter =
            static_cast<uint32_t>(sLastCounter + (os::GetMillisecondTime() - static_cast<uint32_t>(sSuspendStart)));
}

uint32_t CTimer::GetCyclesPerMillisecond()
{
    return cyclesPerMillisecond != 0 ? cyclesPerMillisecond : 1;
}

uint32_t CTimer::GetCurrentTimeInCycles()
{
    // Only reads sLastCounter, so asking within a frame does not disturb the next Update;
    // timeScale is not applied.
    if (cyclesPerMillisecond != 0)
        return (static_cast<uint32_t>(os::GetPerformanceCounter()) - static_cast<uint32_t>(sLastCounter)) &
               kCounterDeltaMask;
    return os::GetMillisecondTime() - static_cast<uint32_t>(sLastCounter);
}
