// CInputRecording: the recording and playback of a whole game's pad input.
#pragma once

#include <cstdint>

class CInputRecording
{
public:
    static int16_t Mode;  // 0 off, 1 recording, 2 playing back; the timer reads it

    // Chooses playback, recording or neither; level load.
    static void Init();
    // Off, as the program starts (Init's state).
    static void Shutdown();
    // Per-frame update; writes or reads the frame's pad input.
    static void Update();
};
