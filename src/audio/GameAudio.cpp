#include "audio/GameAudio.h"

void CGameAudio::Initialise()
{}

void CGameAudio::Terminate()
{}

void CGameAudio::RunFrame()
{}

void CGameAudio::SetMusicMode(int)
{}

void CGameAudio::ReleaseSoundDevice()
{}

void CGameAudio::ReacquireSoundDevice()
{}

int CGameAudio::GetProviderCount()
{
    return 0;
}

const char* CGameAudio::GetProviderName(int)
{
    return "";
}

int CGameAudio::SelectProvider(int)
{
    return -1;
}

void CGameAudio::SetSpeakerType(int)
{}

void CGameAudio::SetReverbEnabled(bool)
{}

void CGameAudio::SetMusicMasterVolume(int)
{}

void CGameAudio::SetEffectsMasterVolume(int)
{}

void CGameAudio::SetEffectsFadeVolume(int)
{}

void CGameAudio::SetMusicFadeVolume(int)
{}

// No audio entity is ever created yet, so there is none to switch.
void CGameAudio::SetEntityActive(int, bool)
{}

void CGameAudio::DestroyNonPermanentEntities()
{}

void CGameAudio::RestartClocksAt(uint32_t)
{}
