#include "save/Replay.h"

uint8_t CReplay::Mode = CReplay::MODE_RECORD;

// Nothing is recorded yet, so there are no buffers to clear; the replay is back to recording.
void CReplay::Init()
{
    Mode = MODE_RECORD;
}

void CReplay::Shutdown()
{
    Init();
}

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
