// CChaseRecording: the recorded car chases of the scripted missions.
#pragma once

class CChaseRecording
{
public:
    // Clears the chase-car slots and the state; level load.
    static void Init();
    // Per-frame step while a chase is being recorded.
    static void RecordUpdate();
};
