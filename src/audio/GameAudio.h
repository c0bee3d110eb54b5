// The one way into audio.
#pragma once

#include <cstdint>

class CGameAudio
{
public:
    static void Initialise();
    static void Terminate();
    static void RunFrame();
    static void SetMusicMode(int mode);
    static void ReleaseSoundDevice();
    static void ReacquireSoundDevice();
    static int GetProviderCount();
    static const char* GetProviderName(int index);
    static int SelectProvider(int index);
    static void SetSpeakerType(int setting);
    static void SetReverbEnabled(bool enabled);
    static void SetMusicMasterVolume(int volume);
    static void SetEffectsMasterVolume(int volume);
    static void SetEffectsFadeVolume(int volume);
    static void SetMusicFadeVolume(int volume);
    // Switches an audio entity on or off (a ped or vehicle as it enters and leaves the world).
    static void SetEntityActive(int handle, bool on);
    // Destroys every audio entity that is not permanent; shutdown and restart shutdown.
    static void DestroyNonPermanentEntities();
    // Stops every sound and restarts the audio clocks at the game time in ms.
    static void RestartClocksAt(uint32_t ms);
};
