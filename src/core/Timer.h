// The game timer: turns the system's clock into the game's time. It keeps a millisecond counter
// that stops while the game is paused, a per-frame time step in fiftieths of a second (1.0 is
// 20 ms) with a floor of 0.01 and a ceiling of 3.0, a time scale for slow motion and a frame
// counter. Time comes from the os stand-in's high-resolution counter when it has one, else from
// its millisecond timer.
#pragma once

#include <cstdint>

// What the timer reads of the recorders and tells the audio. They are set at start-up by whoever
// owns those systems; an unset link behaves as no recording and no audio.
struct CTimerLinks
{
    uint8_t (*getInputRecordingMode)() = nullptr;         // 0 off, 1 recording, 2 playing back pad input
    uint8_t (*getChaseRecordingState)() = nullptr;        // 1 while a car chase is being recorded
    void (*restartAudioClocksAt)(uint32_t ms) = nullptr;  // stops the sounds, restarts the audio clocks
};

class CTimer
{
public:
    static uint32_t timeInMilliseconds;            // game time; stops while paused, at most 60 ms a frame
    static uint32_t previousTimeInMilliseconds;    // timeInMilliseconds at the start of the last update
    static uint32_t timeInMillisecondsNonClipped;  // like timeInMilliseconds, never capped
    static uint32_t timeInMillisecondsPauseMode;   // advances every update, paused or not
    static float timeStep;                         // frame time in fiftieths of a second
    static float timeStepNonClipped;               // timeStep before the ceiling and the recording overrides
    static float timeScale;                        // multiplies real time; below 1.0 is slow motion
    static uint32_t frameCounter;                  // updates since Initialise
    static uint8_t userPause;                      // set by the pause menu
    static uint8_t discErrorPause;                 // set by the streamer while a disc error is shown
    static uint32_t cyclesPerMillisecond;          // counter frequency / 1000; 0 on the millisecond timer

    // ---- lifetime -----------------------------------------------------------------------------
    static void Initialise();
    static void Shutdown() {}
    // One frame: reads the system time once and moves every counter.
    static void Update();

    // ---- suspension ---------------------------------------------------------------------------
    // Nested; only the outermost pair counts, and the time between them is skipped.
    static void Suspend();
    static void Resume();

    // ---- queries ------------------------------------------------------------------------------
    // cyclesPerMillisecond, or 1 on the millisecond timer, so callers may divide by it.
    static uint32_t GetCyclesPerMillisecond();
    // Counter units (or milliseconds) since the last update.
    static uint32_t GetCurrentTimeInCycles();
    static bool GetIsSlowMotionActive() { return timeScale < 1.0f; }
    static void SyncPreviousTime() { previousTimeInMilliseconds = timeInMilliseconds; }
    static void StartUserPause() { userPause = 1; }
    static void EndUserPause() { userPause = 0; }

    static void SetLinks(const CTimerLinks& links);

private:
    static uint64_t sLastCounter;   // counter (or millisecond) value at the last update
    static uint32_t sSuspendDepth;  // nesting of Suspend calls
    static uint64_t sSuspendStart;  // counter (or millisecond) value at the outermost Suspend
    static CTimerLinks sLinks;
};
