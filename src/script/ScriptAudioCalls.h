// CScriptAudioCalls: the audio operations the scripts' audio commands make, each CGameAudio's own
// unless a test puts its recorder in (CTheScripts::SetAudioCalls); CTheScripts::Shutdown puts
// CGameAudio's back.
#pragma once

#include <cstdint>

#include "audio/GameAudio.h"

// A table of plain function pointers whose defaults make a default-built one complete. A test can
// replace single entries and leave the rest. The audio commands call through the entries without a
// null test, so each must point at a function.
struct CScriptAudioCalls
{
    void (*queueFrontEndEvent)(int32_t event, uint32_t parameter) = &CGameAudio::QueueFrontEndEvent;
    void (*playScriptSoundOnce)(CAudioScriptObject* object) = &CGameAudio::PlayScriptSoundOnce;
    // The handle returned here is kept in the object's audioEntity, and REMOVE_SOUND passes it to
    // detachScriptSound.
    int32_t (*attachScriptSound)(CAudioScriptObject* object) = &CGameAudio::AttachScriptSound;
    void (*detachScriptSound)(int32_t handle) = &CGameAudio::DetachScriptSound;
    void (*playAnnouncement)(uint8_t track) = &CGameAudio::PlayAnnouncement;
    void (*setMusicMode)(uint8_t mode) = &CGameAudio::SetMusicMode;
    void (*playFrontEndTrack)(uint8_t track, bool loop) = &CGameAudio::PlayFrontEndTrack;
    void (*reportSuspectLastSeen)(float x, float y, float z) = &CGameAudio::ReportSuspectLastSeen;
    void (*loadMissionAudio)(const char* name) = &CGameAudio::LoadMissionAudio;
    // HAS_MISSION_AUDIO_LOADED takes state 1 as loaded and any other value as not loaded.
    uint8_t (*getMissionAudioState)() = &CGameAudio::GetMissionAudioState;
    void (*playMissionAudio)() = &CGameAudio::PlayMissionAudio;
    bool (*isMissionAudioDone)() = &CGameAudio::IsMissionAudioDone;
    void (*setMissionAudioPosition)(float x, float y, float z) = &CGameAudio::SetMissionAudioPosition;
    void (*clearMissionAudio)() = &CGameAudio::ClearMissionAudio;
    // The station is one byte, so SET_RADIO_CHANNEL checks its operand before narrowing it; the
    // position goes through unchanged.
    void (*forceRadioStation)(uint8_t station, int32_t position) = &CGameAudio::ForceRadioStation;
    void (*loadCutsceneTrack)(uint8_t track) = &CGameAudio::LoadCutsceneTrack;
    void (*playCutsceneTrack)() = &CGameAudio::PlayCutsceneTrack;
    void (*stopCutsceneTrack)() = &CGameAudio::StopCutsceneTrack;
};
