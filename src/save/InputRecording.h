// CInputRecording: the recording and playback of a whole game's pad input.
#pragma once

class CInputRecording
{
public:
    // Chooses playback, recording or neither; level load.
    static void Init();
    // Per-frame update; writes or reads the frame's pad input.
    static void Update();
};
