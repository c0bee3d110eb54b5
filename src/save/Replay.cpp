#include "save/Replay.h"

uint8_t CReplay::Mode = CReplay::MODE_RECORD;

// Nothing is recorded yet, so there are no buffers to clear and no playback to end.
void CReplay::Init()
{}

void CReplay::FinishPlayback()
{}

void CReplay::EmptyReplayBuffer()
{}

void CReplay::Update()
{}

void CReplay::Display()
{}

bool CReplay::ShouldStandardCameraBeProcessed()
{
    return true;
}
