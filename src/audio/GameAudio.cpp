/*
 * Static entry points that pass the game's calls on to the global audio manager or to the static
 * music manager. Most are plain forwards; the work done here is capping volumes, picking the
 * entity for front end events, and building script sounds out of several manager calls. A one-shot
 * script sound also moves ownership of its object. Mission audio and cutscene tracks are each
 * loaded by one call and played by a later one, which names no track and so depends on the first.
 */
#include "audio/GameAudio.h"

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/MusicManager.h"

namespace {

// A volume with bit 7 set (128..255) is taken as the loudest, 127.
uint8_t ClampVolume(uint8_t volume)
{
    // In a uint8_t, bit 7 is set exactly for the values above 127, so this one test is a full
    // upper clamp: 127 stays 127, 128 and 200 both become 127.
    return (volume & 0x80) ? 127 : volume;
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------

void CGameAudio::Initialise()
{
    gAudioManager.Initialise();
}

void CGameAudio::Terminate()
{
    gAudioManager.Terminate();
}

void CGameAudio::RunFrame()
{
    gAudioManager.RunFrame();
}

void CGameAudio::RestartClocksAt(uint32_t ms)
{
    gAudioManager.RestartClocksAt(ms);
}

// ---- audio entities ---------------------------------------------------------------------------

int32_t CGameAudio::CreateEntity(int32_t type, void* owner)
{
    return gAudioManager.CreateEntity(type, owner);
}

void CGameAudio::DestroyEntity(int32_t handle)
{
    gAudioManager.DestroyEntity(handle);
}

void CGameAudio::SetEntityActive(int32_t handle, bool active)
{
    gAudioManager.SetEntityActive(handle, active);
}

void CGameAudio::QueueEvent(int32_t handle, int32_t event, float parameter)
{
    gAudioManager.QueueEvent(handle, event, parameter);
}

void CGameAudio::DestroyNonPermanentEntities()
{
    gAudioManager.DestroyNonPermanentEntities();
}

void CGameAudio::QueueFrontEndEvent(int32_t event, uint32_t parameter)
{
    // The caller needs no handle, as the manager keeps the front end's own entity. The parameter
    // travels as a float, which holds whole numbers exactly up to 16777216.
    gAudioManager.QueueEvent(gAudioManager.frontEndEntity, event, float(parameter));
}

// ---- volumes ----------------------------------------------------------------------------------

void CGameAudio::SetEffectsMasterVolume(uint8_t volume)
{
    gAudioManager.SetEffectsMasterVolume(ClampVolume(volume));
}

void CGameAudio::SetMusicMasterVolume(uint8_t volume)
{
    gAudioManager.SetMusicMasterVolume(ClampVolume(volume));
}

void CGameAudio::SetEffectsFadeVolume(uint8_t volume)
{
    gAudioManager.SetEffectsFadeVolume(ClampVolume(volume));
}

void CGameAudio::SetMusicFadeVolume(uint8_t volume)
{
    gAudioManager.SetMusicFadeVolume(ClampVolume(volume));
}

// ---- providers and the device -----------------------------------------------------------------

int8_t CGameAudio::GetProviderCount()
{
    return gAudioManager.GetProviderCount();
}

const char* CGameAudio::GetProviderName(int32_t index)
{
    return gAudioManager.GetProviderName(index);
}

int8_t CGameAudio::GetCurrentProvider()
{
    return gAudioManager.GetCurrentProvider();
}

int8_t CGameAudio::SelectProvider(int32_t index)
{
    return gAudioManager.SelectProvider(index);
}

void CGameAudio::SetSpeakerType(int32_t setting)
{
    gAudioManager.SetSpeakerType(setting);
}

bool CGameAudio::HasUserMP3s()
{
    return gAudioManager.HasUserMP3s();
}

void CGameAudio::ReleaseSoundDevice()
{
    gAudioManager.ReleaseSoundDevice();
}

void CGameAudio::ReacquireSoundDevice()
{
    gAudioManager.ReacquireSoundDevice();
}

void CGameAudio::SetReverbEnabled(bool enabled)
{
    gAudioManager.SetReverbEnabled(enabled);
}

// ---- reports ----------------------------------------------------------------------------------

void CGameAudio::ReportCrime(int32_t crimeType, const CVector& position)
{
    gAudioManager.ReportCrime(crimeType, position);
}

void CGameAudio::ReportSuspectLastSeen(float x, float y, float z)
{
    gAudioManager.ReportSuspectLastSeen(x, y, z);
}

void CGameAudio::ReportCollision(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB, float impulse,
                                 float squaredSpeed)
{
    gAudioManager.ReportCollision(entityA, entityB, surfaceA, surfaceB, impulse, squaredSpeed);
}

void CGameAudio::NotePlayerEnteredVehicle()
{
    gAudioManager.NotePlayerEnteredVehicle();
}

void CGameAudio::NotePlayerLeftVehicle()
{
    gAudioManager.NotePlayerLeftVehicle();
}

// ---- script sounds ----------------------------------------------------------------------------

int32_t CGameAudio::AttachScriptSound(CAudioScriptObject* object)
{
    // 0 is a valid handle, so errors are told apart by sign. Activation is a separate step and is
    // skipped for an error, which names no entity.
    const int32_t handle = gAudioManager.CreateEntity(AudioEntityScriptObject, object);
    if (handle >= 0)
        gAudioManager.SetEntityActive(handle, true);
    // An error goes back unchanged, and the object is not freed here: after a failure it is still
    // the caller's to deal with.
    return handle;
}

void CGameAudio::DetachScriptSound(int32_t handle)
{
    // Only the handle is passed on; nothing here resets or deletes the object the sound was
    // attached with.
    gAudioManager.DestroyEntity(handle);
}

void CGameAudio::PlayScriptSoundOnce(CAudioScriptObject* object)
{
    const int32_t handle = AttachScriptSound(object);
    // A null object ends up here too, since an entity without an owner is refused with -2. That is
    // why the pointer is tested before Reset.
    if (handle < 0) {
        // Nobody else frees a one-shot's record: without an entity it would stay taken for good.
        if (object) {
            object->Reset();
            delete object;
        }
        return;
    }
    // The object can't be null at this point, because a null owner gives no handle. From here on
    // the manager owns it, so after this method the caller must not use the pointer, whether the
    // sound plays or not.
    gAudioManager.PlayScriptOneShot(handle, object->sound);
}

// ---- music ------------------------------------------------------------------------------------

void CGameAudio::SetMusicMode(uint8_t mode)
{
    CMusicManager::SetMode(mode);
}

void CGameAudio::PlayAnnouncement(uint8_t track)
{
    CMusicManager::PlayAnnouncement(track);
}

void CGameAudio::PlayFrontEndTrack(uint8_t track, bool loop)
{
    CMusicManager::PlayFrontEndTrack(track, loop);
}

void CGameAudio::StopFrontEndTrack()
{
    CMusicManager::StopFrontEndTrack();
}

void CGameAudio::LoadCutsceneTrack(uint8_t track)
{
    // Chooses the track that PlayCutsceneTrack starts later, so it has to be called first.
    CMusicManager::PreloadCutsceneTrack(track);
}

void CGameAudio::PlayCutsceneTrack()
{
    CMusicManager::PlayPreloadedCutsceneTrack();
}

void CGameAudio::StopCutsceneTrack()
{
    CMusicManager::StopCutsceneTrack();
}

uint8_t CGameAudio::GetVehicleRadioStation()
{
    return CMusicManager::GetVehicleRadioStation();
}

void CGameAudio::SetVehicleRadioStation(uint8_t station)
{
    CMusicManager::SetVehicleRadioStation(station);
}

void CGameAudio::ForceRadioStation(uint8_t station, int32_t position)
{
    CMusicManager::ForceRadioStation(station, position);
}

// ---- mission audio ----------------------------------------------------------------------------

void CGameAudio::LoadMissionAudio(const char* name)
{
    // First step of a recording. The script then polls GetMissionAudioState until it is 1, may set
    // a position, calls PlayMissionAudio and polls IsMissionAudioDone.
    gAudioManager.LoadMissionAudio(name);
}

uint8_t CGameAudio::GetMissionAudioState()
{
    return gAudioManager.GetMissionAudioState();
}

void CGameAudio::SetMissionAudioPosition(float x, float y, float z)
{
    gAudioManager.SetMissionAudioPosition(x, y, z);
}

void CGameAudio::PlayMissionAudio()
{
    // A request made before the recording is ready is dropped, not remembered, so the state has to
    // be polled first.
    gAudioManager.PlayMissionAudio();
}

bool CGameAudio::IsMissionAudioDone()
{
    return gAudioManager.IsMissionAudioDone();
}

void CGameAudio::ClearMissionAudio()
{
    gAudioManager.ClearMissionAudio();
}
