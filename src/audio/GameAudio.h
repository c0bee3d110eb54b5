// CGameAudio: the one way into audio. It holds nothing of its own and hands every call to the
// audio manager or to the music and radio manager. Before Initialise and after Terminate every
// call reaches the manager, which ignores it or answers its not-initialised value (handle -4,
// provider count 0, provider -1, mission audio state 1, IsMissionAudioDone true on every 64th
// call). Main thread only.
#pragma once

#include <cstdint>

#include "audio/AudioTypes.h"

class CAudioScriptObject;
class CEntity;
class CVector;

class CGameAudio
{
public:
    // ---- lifetime -----------------------------------------------------------------------------
    static void Initialise();
    static void Terminate();
    // Once per game frame, and from the menu and loading screens.
    static void RunFrame();
    // Whenever game time jumps (menu closed, game loaded, timer reset).
    static void RestartClocksAt(uint32_t ms);

    // ---- audio entities -----------------------------------------------------------------------
    // A handle 0..199, or -1 (type above 13), -2 (no owner), -3 (all slots taken), -4 (audio not
    // initialised).
    static int32_t CreateEntity(int32_t type, void* owner);
    static void DestroyEntity(int32_t handle);
    static void SetEntityActive(int32_t handle, bool active);
    // Events 0..165; others, and handles not in use, are ignored.
    static void QueueEvent(int32_t handle, int32_t event, float parameter);
    // Shutdown and restart: every entity that is not permanent goes.
    static void DestroyNonPermanentEntities();
    // An event of the front end, played 2D, also while paused.
    static void QueueFrontEndEvent(int32_t event, uint32_t parameter);

    // ---- volumes (0..127; 128..255 count as 127) ------------------------------------------------
    static void SetEffectsMasterVolume(uint8_t volume);
    static void SetMusicMasterVolume(uint8_t volume);
    static void SetEffectsFadeVolume(uint8_t volume);
    static void SetMusicFadeVolume(uint8_t volume);

    // ---- providers and the device -------------------------------------------------------------
    static int8_t GetProviderCount();
    // Null when the index is not that of a provider.
    static const char* GetProviderName(int32_t index);
    // -1 for none.
    static int8_t GetCurrentProvider();
    // The provider in use afterwards.
    static int8_t SelectProvider(int32_t index);
    // 0..2.
    static void SetSpeakerType(int32_t setting);
    static bool HasUserMP3s();
    // The window loses and regains focus.
    static void ReleaseSoundDevice();
    static void ReacquireSoundDevice();
    static void SetReverbEnabled(bool enabled);

    // ---- reports ------------------------------------------------------------------------------
    static void ReportCrime(int32_t crimeType, const CVector& position);
    static void ReportSuspectLastSeen(float x, float y, float z);
    static void ReportCollision(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB, float impulse,
                                float squaredSpeed);
    // The player becomes the driver of a vehicle, or leaves it.
    static void NotePlayerEnteredVehicle();
    static void NotePlayerLeftVehicle();

    // ---- script sounds ------------------------------------------------------------------------
    // A looping sound of the object: its new active entity's handle, or a negative error.
    static int32_t AttachScriptSound(CAudioScriptObject* object);
    static void DetachScriptSound(int32_t handle);
    // Plays the object's sound once; the manager frees the object after this frame. The object
    // goes back to its pool at once when no entity can be made for it.
    static void PlayScriptSoundOnce(CAudioScriptObject* object);

    // ---- music --------------------------------------------------------------------------------
    // 0 front end, 1 game, 2 cutscene, 3 stopped.
    static void SetMusicMode(uint8_t mode);
    static void PlayAnnouncement(uint8_t track);
    static void PlayFrontEndTrack(uint8_t track, bool loop);
    static void StopFrontEndTrack();
    static void LoadCutsceneTrack(uint8_t track);
    static void PlayCutsceneTrack();
    static void StopCutsceneTrack();
    static uint8_t GetVehicleRadioStation();
    static void SetVehicleRadioStation(uint8_t station);
    // position in ms, -1 keeps the track where it was.
    static void ForceRadioStation(uint8_t station, int32_t position);

    // ---- mission audio ------------------------------------------------------------------------
    static void LoadMissionAudio(const char* name);
    // 0 loading, 1 ready.
    static uint8_t GetMissionAudioState();
    static void SetMissionAudioPosition(float x, float y, float z);
    static void PlayMissionAudio();
    static bool IsMissionAudioDone();
    static void ClearMissionAudio();
};
