// The peds' own sounds: what ped code queues on a ped's audio entity (footsteps by the ground and
// the gait, landings, blows, weapon fire and reloading, bullet hits, splashes) and the loop of
// model 33. Every other event is a spoken comment (PedSpeech.cpp).
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "gameplay/WeaponInfo.h"
#include "peds/Ped.h"
#include "vehicles/Vehicle.h"

namespace {

// Turns the audio events queued on a ped into sample requests. ProcessPed fills one PedSoundParams
// with the owner, position and squared distance, starts the model loop and hands the events over
// in turn; ProcessPedEvent picks the routine or table row for an event and passes what it does not
// know to ProcessPedSpeech. The sounds made here go through MakePedSound, which tests range and
// volume and then writes the shared currentRequest. The caller adjusts that request and queues it,
// so one sound has to be finished before the next is made.
constexpr uint8_t kMainBank = 0;
// The fixed counters used below (1, 9, 10 and 64) lie outside this range, so a running one-shot
// never takes their number. ClearPedSpeech sets the counter to a literal 21, which has to follow a
// change here.
constexpr uint32_t kFirstCounter = 21;  // the running counter of the one-shots, 21..60
constexpr uint32_t kLastCounter = 60;
constexpr int16_t kLoopModel = 33;
constexpr float kLoopRange = 7.0f;
constexpr float kStereoShotShare = 0.2f;  // with reverb off, a shot this near (of its range) is a stereo pair

// The shots and the reloading of the guns.
struct WeaponSound
{
    int32_t weapon;
    PedEventSound sound;
};

// Frequency 0 stands for the sample's own rate, and the 32 divides that rate into the pitch spread
// PlayEventSound uses: 22050 / 32 gives 689.
constexpr PedEventSound Shot(uint32_t sample, float range, uint8_t volume, uint8_t spread, uint32_t priority = 3)
{
    return {EvWeaponShot, sample, 0, 32, 0, volume, spread, priority, range, 0.0f, PedEventSound::kShot};
}

// Divisor and spread are both 0, so the pitch spread comes out as 0 and the volume stays at 75. A
// frequency given here replaces the sample's rate, which lets two guns share a sample at different
// pitches.
constexpr PedEventSound Reload(uint32_t sample, uint32_t frequency = 0)
{
    return {EvWeaponReload, sample, frequency, 0, 0, 75, 0, 5, 30.0f, 0.0f, PedEventSound::kEchoes};
}

// A shot's sample needs its twin at the next number, since QueueShot adds 1 for the other ear: 67
// goes with 68, 86 with 87.
constexpr WeaponSound kShots[] = {
    {WEAPONTYPE_COLT45, Shot(67, 50.0f, 90, 10)},
    {WEAPONTYPE_UZI, Shot(73, 80.0f, 70, 15)},
    {WEAPONTYPE_SHOTGUN, Shot(86, 60.0f, 100, 10)},
    {WEAPONTYPE_AK47, Shot(71, 80.0f, 70, 15)},
    {WEAPONTYPE_M16, Shot(69, 80.0f, 70, 15)},
    {WEAPONTYPE_SNIPERRIFLE, Shot(77, 60.0f, 110, 10)},
    {WEAPONTYPE_ROCKETLAUNCHER, Shot(79, 90.0f, 80, 20, 1)},
};

constexpr WeaponSound kReloads[] = {
    {WEAPONTYPE_COLT45, Reload(88)},
    {WEAPONTYPE_UZI, Reload(90, 39243)},
    {WEAPONTYPE_SHOTGUN, Reload(89, 30290)},
    {WEAPONTYPE_AK47, Reload(89)},
    {WEAPONTYPE_M16, Reload(90)},
    {WEAPONTYPE_SNIPERRIFLE, Reload(92)},
    {WEAPONTYPE_ROCKETLAUNCHER, Reload(91)},
};

// The one-shots of the ped's other events.
constexpr PedEventSound kLanding = {0, 0, 0, 17, 0, 80, 20, 2, 30.0f, 0.0f, PedEventSound::kEchoes};
// The frequency 0 is a blank that ProcessPedEvent fills with the pitch of the blow's strength. The
// emitted volume comes to 100..125.
constexpr PedEventSound kBlow = {0, 181, 0, 0, 0, 100, 26, 3, 30.0f, 0.0f, PedEventSound::kEchoes};
// Searched from the top, after the events ProcessPedEvent handles by itself. The kShot rows need a
// twin sample too: 179 with 180, 75 with 76.
constexpr PedEventSound kEventSounds[] = {
    {EvMeleeSwing, 179, 22000, 0, 2000, 100, 20, 3, 30.0f, 0.0f, PedEventSound::kShot},
    {EvSwing49, 75, 0, 16, 0, 40, 10, 3, 80.0f, 0.0f, PedEventSound::kShot},
    {EvSwing50, 75, 0, 16, 0, 40, 10, 3, 80.0f, 0.0f, PedEventSound::kShot},
    {EvSwing51, 75, 0, 16, 0, 40, 10, 3, 80.0f, 0.0f, PedEventSound::kShot},
    {EvFlameThrowerStart, 84, 0, 16, 0, 70, 0, 3, 60.0f, 4.0f, PedEventSound::kPlain},
    {EvBulletHitPed, 169, 0, 8, 0, 90, 20, 7, 30.0f, 0.0f, PedEventSound::kPlain},
    {EvPedSplash, 323, 20000, 0, 1400, 70, 30, 1, 40.0f, 0.0f, PedEventSound::kEchoes},
};

int32_t WeaponInUse(const CPed& ped)
{
    // A slot outside the array counts as unarmed, which has no row in the shot and reload tables
    // and so stays silent.
    if (ped.m_nCurrentWeaponSlot < 0 || ped.m_nCurrentWeaponSlot >= CPed::kWeaponSlots)
        return WEAPONTYPE_UNARMED;
    return ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type;
}

// The footstep's first sample on the surface and how many follow it.
void FootstepSamples(uint8_t surface, uint32_t& first, uint32_t& count)
{
    // Five samples unless a case says four; PlayFootstep relies on the count being one of these
    // two.
    count = 5;
    switch (surface) {
    case 2:
        first = 37;
        break;
    case 3:
    case 4:
        first = 42;
        break;
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 27:
    case 28:
        first = 52;
        break;
    case 18:
        first = 61, count = 4;
        break;
    case 19:
        // Samples 57..60, which ProcessPedEvent also uses for a landing on this surface.
        first = 57, count = 4;
        break;
    case 20:
    case 21:
    case 22:
        first = 47;
        break;
    case 25:
        first = 131;
        break;
    default:
        first = 32;
        break;
    }
}

// A ped that floats in water and sinks.
bool IsDrowning(const CPed& ped)
{
    return ped.physicalFlags.isInWater && ped.flags.floats;
}

// True only for a driving ped with a vehicle whose doors 2 to 5 are all closed; one open door is
// enough for false.
bool SitsBehindClosedDoors(const CPed& ped)
{
    if (ped.m_nPedState != PED_DRIVING || !ped.m_pVehicle)
        return false;
    for (int32_t door = 2; door <= 5; ++door)
        if (!ped.m_pVehicle->IsDoorClosed(door))
            return false;
    return true;
}

}  // namespace

void CAudioManager::ProcessPed(int32_t entity)
{
    CPed* ped = static_cast<CPed*>(entities[entity].owner);
    PedSoundParams params;
    params.ped = ped;
    params.entity = entity;
    params.position = ped->matrix.GetPosition();
    // The square is enough for the range tests. The root is left to PedSoundInRange, so a ped with
    // nothing in range costs none.
    params.squaredDistance = GetDistanceSquared(params.position);
    if (ped->modelIndex == kLoopModel)
        ProcessModel33Loop(params);
    const AudioEntity& owner = entities[entity];
    for (int32_t i = 0; i < owner.eventCount; ++i)
        ProcessPedEvent(params, owner.events[i]);
}

// Hands out the present number and then moves on, from 60 back to 21. That makes 40 numbers, so
// the 41st one-shot, whichever ped makes it, gets the first number again.
uint32_t CAudioManager::NextPedSoundCounter()
{
    const uint32_t counter = pedSoundCounter;
    pedSoundCounter = counter >= kLastCounter ? kFirstCounter : counter + 1;
    return counter;
}

bool CAudioManager::PedSoundInRange(PedSoundParams& params, float maxDistance)
{
    // The limit itself is out of range: at 20 a squared distance of 400 is refused.
    if (params.squaredDistance >= maxDistance * maxDistance)
        return false;
    // Computed once per ped and shared by its later sounds. params.distance may be read only after
    // this method has returned true.
    if (!params.distanceDone) {
        params.distance = std::sqrt(params.squaredDistance);
        params.distanceDone = true;
    }
    return true;
}

bool CAudioManager::MakePedSound(PedSoundParams& params, uint32_t sample, uint32_t counter, uint32_t frequency,
                                 uint8_t emitting, float maxDistance, uint32_t priority)
{
    // On false currentRequest still holds an earlier sound, so callers must return without
    // touching or queueing it.
    if (!PedSoundInRange(params, maxDistance))
        return false;
    const uint8_t volume = ComputeVolume(emitting, maxDistance, params.distance);
    // A quiet sound can fade to nothing before its range ends, and is then dropped here.
    if (volume == 0)
        return false;
    // Starting from a fresh request keeps loop points, pan or echoes of the previous sound from
    // leaking in. The values below are those of a plain one-shot; callers change them afterwards.
    SampleRequest request;
    request.entity = params.entity;
    request.counter = counter;
    request.sampleId = sample;
    request.bank = kMainBank;
    request.is2D = 0;
    request.priority = priority;
    request.frequency = frequency;
    request.volume = volume;
    request.distance = params.distance;
    request.loopCount = 1;
    request.emittingVolume = emitting;
    request.dopplerFactor = 0.0f;
    request.maxDistance = maxDistance;
    request.retrigger = 1;
    request.position = params.position;
    request.reverb = 1;
    currentRequest = request;
    return true;
}

void CAudioManager::QueueShot(PedSoundParams& params, uint32_t secondCounter)
{
    SampleRequest& request = currentRequest;
    // With reverb on the shot is one request with echoes at any distance, and the stereo pair is
    // not used.
    if (reverbEnabled) {
        request.makeEchoes = 1;
        QueueRequest();
        return;
    }
    // For a range of 60 the pair is heard nearer than 12; from 12 on a single positioned shot is
    // queued.
    if (params.distance >= kStereoShotShare * request.maxDistance) {
        QueueRequest();
        return;
    }
    // Close by without reverb: the shot and its twin sample, one in each ear.
    request.is2D = 1;
    request.pan = 0;
    QueueRequest();
    // The twin is the same request with another sample, side and counter. A secondCounter of 0
    // means the next running number; a looped shot passes a fixed one.
    request.sampleId += 1;
    request.pan = 127;
    request.counter = secondCounter == 0 ? NextPedSoundCounter() : secondCounter;
    QueueRequest();
}

void CAudioManager::LoopCurrentRequest()
{
    // Must follow MakePedSound, which writes the one-shot values replaced here and the sample id
    // the loop points are looked up by.
    SampleRequest& request = currentRequest;
    request.loopCount = 0;
    request.loopStart = gSampleManager.GetLoopStart(request.sampleId);
    request.loopEnd = gSampleManager.GetLoopEnd(request.sampleId);
    request.retrigger = 0;
    request.dopplerFactor = 4.0f;
}

void CAudioManager::ProcessModel33Loop(PedSoundParams& params)
{
    const CPed& ped = *params.ped;
    if (IsDrowning(ped))
        return;
    // Closed in a vehicle the loop is emitted at 10 instead of 42, so it also fades out sooner.
    const uint8_t emitting = SitsBehindClosedDoors(ped) ? 10 : 42;
    constexpr uint32_t kSample = 326;
    if (!MakePedSound(params, kSample, 64, gSampleManager.GetSampleRate(kSample), emitting, kLoopRange, 5))
        return;
    LoopCurrentRequest();
    currentRequest.releaseFrames = 5;
    QueueRequest();
}

void CAudioManager::PlayFootstep(PedSoundParams& params, int32_t event)
{
    const CPed& ped = *params.ped;
    // No step is heard from a ped in water, whether or not it floats.
    if (ped.physicalFlags.isInWater)
        return;
    const uint32_t r = PedRandom(params.entity);
    uint32_t first, count;
    FootstepSamples(ped.lastContactSurface, first, count);
    const uint32_t sample = first + (count == 4 ? r & 3 : r % count);
    // The player's steps start at 45..59 and other peds' at 22..29. Walking then leaves a quarter,
    // 11..14 or 5..7, and running a half.
    uint32_t volume = 45 + PedRandom(params.entity + 1) % 15;
    if (!ped.IsPlayer())
        volume /= 2;
    const uint32_t rate = gSampleManager.GetSampleRate(sample);
    uint32_t frequency = uint32_t(int32_t(rate) + RandomSigned(int32_t(rate / 17)));
    switch (ped.m_nGait) {
    case GAIT_WALK:
        volume /= 4;
        // Multiplied before dividing, since 9 / 10 in integers would be 0: 22050 becomes 19845.
        frequency = frequency * 9 / 10;
        break;
    case GAIT_RUN:
        volume /= 2;
        frequency = frequency * 11 / 10;
        break;
    // A sprint raises the pitch but keeps the full volume, which makes it the loudest of the three
    // gaits.
    case GAIT_SPRINT:
        frequency = frequency * 12 / 10;
        break;
    default:
        break;
    }
    // The counter comes from the event number, so the two footstep events have different, fixed
    // counters and take nothing from the running ones.
    if (!MakePedSound(params, sample, uint32_t(event - 28), frequency, uint8_t(volume), 20.0f, 5))
        return;
    currentRequest.makeEchoes = 1;
    QueueRequest();
}

void CAudioManager::PlayWeaponFire(PedSoundParams& params)
{
    const int32_t weapon = WeaponInUse(*params.ped);
    if (weapon == WEAPONTYPE_FLAMETHROWER) {
        constexpr uint32_t kSample = 82;
        constexpr uint32_t kCounter = 9;
        // The offset depends on the entity alone, so one ped's flame keeps its pitch from frame to
        // frame while others differ: entity 50 adds 500, entity 205 adds 2050 & 2047 = 2.
        const uint32_t frequency = gSampleManager.GetSampleRate(kSample) + (uint32_t(params.entity * 10) & 2047);
        if (!MakePedSound(params, kSample, kCounter, frequency, 90, 60.0f, 3))
            return;
        // A flame that goes on: looped, and not started afresh each frame it is asked for.
        LoopCurrentRequest();
        // The twin's counter is fixed as well. With a running number the looped twin would change
        // its identity on each call.
        QueueShot(params, kCounter + 1);
        return;
    }
    for (const WeaponSound& shot : kShots) {
        if (shot.weapon == weapon) {
            PlayEventSound(params, shot.sound, shot.sound.sample, 0);
            return;
        }
    }
    // A weapon without a shot of its own (fists, the bat, thrown weapons) plays nothing.
}

void CAudioManager::PlayReload(PedSoundParams& params)
{
    const int32_t weapon = WeaponInUse(*params.ped);
    for (const WeaponSound& reload : kReloads) {
        if (reload.weapon == weapon) {
            PlayEventSound(params, reload.sound, reload.sound.sample, 0);
            return;
        }
    }
}

void CAudioManager::PlayEventSound(PedSoundParams& params, const PedEventSound& sound, uint32_t sample,
                                   uint32_t counter)
{
    // Tested before anything is drawn, so a sound out of range uses up no running counter.
    if (!PedSoundInRange(params, sound.range))
        return;
    const uint32_t base = sound.frequency ? sound.frequency : gSampleManager.GetSampleRate(sample);
    // A fixed spread wins over the divisor, and with neither it is 0. The splash uses its 1400; a
    // landing uses a seventeenth of its sample's rate.
    const uint32_t spread = sound.spread ? sound.spread : (sound.rateDivisor ? base / sound.rateDivisor : 0);
    const uint32_t frequency = uint32_t(int32_t(base) + RandomSigned(int32_t(spread)));
    const uint8_t volume =
        uint8_t(sound.volume + (sound.volumeSpread ? PedRandom(params.entity + 1) % sound.volumeSpread : 0));
    // Counter 0 asks for the next running number; a landing passes its own.
    if (!MakePedSound(params, sample, counter ? counter : NextPedSoundCounter(), frequency, volume, sound.range,
                      sound.priority))
        return;
    // Set only now because MakePedSound has just put 0 there.
    currentRequest.dopplerFactor = sound.doppler;
    // For shots QueueShot decides about echoes itself.
    if (sound.kind == PedEventSound::kShot) {
        QueueShot(params, 0);
        return;
    }
    currentRequest.makeEchoes = sound.kind == PedEventSound::kEchoes ? 1 : 0;
    QueueRequest();
}

void CAudioManager::ProcessPedEvent(PedSoundParams& params, int32_t event)
{
    const CPed& ped = *params.ped;
    switch (event) {
    case EvFootstep1:
    case EvFootstep2:
        PlayFootstep(params, event);
        return;
    case EvLand1:
    case EvLand2: {
        if (ped.physicalFlags.isInWater)
            return;
        uint32_t sample = event == EvLand1 ? 334 : 333;
        if (ped.lastContactSurface == 19)
            sample = 57 + (PedRandom(params.entity) & 3);
        // Both landing events use counter 1, so they share one fixed number on the ped.
        PlayEventSound(params, kLanding, sample, 1);
        return;
    }
    case EvWeaponShot:
        PlayWeaponFire(params);
        return;
    case EvWeaponReload:
        PlayReload(params);
        return;
    default:
        break;
    }
    if (event >= EvBlow0 && event <= EvBlow11) {
        // Four blows of three strengths each, one pitch to each strength.
        constexpr uint32_t kFrequencies[3] = {18000, 16500, 20000};
        // Strength is the remainder and the blow the quotient: number 7 gives 7 % 3 = 1, pitch
        // 16500, and 7 / 3 = 2, sample 183.
        const int32_t blow = event - EvBlow0;
        PedEventSound sound = kBlow;
        sound.frequency = kFrequencies[blow % 3];
        PlayEventSound(params, sound, 181 + uint32_t(blow / 3), 0);
        return;
    }
    for (const PedEventSound& sound : kEventSounds) {
        if (sound.event == event) {
            PlayEventSound(params, sound, sound.sample, 0);
            return;
        }
    }
    ProcessPedSpeech(params, event);
}
