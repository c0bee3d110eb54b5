/*
 * Turns what the game's entities report into sounds on a limited number of channels. Each frame
 * RunFrame probes the walls around the camera, then ServiceEffects lets every listed entity's
 * processor fill the shared currentRequest and hand it to QueueRequest, which keeps a queue sorted
 * by importance. Two queues alternate: sounds in last frame's queue that are not asked for again
 * are carried over by KeepReleasingSounds until they have died away or ended. AssignChannels then
 * matches the finished queue with channelRecords, the picture of what each channel plays, and
 * updates, stops or starts channels. A sound is recognised from frame to frame by its entity,
 * counter and sample, so a processor must keep these steady. Initialise must have succeeded before
 * entities can be made.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/AudioScriptObject.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

CAudioManager gAudioManager;

namespace {

// The owner the permanent entities without an object of their own are registered with.
void* const kDummyOwner = reinterpret_cast<void*>(uintptr_t(1));
// The fire table is static: its entity is owned by this marker.
uint8_t gFireManagerOwner = 0;

// Doubles as the "nothing hit" value: a probe that meets no wall stores this length, and
// QueueEchoes ignores distances that are not below it.
constexpr float kProbeLength = 50.0f;
constexpr float kEchoDelayPerUnit = 0.4859086f;  // frames of delay per unit of distance
constexpr uint32_t kMaxFrequencySlew = 6000;      // Hz a frame
constexpr int32_t kMaxVolumeSlew = 10;            // a frame
constexpr float kPanUnit = 15.873015f;            // 1000 / 63: listener-space x of a 2D pan step
// Far larger than any x a pan can give (about 1016 at pan 127), so the sideways offset of a 2D
// sound hardly counts as distance.
constexpr float k2DMaxDistance = 100000.0f;

// How far the pan leans for each 64th of the distance the offset lies to the side.
constexpr uint8_t kPanTable[64] = {0,  3,  8,  12, 16, 19, 22, 24, 26, 28, 30, 31, 33, 34, 36, 37,
                                   39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 49, 50, 51, 52, 53, 53,
                                   54, 55, 55, 56, 56, 57, 57, 58, 58, 58, 59, 59, 59, 60, 60, 61,
                                   61, 61, 61, 62, 62, 62, 62, 62, 63, 63, 63, 63, 63, 63, 63, 63};

// These are the types Initialise creates once and whose handles the manager keeps in members. The
// two lists must agree: a type missing here would be destroyed by DestroyNonPermanentEntities and
// leave its member pointing at a freed slot.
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

CAudioManager::CAudioManager()
{
    EmptyQueuesAndChannels();
    ClearPedSpeech();
    ClearVehicleSounds();
    // Types given no processor here can get one through SetProcessor; ProcessEntity skips those
    // whose entry is null.
    processors[AudioEntityPhysical] = [](CAudioManager& m, int32_t e) { m.ProcessPhysical(e); };
    processors[AudioEntityExplosions] = [](CAudioManager& m, int32_t e) { m.ProcessExplosions(e); };
    processors[AudioEntityFireManager] = [](CAudioManager& m, int32_t e) { m.ProcessFires(e); };
    processors[AudioEntityWeather] = [](CAudioManager& m, int32_t e) { m.ProcessWeather(e); };
    processors[AudioEntityCrane] = [](CAudioManager& m, int32_t e) { m.ProcessCrane(e); };
    processors[AudioEntityScriptObject] = [](CAudioManager& m, int32_t e) { m.ProcessScriptObject(e); };
    processors[AudioEntityLiftBridge] = [](CAudioManager& m, int32_t e) { m.ProcessLiftBridge(e); };
    processors[AudioEntityFrontEnd] = [](CAudioManager& m, int32_t e) { m.ProcessFrontEnd(e); };
    processors[AudioEntityProjectiles] = [](CAudioManager& m, int32_t e) { m.ProcessProjectiles(e); };
    processors[AudioEntityGarages] = [](CAudioManager& m, int32_t e) { m.ProcessGarages(e); };
    processors[AudioEntityParticleEmitter] = [](CAudioManager& m, int32_t e) { m.ProcessParticleEmitter(e); };
    processors[AudioEntityWaterCannons] = [](CAudioManager& m, int32_t e) { m.ProcessWaterCannons(e); };
    // kAudioEntitySlots is one past the last slot and marks an empty place in the list;
    // ProcessEntity rejects it as out of range.
    for (int32_t& index : activeList)
        index = kAudioEntitySlots;
}

// ---- lifetime ---------------------------------------------------------------------------------

void CAudioManager::Initialise()
{
    if (initialised)
        return;
    // The random table is refilled at every audio frame; before the first one it would hold
    // zeros, and the music's and the user playlist's start places drawn from it would be 0 at
    // every start whatever the date.
    RefreshRandomTable();
    gSampleManager.bankFirstSample[0] = 0;
    gSampleManager.bankFirstSample[1] = kFirstCommentSample;
    if (!gSampleManager.Initialise())
        return;
    // Set before the rest because CreateEntity, RestartClocksAt and Terminate all turn back while
    // the manager is not initialised.
    initialised = 1;
    const int32_t count = gSampleManager.GetChannelCount();
    // One channel is set aside for the player's engine, so at least one more is needed for
    // requests. With a count of 2, channel 0 serves the requests and channel 1 the engine.
    if (count < 2) {
        Terminate();
        return;
    }
    channelCount = uint8_t(std::min(count - 1, kRequestSlots));  // channel N is the player's engine
    // The owner of a permanent entity only has to be non-null, as CreateEntity refuses null. The
    // dummy owner is not a real address and must never be dereferenced.
    fireManagerEntity = CreatePermanentEntity(AudioEntityFireManager, &gFireManagerOwner);
    collisionEntity = CreatePermanentEntity(AudioEntityCollisions, kDummyOwner);
    frontEndEntity = CreatePermanentEntity(AudioEntityFrontEnd, kDummyOwner);
    projectileEntity = CreatePermanentEntity(AudioEntityProjectiles, kDummyOwner);
    waterCannonEntity = CreatePermanentEntity(AudioEntityWaterCannons, kDummyOwner);
    policeRadioEntity = CreatePermanentEntity(AudioEntityPoliceRadio, kDummyOwner);
    liftBridgeEntity = CreatePermanentEntity(AudioEntityLiftBridge, kDummyOwner);
    ClearMissionAudio();
    ClearCollisions();
    ClearPedSpeech();
    ClearVehicleSounds();
    // Only notes the restart and silences the fades; the clocks themselves are set by the next
    // RunFrame.
    RestartClocksAt(CTimer::timeInMilliseconds);
    InitialisePoliceRadioZones();
    CMusicManager::Initialise();
}

// Can be called at any time: without a running manager it only resets the reverb setting.
// Initialise also uses it to back out when there are too few channels.
void CAudioManager::Terminate()
{
    // The reverb setting goes back to its program-start value with the rest of the manager, so
    // the next start applies its own settings to a manager as the program starts with it.
    reverbEnabled = 1;
    if (!initialised)
        return;
    CMusicManager::Terminate();
    for (AudioEntity& entity : entities) {
        entity.inUse = 0;
        entity.active = 0;
    }
    // Entities are dropped without releasing their owners, so script objects that still exist must
    // have gone through DestroyNonPermanentEntities before.
    for (int32_t& index : activeList)
        index = kAudioEntitySlots;
    activeCount = 0;
    oneShotCount = 0;
    lateOneShotCount = 0;
    // The world's and the scripts' sound counters and times start afresh with the next start.
    frontEndCounter = 0;
    frontEndLimit = frontEnd148Limit = 0;
    thunderCounter = 0;
    garageCounter = 32;
    scriptOneShotCounter = 0;
    for (int32_t kind = 0; kind < kScriptSoundKinds; ++kind) {
        scriptKindCounters[kind] = 0;
        scriptNextTimes[kind] = 0;
    }
    // The old handles would otherwise name slots that the next start may give to other entities.
    fireManagerEntity = collisionEntity = frontEndEntity = projectileEntity = kNoAudioEntity;
    waterCannonEntity = policeRadioEntity = liftBridgeEntity = kNoAudioEntity;
    // Banks are unloaded while the sample manager is still running, which is why its own Terminate
    // comes after this loop.
    for (int32_t bank = 0; bank < kSfxBankCount; ++bank)
        if (gSampleManager.IsBankLoaded(bank))
            gSampleManager.UnloadBank(bank);
    gSampleManager.Terminate();
    EmptyQueuesAndChannels();
    ClearCollisions();
    ClearPedSpeech();
    ClearVehicleSounds();
    // The surroundings are probed afresh by the next start: echoes of this run's walls would
    // otherwise sound in its first frames.
    for (int32_t k = 0; k < kProbeDirections; ++k) {
        probeEnds[k] = CVector();
        probeDistances[k] = 0.0f;
    }
    clockRestartPending = 0;
    // A game that ended paused must not end the next one's front-end music at its first frame.
    pausedThisFrame = pausedLastFrame = 0;
    initialised = 0;
}

void CAudioManager::RunFrame()
{
    RefreshRandomTable();
    // Carries out the restart RestartClocksAt asked for, before anything in this frame reads a
    // clock, so that effects and music start from the same time.
    if (clockRestartPending) {
        RestartClocks(clockRestartTime);
        CMusicManager::RestartClockAt(clockRestartTime);
        clockRestartPending = 0;
    }
    if (!initialised)
        return;
    // The old state is saved before the new one is read; ServiceEffects compares the two to find
    // the first paused and the first resumed frame.
    pausedLastFrame = pausedThisFrame;
    pausedThisFrame = CTimer::userPause;
    // Comes before the effects so that echoes queued this frame use the freshest wall distance.
    ProbeSurroundings();
    ServiceEffects();
    CMusicManager::RunFrame();
}

// The order matters: the queue must be complete, with entities, services, carried-over sounds and
// mission audio all in it, before the edge volumes are applied and AssignChannels decides what is
// heard.
void CAudioManager::ServiceEffects()
{
    const uint32_t frame = frameCounter++;
    everyFifthFrame = frame % 5 == 0 ? 1 : 0;
    const bool firstPausedFrame = pausedThisFrame && !pausedLastFrame;
    if (firstPausedFrame) {
        // The request channels, the player's engine and the police radio's 2D channel.
        for (int32_t channel = 0; channel <= kChannel2D; ++channel)
            gSampleManager.StopChannel(channel);
        EmptyQueuesAndChannels();
    }
    // The queue filled last frame becomes the previous one, which KeepReleasingSounds reads; the
    // other is emptied below and filled anew.
    queueIndex = uint8_t(1 - queueIndex);

    if (gSampleManager.SetListenerReverb() && reverbEnabled) {
        for (int32_t channel = 0; channel < channelCount; ++channel)
            if (channelRecords[channel].reverb)
                gSampleManager.SetChannelReverb(channel, true);
    }

    if (!pausedThisFrame) {
        if (pausedLastFrame)
            CMusicManager::SetMode(1);
        // The player's engine channel plays only while the player drives (or gets in).
        const CPed* player = GetPlayerPed();
        if (player && player->m_nPedState != PED_JACK_VEHICLE && player->m_nPedState != PED_ENTER_VEHICLE &&
            !player->m_bInVehicle)
            gSampleManager.StopChannel(channelCount);
    } else if (firstPausedFrame) {
        CMusicManager::SetMode(0);
        // A fade under way when the pause begins would otherwise go on dimming the front end's
        // sounds and the music; 127 is the top of the volume range.
        gSampleManager.SetEffectsFadeVolume(127);
        gSampleManager.SetMusicFadeVolume(127);
    }

    EmptyQueue(queueIndex);
    for (uint32_t i = 0; i < activeCount; ++i) {
        const int32_t index = activeList[i];
        ProcessEntity(index);
        // Events live for one frame. They are dropped even when the entity is inactive or its
        // processor was skipped because of a pause, so they don't pile up and sound late.
        entities[index].eventCount = 0;
    }
    ServiceComments();
    ServicePoliceRadio();
    ServiceCollisions();
    KeepReleasingSounds();
    ProcessMissionAudio();
    // Fades sounds near the end of their range. 2D requests are left out because they are placed
    // by pan and not by distance.
    SampleRequest* queue = requestQueues[queueIndex];
    for (int32_t i = 0; i < queueCounts[queueIndex]; ++i) {
        SampleRequest& request = queue[queueOrder[queueIndex][i]];
        if (!request.is2D)
            request.emittingVolume = ComputeEdgeVolume(request.emittingVolume, request.maxDistance, request.distance);
    }
    AssignChannels();
    FreeScriptOneShots();
}

// Takes effect in two steps: sounds, mission audio and fades are dropped now, while the clocks are
// set to `ms` at the start of the next RunFrame. A second call before then just replaces the time.
void CAudioManager::RestartClocksAt(uint32_t ms)
{
    if (!initialised)
        return;
    clockRestartPending = 1;
    clockRestartTime = ms;
    EmptyQueuesAndChannels();
    // A recording that plays ends with the clocks: the mission audio forgets it here, and nothing
    // would stop its stream afterwards.
    if (missionAudioPlayState == 1)
        gSampleManager.StopTrack(1);
    ClearMissionAudio();
    gSampleManager.StopChannel(kChannel2D);
    gSampleManager.SetEffectsFadeVolume(0);
    gSampleManager.SetMusicFadeVolume(0);
    CMusicManager::ForgetTracks();
}

void CAudioManager::RestartClocks(uint32_t ms)
{
    // Every processor clock gets the new time, so intervals measured from them start at zero
    // whether the game time jumped forwards or back.
    for (uint32_t& clock : processorClocks)
        clock = ms;
    // A script sound's next time from before a jump of the game time would hold it back for as
    // long as the jump was.
    for (uint32_t& next : scriptNextTimes)
        next = ms;
    // A script sound's next time from before a jump of the game time would hold it back for as
    // long as the jump was.

    RestartCommentClocks(ms);
    ClearMissionAudio();
    gSampleManager.StopChannel(kChannel2D);
}

// The requests themselves are left in place; a count of zero hides them. The order is filled with
// channelCount, which is past the last usable slot.
void CAudioManager::EmptyQueue(int32_t queue)
{
    queueCounts[queue] = 0;
    for (uint8_t& slot : queueOrder[queue])
        slot = channelCount;
}

// Unlike EmptyQueue this wipes the requests and the channel records too, so nothing is carried
// over by KeepReleasingSounds. It doesn't stop a channel; callers that need silence do that
// themselves.
void CAudioManager::EmptyQueuesAndChannels()
{
    for (int32_t queue = 0; queue < 2; ++queue) {
        for (SampleRequest& request : requestQueues[queue])
            request = SampleRequest();
        EmptyQueue(queue);
    }
    for (SampleRequest& record : channelRecords)
        record = SampleRequest();
}

// ---- entities ---------------------------------------------------------------------------------

bool CAudioManager::IsValidHandle(int32_t handle) const
{
    // The negative codes CreateEntity returns on failure are refused here as well, so a failed
    // handle can be passed on to the other methods and they do nothing.
    return initialised && handle >= 0 && handle < kAudioEntitySlots && entities[handle].inUse;
}

// Takes the first free slot and returns its index as the handle, or a negative code: -4 when not
// initialised, -2 without an owner, -1 for a bad type, -3 when all slots are taken.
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
        // Clears what the slot's last user left behind, such as queued events.
        entity = AudioEntity();
        entity.inUse = 1;
        entity.type = type;
        entity.owner = owner;
        // Cannot overflow as long as each used slot is listed exactly once, which DestroyEntity
        // keeps true by removing the slot again.
        activeList[activeCount++] = i;
        return i;
    }
    return -3;
}

// Frees the slot but not the owner. A script object must be released with ReleaseScriptObject
// first, or it is lost when the slot is reused.
void CAudioManager::DestroyEntity(int32_t handle)
{
    if (!IsValidHandle(handle))
        return;
    entities[handle].inUse = 0;
    entities[handle].active = 0;
    for (uint32_t i = 0; i < activeCount; ++i) {
        if (activeList[i] != handle)
            continue;
        // Closes the gap by shifting, so the remaining entities are still processed in the order
        // they were created.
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

// Keeps each entity's events sorted by urgency, a lower priority number being more urgent. A full
// list drops its least urgent event for a more urgent newcomer; otherwise the newcomer is dropped.
void CAudioManager::QueueEvent(int32_t handle, int32_t event, float parameter)
{
    if (!IsValidHandle(handle) || event < 0 || event >= kSoundEventCount)
        return;
    AudioEntity& entity = entities[handle];
    if (entity.type == AudioEntityScriptObject) {
        // A script object's event is a one-shot of this frame, not a queue.
        if (oneShotCount >= kMaxOneShots)
            return;
        // Slot 0 is overwritten each time, so a script object holds a single event, the latest.
        entity.events[0] = int16_t(event);
        entity.eventParameters[0] = parameter;
        entity.eventCount = 1;
        oneShots[oneShotCount++] = handle;
        return;
    }
    // Before the first queued event that is less urgent; ties keep their order of arrival.
    const uint8_t priority = GetSoundEventPriority(event);
    int32_t at = 0;
    // With queued priorities 1, 3, 3 a new event of priority 2 stops at place 1, and one of
    // priority 3 goes to the end at place 3.
    while (at < entity.eventCount && GetSoundEventPriority(entity.events[at]) <= priority)
        ++at;
    if (at == kEntityEventSlots)
        return;
    // In a full list the shift starts at the last slot, whose event is overwritten; otherwise it
    // starts one past the last event.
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

// Checks only the range and not whether the slot is in use, so the caller must know that the owner
// really is a script object, since it is cast and deleted. The owner is then cleared, which makes
// a second call harmless.
void CAudioManager::ReleaseScriptObject(int32_t handle)
{
    if (handle < 0 || handle >= kAudioEntitySlots)
        return;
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
    // Walks the slots and not activeList, because DestroyEntity shifts that list while the loop
    // runs.
    for (int32_t i = 0; i < kAudioEntitySlots; ++i) {
        AudioEntity& entity = entities[i];
        if (!entity.inUse || IsPermanentType(entity.type))
            continue;
        if (entity.type == AudioEntityScriptObject)
            ReleaseScriptObject(i);
        DestroyEntity(i);
    }
    // The one-shot lists hold handles of the script objects just destroyed, so they must be
    // forgotten together with them.
    oneShotCount = 0;
    lateOneShotCount = 0;
}

// A failed creation returns its negative code here too; activating such a handle does nothing.
int32_t CAudioManager::CreatePermanentEntity(int32_t type, void* owner)
{
    const int32_t handle = CreateEntity(type, owner);
    SetEntityActive(handle, true);
    return handle;
}

void CAudioManager::ProcessEntity(int32_t index)
{
    if (index < 0 || index >= kAudioEntitySlots || !entities[index].active)
        return;
    // Every request the processor queues carries this index, and AssignChannels uses it to
    // recognise the sound next frame and to refuse entities no longer in use.
    currentRequest.entity = index;
    const int32_t type = entities[index].type;
    switch (type) {
    case AudioEntityCollisions:
    case AudioEntityPoliceRadio:
        return;  // their entities only name the requests of their services
    case AudioEntityFrontEnd:
        currentRequest.reverb = 0;  // heard also while paused
        break;
    case AudioEntityGarages:
        if (pausedThisFrame)
            return;
        break;
    default:
        if (pausedThisFrame)
            return;
        currentRequest.reverb = 1;
        break;
    }
    if (type >= 0 && type < kAudioEntityTypeCount && processors[type])
        processors[type](*this, index);
}

// Returns the replaced processor so that a caller can put it back. Null comes back for a bad type
// and also where none was set; passing null switches the type off.
AudioEntityProcessor CAudioManager::SetProcessor(int32_t type, AudioEntityProcessor processor)
{
    if (type < 0 || type >= kAudioEntityTypeCount)
        return nullptr;
    AudioEntityProcessor old = processors[type];
    processors[type] = processor;
    return old;
}

// ---- requests ---------------------------------------------------------------------------------

void CAudioManager::QueueRequest()
{
    // Puts currentRequest into this frame's queue, which holds at most channelCount entries, as
    // more could not be heard anyway. The order array is sorted by rising key while the requests
    // stay in their slots, so only indices move.
    const SampleRequest& request = currentRequest;
    if (request.sampleId >= uint32_t(kSfxSampleCount))
        return;
    // A smaller key is more important, so loudness and a low priority number both help. Volume 100
    // at priority 5 gives 27 * 5 = 135, and volume 60 at priority 2 gives 67 * 2 = 134, which
    // narrowly wins. Full volume gives 0 whatever the priority.
    const uint32_t key = uint32_t(127 - std::min<uint32_t>(request.volume, 127)) * request.priority;
    SampleRequest* queue = requestQueues[queueIndex];
    uint8_t* order = queueOrder[queueIndex];
    uint8_t& count = queueCounts[queueIndex];
    uint8_t slot;
    int32_t filled;
    if (count < channelCount) {
        slot = count;
        filled = count;
        ++count;
    } else {
        // The least important queued request gives way only to a strictly more important one.
        slot = order[channelCount - 1];
        if (queue[slot].sortKey <= key)
            return;
        filled = channelCount - 1;
    }
    SampleRequest& queued = queue[slot];
    queued = request;
    // Remembered apart because the queued copy loses its flag below. Otherwise each carry-over by
    // KeepReleasingSounds would make a new set of echoes.
    bool echoes = queued.makeEchoes != 0;
    queued.finished = 0;
    if (queued.is2D) {
        queued.echoDelay = 0;
        echoes = false;
    }
    // A loop count of 0 means an endless loop, which gets no echoes.
    if (!reverbEnabled || queued.loopCount == 0) {
        queued.echoDelay = 0;
        echoes = false;
    }
    queued.makeEchoes = 0;
    if (!reverbEnabled)
        queued.reverb = 0;
    queued.sortKey = key;

    // Goes before the first larger key, so requests with equal keys stay in order of arrival.
    int32_t at = filled;
    for (int32_t i = 0; i < filled; ++i) {
        if (queue[order[i]].sortKey > key) {
            at = i;
            break;
        }
    }
    for (int32_t i = filled; i > at; --i)
        order[i] = order[i - 1];
    order[at] = slot;

    // Must come last: QueueEchoes rewrites currentRequest, which is the request being queued here.
    if (echoes)
        QueueEchoes();
}

// Makes up to one delayed, quieter copy for each probed direction and queues it. It works directly
// in currentRequest, so volume, distance, position and priority hold echo values afterwards and a
// processor has to set them again for its next sound.
void CAudioManager::QueueEchoes()
{
    SampleRequest& request = currentRequest;
    // An eighth plus a half, or about five eighths: 64 becomes 8 + 32 = 40. An echo that distance
    // brings down to a sixteenth of that, here 2, is not worth a channel.
    const uint8_t echoVolume = uint8_t((request.volume >> 3) + (request.volume >> 1));
    const uint8_t threshold = echoVolume >> 4;
    const uint32_t counter = request.counter;
    for (int32_t k = 0; k < kProbeDirections; ++k) {
        const float d = probeDistances[k];
        if (!(d > 0.0f && d < kProbeLength && d < request.maxDistance))
            continue;
        // A wall 20 units away gives 9 frames. Delays up to 5 would blur into the sound itself, so
        // walls nearer than about 12.4 units make no echo; below 50 units the delay stays at 24 or
        // less and fits its byte.
        const int32_t delay = int32_t(d * kEchoDelayPerUnit);
        if (delay <= 5)
            continue;
        request.echoDelay = uint8_t(delay);
        request.distance = d;
        request.emittingVolume = echoVolume;
        request.volume = ComputeVolume(echoVolume, request.maxDistance, d);
        if (request.volume <= threshold)
            continue;
        // Each direction gets its own counter, well above those of plain sounds, so that echoes
        // are told apart from the original and from each other.
        request.counter = counter + uint32_t(k + 1) * kEchoCounterStep;
        if (request.loopCount != 0)
            request.frequency -= uint32_t(std::abs(RandomSigned(int32_t(request.frequency >> 5))));
        // Each queued echo ranks 20 behind the one before it, so echoes give way first when the
        // queue is full.
        request.priority += 20;
        request.position = probeEnds[k];
        request.makeEchoes = 0;
        QueueRequest();
    }
}

// Carries over last frame's sounds that no one asked for again. Looping ones fade out, counted
// ones stay until their releaseFrames run out, and echoes still waiting for their delay pass
// through unchanged. It must run after the entities and services, or it couldn't tell which sounds
// were asked for.
void CAudioManager::KeepReleasingSounds()
{
    const int32_t previous = 1 - queueIndex;
    const SampleRequest* current = requestQueues[queueIndex];
    for (int32_t i = 0; i < queueCounts[previous]; ++i) {
        SampleRequest request = requestQueues[previous][queueOrder[previous][i]];
        if (request.finished)
            continue;
        bool askedAgain = false;
        for (int32_t j = 0; j < queueCounts[queueIndex] && !askedAgain; ++j)
            askedAgain = current[j].entity == request.entity && current[j].counter == request.counter;
        if (askedAgain)
            continue;
        if (request.counter < kEchoCounterStep || request.echoDelay == 0) {
            if (request.releaseFrames == 0)
                continue;
            if (request.loopCount == 0) {
                // A looping sound fades out over its release frames.
                if (request.releaseStep == 255)
                    request.releaseStep = uint8_t(std::max<uint32_t>(request.emittingVolume / request.releaseFrames, 1));
                // A volume of 60 with 4 release frames gives a step of 15: the sound is carried on
                // at 45, 30 and 15 and then dropped. A step of 255 means it has not been worked
                // out yet.
                if (request.emittingVolume <= request.releaseStep)
                    continue;
                request.emittingVolume = uint8_t(request.emittingVolume - request.releaseStep);
            }
            --request.releaseFrames;
            // A higher number is less important, so a sound left to die away slowly yields its
            // place to sounds still being asked for, up to priority 20.
            if (everyFifthFrame && request.priority < 20)
                ++request.priority;
            // A carried-over sound must play on; with the flag still set AssignChannels would
            // restart it every frame.
            request.retrigger = 0;
        }
        currentRequest = request;
        QueueRequest();
    }
}

void CAudioManager::StartChannel(int32_t channel, SampleRequest& request)
{
    SampleRequest& record = channelRecords[channel];
    // Turns the playing time into frames at 50 a second, so KeepReleasingSounds holds the sound
    // until it ends though it was asked for only once. 22050 samples played once at 22050 Hz give
    // 22050 / 441 + 1 = 51 frames.
    if (request.loopCount > 0) {
        const uint32_t perFrame = request.frequency / 50;
        // Below 50 Hz the division would be by zero; the request is left without a channel.
        if (perFrame == 0)
            return;
        request.releaseFrames = gSampleManager.GetSampleLength(request.sampleId) * request.loopCount / perFrame + 1;
    }
    CVector position;
    if (request.is2D) {
        // A 2D sound is placed on the listener's left-right axis: pan 63 is the centre, 0 lies at
        // x = -1000 and higher pans go to the right.
        float x = 0.0f;
        if (request.pan < 63)
            x = -float(63 - request.pan) * kPanUnit;
        else if (request.pan > 63)
            x = float(request.pan - 63) * kPanUnit;
        position = CVector(x, 0.0f, 0.0f);
        request.maxDistance = k2DMaxDistance;
    } else {
        position = ToListenerSpace(request.position);
    }
    // Copied only now so that the record includes the release frames and the maximum distance set
    // above.
    record = request;
    if (gSampleManager.BindChannel(channel, request.sampleId, request.bank)) {
        gSampleManager.SetChannelRate(channel, request.frequency);
        gSampleManager.SetChannelVolume3D(channel, request.emittingVolume);
        gSampleManager.SetChannelLoop(channel, request.loopStart, request.loopEnd);
        gSampleManager.SetChannelRepeats(channel, request.loopCount);
        gSampleManager.SetChannelReverb(channel, request.reverb != 0);
        gSampleManager.SetChannelPosition(channel, position.x, position.y, position.z);
        gSampleManager.SetChannelRange(channel, request.maxDistance, 0.25f * request.maxDistance);
        gSampleManager.StartChannel(channel);
    }
    // Also when binding failed: it takes no other channel and is not tried again this frame.
    record.assigned = request.assigned = 1;
    record.releaseStep = request.releaseStep = 255;
}

void CAudioManager::UpdateChannel(int32_t channel, SampleRequest& request)
{
    SampleRequest& record = channelRecords[channel];
    if (request.is2D) {
        // A 2D sound takes its new pitch and volume at once and keeps the place it was given by
        // StartChannel.
        record.frequency = request.frequency;
        record.emittingVolume = request.emittingVolume;
        gSampleManager.SetChannelRate(channel, request.frequency);
        gSampleManager.SetChannelVolume3D(channel, request.emittingVolume);
        gSampleManager.SetChannelReverb(channel, request.reverb != 0);
        return;
    }
    // Pitch and volume follow the request smoothly; the position and range at once.
    const uint32_t target = ComputeDoppler(request.frequency, record.distance, request.distance, request.dopplerFactor);
    uint32_t frequency = record.frequency;
    // Moving from 10000 Hz to 22000 Hz passes through 16000 Hz. On the way down the step is added
    // to the target and not taken from the current value first, as the unsigned subtraction could
    // wrap.
    if (target > frequency)
        frequency = std::min(target, frequency + kMaxFrequencySlew);
    else
        frequency = frequency > target + kMaxFrequencySlew ? frequency - kMaxFrequencySlew : target;
    if (frequency != record.frequency) {
        record.frequency = frequency;
        gSampleManager.SetChannelRate(channel, frequency);
    }
    int32_t volume = record.emittingVolume;
    // Limits the change to 10 a frame, so a drop from 100 to 60 takes four frames and doesn't
    // click.
    volume = std::clamp(int32_t(request.emittingVolume), volume - kMaxVolumeSlew, volume + kMaxVolumeSlew);
    if (volume != record.emittingVolume) {
        record.emittingVolume = uint8_t(volume);
        gSampleManager.SetChannelVolume3D(channel, uint32_t(volume));
    }
    const CVector position = ToListenerSpace(request.position);
    gSampleManager.SetChannelPosition(channel, position.x, position.y, position.z);
    gSampleManager.SetChannelRange(channel, request.maxDistance, 0.25f * request.maxDistance);
    gSampleManager.SetChannelReverb(channel, request.reverb != 0);
    // Stored after the Doppler step, which needs last frame's distance to see whether the source
    // comes nearer or moves away.
    record.distance = request.distance;
    record.position = request.position;
    record.maxDistance = request.maxDistance;
}

// Works in three passes: sounds that already play keep their channels, channels nobody asked for
// are stopped, and the rest of the queue is started on free channels in order of importance.
// Stopping has to come before starting, or new sounds would find no channel.
void CAudioManager::AssignChannels()
{
    SampleRequest* queue = requestQueues[queueIndex];
    const uint8_t* order = queueOrder[queueIndex];
    const int32_t count = queueCounts[queueIndex];
    for (int32_t c = 0; c < channelCount; ++c) {
        channelRecords[c].assigned = 0;
        queue[c].assigned = 0;
    }

    // Sounds that already play on a channel keep it.
    for (int32_t i = 0; i < count; ++i) {
        SampleRequest& request = queue[order[i]];
        if (request.sampleId >= kNoRequestSample)
            continue;
        for (int32_t c = 0; c < channelCount; ++c) {
            SampleRequest& record = channelRecords[c];
            if (record.assigned || record.entity != request.entity || record.counter != request.counter ||
                record.sampleId != request.sampleId)
                continue;
            // A sound that plays a set number of times is tested for its end on every other frame.
            if (request.loopCount > 0 && (frameCounter & 1) == (uint32_t(c) & 1) &&
                !gSampleManager.IsChannelPlaying(c)) {
                // The mark keeps the ended sound from being started again in the last pass and
                // from being carried over next frame. The emptied record frees the channel for
                // another sound.
                request.finished = 1;
                record = SampleRequest();
                record.finished = 1;
                continue;
            }
            request.assigned = record.assigned = 1;
            request.releaseStep = 255;
            if (request.retrigger) {
                // Started afresh: the old channel is stopped below and the sound starts again.
                request.assigned = record.assigned = 0;
                continue;
            }
            UpdateChannel(c, request);
            break;
        }
    }

    // Also catches the channels whose sound is to be retriggered, as their record was left
    // unassigned above.
    for (int32_t c = 0; c < channelCount; ++c) {
        if (channelRecords[c].sampleId != kNoRequestSample && !channelRecords[c].assigned) {
            gSampleManager.StopChannel(c);
            channelRecords[c] = SampleRequest();
        }
    }

    for (int32_t i = 0; i < count; ++i) {
        SampleRequest& request = queue[order[i]];
        // Sounds of a destroyed entity are not started, though one already on a channel may still
        // play out in the first pass.
        if (request.assigned || request.finished || request.sampleId >= kNoRequestSample || request.entity < 0 ||
            request.entity >= kAudioEntitySlots || !entities[request.entity].inUse)
            continue;
        // An echo waits here, one frame off its delay each time. When the delay reaches 0, the
        // single release frame lets KeepReleasingSounds carry it over once more, and it then
        // starts and gets its real release frames from StartChannel.
        if (request.counter >= kEchoCounterStep && request.loopCount > 0 && request.echoDelay != 0) {
            --request.echoDelay;
            request.releaseFrames = 1;  // carried over to the next frame
            continue;
        }
        for (int32_t c = 0; c < channelCount; ++c) {
            if (channelRecords[c].assigned || channelRecords[c].sampleId != kNoRequestSample)
                continue;
            StartChannel(c, request);
            break;
        }
    }
}

// ---- the shared steps of every processor ------------------------------------------------------

float CAudioManager::GetDistanceSquared(const CVector& position) const
{
    const CVector d = position - TheCamera.GetPosition();
    // Height counts for a fifth, so a source 50 units above the camera is treated as 10 units
    // away.
    const float z = 0.2f * d.z;
    return d.x * d.x + d.y * d.y + z * z;
}

// Puts off the square root until a processor needs it and takes it once for an entity. `done` must
// start as false for each new position, or the distance of the previous one stays in
// currentRequest.
void CAudioManager::CalculateDistance(bool& done, float squaredDistance)
{
    if (done)
        return;
    currentRequest.distance = std::sqrt(squaredDistance);
    done = true;
}

uint8_t CAudioManager::ComputeVolume(uint8_t volume, float maxDistance, float distance) const
{
    if (maxDistance <= 0.0f)
        return 0;
    if (distance < 0.2f * maxDistance)
        return volume;
    if (distance >= maxDistance)
        return 0;  // silent beyond the maximum
    // Full volume holds up to a fifth of the range, then falls with the square. For volume 100,
    // range 50 and distance 30, t is 20 / 40 = 0.5 and the result 25.
    const float t = (maxDistance - distance) / (maxDistance - 0.2f * maxDistance);
    return uint8_t(float(volume) * t * t);
}

// Leaves the volume alone except in the last quarter of the range, where it falls evenly to 0.
// With a range of 40 the fade starts at 30, and at 35 half the volume is left.
uint8_t CAudioManager::ComputeEdgeVolume(uint8_t volume, float maxDistance, float distance) const
{
    const float fade = 0.25f * maxDistance;
    const float start = maxDistance - fade;
    if (distance <= start)
        return volume;
    const float left = fade - (distance - start);
    if (left <= 0.0f || fade <= 0.0f)
        return 0;  // at or past the maximum
    return uint8_t(left * float(volume) / fade);
}

uint8_t CAudioManager::ComputePan(float distance, const CVector& offset) const
{
    if (distance <= 0.0f)
        return 63;  // at the listener: the centre
    // Measures the sideways part in 64ths of the distance. For distance 10 and x = 1 that is 6,
    // the table gives 22 and the pan is 41. The index is capped at 63, and the result stays within
    // 20 to 107.
    const int32_t index = std::min(std::abs(int32_t(offset.x / (distance * 0.015625f))), 63);
    if (offset.x <= 0.0f)
        return uint8_t(std::min(63 + kPanTable[index], 107));
    return uint8_t(std::max(63 - kPanTable[index], 20));
}

uint32_t CAudioManager::ComputeDoppler(uint32_t frequency, float oldDistance, float newDistance, float factor) const
{
    // After a camera cut the distance jumps without anything having moved, which would be heard as
    // a sudden change of pitch.
    if (TheCamera.jumpCut || factor == 0.0f || oldDistance == newDistance)
        return frequency;
    float v = (newDistance - oldDistance) / 50.0f * factor;
    if (std::fabs(v) >= speedOfSound)
        return frequency;
    // A growing distance gives a positive v and a lower pitch, a shrinking one a higher pitch; the
    // limit of 1.5 keeps fast changes from bending it too far.
    v = std::clamp(v, -1.5f, 1.5f);
    return uint32_t(float(frequency) * speedOfSound / (speedOfSound + v));
}

CVector CAudioManager::ToListenerSpace(const CVector& position) const
{
    const CMatrix& m = TheCamera.matrix;
    const CVector d = position - m.position;
    // The result has x to the camera's right, y ahead and z up, the axes StartChannel and
    // UpdateChannel hand to the sample manager.
    return CVector(DotProduct(d, m.right), DotProduct(d, m.forward), DotProduct(d, m.up));
}

// Returns a number strictly between -n and n. The sign isn't drawn separately: it flips whenever
// the drawn value is odd and otherwise stays as the last call left it.
int32_t CAudioManager::RandomSigned(int32_t n)
{
    if (n <= 0)
        return 0;
    // The running sum wraps as an unsigned number, so the index stays inside the table.
    const uint32_t value = randomTable[(uint32_t(n) + randomSum) % kAudioRandomValues] % uint32_t(n);
    // Moves the index for the next call; without it the same `n` would give the same number all
    // through a frame.
    randomSum += value;
    if (value & 1)
        randomNegative = uint8_t(!randomNegative);
    return randomNegative ? -int32_t(value) : int32_t(value);
}

void CAudioManager::RefreshRandomTable()
{
    for (uint32_t& value : randomTable)
        value = uint32_t(GetRandomNumber());
}

void CAudioManager::ProbeSurroundings()
{
    int32_t k;
    CVector offset;
    // One direction is cast in a frame to spread the cost, so each of the five distances is
    // renewed every eighth frame and three frames cast nothing.
    switch (frameCounter % 8) {
    case 0:
        k = 0, offset = CVector(0.0f, kProbeLength, 0.0f);
        break;
    case 7:
        k = 1, offset = CVector(0.0f, -kProbeLength, 0.0f);
        break;
    case 6:
        k = 2, offset = CVector(-kProbeLength, 0.0f, 0.0f);
        break;
    case 5:
        k = 3, offset = CVector(kProbeLength, 0.0f, 0.0f);
        break;
    case 4:
        k = 4, offset = CVector(0.0f, 0.0f, kProbeLength);
        break;
    default:
        return;
    }
    const CVector listener = TheCamera.GetPosition();
    const CVector end = listener + offset;
    // The end moves with the listener even when a wall is hit nearer. Echoes are placed at this
    // point, while their delay and volume come from the distance to the hit.
    probeEnds[k] = end;
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    float distance = kProbeLength;
    if (k < 4) {
        if (CWorld::CastLine(listener, end, hit, entity, true, false, false, true, false, false, false))
            distance = (hit.point - listener).Magnitude();
    } else if (CWorld::CastDown(listener, end.z, hit, entity, true, false, false, false, false, false, nullptr)) {
        // The ray goes up from the listener, so the difference in height is the distance to what
        // is overhead.
        distance = hit.point.z - listener.z;
    }
    probeDistances[k] = distance;
}

// ---- pass-throughs ----------------------------------------------------------------------------

int8_t CAudioManager::GetProviderCount() const
{
    // Without a running manager the queries answer with a neutral value (0, null or -1) and the
    // setters below do nothing, so menus may call them at any time.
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
    // Includes channelCount itself, the player's engine channel.
    for (int32_t channel = 0; channel <= channelCount; ++channel)
        gSampleManager.StopChannel(channel);
    EmptyQueuesAndChannels();
    const int32_t provider = gSampleManager.SelectProvider(index);
    // The new provider may offer another number of channels, so the size of the queues follows it.
    // The queues were emptied above, so no request refers to a slot beyond the new size.
    if (provider >= 0) {
        const int32_t count = gSampleManager.GetChannelCount();
        if (count >= 2)
            channelCount = uint8_t(std::min(count - 1, kRequestSlots));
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

void CAudioManager::NotePlayerEnteredVehicle()
{
    // Only raises a flag, and the entry is not remembered when the manager is not running.
    if (initialised)
        playerEnteredVehicle = 1;
}

void CAudioManager::NotePlayerLeftVehicle()
{}
