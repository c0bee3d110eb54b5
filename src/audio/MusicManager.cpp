#include "audio/MusicManager.h"

uint8_t CMusicManager::initialised = 0;
uint8_t CMusicManager::mode = 4;
uint8_t CMusicManager::currentTrack = kNoMusicTrack;
uint8_t CMusicManager::clockRestartPending = 0;
uint32_t CMusicManager::restartTime = 0;

void CMusicManager::Initialise()
{
    if (initialised)
        return;
    currentTrack = kNoMusicTrack;
    initialised = 1;
}

void CMusicManager::Terminate()
{
    if (!initialised)
        return;
    currentTrack = kNoMusicTrack;
    mode = 4;
    initialised = 0;
}

void CMusicManager::RunFrame()
{
    if (clockRestartPending)
        clockRestartPending = 0;
}

void CMusicManager::RestartClockAt(uint32_t ms)
{
    if (!initialised)
        return;
    clockRestartPending = 1;
    restartTime = ms;
}

void CMusicManager::ForgetTracks()
{}

void CMusicManager::SetMode(uint8_t newMode)
{
    if (!initialised || newMode > 3)
        return;
    mode = newMode == 3 ? 4 : newMode;
}

void CMusicManager::PlayAnnouncement(uint8_t)
{}

void CMusicManager::PlayFrontEndTrack(uint8_t, bool)
{}

void CMusicManager::StopFrontEndTrack()
{}

void CMusicManager::PreloadCutsceneTrack(uint8_t)
{}

void CMusicManager::PlayPreloadedCutsceneTrack()
{}

void CMusicManager::StopCutsceneTrack()
{}

uint8_t CMusicManager::GetVehicleRadioStation()
{
    return initialised ? kRadioOff : 0;
}

void CMusicManager::SetVehicleRadioStation(uint8_t)
{}

void CMusicManager::ForceRadioStation(uint8_t, int32_t)
{}

// No station ever plays yet.
void CMusicManager::DrawStationName()
{}
