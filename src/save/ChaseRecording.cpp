#include "save/ChaseRecording.h"

uint8_t CChaseRecording::state = 0;

// Nothing of it is built yet but its state, which stays off.
void CChaseRecording::Init()
{
    state = 0;
}

void CChaseRecording::Shutdown()
{
    Init();
}

void CChaseRecording::RecordUpdate()
{}

void CChaseRecording::PlaybackUpdate()
{}

void CChaseRecording::DriveRecordedCars()
{}
