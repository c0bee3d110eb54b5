#include "audio/AudioManager.h"

#include "audio/AudioScriptObject.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "core/Random.h"
#include "core/Timer.h"

CAudioManager gAudioManager;

namespace {

// The owner the permanent entities without an object of their own are registered with.
void* const kDummyOwner = reinterpret_cast<void*>(uintptr_t(1));
// The fire table is static: its entity is owned by this marker.
uint8_t gFireManagerOwner = 0;

bool IsPermanentType(int32_t type)
{
    switch (type) {
    case AudioEntityFireManager:
    case AudioEntityLiftBridge:
    case AudioEntityCollisions:
    case AudioEntityFrontEnd:
    case AudioEntityProjectiles:
    case AudioEntityWaterCannons:
    case AudioEntityPoliceRadio:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------

void CAudioManager::Initialise()
{
    if (initialised)
        return;
    gSampleManager.bankFirstSample[0] = 0;
    gSampleManager.bankFirstSample[1] = kFirstCommentSample;
    if (!gSampleManager.Initialise())
        return;
    initialised = 1;
    const int32_t count = gSampleManager.GetChannelCount();
    if (count < 2) {
        Terminate();
        return;
    }
    channelCount = uint8_t(count - 1);  // channel N is kept for the player's engine
    fireManagerEntity = CreatePermanentEntity(AudioEntityFireManager, &gFireManagerOwner);
    collisionEntity = CreatePermanentEntity(AudioEntityCollisions, kDummyOwner);
    frontEndEntity = CreatePermanentEntity(AudioEntityFrontEnd, kDummyOwner);
    projectileEntity = CreatePermanentEntity(AudioEntityProjectiles, kDummyOwner);
    waterCannonEntity = CreatePermanentEntity(AudioEntityWaterCannons, kDummyOwner);
    policeRadioEntity = CreatePermanentEntity(AudioEntityPoliceRadio, kDummyOwner);
    liftBridgeEntity = CreatePermanentEntity(AudioEntityLiftBridge, kDummyOwner);
    ClearMissionAudio();
    RestartClocksAt(CTimer::timeInMilliseconds);
    CMusicManager::Initialise();
}

void CAudioManager::Terminate()
{
    if (!initialised)
        return;
    CMusicManager::Terminate();
    for (AudioEntity& entity : entities) {
        entity.inUse = 0;
        entity.active = 0;
    }
    for (int32_t& index : activeList)
        index = kAudioEntitySlots;
    activeCount = 0;
    oneShotCount = 0;
    fireManagerEntity = collisionEntity = frontEndEntity = projectileEntity = kNoAudioEntity;
    waterCannonEntity = policeRadioEntity = liftBridgeEntity = kNoAudioEntity;
    for (int32_t bank = 0; bank < kSfxBankCount; ++bank)
        if (gSampleManager.IsBankLoaded(bank))
            gSampleManager.UnloadBank(bank);
    gSampleManager.Terminate();
    initialised = 0;
}

void CAudioManager::RunFrame()
{
    RefreshRandomTable();
    if (clockRestartPending) {
        CMusicManager::RestartClockAt(clockRestartTime);
        clockRestartPending = 0;
    }
    if (!initialised)
        return;
    CMusicManager::RunFrame();
}

void CAudioManager::RestartClocksAt(uint32_t ms)
{
    if (!initialised)
        return;
    clockRestartPending = 1;
    clockRestartTime = ms;
    ClearMissionAudio();
    gSampleManager.StopChannel(kChannel2D);
    gSampleManager.SetEffectsFadeVolume(0);
    gSampleManager.SetMusicFadeVolume(0);
}

// ---- entities ---------------------------------------------------------------------------------

bool CAudioManager::IsValidHandle(int32_t handle) const
{
    return initialised && handle >= 0 && handle < kAudioEntitySlots && entities[handle].inUse;
}

int32_t CAudioManager::CreateEntity(int32_t type, void* owner)
{
    if (!initialised)
        return -4;
    if (!owner)
        return -2;
    if (type < 0 || type >= kAudioEntityTypeCount)
        return -1;
    for (int32_t i = 0; i < kAudioEntitySlots; ++i) {
        AudioEntity& entity = entities[i];
        if (entity.inUse)
            continue;
        entity = AudioEntity();
        entity.inUse = 1;
        entity.type = type;
        entity.owner = owner;
        activeList[activeCount++] = i;
        return i;
    }
    return -3;
}

void CAudioManager::DestroyEntity(int32_t handle)
{
    if (!IsValidHandle(handle))
        return;
    entities[handle].inUse = 0;
    entities[handle].active = 0;
    for (uint32_t i = 0; i < activeCount; ++i) {
        if (activeList[i] != handle)
            continue;
        for (uint32_t j = i; j + 1 < activeCount; ++j)
            activeList[j] = activeList[j + 1];
        activeList[--activeCount] = kAudioEntitySlots;
        break;
    }
}

void CAudioManager::SetEntityActive(int32_t handle, bool active)
{
    if (IsValidHandle(handle))
        entities[handle].active = active ? 1 : 0;
}

void CAudioManager::QueueEvent(int32_t handle, int32_t event, float parameter)
{
    if (!IsValidHandle(handle) || event < 0 || event >= kSoundEventCount)
        return;
    AudioEntity& entity = entities[handle];
    if (entity.type == AudioEntityScriptObject) {
        // A script object's event is a one-shot of this frame, not a queue.
        if (oneShotCount >= kMaxOneShots)
            return;
        entity.events[0] = int16_t(event);
        entity.eventParameters[0] = parameter;
        entity.eventCount = 1;
        oneShots[oneShotCount++] = handle;
        return;
    }
    const uint8_t priority = GetSoundEventPriority(event);
    int32_t at = 0;
    while (at < entity.eventCount && GetSoundEventPriority(entity.events[at]) <= priority)
        ++at;
    if (at == kEntityEventSlots)
        return;  // no queued event is less urgent and the queue is full
    const int32_t last = entity.eventCount < kEntityEventSlots ? entity.eventCount : kEntityEventSlots - 1;
    for (int32_t i = last; i > at; --i) {
        entity.events[i] = entity.events[i - 1];
        entity.eventParameters[i] = entity.eventParameters[i - 1];
    }
    entity.events[at] = int16_t(event);
    entity.eventParameters[at] = parameter;
    if (entity.eventCount < kEntityEventSlots)
        ++entity.eventCount;
}

void CAudioManager::ReleaseScriptObject(int32_t handle)
{
    CAudioScriptObject* object = static_cast<CAudioScriptObject*>(entities[handle].owner);
    if (object) {
        object->Reset();
        delete object;
    }
    entities[handle].owner = nullptr;
}

void CAudioManager::DestroyNonPermanentEntities()
{
    if (!initialised)
        return;
    for (int32_t i = 0; i < kAudioEntitySlots; ++i) {
        AudioEntity& entity = entities[i];
        if (!entity.inUse || IsPermanentType(entity.type))
            continue;
        if (entity.type == AudioEntityScriptObject)
            ReleaseScriptObject(i);
        DestroyEntity(i);
    }
    oneShotCount = 0;
}

int32_t CAudioManager::CreatePermanentEntity(int32_t type, void* owner)
{
    const int32_t handle = CreateEntity(type, owner);
    SetEntityActive(handle, true);
    return handle;
}

// ---- pass-throughs ----------------------------------------------------------------------------

int8_t CAudioManager::GetProviderCount() const
{
    return initialised ? int8_t(gSampleManager.GetProviderCount()) : 0;
}

const char* CAudioManager::GetProviderName(int32_t index) const
{
    return initialised ? gSampleManager.GetProviderName(index) : nullptr;
}

int8_t CAudioManager::GetCurrentProvider() const
{
    return initialised ? int8_t(gSampleManager.GetCurrentProvider()) : -1;
}

int8_t CAudioManager::SelectProvider(int32_t index)
{
    if (!initialised)
        return -1;
    for (int32_t channel = 0; channel <= channelCount; ++channel)
        gSampleManager.StopChannel(channel);
    const int32_t provider = gSampleManager.SelectProvider(index);
    if (provider >= 0) {
        const int32_t count = gSampleManager.GetChannelCount();
        if (count >= 2)
            channelCount = uint8_t(count - 1);
    }
    return int8_t(provider);
}

void CAudioManager::SetSpeakerType(int32_t setting)
{
    if (initialised)
        gSampleManager.SetSpeakerType(setting);
}

bool CAudioManager::HasUserMP3s() const
{
    return initialised && gSampleManager.HasUserMP3s();
}

void CAudioManager::ReleaseSoundDevice()
{
    if (initialised)
        gSampleManager.ReleaseSoundDevice();
}

void CAudioManager::ReacquireSoundDevice()
{
    if (initialised)
        gSampleManager.ReacquireSoundDevice();
}

void CAudioManager::SetEffectsMasterVolume(uint8_t volume)
{
    if (initialised)
        gSampleManager.SetEffectsMasterVolume(volume);
}

void CAudioManager::SetMusicMasterVolume(uint8_t volume)
{
    if (initialised)
        gSampleManager.SetMusicMasterVolume(volume);
}

void CAudioManager::SetEffectsFadeVolume(uint8_t volume)
{
    if (initialised)
        gSampleManager.SetEffectsFadeVolume(volume);
}

void CAudioManager::SetMusicFadeVolume(uint8_t volume)
{
    if (initialised)
        gSampleManager.SetMusicFadeVolume(volume);
}

// ---- the processors' entry points: nothing in the world makes these sounds yet -----------------

void CAudioManager::ReportCollision(CEntity*, CEntity*, uint8_t, uint8_t, float, float)
{}

void CAudioManager::ReportCrime(int32_t, const CVector&)
{}

void CAudioManager::ReportSuspectLastSeen(float, float, float)
{}

void CAudioManager::NotePlayerEnteredVehicle(CVehicle*)
{}

void CAudioManager::NotePlayerLeftVehicle()
{}

// ---- mission audio ----------------------------------------------------------------------------

void CAudioManager::LoadMissionAudio(const char*)
{}

uint8_t CAudioManager::GetMissionAudioState() const
{
    return initialised ? missionAudioLoadState : 1;
}

void CAudioManager::SetMissionAudioPosition(float x, float y, float z)
{
    if (!initialised)
        return;
    missionAudioNotPositioned = 0;
    missionAudioPosition = CVector(x, y, z);
}

void CAudioManager::PlayMissionAudio()
{}

bool CAudioManager::IsMissionAudioDone()
{
    if (!initialised)
        return missionAudioDoneCalls++ % 64 == 0;  // so that scripts waiting for it go on
    return missionAudioPlayState == 2;
}

void CAudioManager::ClearMissionAudio()
{
    if (!initialised)
        return;
    missionAudioTrack = 3033;
    missionAudioLoadState = 0;
    missionAudioPlayState = 0;
    missionAudioNotPositioned = 1;
}

// ---- random numbers ---------------------------------------------------------------------------

void CAudioManager::RefreshRandomTable()
{
    for (uint32_t& value : randomTable)
        value = uint32_t(GetRandomNumber());
}
