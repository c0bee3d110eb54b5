// The audio manager's processors of the world's systems: explosions, fires, weather, cranes, the
// lift bridge, the front end, projectiles, garages, particle emitters and water cannons. Each reads
// its owner's records directly and queues their sounds through the standard emission step. The
// vehicles' engines, the peds' sounds and speech, the script sounds, the police radio, the mission
// audio and the collision sounds have files of their own.
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "gameplay/Cranes.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/Garage.h"
#include "gameplay/Garages.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/WeaponInfo.h"
#include "render/ParticleEmitter.h"
#include "render/Weather.h"
#include "world/Building.h"
#include "world/CullZoneSet.h"
#include "world/Entity.h"
#include "world/LiftBridge.h"

namespace {

// ---- explosions -----------------------------------------------------------------------------------

struct ExplosionSound
{
    uint32_t sample;
    uint32_t frequency;  // + a random spread below `spread`
    int32_t spread;
    float distance;      // maximum and audible
};

// Fills `sound` and returns true for the listed types. Any other type returns false with `sound`
// unset, so the caller must not read it then.
bool ExplosionSoundOf(int32_t type, ExplosionSound& sound)
{
    switch (type) {
    case EXPLOSION_GRENADE:
    case EXPLOSION_ROCKET:
    case EXPLOSION_BARREL:
    case EXPLOSION_TANK_GRENADE:
        sound = {65, 38000, 2000, 400.0f};
        return true;
    case EXPLOSION_MOLOTOV:
        sound = {66, 19000, 1000, 200.0f};
        return true;
    case EXPLOSION_CAR:
    case EXPLOSION_CAR_QUICK:
    case EXPLOSION_HELI:
        sound = {456, 38000, 2000, 400.0f};
        return true;
    case EXPLOSION_MINE:
    case EXPLOSION_HELI_BOMB:
        sound = {79, 12347, 1000, 300.0f};
        return true;
    default:
        return false;
    }
}

// ---- the front end -----------------------------------------------------------------------------

enum class FrontEndLimit : uint8_t
{
    None,
    Shared,  // one in six frames, shared by every limited sound
    Own,     // event 148's own
};

// One row covers a run of consecutive event ids that share a sample, a layout and a limit.
// PlayFrontEndEvent searches the rows in order and takes the first match.
struct FrontEndSound
{
    int16_t first;  // the events first..last
    int16_t last;
    uint32_t sample;
    bool stereo;  // the sample and the next one, panned apart
    FrontEndLimit limit;
};

// The rows are not sorted by event, but no two ranges overlap, so their order does not change the
// result. A new row has to keep that true, because only the first match plays. Ids in the gaps,
// such as 55, 56 and 64, have no row and stay silent.
constexpr FrontEndSound kFrontEndSounds[] = {
    {53, 53, 330, false, FrontEndLimit::None},
    {54, 54, 329, false, FrontEndLimit::None},
    {57, 58, 165, true, FrontEndLimit::None},
    {60, 60, 165, true, FrontEndLimit::None},
    {59, 59, 161, true, FrontEndLimit::Shared},
    {61, 63, 161, true, FrontEndLimit::Shared},
    {65, 67, 161, true, FrontEndLimit::Shared},
    {73, 73, 161, true, FrontEndLimit::Shared},
    {75, 77, 161, true, FrontEndLimit::Shared},
    {94, 95, 161, true, FrontEndLimit::Shared},
    {71, 72, 159, true, FrontEndLimit::Shared},
    {74, 74, 165, true, FrontEndLimit::Shared},
    {78, 83, 163, true, FrontEndLimit::Shared},
    {96, 96, 458, false, FrontEndLimit::None},
    {139, 141, 336, false, FrontEndLimit::None},
    {147, 147, 336, false, FrontEndLimit::None},
    {142, 142, 337, false, FrontEndLimit::None},
    {148, 148, 337, false, FrontEndLimit::Own},
    {149, 149, 338, true, FrontEndLimit::None},
    {150, 150, 372, true, FrontEndLimit::None},
    {151, 151, 374, true, FrontEndLimit::None},
    {152, 152, 376, true, FrontEndLimit::None},
    {153, 153, 378, true, FrontEndLimit::None},
    {154, 154, 380, true, FrontEndLimit::None},
    {155, 155, 382, false, FrontEndLimit::None},
    {156, 156, 383, false, FrontEndLimit::None},  // + a random 0..2
    {157, 157, 386, true, FrontEndLimit::None},
    {158, 159, 343, false, FrontEndLimit::None},  // at a rate of its own
    {160, 160, 344, false, FrontEndLimit::None},
};

constexpr uint8_t kFrontEndVolume = 110;

// ---- the rest ------------------------------------------------------------------------------------

constexpr uint8_t kFirstGarageCounter = 32;
// Used for all three things a garage can emit: the moving loop, the crusher's rattle and the
// one-shot events.
constexpr float kGarageRange = 80.0f;
// The warning's range, and also the cut-off for the whole bridge, so it must not become smaller
// than the motor's range below.
constexpr float kBridgeRange = 450.0f;
constexpr float kBridgeMotorRange = 400.0f;
// Thunder is halved when the camera has less free height above it than this.
constexpr float kUnderRoofClearance = 20.0f;

// Rounds to the nearest whole number, halves away from zero: 12.5 becomes 13, where a plain cast
// would give 12.
int32_t RoundToInt(float value)
{
    return int32_t(std::lround(value));
}

uint32_t RateOf(uint32_t sample)
{
    return gSampleManager.GetSampleRate(sample);
}

}  // namespace

// ---- the shared steps ----------------------------------------------------------------------------

bool CAudioManager::IsHeard(PedSoundParams& source, uint8_t emitting, float maxDistance)
{
    // The range test has to come first. Callers fill in only `squaredDistance`, and
    // `source.distance` is read after PedSoundInRange has had the source by reference.
    return PedSoundInRange(source, maxDistance) && ComputeVolume(emitting, maxDistance, source.distance) != 0;
}

// MakePedSound builds the shared `currentRequest`, this method adjusts it in place, and
// QueueRequest then submits it. Every override therefore belongs between those two calls. False
// means that nothing was queued.
bool CAudioManager::EmitSound(PedSoundParams& source, const EmittedSound& sound)
{
    if (!MakePedSound(source, sound.sample, sound.counter, sound.frequency, sound.emitting, sound.maxDistance,
                      sound.priority))
        return false;
    SampleRequest& request = currentRequest;
    request.dopplerFactor = sound.doppler;
    // Only a loop overrides the play count, loop points and retrigger flag. A one-shot keeps
    // whatever MakePedSound left in the request.
    if (sound.looped) {
        request.loopCount = 0;
        request.loopStart = gSampleManager.GetLoopStart(sound.sample);
        request.loopEnd = gSampleManager.GetLoopEnd(sound.sample);
        request.retrigger = 0;
    }
    request.releaseFrames = sound.releaseFrames;
    request.makeEchoes = sound.echoes ? 1 : 0;
    request.reverb = sound.reverb ? 1 : 0;
    QueueRequest();
    return true;
}

// Queues a sound with no place in the world: the caller gives volume and pan directly, and no
// distance is involved. It takes the entity from `currentRequest`, so that has to be the entity
// being processed when this is called.
void CAudioManager::Emit2DSound(uint32_t sample, uint32_t counter, uint32_t frequency, uint8_t volume,
                                uint32_t priority, uint8_t pan, bool looped, uint32_t releaseFrames)
{
    const int32_t entity = currentRequest.entity;
    // Starting from a new request keeps settings of an earlier sound, such as its position or loop
    // points, out of this one. The entity is the only thing carried over, which is why it is read
    // before `currentRequest` is replaced.
    SampleRequest request;
    request.entity = entity;
    request.counter = counter;
    request.sampleId = sample;
    request.bank = 0;
    request.is2D = 1;
    request.priority = priority;
    request.frequency = frequency;
    request.volume = volume;
    // Nothing fades with distance here, so the emitted and the heard volume are the same number.
    request.emittingVolume = volume;
    request.pan = pan;
    request.reverb = 0;
    request.makeEchoes = 0;
    request.releaseFrames = releaseFrames;
    if (looped) {
        request.loopCount = 0;
        request.loopStart = gSampleManager.GetLoopStart(sample);
        request.loopEnd = gSampleManager.GetLoopEnd(sample);
    } else {
        // One pass through the sample, marked for retriggering. The looped branch leaves the
        // retrigger flag at the new request's default.
        request.loopCount = 1;
        request.retrigger = 1;
    }
    currentRequest = request;
    QueueRequest();
}

// A ped or a vehicle: by its kind.
void CAudioManager::ProcessPhysical(int32_t entity)
{
    const CEntity* owner = static_cast<const CEntity*>(entities[entity].owner);
    if (!owner)
        return;
    // An owner that is neither a vehicle nor a ped makes no sound here.
    if (owner->type == ENTITY_TYPE_VEHICLE)
        ProcessVehicle(entity);
    else if (owner->type == ENTITY_TYPE_PED)
        ProcessPed(entity);
}

// ---- explosions: each heard once, when it starts -------------------------------------------------

void CAudioManager::ProcessExplosions(int32_t entity)
{
    for (int32_t i = 0; i < CExplosion::kNumExplosions; ++i) {
        if (CExplosion::GetExplosionSoundPending(i) != 1)
            continue;
        // The flag is cleared before the type and the range are checked. An explosion that starts
        // out of earshot is therefore dropped for good, and does not sound late when the camera
        // comes nearer.
        CExplosion::ClearExplosionSoundPending(i);
        const int32_t type = CExplosion::GetExplosionType(i);
        ExplosionSound kind;
        if (!ExplosionSoundOf(type, kind))
            continue;
        PedSoundParams source;
        source.entity = entity;
        source.position = CExplosion::GetExplosionPosition(i);
        source.squaredDistance = GetDistanceSquared(source.position);
        // Checked before the random pitch is drawn, so an explosion nobody hears costs no random
        // number.
        if (!IsHeard(source, 127, kind.distance))
            continue;
        // The sum is done in signed arithmetic because the random part can be negative: 38000 with
        // an offset of -1500 gives 36500.
        uint32_t frequency = uint32_t(int32_t(kind.frequency) + RandomSigned(kind.spread));
        // A helicopter shares sample 456 with the cars and is told apart by pitch alone: a drawn
        // 38000 becomes 30400.
        if (type == EXPLOSION_HELI)
            frequency = frequency * 8 / 10;
        // The record's index is the counter, so explosions that start in the same frame remain
        // separate sounds of one entity.
        EmitSound(source, OnceSound(kind.sample, uint32_t(i), frequency, 127, kind.distance, 0, 2.0f, true));
    }
}

// ---- fires: each record its own pitch ----------------------------------------------------------

void CAudioManager::ProcessFires(int32_t entity)
{
    for (int32_t i = 0; i < CFires::kNumFires; ++i) {
        const CFire& fire = CFires::fires[i];
        if (!fire.burning || !fire.audible)
            continue;
        // A fire attached to nothing counts as type none and keeps the defaults below, as does one
        // on any entity other than a building or a ped.
        const int32_t owner = fire.entity ? int32_t(fire.entity->type) : int32_t(ENTITY_TYPE_NONE);
        uint32_t sample = 157;
        uint32_t frequency = RateOf(sample);
        uint8_t emitting = 80;
        float distance = 50.0f;
        uint32_t priority = 8;
        if (owner == ENTITY_TYPE_BUILDING) {
            // A burning building uses the default sample at four fifths of its rate, but louder
            // and with a different priority.
            frequency = frequency * 8 / 10;
            emitting = 100;
            priority = 6;
        } else if (owner == ENTITY_TYPE_PED) {
            sample = 156;
            // The rate has to be read again because the sample has changed; the one read above
            // belongs to sample 157.
            frequency = RateOf(sample);
            emitting = 60;
            distance = 25.0f;
            priority = 10;
        }
        // Each record adds a further 1/64 of the base rate, so several fires on one sample do not
        // play at exactly the same pitch. With a base of 16000 the step is 250, and record 4 plays
        // at 17000.
        frequency += (frequency >> 6) * uint32_t(i);
        PedSoundParams source;
        source.entity = entity;
        source.position = fire.position;
        source.squaredDistance = GetDistanceSquared(source.position);
        EmitSound(source, LoopedSound(sample, uint32_t(i), frequency, emitting, distance, priority, 2.0f, 10));
    }
}

// ---- weather: thunder and rain, 2D ----------------------------------------------------------------

void CAudioManager::ProcessWeather(int32_t entity)
{
    const AudioEntity& weather = entities[entity];
    // Only the first event of the frame is looked at, and its parameter is the strength of the
    // thunder.
    if (weather.eventCount > 0 && weather.events[0] == EvThunder) {
        const float strength = weather.eventParameters[0];
        uint32_t sample;
        int32_t volume;
        // Below 10 the volume is strength + 35, so 5 gives 40. From 10 on it is strength + 30 with
        // the other sample, so 60 gives 90. The two scales do not meet: just under 10 gives 45,
        // and 10 itself gives 40.
        if (strength < 10.0f) {
            sample = 65;
            volume = RoundToInt(10.0f * strength * 0.1f) + 35;
        } else {
            sample = 456;
            volume = RoundToInt((strength - 10.0f) * 10.0f * 0.1f) + 40;
        }
        // Applied after the strength is turned into a volume, so 90 in the open becomes 45 under
        // cover.
        if (TheCamera.clearanceAbove < kUnderRoofClearance)
            volume /= 2;
        const uint32_t frequency = uint32_t(4000 + RandomSigned(500));
        // Gives a pan of 55 to 70, near the 63 used for centred sounds, so successive claps shift
        // slightly from side to side.
        const uint8_t pan = uint8_t(55 + (randomTable[2] & 15));
        const uint32_t counter = thunderCounter;
        // The counter runs 0, 1, 2, 3 and back to 0, so a new clap does not take the number of the
        // three before it. The rain below uses 4 and stays clear of them.
        thunderCounter = uint8_t((thunderCounter + 1) & 3);
        Emit2DSound(sample, counter, frequency, uint8_t(volume), 0, pan, false, 0);
    }
    const float rain = CWeather::rain;
    // Rain goes quiet only when both the camera and the player are in zones that block it; one of
    // them outside is enough to keep it. The volume follows the strength of the rain: 0.5 gives
    // 12.5, rounded to 13.
    if (rain > 0.0f && !(CCullZoneSet::RainBlockedAtCamera() && CCullZoneSet::RainBlockedAtPlayer()))
        Emit2DSound(158, 4, RateOf(158), uint8_t(RoundToInt(25.0f * rain)), 0, 63, true, 30);
}

// ---- a crane at work -----------------------------------------------------------------------------

void CAudioManager::ProcessCrane(int32_t entity)
{
    const CCrane* crane = static_cast<const CCrane*>(entities[entity].owner);
    // The owner and its building are both needed, since the sound is placed at the building. A
    // crane that is active but still looking is silent.
    if (!crane || crane->activity != CRANE_ACTIVE || crane->status == CRANE_LOOKING || !crane->building)
        return;
    PedSoundParams source;
    source.entity = entity;
    source.position = crane->building->matrix.GetPosition();
    source.squaredDistance = GetDistanceSquared(source.position);
    // The working loop holds counter 0. If it cannot be queued, the event sound below is skipped
    // too, as it has the same place and range.
    if (!EmitSound(source, LoopedSound(332, 0, 6000, 100, 80.0f, 2, 4.0f, 3)))
        return;
    // Any pending event triggers this single sound, whatever its id. Counter 1 keeps it apart from
    // the loop.
    if (entities[entity].eventCount > 0)
        EmitSound(source, OnceSound(141, 1, RateOf(141), 100, 80.0f, 2, 4.0f, true));
}

// ---- the lift bridge -----------------------------------------------------------------------------

void CAudioManager::ProcessLiftBridge(int32_t entity)
{
    const CBuilding* piece = CLiftBridge::liftSection;
    if (!piece)
        return;
    PedSoundParams source;
    source.entity = entity;
    source.position = piece->matrix.GetPosition();
    source.squaredDistance = GetDistanceSquared(source.position);
    // Compares squares to avoid a square root, and uses the widest range of the three sounds.
    // Between 400 and 450 units only the warning can still be heard.
    if (source.squaredDistance >= kBridgeRange * kBridgeRange)
        return;
    const int32_t state = CLiftBridge::state;
    const int32_t previous = CLiftBridge::previousState;
    // Held up (0) and down and open (3) are quiet; the warning sounds while it cycles, the motor
    // while the road section moves (lowering 2, rising 5); a clunk as each movement ends or starts.
    const bool warning = state == 1 || state == 2 || state == 4 || state == 5;
    const bool motor = state == 2 || state == 5;
    // Both the state and the one before it have to match. Entering state 1 from 5 clunks, for
    // example, while entering it from 0 only starts the warning.
    const bool clunk = (state == 1 && previous == 5) || (state == 3 && previous == 2) ||
                       (state == 5 && previous == 4) || (state == 2 && previous == 1);
    if (warning) {
        EmittedSound sound = LoopedSound(457, 0, RateOf(457), 100, kBridgeRange, 1, 2.0f, 8);
        // The flag is changed on the local description, before EmitSound copies it into the
        // request. The motor and the clunk below do the same. Counters 0, 1 and 2 let all three
        // sound together.
        sound.reverb = false;
        EmitSound(source, sound);
    }
    if (motor) {
        EmittedSound sound = LoopedSound(316, 1, 5500, 127, kBridgeMotorRange, 1, 2.0f, 3);
        sound.reverb = false;
        EmitSound(source, sound);
    }
    if (clunk) {
        EmittedSound sound = OnceSound(136, 2, RateOf(136), 127, kBridgeMotorRange, 1, 2.0f, false);
        sound.reverb = false;
        EmitSound(source, sound);
    }
}

// ---- the front end, also while paused ---------------------------------------------------------

void CAudioManager::ProcessFrontEnd(int32_t entity)
{
    const AudioEntity& frontEnd = entities[entity];
    // Events play in the order they were reported, each with the parameter stored at the same
    // index.
    for (int32_t i = 0; i < frontEnd.eventCount; ++i)
        PlayFrontEndEvent(frontEnd.events[i], frontEnd.eventParameters[i]);
}

// Finds the event's row, applies its frame limit, picks sample and rate, then queues one centred
// sound or a panned pair.
void CAudioManager::PlayFrontEndEvent(int32_t event, float parameter)
{
    const FrontEndSound* found = nullptr;
    for (const FrontEndSound& sound : kFrontEndSounds) {
        if (event >= sound.first && event <= sound.last) {
            found = &sound;
            break;
        }
    }
    if (!found)
        return;
    if (found->limit != FrontEndLimit::None) {
        // A reference, so that the test and the update below both work on whichever counter the
        // row uses.
        uint32_t& limit = found->limit == FrontEndLimit::Own ? frontEnd148Limit : frontEndLimit;
        // After a sound in frame 100 the limit is 105: frames 101 to 105 are refused and 106
        // plays. A second limited event in the same frame is refused as well, because 100 is not
        // above 105.
        if (frameCounter <= limit)
            return;  // lost, not played later
        limit = frameCounter + 5;
    }
    uint32_t sample = found->sample;
    // Has to happen before the rate is read, since each variant may have its own. The result is
    // 383, 384 or 385, just short of 386, where the next row's pair begins.
    if (event == EvMenu156)
        sample += randomTable[0] % 3;
    uint32_t frequency = RateOf(sample);
    // These two events replace the sample's own rate. For the second one, the parameter chooses
    // between a higher and a lower pitch of the same sample.
    if (event == EvRadioOff)
        frequency = 28509;
    else if (event == EvRadioOn)
        frequency = parameter == 1.0f ? 48000 : 32000;
    if (!found->stereo) {
        Emit2DSound(sample, frontEndCounter++, frequency, kFrontEndVolume, 0, 63, false, 0);
        return;
    }
    // The first half gets a pan of 0 to 31 and the second its mirror image, 96 to 127: a pan of 10
    // is paired with 117. Each half also takes its own counter, so they are queued as two sounds.
    const uint8_t pan = uint8_t(randomTable[0] & 31);
    Emit2DSound(sample, frontEndCounter++, frequency, kFrontEndVolume, 0, pan, false, 0);
    Emit2DSound(sample + 1, frontEndCounter++, RateOf(sample + 1), kFrontEndVolume, 0, uint8_t(127 - pan), false, 0);
}

// ---- projectiles in flight -----------------------------------------------------------------------

void CAudioManager::ProcessProjectiles(int32_t entity)
{
    for (int32_t i = 0; i < CProjectileInfo::kNumProjectiles; ++i) {
        const CProjectileInfo* info = CProjectileInfo::GetProjectileInfo(i);
        const CProjectile* object = CProjectileInfo::GetProjectileObject(i);
        // A record can be marked as in use without an object to take the position from, so both
        // are checked.
        if (!info->inUse || !object)
            continue;
        EmittedSound sound;
        if (info->weaponType == WEAPONTYPE_ROCKETLAUNCHER)
            sound = LoopedSound(81, uint32_t(i), RateOf(81), 127, 90.0f, 3, 4.0f, 3);
        else if (info->weaponType == WEAPONTYPE_MOLOTOV)
            sound = LoopedSound(156, uint32_t(i), RateOf(156) * 32 / 25, 50, 30.0f, 7, 4.0f, 3);
        else
            continue;  // a grenade flies silently
        PedSoundParams source;
        source.entity = entity;
        source.position = object->matrix.GetPosition();
        source.squaredDistance = GetDistanceSquared(source.position);
        EmitSound(source, sound);
    }
}

// ---- garage doors and the crusher ----------------------------------------------------------------

void CAudioManager::ProcessGarages(int32_t entity)
{
    const AudioEntity& owner = entities[entity];
    // Hands out counters for the garages' one-shot sounds, running from 32 to 255 and then back to
    // 32. The low numbers are left to the door loops, which use the garage's index as their
    // counter.
    const auto nextGarageCounter = [this] {
        const uint32_t counter = garageCounter;
        garageCounter = garageCounter == 255 ? kFirstGarageCounter : uint8_t(garageCounter + 1);
        return counter;
    };
    // The count is also held to the size of the array, so a larger value cannot lead past its end.
    for (int32_t g = 0; g < CGarages::numGarages && g < CGarages::kMaxGarages; ++g) {
        const CGarage& garage = CGarages::garages[g];
        if (garage.kind == GarageKind::None || !garage.door1)
            continue;
        PedSoundParams source;
        source.entity = entity;
        source.position = garage.door1->matrix.GetPosition();
        source.squaredDistance = GetDistanceSquared(source.position);
        const bool crusher = garage.kind == GarageKind::Crusher;
        const GarageDoorState state = garage.doorState;
        // This range test covers the moving sounds only. The events further down are tested on
        // their own, since they can arrive when the door is no longer moving.
        if (source.squaredDistance < kGarageRange * kGarageRange &&
            (state == GarageDoorState::Opening || state == GarageDoorState::Closing ||
             state == GarageDoorState::CrusherShaking)) {
            if (crusher && state == GarageDoorState::CrusherShaking) {
                // The shaking arm rattles on every other frame.
                if ((frameCounter & 1) != 0 && IsHeard(source, 90, kGarageRange)) {
                    // One random word picks the group and another the sample within it: 102 to 107
                    // or 140 to 144.
                    const uint32_t sample =
                        (randomTable[1] & 1) == 0 ? 102 + randomTable[2] % 6 : 140 + randomTable[2] % 5;
                    const uint32_t half = RateOf(sample) / 2;
                    // Plays at about half the sample's rate, with a random offset scaled to a
                    // sixteenth of that: a rate of 16000 gives 8000 and a spread of 500.
                    const uint32_t frequency = uint32_t(int32_t(half) + RandomSigned(int32_t(half >> 4)));
                    EmitSound(source, OnceSound(sample, nextGarageCounter(), frequency, 90, kGarageRange, 3, 2.0f, false));
                }
            } else if (crusher) {
                // The crusher's motor is the lift bridge's motor sample at another pitch. Loops
                // use the garage's index as counter, so each door keeps its own from frame to
                // frame.
                EmitSound(source, LoopedSound(316, uint32_t(g), 6543, 90, kGarageRange, 3, 2.0f, 3));
            } else {
                EmitSound(source, LoopedSound(185, uint32_t(g), 13961, 90, kGarageRange, 3, 2.0f, 3));
            }
        }
        for (int32_t e = 0; e < owner.eventCount; ++e) {
            const int32_t event = owner.events[e];
            // The range test comes before nextGarageCounter is called, so a door out of earshot
            // uses up no counter.
            if ((event != EvGarageDoorClosed && event != EvGarageDoorOpened) || !IsHeard(source, 60, kGarageRange))
                continue;
            // The crusher uses this sample and rate for both events. An ordinary door plays the
            // same sample much faster when opened, and sample 101 when closed.
            uint32_t sample = 103;
            uint32_t frequency = 6735;
            if (!crusher) {
                if (event == EvGarageDoorOpened) {
                    frequency = 22000;
                } else {
                    sample = 101;
                    frequency = 18000;
                }
            }
            EmitSound(source, OnceSound(sample, nextGarageCounter(), frequency, 60, kGarageRange, 4, 0.0f, true));
        }
    }
}

// ---- a particle emitter's sound, and the water cannons' jets ---------------------------------------

void CAudioManager::ProcessParticleEmitter(int32_t entity)
{
    const CParticleEmitter* emitter = static_cast<const CParticleEmitter*>(entities[entity].owner);
    if (!emitter)
        return;
    PedSoundParams source;
    source.entity = entity;
    source.position = emitter->matrix.GetPosition();
    source.squaredDistance = GetDistanceSquared(source.position);
    // The emitter is an entity of its own with a single sound, so counter 0 is enough. Sample and
    // rate are those of the water jets below.
    EmitSound(source, LoopedSound(305, 0, 15591, 40, 35.0f, 4, 2.0f, 3));
}

void CAudioManager::ProcessWaterCannons(int32_t entity)
{
    for (int32_t c = 0; c < CWaterCannons::kNumJets; ++c) {
        const CWaterCannon& jet = CWaterCannons::jets[c];
        // An owner id of 0 marks a jet that is not in use. The head is checked against the array
        // because it is used as an index just below.
        if (jet.ownerId == 0 || jet.head < 0 || jet.head >= CWaterCannon::kNumPoints)
            continue;
        PedSoundParams source;
        source.entity = entity;
        // The sound sits at the jet's head point, so it moves as the head index and the points
        // change.
        source.position = jet.points[jet.head];
        source.squaredDistance = GetDistanceSquared(source.position);
        // All jets belong to one audio entity, and the jet's index as counter is what keeps them
        // apart.
        EmitSound(source, LoopedSound(305, uint32_t(c), 15591, 50, 30.0f, 5, 2.0f, 8));
    }
}
