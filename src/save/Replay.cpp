#include "save/Replay.h"

uint8_t CReplay::Mode = CReplay::MODE_RECORD;
uint8_t CReplay::ReplaysEnabled = 1;

// Nothing is recorded yet, so there are no buffers to clear; the replay is back to recording.
void CReplay::Init()
{
    Mode = MODE_RECORD;
    ReplaysEnabled = 1;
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
