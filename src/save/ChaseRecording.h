// CChaseRecording: the recorded car chases of the scripted missions.
#pragma once

#include <cstdint>

class CChaseRecording
{
public:
    static uint8_t state;  // 0 off, 2 playback starting, 3 playing back; the timer reads it

    // Clears the chase-car slots and the state; level load.
    static void Init();
    // Idle, as the program starts (Init's state).
    static void Shutdown();
    // Per-frame step while a chase is being recorded.
    static void RecordUpdate();
    // Per frame, from the world update: the playback of the recorded chase cars, and their logic.
    // No chase plays yet.
    static void PlaybackUpdate();
    static void DriveRecordedCars();
};
