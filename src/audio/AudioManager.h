// CAudioManager: turns the audio entities the game registers and the sound events queued on them
// into sounds. Once a frame each active entity's processor reads its owner and its events and
// fills sample requests; at most 27 survive, kept by loudness and priority, and are matched to
// the sample manager's channels so that a sound asked for again keeps playing on its channel.
// Reached only through CGameAudio. One object, built at program start; main thread.
#pragma once

#include <cstdint>

#include "audio/AudioTypes.h"
#include "core/Vector.h"

class CAudioManager;
class CCar;
class CEntity;
class CPed;
class CTransmission;
class CVehicle;
struct CZone;

constexpr int32_t kAudioEntitySlots = 200;
constexpr int32_t kEntityEventSlots = 4;
constexpr int32_t kRequestSlots = 27;  // request channels a frame
constexpr int32_t kMaxOneShots = 40;
constexpr int32_t kProbeDirections = 5;
constexpr int32_t kAudioRandomValues = 5;
constexpr int32_t kProcessorClocks = 9;
constexpr uint32_t kNoRequestSample = 3033;
constexpr uint32_t kEchoCounterStep = 256;  // echoes add (k + 1) x 256 to their sound's counter

struct AudioEntity
{
    int32_t type = 0;       // AudioEntityType
    void* owner = nullptr;  // read by the processor; never owned
    uint8_t inUse = 0;
    uint8_t active = 0;  // processed each frame only when set
    int16_t events[kEntityEventSlots] = {kNoSoundEvent, kNoSoundEvent, kNoSoundEvent, kNoSoundEvent};
    float eventParameters[kEntityEventSlots] = {};
    uint8_t eventCount = 0;
};

// One sound asked for this frame, or the sound a channel plays.
struct SampleRequest
{
    int32_t entity = kNoAudioEntity;
    uint32_t counter = 0;  // which sound of the entity; echoes add (k + 1) x 256
    uint32_t sampleId = kNoRequestSample;
    uint8_t bank = 3;
    uint8_t is2D = 0;        // not positioned: placed by the pan
    uint32_t priority = 5;   // weight of the sort key; 0 is never displaced
    uint32_t frequency = 0;  // Hz
    uint8_t volume = 0;      // 0..127 at the listener (sorts)
    float distance = 0.0f;
    uint32_t loopCount = 1;  // 1 once, 0 for ever, n times
    uint32_t loopStart = 0;
    int32_t loopEnd = -1;
    uint8_t emittingVolume = 0;  // given to the channel
    float dopplerFactor = 0.0f;  // 0: no pitch shift by motion
    float maxDistance = 200.0f;
    uint8_t retrigger = 0;  // a fresh trigger restarts the same sound still playing
    CVector position;
    uint8_t reverb = 0;     // the channel follows the room's reverb
    uint8_t echoDelay = 0;  // frames before an echo starts
    uint8_t makeEchoes = 0;
    uint8_t pan = 63;            // 2D only
    uint32_t releaseFrames = 0;  // frames the sound goes on after its last request
    uint8_t assigned = 0;
    uint8_t finished = 0;
    uint32_t sortKey = 0;       // (127 - volume) x priority, smaller is more important
    uint8_t releaseStep = 255;  // volume lost per release frame; 255 = not yet worked out
};

// The police radio's records: a crime waiting to be spoken, and a zone's district phrase.
struct PoliceCrimeReport
{
    int32_t type = 0;  // 0 a free slot; 1..16 as the wanted level numbers the crimes
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint16_t age = 0;  // frames
};

struct PoliceZoneSample
{
    char label[8] = {};  // a zone name, compared as 8 bytes
    int32_t sample = 0;  // the district's phrase
    uint8_t unused[4] = {};
};

// The police radio's streamed track (mission recordings spoken over the radio).
struct PoliceRadioTrack
{
    int32_t track = 3032;  // 3032 none
    uint8_t state = 0;     // 0 requested, 1 playing, 2 done
};

// One contact between two entities as the physics reported it this frame, or (in the continuing
// table) a contact of earlier frames, known by its entities and surfaces.
struct CollisionRecord
{
    CEntity* entityA = nullptr;  // never dereferenced by the continuing table: only compared
    CEntity* entityB = nullptr;
    uint8_t surfaceA = 0;
    uint8_t surfaceB = 0;
    float impulse = 0.0f;
    float squaredSpeed = 0.0f;     // the larger of the reporter's squared move and turn speeds
    CVector position;              // where the sound plays
    float squaredDistance = 0.0f;  // from the listener, heights counting one fifth
    uint32_t frames = 0;           // frames the contact has gone on
};

constexpr int32_t kCollisionSlots = 10;

// The nearest contacts of this frame: slots by ascending squared distance in the order
// (kCollisionSlots marks an empty place), and the incoming report.
struct CollisionList
{
    CollisionRecord records[kCollisionSlots];
    uint8_t order[kCollisionSlots] = {kCollisionSlots, kCollisionSlots, kCollisionSlots, kCollisionSlots,
                                      kCollisionSlots, kCollisionSlots, kCollisionSlots, kCollisionSlots,
                                      kCollisionSlots, kCollisionSlots};
    uint8_t count = 0;
    CollisionRecord scratch;
};

// The mission recordings: no track, and the first of the mission speech tracks.
constexpr int32_t kNoMissionAudio = 3033;
constexpr int32_t kFirstMissionAudioTrack = 95;
constexpr int32_t kMissionAudioNames = 101;

constexpr int32_t kPoliceRingSize = 60;
constexpr int32_t kPoliceCrimeReports = 10;
constexpr int32_t kPoliceZoneSamples = 36;
constexpr int32_t kPoliceCrimeTypes = 17;  // next times of types 0..16
constexpr int32_t kPolicePause = 3032;     // the no-sample marker; in the ring a pause
constexpr int32_t kCarColourPhraseRows = 95;

// The peds' spoken comments: a comment waits in the queue of the frame, and each frame only the
// loudest is loaded and played; the others wait at most kCommentFrames frames behind louder ones.
struct PedCommentRecord
{
    int32_t sampleId = int32_t(kNoRequestSample);
    int32_t entity = kNoAudioEntity;
    CVector position;
    float distance = 0.0f;
    uint8_t volume = 0;     // 0..127 at the listener
    int8_t framesLeft = 0;  // kCommentFrames when queued, -1 once played
};

constexpr int32_t kCommentQueueSlots = 20;
constexpr int8_t kCommentFrames = 10;

// Two buffers: comments come into the active one; once a frame its loudest plays and the rest
// move to the other, which becomes the active one.
struct PedCommentQueue
{
    PedCommentRecord records[2][kCommentQueueSlots];
    uint8_t order[2][kCommentQueueSlots] = {};  // slots, loudest first; kCommentQueueSlots = empty
    uint8_t counts[2] = {};
    uint8_t activeBuffer = 0;
};

// What the ped processor and the speech share for one speaker this frame. A vehicle's or a
// script object's speech has no ped.
struct PedSoundParams
{
    CPed* ped = nullptr;
    int32_t entity = kNoAudioEntity;  // the speaker's audio entity
    CVector position;
    float squaredDistance = 0.0f;  // from the listener, heights counting one fifth
    bool distanceDone = false;     // `distance` is worked out (once a run)
    float distance = 0.0f;
};

// A one-shot of a ped's event: its sample, its frequency (`frequency` Hz, 0 for the sample's own
// rate, spread by a random value below `spread`, or below the frequency / `rateDivisor`), its
// volume (`volume` + a random value below `volumeSpread`), priority, range and Doppler factor, and
// whether it echoes or is a shot (echoes, or with reverb off and close by a stereo pair).
struct PedEventSound
{
    enum Kind : uint8_t
    {
        kPlain,
        kEchoes,
        kShot,
    };
    int32_t event;
    uint32_t sample;
    uint32_t frequency;
    uint32_t rateDivisor;
    uint32_t spread;
    uint8_t volume;
    uint8_t volumeSpread;
    uint32_t priority;
    float range;
    float doppler;
    Kind kind;
};

// A sound of a world system or of a script object, as the standard emission step queues it: its
// sample, counter, frequency (Hz), emitting volume, maximum distance (also the distance it is heard
// within), priority, whether it loops the bank's loop block for ever (else it plays once over the
// whole sample, retriggered), its Doppler factor, release frames, echoes and reverb.
struct EmittedSound
{
    uint32_t sample = kNoRequestSample;
    uint32_t counter = 0;
    uint32_t frequency = 0;
    uint8_t emitting = 0;
    float maxDistance = 0.0f;
    uint32_t priority = 0;
    bool looped = false;
    float doppler = 0.0f;
    uint32_t releaseFrames = 0;
    bool echoes = false;
    bool reverb = true;
};

// A sound that loops the sample's loop block for ever, and one played once over the whole sample.
inline EmittedSound LoopedSound(uint32_t sample, uint32_t counter, uint32_t frequency, uint8_t emitting,
                                float maxDistance, uint32_t priority, float doppler, uint32_t releaseFrames)
{
    EmittedSound sound;
    sound.sample = sample;
    sound.counter = counter;
    sound.frequency = frequency;
    sound.emitting = emitting;
    sound.maxDistance = maxDistance;
    sound.priority = priority;
    sound.looped = true;
    sound.doppler = doppler;
    sound.releaseFrames = releaseFrames;
    return sound;
}

inline EmittedSound OnceSound(uint32_t sample, uint32_t counter, uint32_t frequency, uint8_t emitting,
                              float maxDistance, uint32_t priority, float doppler, bool echoes)
{
    EmittedSound sound = LoopedSound(sample, counter, frequency, emitting, maxDistance, priority, doppler, 0);
    sound.looped = false;
    sound.echoes = echoes;
    return sound;
}

// What the vehicle processor works out of a vehicle once a run: where it is heard from (the
// vehicle's audio entity at its position, the distance worked out at the first sound in range),
// the vehicle and its gearbox (null without a handling record), its row of the vehicle sound
// table (the model id - 90; -1 for a model outside the table) and its speed along its forward axis
// (a vehicle moved without physics: the speed its route gives it).
struct VehicleSoundParams
{
    PedSoundParams source;
    CVehicle* vehicle = nullptr;
    const CTransmission* transmission = nullptr;
    int32_t vehicleIndex = -1;
    float speed = 0.0f;
};

// A row of the vehicle sound table: the AI engines' driving loop, the engine type (the idle loop
// 293 + type, the player's driving loop 283 + type and acceleration set 345 + 3 x (type - 1)), the
// horn's and the siren's sample and pitch, and which door samples the model's doors make.
struct VehicleSoundEntry
{
    int32_t engineSample;
    int32_t engineType;
    int32_t hornSample;
    int32_t hornFrequency;
    int32_t sirenSample;
    int32_t sirenFrequency;
    int32_t doorKind;
};

constexpr int32_t kFirstSoundVehicleModel = 90;
constexpr int32_t kVehicleSoundModels = 70;  // models 90..159
extern const VehicleSoundEntry VehicleSoundTable[kVehicleSoundModels];

// The player's engine, played on channel N: the throttle and flags it saw last frame, the step of
// the gear changes heard, whether the next hard throttle starts the steps anew, and the frames the
// top gear has been held (0 while not in it).
struct PlayerEngineState
{
    int16_t previousAccelerator = 0;
    uint8_t gearStep = 1;
    uint8_t restart = 1;
    uint32_t topGearCounter = 0;
    uint8_t previousHandbrake = 0;
    uint8_t previousWheelspin = 0;
};

// The script sounds that come at their own times: the extras of loops and the timed one-shots,
// each kind with a running counter and the game time of its next sound.
constexpr int32_t kScriptSoundKinds = 11;

// The phrase selectors: the player's, the two generic voices, the special characters' and one
// for each row of ped models.
constexpr int32_t kPhraseSelectorCount = 70;
constexpr uint32_t kFirstSpeechSample = 459;  // speech samples 459..3031 are read on demand
constexpr uint32_t kLastSpeechSample = 3031;

// A processor of one kind of audio entity: reads the entity's owner and its events and queues
// requests through the manager's current request.
using AudioEntityProcessor = void (*)(CAudioManager& manager, int32_t entity);

class CAudioManager
{
public:
    CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // ---- lifetime -----------------------------------------------------------------------------
    // Starts the sample manager; sound stays off when it cannot start or gives fewer than two
    // channels. Nothing when already initialised.
    void Initialise();
    // Ends the entities, queues and channels and stops the sample manager; the reverb setting
    // goes back to on, as at program start (the set-up applies the menu's setting afterwards).
    void Terminate();
    void RunFrame();
    // Stops what plays and restarts the audio clocks at `ms` in the next frame.
    void RestartClocksAt(uint32_t ms);
    bool IsInitialised() const { return initialised != 0; }

    // ---- entities -----------------------------------------------------------------------------
    // -4 not initialised, -2 no owner, -1 a type outside 0..13, -3 no free slot; else the lowest
    // free slot.
    int32_t CreateEntity(int32_t type, void* owner);
    void DestroyEntity(int32_t handle);
    void SetEntityActive(int32_t handle, bool active);
    // Events 0..165 only.
    void QueueEvent(int32_t handle, int32_t event, float parameter);
    void DestroyNonPermanentEntities();

    // ---- pass-throughs to the sample manager --------------------------------------------------
    int8_t GetProviderCount() const;
    const char* GetProviderName(int32_t index) const;
    int8_t GetCurrentProvider() const;
    // Stops every channel and empties the queues, then switches; the provider in use or -1.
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

    // ---- the shared steps of every processor --------------------------------------------------
    // Squared distance from the listener, height differences counting one fifth.
    float GetDistanceSquared(const CVector& position) const;
    // The first call of a processor run stores the distance in the current request.
    void CalculateDistance(bool& done, float squaredDistance);
    // The loudness at the listener: full near, falling with the square towards the maximum.
    uint8_t ComputeVolume(uint8_t volume, float maxDistance, float distance) const;
    // The emitting volume faded over the last quarter of the maximum distance (0 past it).
    uint8_t ComputeEdgeVolume(uint8_t volume, float maxDistance, float distance) const;
    // 0..127 (63 centre) of an offset in listener space at a distance; the centre at distance 0.
    uint8_t ComputePan(float distance, const CVector& offset) const;
    // The frequency shifted by the change of distance since the last frame.
    uint32_t ComputeDoppler(uint32_t frequency, float oldDistance, float newDistance, float factor) const;
    // The offset from the camera along the camera's axes.
    CVector ToListenerSpace(const CVector& position) const;
    // A value -(n - 1)..(n - 1) from the frame's random table; 0 for n of 0 or less.
    int32_t RandomSigned(int32_t n);
    // Queues the current request (dropped when it is not among the frame's most important).
    void QueueRequest();
    void QueueEchoes();
    void ProbeSurroundings();
    void KeepReleasingSounds();
    void AssignChannels();
    // Five new values from the game's generator, at the start of every frame.
    void RefreshRandomTable();
    void ProcessEntity(int32_t index);
    // The processor of an entity type (tests put their own in place); returns the one replaced.
    AudioEntityProcessor SetProcessor(int32_t type, AudioEntityProcessor processor);

    // ---- the processors' entry points ---------------------------------------------------------
    void ReportCollision(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB, float impulse,
                         float squaredSpeed);
    void ReportCrime(int32_t crimeType, const CVector& position);
    void ReportSuspectLastSeen(float x, float y, float z);
    void NotePlayerEnteredVehicle();
    void NotePlayerLeftVehicle();

    // ---- ped sounds and speech ----------------------------------------------------------------
    // A spoken comment event of a ped, or without a ped: 107 and 134 for a vehicle, 136..138 for a
    // script object. A line heard goes into the comment queue.
    void ProcessPedSpeech(PedSoundParams& params, int32_t event);
    // The sample of a selector for an event: kNoRequestSample when it has none.
    uint32_t ChooseCommentSample(const CPed& ped, int32_t event, int32_t entity);
    // first + a random value (by the entity index & 3) mod count; the last sample returned is
    // never given twice in a row unless the run has one sample. The result becomes the last.
    uint32_t PickPhrase(uint32_t& last, uint32_t first, uint32_t count, int32_t entity) const;
    // Into the active buffer: a full one gives up its quietest for a record at least as loud. A
    // sample outside the speech samples is refused (traced).
    void AddComment(const PedCommentRecord& record);
    // Once a frame (not while paused): the loudest comment is loaded when it has to be and
    // played; the others wait one frame less.
    void ServiceComments();

    // ---- script sounds ------------------------------------------------------------------------
    // The script object's entity plays the sound once this frame: one of the 40 one-shots of the
    // frame, or, with the list full or a sound outside the events, an entity freed with the
    // one-shots at the frame's end all the same.
    void PlayScriptOneShot(int32_t handle, int32_t sound);

    // ---- the police radio ---------------------------------------------------------------------
    // One frame of the tuning noise (also the car radio's between stations).
    void PlayRadioTuningNoise();
    // Unless the police radio's track plays, the track becomes the requested one.
    void SetPoliceRadioTrack(int32_t track);
    // 0 requested, 1 playing, 2 done.
    uint8_t GetPoliceRadioTrackState() const { return policeTrack.state; }
    // Stops the radio's channel and empties the ring and the reports.
    void StopPoliceRadio();
    void ServicePoliceRadio();
    // The 36 zone labels with their district phrases; an empty ring and no reports; the channel
    // without reverb; every crime type may be reported from now on.
    void InitialisePoliceRadioZones();
    // Pushes a phrase; a full ring drops it.
    void PushPolicePhrase(int32_t sample);

    // ---- mission audio ------------------------------------------------------------------------
    // The twelve recordings spoken over the police radio instead of stream 1.
    static bool IsPoliceRadioMissionTrack(int32_t track);
    // The track of a mission script's name (compared without case), kNoMissionAudio when none.
    int32_t FindMissionAudioSample(const char* name) const;
    // A name not in the table leaves the current recording alone.
    void LoadMissionAudio(const char* name);
    uint8_t GetMissionAudioState() const;
    void SetMissionAudioPosition(float x, float y, float z);
    void PlayMissionAudio();
    bool IsMissionAudioDone();
    void ClearMissionAudio();

    // ---- state --------------------------------------------------------------------------------
    uint8_t initialised = 0;
    uint8_t everyFifthFrame = 0;
    uint8_t channelCount = kRequestSlots;  // N: request channels 0..N-1; channel N is the player's engine
    uint8_t reverbEnabled = 1;
    float speedOfSound = 6.86f;  // units a frame
    uint8_t clockRestartPending = 0;
    uint32_t clockRestartTime = 0;
    SampleRequest currentRequest;  // filled by a processor, then QueueRequest
    uint8_t queueIndex = 0;        // the queue filled this frame; the other is last frame's
    SampleRequest requestQueues[2][kRequestSlots];
    uint8_t queueOrder[2][kRequestSlots] = {};  // slots by ascending sort key
    uint8_t queueCounts[2] = {};
    SampleRequest channelRecords[kRequestSlots];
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
    int32_t missionAudioTrack = kNoMissionAudio;
    uint8_t missionAudioLoadState = 0;     // 0 load requested, 1 opened (ready)
    uint8_t missionAudioPlayState = 0;     // 0 not started, 1 playing, 2 done
    uint8_t missionAudioStarted = 0;       // seen playing, or its start wait ran out
    uint32_t missionAudioFrameBudget = 0;  // police-radio recordings: frames before giving up
    uint8_t missionAudioPlayRequested = 0;
    uint8_t missionAudioWait = 0;        // frames the start (or the radio) is waited for
    uint32_t missionAudioDoneCalls = 1;  // counts the calls made while not initialised
    // Collision sounds: this frame's nearest contacts, the contacts that go on, and the impacts'
    // running counter (28..254).
    CollisionList collisions;
    CollisionRecord continuingCollisions[kCollisionSlots];
    uint16_t collisionCounter = 28;
    // The police radio.
    int32_t phraseRing[kPoliceRingSize] = {};
    uint8_t ringCount = 0;
    uint8_t ringWriteIndex = 0;
    uint8_t ringReadIndex = 0;
    PoliceCrimeReport crimeReports[kPoliceCrimeReports];
    PoliceZoneSample zoneSamples[kPoliceZoneSamples];
    uint32_t crimeNextTimes[kPoliceCrimeTypes] = {};  // frame counter before which a type is ignored
    uint32_t policeWait = 0;                          // frames the channel stays quiet
    uint8_t policeStaticOn = 0;                       // between a message's bursts of static
    uint8_t policeStreamState = 0;                    // 0 idle, 1 seen playing, 2 done
    uint32_t policeChannelRate = 5500;
    uint32_t policeChatterTimer = 300;  // frames to the next chatter while the player is wanted
    uint8_t policeLastSeenPass = 0;     // lets one phrase of a last-seen message through
    PoliceRadioTrack policeTrack;
    uint32_t randomTable[kAudioRandomValues] = {};
    uint32_t randomSum = 0;                           // RandomSigned's running sum, wrapping
    uint8_t randomNegative = 0;                       // RandomSigned's sign
    uint32_t processorClocks[kProcessorClocks] = {};  // the processors' timed sounds restart here
    uint8_t playerEnteredVehicle = 0;                 // the player became a driver; the engine sound starts anew
    // The vehicle sounds: the player's engine; the airliner's flutter (percent, 0..59) and the
    // frames before it is drawn again; the in-turn counters of the vehicle events 13 (82..85), 22
    // (41..46) and 47 (53..58) and the sample of event 145 that plays next; the twin engine's level.
    PlayerEngineState playerEngine;
    uint8_t airlinerFlutter = 0;
    uint8_t airlinerFlutterFrames = 0;
    uint8_t joltCounter = 82;
    uint8_t sprayCounter = 41;
    uint8_t heliShotCounter = 53;
    uint8_t pedHitSample = 0;
    uint8_t twinEngineLevel = 0;
    uint8_t outsideTableTraced = 0;  // a model outside the sound table is traced once
    uint8_t framesPerSecond = 50;
    uint8_t pausedThisFrame = 0;
    uint8_t pausedLastFrame = 0;
    uint32_t frameCounter = 0;
    // The peds' speech: the comment queue, each phrase selector's last sample, and the running
    // counter of the peds' one-shot sounds (21..60).
    PedCommentQueue comments;
    uint32_t phraseLast[kPhraseSelectorCount] = {};
    uint32_t pedSoundCounter = 21;
    // The world systems' sounds: the front end's running counter and the frame counts its limited
    // sounds and event 148 wait beyond, the thunder's counter (0..3) and the garages' (32..255).
    uint8_t frontEndCounter = 0;
    uint32_t frontEndLimit = 0;
    uint32_t frontEnd148Limit = 0;
    uint8_t thunderCounter = 0;
    uint8_t garageCounter = 32;
    // Script sounds: the one-shots' running counter; each timed kind's running counter and the
    // game time of its next sound; the one-shots of this frame that found no place in the one-shot
    // list, freed with the list at the frame's end.
    uint8_t scriptOneShotCounter = 0;
    uint8_t scriptKindCounters[kScriptSoundKinds] = {};
    uint32_t scriptNextTimes[kScriptSoundKinds] = {};
    int32_t lateOneShots[kAudioEntitySlots] = {};
    int32_t lateOneShotCount = 0;

private:
    bool IsValidHandle(int32_t handle) const;
    int32_t CreatePermanentEntity(int32_t type, void* owner);
    void ReleaseScriptObject(int32_t handle);
    void RestartClocks(uint32_t ms);
    void ServiceEffects();
    void EmptyQueue(int32_t queue);
    void EmptyQueuesAndChannels();
    void StartChannel(int32_t channel, SampleRequest& request);
    void UpdateChannel(int32_t channel, SampleRequest& request);

    // ---- processors and services of the other audio parts -------------------------------------
    void ProcessPhysical(int32_t entity);
    void ProcessVehicle(int32_t entity);
    // ---- vehicle sounds -----------------------------------------------------------------------
    void ClearVehicleSounds();
    void UpdateEngineRevs(CCar& car);
    bool PlayRoadNoise(VehicleSoundParams& params);
    void PlayWetRoad(VehicleSoundParams& params);
    void PlayTransmissionWhine(VehicleSoundParams& params);
    void PlaySkids(VehicleSoundParams& params);
    bool PlayToyCarMotor(VehicleSoundParams& params);
    void PlayEngine(VehicleSoundParams& params);
    void PlayAiEngine(VehicleSoundParams& params);
    void PlayPlayerEngine(VehicleSoundParams& params);
    // A loop (or, not looped, a one-shot) of the player's engine through the request queue.
    void PlayVehicleLoop(VehicleSoundParams& params, uint32_t sample, uint32_t counter, uint32_t frequency,
                         uint8_t volume, bool looped);
    void PlayTwinEngine(VehicleSoundParams& params);
    void PlayBoatSounds(VehicleSoundParams& params);
    void PlayTrainSounds(VehicleSoundParams& params);
    void PlayHelicopterSounds(VehicleSoundParams& params);
    void PlayPlaneSounds(VehicleSoundParams& params);
    void PlayAirliner(VehicleSoundParams& params);
    void PlayRainOnRoof(VehicleSoundParams& params);
    // ---- vehicle events, horn, siren and mechanical sounds ------------------------------------
    void PlayHorn(VehicleSoundParams& params);
    void PlaySiren(VehicleSoundParams& params);
    void PlayReverseBeeper(VehicleSoundParams& params);
    void PlayAirBrakes(VehicleSoundParams& params);
    void PlayEngineDamage(VehicleSoundParams& params);
    void PlayBombTick(VehicleSoundParams& params);
    void PlaySwingingDoors(VehicleSoundParams& params);
    void PlayVehicleEvent(VehicleSoundParams& params, int32_t event, float parameter);
    void ProcessPed(int32_t entity);
    void ProcessExplosions(int32_t entity);
    void ProcessFires(int32_t entity);
    void ProcessWeather(int32_t entity);
    void ProcessCrane(int32_t entity);
    void ProcessScriptObject(int32_t entity);
    void ProcessLiftBridge(int32_t entity);
    void ProcessFrontEnd(int32_t entity);
    void ProcessProjectiles(int32_t entity);
    void ProcessGarages(int32_t entity);
    void ProcessParticleEmitter(int32_t entity);
    void ProcessWaterCannons(int32_t entity);
    // Whether a sound of the emitting volume and maximum distance is heard from the source (the
    // source's distance worked out on the way).
    bool IsHeard(PedSoundParams& source, uint8_t emitting, float maxDistance);
    // The standard emission step at the source: false when it is out of range or not heard.
    bool EmitSound(PedSoundParams& source, const EmittedSound& sound);
    // A 2D sound: not positioned, placed by the pan, without reverb or echoes.
    void Emit2DSound(uint32_t sample, uint32_t counter, uint32_t frequency, uint8_t volume, uint32_t priority,
                     uint8_t pan, bool looped, uint32_t releaseFrames);
    void PlayFrontEndEvent(int32_t event, float parameter);
    void PlayScriptOneShotSound(PedSoundParams& source, int32_t sound);
    void PlayScriptLoop(PedSoundParams& source, int32_t sound);
    // The kind's one-shot when its time has come; once it was queued, its next time is the game
    // time + base + a random value below span.
    void PlayScriptExtra(PedSoundParams& source, int32_t kind, EmittedSound sound, uint32_t base, uint32_t span);
    void PlayScriptTimedSound(PedSoundParams& source, int32_t sound);
    void FreeScriptOneShots();
    void ServiceCollisions();
    void ProcessMissionAudio();
    void EndMissionAudio();
    void ClearCollisions();
    // ---- ped sounds ---------------------------------------------------------------------------
    void ClearPedSpeech();
    void RestartCommentClocks(uint32_t ms);
    void ProcessPedEvent(PedSoundParams& params, int32_t event);
    void ProcessModel33Loop(PedSoundParams& params);
    void PlayFootstep(PedSoundParams& params, int32_t event);
    void PlayWeaponFire(PedSoundParams& params);
    void PlayReload(PedSoundParams& params);
    // The event's one-shot of the sample; a counter of 0 takes the running counter's next.
    void PlayEventSound(PedSoundParams& params, const PedEventSound& sound, uint32_t sample, uint32_t counter);
    // The audible test and the distance: false when the sound is out of range.
    bool PedSoundInRange(PedSoundParams& params, float maxDistance);
    // A one-shot of the ped at its position (retrigger, reverb, bank 0) into the current request;
    // false when it is not heard.
    bool MakePedSound(PedSoundParams& params, uint32_t sample, uint32_t counter, uint32_t frequency, uint8_t emitting,
                      float maxDistance, uint32_t priority);
    // The current request loops the sample's loop block, keeps playing while asked for, and
    // shifts its pitch by its motion (factor 4).
    void LoopCurrentRequest();
    // A shot: with echoes, or with reverb off and close by as a stereo pair.
    void QueueShot(PedSoundParams& params, uint32_t secondCounter);
    uint32_t NextPedSoundCounter();
    uint32_t PedRandom(int32_t index) const { return randomTable[uint32_t(index) % kAudioRandomValues]; }
    // One side's impact (the record's A side when `sideA`) and a contact's scrape.
    void PlayImpact(const CollisionRecord& record, bool sideA, int32_t variantPick);
    void PlayScrape(const CollisionRecord& record, int32_t counter);
    // What the contact's sounds share: the collision entity's 3D sound at the contact.
    SampleRequest ContactSound(const CollisionRecord& record, uint32_t sample, uint32_t frequency, uint8_t volume,
                               uint8_t emitting) const;

    // ---- the police radio's messages ----------------------------------------------------------
    void ResetPoliceRadio();
    uint32_t PoliceRandom();
    int32_t StaticBurst();
    bool BuildCrimeMessage();
    void BuildChatterMessage();
    void AgeCrimeReports();
    // The zone sample record of the radio zone at the point, and the zone; null when none.
    const PoliceZoneSample* FindPoliceZone(const CVector& point, const CZone*& zone) const;
    void PushDirections(const CVector& point, const CZone& zone, int32_t district);
    void PlayPoliceRadioChannel(int32_t wantedLevel);
    int32_t PoliceWantedLevel() const;
    uint8_t policeRandomIndex = 0;

    AudioEntityProcessor processors[kAudioEntityTypeCount] = {};
};

extern CAudioManager gAudioManager;
