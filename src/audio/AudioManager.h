// CAudioManager: turns the audio entities the game registers and the sound events queued on them
// into sounds. Reached only through CGameAudio. One object, built at program start; main thread.
#pragma once

#include <cstdint>

#include "audio/AudioTypes.h"
#include "core/Vector.h"

class CEntity;
class CVehicle;

constexpr int32_t kAudioEntitySlots = 200;
constexpr int32_t kEntityEventSlots = 4;
constexpr int32_t kMaxOneShots = 40;
constexpr int32_t kProbeDirections = 5;
constexpr int32_t kAudioRandomValues = 5;

struct AudioEntity
{
    int32_t type = 0;          // AudioEntityType
    void* owner = nullptr;     // read by the processor; never owned
    uint8_t inUse = 0;
    uint8_t active = 0;        // processed each frame only when set
    int16_t events[kEntityEventSlots] = {kNoSoundEvent, kNoSoundEvent, kNoSoundEvent, kNoSoundEvent};
    float eventParameters[kEntityEventSlots] = {};
    uint8_t eventCount = 0;
};

class CAudioManager
{
public:
    CAudioManager() = default;
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // ---- lifetime -----------------------------------------------------------------------------
    // Starts the sample manager; sound stays off when it cannot start or gives fewer than two
    // channels. Nothing when already initialised.
    void Initialise();
    void Terminate();
    void RunFrame();
    void RestartClocksAt(uint32_t ms);
    bool IsInitialised() const { return initialised != 0; }

    // ---- entities -----------------------------------------------------------------------------
    // -4 not initialised, -2 no owner, -1 type above 13, -3 no free slot; else the lowest free slot.
    int32_t CreateEntity(int32_t type, void* owner);
    void DestroyEntity(int32_t handle);
    void SetEntityActive(int32_t handle, bool active);
    void QueueEvent(int32_t handle, int32_t event, float parameter);
    void DestroyNonPermanentEntities();

    // ---- pass-throughs to the sample manager --------------------------------------------------
    int8_t GetProviderCount() const;
    const char* GetProviderName(int32_t index) const;
    int8_t GetCurrentProvider() const;
    int8_t SelectProvider(int32_t index);
    void SetSpeakerType(int32_t setting);
    bool HasUserMP3s() const;
    void ReleaseSoundDevice();
    void ReacquireSoundDevice();
    void SetEffectsMasterVolume(uint8_t volume);
    void SetMusicMasterVolume(uint8_t volume);
    void SetEffectsFadeVolume(uint8_t volume);
    void SetMusicFadeVolume(uint8_t volume);
    // Works also before Initialise.
    void SetReverbEnabled(bool enabled) { reverbEnabled = enabled ? 1 : 0; }

    // ---- the processors' entry points ---------------------------------------------------------
    void ReportCollision(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB, float impulse,
                         float squaredSpeed);
    void ReportCrime(int32_t crimeType, const CVector& position);
    void ReportSuspectLastSeen(float x, float y, float z);
    void NotePlayerEnteredVehicle(CVehicle* vehicle);
    void NotePlayerLeftVehicle();

    // ---- mission audio ------------------------------------------------------------------------
    void LoadMissionAudio(const char* name);
    uint8_t GetMissionAudioState() const;
    void SetMissionAudioPosition(float x, float y, float z);
    void PlayMissionAudio();
    bool IsMissionAudioDone();
    void ClearMissionAudio();

    // ---- random numbers -----------------------------------------------------------------------
    // Five new values from the game's generator, at the start of every frame.
    void RefreshRandomTable();

    // ---- state --------------------------------------------------------------------------------
    uint8_t initialised = 0;
    uint8_t channelCount = 27;  // N: request channels 0..N-1; channel N is the player's engine
    uint8_t reverbEnabled = 1;
    uint8_t clockRestartPending = 0;
    uint32_t clockRestartTime = 0;
    AudioEntity entities[kAudioEntitySlots];
    int32_t activeList[kAudioEntitySlots] = {};  // in-use entities in creation order
    uint32_t activeCount = 0;
    CVector probeEnds[kProbeDirections];
    float probeDistances[kProbeDirections] = {};  // 0 +y, 1 -y, 2 -x, 3 +x, 4 up
    int32_t oneShots[kMaxOneShots] = {};
    int32_t oneShotCount = 0;
    int32_t fireManagerEntity = kNoAudioEntity;
    int32_t collisionEntity = kNoAudioEntity;
    int32_t frontEndEntity = kNoAudioEntity;
    int32_t projectileEntity = kNoAudioEntity;
    int32_t waterCannonEntity = kNoAudioEntity;
    int32_t policeRadioEntity = kNoAudioEntity;
    int32_t liftBridgeEntity = kNoAudioEntity;
    // Mission audio: the recording a mission script plays on stream 1.
    CVector missionAudioPosition;
    uint8_t missionAudioNotPositioned = 1;
    int32_t missionAudioTrack = 3033;
    uint8_t missionAudioLoadState = 0;
    uint8_t missionAudioPlayState = 0;
    uint32_t missionAudioDoneCalls = 1;  // counts the calls made while not initialised
    uint32_t randomTable[kAudioRandomValues] = {};
    uint8_t framesPerSecond = 50;
    uint8_t pausedThisFrame = 0;
    uint8_t pausedLastFrame = 0;
    uint32_t frameCounter = 0;

private:
    bool IsValidHandle(int32_t handle) const;
    int32_t CreatePermanentEntity(int32_t type, void* owner);
    void ReleaseScriptObject(int32_t handle);
};

extern CAudioManager gAudioManager;
