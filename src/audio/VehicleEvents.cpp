// The second half of the vehicle processor: the short sounds of a car that follow a flag or a
// counter (the horn and its blasts, the siren, the alarm and the yelp, the reverse beeper, the air
// brakes, a damaged engine, an armed bomb's tick and the doors that swing loose), and the sound
// events vehicle code queued on the vehicle's audio entity this frame.
#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"

namespace {

constexpr int32_t kToyCarModel = 131;
constexpr int32_t kSirenToggleModel = 113;  // its horn button switches the siren; no horn of its own
constexpr uint8_t kHornPatternFrames = 44;

// How an AI driver's horn blast of 44 frames sounds, frame by frame (1 the horn on); the pattern
// is drawn as the blast begins.
constexpr char kHornPatterns[8][kHornPatternFrames + 1] = {
    "00111111111111111000000111111111111111110000", "00111111111111111111111111111111111111111100",
    "00111111111100001111100011111111111111111110", "00111110011111000111111111100011111111111110",
    "00111111111000000000000000000000000000000000", "00111000111000000000000000000000000000000000",
    "00111100001110011100111111000001111111111100", "00111100111110001111110000111111111111100000",
};

bool ModelIn(int32_t model, std::initializer_list<int32_t> models)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

// PlayReverseBeeper and PlayAirBrakes both go by this list, so a model added here gains the beeper
// as well as the brake hiss.
bool HasAirBrakes(int32_t model)
{
    return ModelIn(model, {93, 97, 98, 121, 127});
}

uint32_t RateOf(uint32_t sample)
{
    return gSampleManager.GetSampleRate(sample);
}

// The next of a counter that runs first..last in turn.
uint32_t NextInTurn(uint8_t& counter, uint8_t first, uint8_t last)
{
    // A counter found outside first..last starts again at first, so a zeroed or stale byte cannot
    // leak into the range of another sound. With 82..85 the values handed out run 82, 83, 84, 85,
    // 82; the byte holds the value for the next call, not the one just returned.
    const uint32_t value = counter < first || counter > last ? first : counter;
    counter = uint8_t(value >= last ? first : value + 1);
    return value;
}

}  // namespace

// ---- the horn, the siren and the alarm ------------------------------------------------------------

void CAudioManager::PlayHorn(VehicleSoundParams& params)
{
    constexpr float kRange = 40.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    CVehicle& vehicle = *params.vehicle;
    const int32_t model = vehicle.modelIndex;
    // While their siren is on, models 106, 116, 117 and 120 keep silent here, because PlaySiren
    // answers the horn on them by switching the siren to another sample. The two model lists have
    // to stay in step.
    if (model == kSirenToggleModel || (vehicle.m_bSirenOrAlarm && ModelIn(model, {106, 116, 117, 120})))
        return;
    if (vehicle.m_nHornFrames == 0)
        return;
    // The player's horn sounds while its button is held; the others blow theirs in a pattern.
    if (vehicle.status != STATUS_PLAYER) {
        // A longer count is cut to 44 before it is used, since the pattern index below is 44 minus
        // the count and would turn negative otherwise.
        if (vehicle.m_nHornFrames > kHornPatternFrames)
            vehicle.m_nHornFrames = kHornPatternFrames;
        // A full count marks the start of a blast, and only then is a pattern chosen. The choice
        // is kept in m_nAudioState for the rest of the blast; drawing it on each frame would mix
        // the patterns into noise.
        if (vehicle.m_nHornFrames == kHornPatternFrames)
            vehicle.m_nAudioState = uint8_t((uint32_t(params.source.entity) + frameCounter) & 7);
        const char* pattern = kHornPatterns[vehicle.m_nAudioState & 7];
        // The count runs down while the pattern is read forwards: 44 frames left reads character
        // 0, 1 frame left reads character 43. All eight patterns open with two zeros, so a blast
        // starts with two silent frames.
        if (pattern[kHornPatternFrames - vehicle.m_nHornFrames] != '1')
            return;
    }
    // The row is used without a check for -1. That holds because ProcessVehicle leaves the car
    // branch before the horn and siren when the model has no row in the table.
    const VehicleSoundEntry& entry = VehicleSoundTable[params.vehicleIndex];
    EmitSound(params.source, LoopedSound(uint32_t(entry.hornSample), 4, uint32_t(entry.hornFrequency), 80, kRange, 2,
                                         5.0f, 3));
}

void CAudioManager::PlaySiren(VehicleSoundParams& params)
{
    constexpr float kRange = 110.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    const CVehicle& vehicle = *params.vehicle;
    // Read as a signed 16-bit number, so a stored 0xFFFF compares equal to -1. Both 0 and -1 mean
    // that no alarm is sounding; any other value plays the model's siren sample even with the
    // siren flag off.
    const int16_t alarm = int16_t(vehicle.m_nAlarmTimer);
    if (!vehicle.m_bSirenOrAlarm && (alarm == 0 || alarm == -1))
        return;
    const int32_t model = vehicle.modelIndex;
    const VehicleSoundEntry& entry = VehicleSoundTable[params.vehicleIndex];
    uint32_t sample = uint32_t(entry.sirenSample);
    uint32_t hz = uint32_t(entry.sirenFrequency);
    uint32_t counter = 5;
    // On these models an abandoned vehicle stays silent, and this holds for the alarm as well as
    // for the siren, since both have passed the test above.
    if (ModelIn(model, {97, 106, 107, 116, 117, 120})) {
        if (vehicle.status == STATUS_ABANDONED)
            return;
        // Sounding the horn swaps the siren for sample 22 for as long as the horn count lasts. It
        // takes counter 60 instead of 5, so it counts as a sound apart from the normal siren.
        // Model 97 keeps its siren unchanged.
        if (vehicle.m_nHornFrames != 0 && model != 97) {
            sample = 22;
            counter = 60;
            hz = model == 107 ? 16113 : RateOf(sample);
        }
    }
    EmitSound(params.source, LoopedSound(sample, counter, hz, 80, kRange, 1, 7.0f, 5));
}

// ---- the trucks' beeper and air brakes ---------------------------------------------------------------

void CAudioManager::PlayReverseBeeper(VehicleSoundParams& params)
{
    constexpr float kRange = 50.0f;
    const CVehicle& vehicle = *params.vehicle;
    if (!HasAirBrakes(vehicle.modelIndex) || params.source.squaredDistance >= kRange * kRange)
        return;
    if (!vehicle.m_bEngineOn || !(vehicle.m_fGasPedal < 0.0f))
        return;
    // The entity index shifts the pitch by 0 to 1023 Hz, so that two trucks reversing together do
    // not beep in unison: entity 5 adds 500, entity 11 adds 1100 & 1023 = 76.
    const uint32_t hz = RateOf(24) + (uint32_t(params.source.entity * 100) & 1023);
    EmitSound(params.source, LoopedSound(24, 12, hz, 60, kRange, 2, 3.0f, 3));
}

void CAudioManager::PlayAirBrakes(VehicleSoundParams& params)
{
    constexpr float kRange = 30.0f;
    const CVehicle& vehicle = *params.vehicle;
    if (!HasAirBrakes(vehicle.modelIndex) || params.source.squaredDistance >= kRange * kRange || !vehicle.m_bEngineOn)
        return;
    const float last = vehicle.m_fSpeedLastFrame;
    const float speed = params.speed;
    // The hiss belongs to the one frame in which the speed falls through 0.025, from either
    // direction. Going from 0.03 to 0.02 triggers it; the next frame starts from 0.02 and does
    // not. This works because ProcessVehicle stores the new speed only after the sounds have been
    // played.
    const bool stopped = (last >= 0.025f && speed < 0.025f) || (last <= -0.025f && speed > -0.025f);
    if (!stopped)
        return;
    const uint8_t volume = uint8_t(70 + randomTable[uint32_t(params.source.entity) % kAudioRandomValues] % 10);
    const uint32_t rate = RateOf(27);
    const uint32_t hz = uint32_t(int32_t(rate) + RandomSigned(int32_t(rate >> 4)));
    EmitSound(params.source, OnceSound(27, 13, hz, volume, kRange, 10, 0.0f, false));
}

// ---- damage, the bomb and the doors --------------------------------------------------------------

void CAudioManager::PlayEngineDamage(VehicleSoundParams& params)
{
    constexpr float kRange = 40.0f;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    if (params.source.squaredDistance >= kRange * kRange || !car.m_bEngineOn)
        return;
    const uint32_t status = car.m_damageState.GetEngineStatus();
    // Engine status 100 to 250 makes a sound, with the split at 225: 100 to 224 plays sample 305
    // very quietly at a fixed 40000 Hz, 225 to 250 plays sample 157 at its own rate and volume 60.
    if (status > 250 || status < 100)
        return;
    const bool smoking = status < 225;
    const uint32_t sample = smoking ? 305 : 157;
    EmitSound(params.source, LoopedSound(sample, 28, smoking ? 40000 : RateOf(sample), smoking ? 6 : 60, kRange, 7,
                                         2.0f, 3));
}

void CAudioManager::PlayBombTick(VehicleSoundParams& params)
{
    constexpr float kRange = 40.0f;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    if (params.source.squaredDistance >= kRange * kRange || !car.m_bEngineOn ||
        car.m_nBombType != CVehicle::kBombTimedRunning)
        return;
    EmitSound(params.source, LoopedSound(186, 35, RateOf(186), 60, kRange, 0, 2.0f, 3));
}

void CAudioManager::PlaySwingingDoors(VehicleSoundParams& params)
{
    constexpr float kRange = 40.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    for (int32_t i = 0; i < CCar::kDoors; ++i) {
        const CCarDoor& door = car.m_aDoors[i];
        // A door is heard only if its damage status is 2 and it has reached one end of its swing,
        // so the sound is the bang against the stop and not the movement between.
        if (car.m_damageState.GetDoorStatus(i) != 2 ||
            (door.m_nDoorState != CAR_DOOR_AT_MAX && door.m_nDoorState != CAR_DOOR_AT_MIN))
            continue;
        const float speed = std::fabs(door.m_fAngVel);
        if (!(speed > 0.0035f))
            continue;
        // The factor turns the capped speed into a volume of about 100 at most: 0.15 gives about
        // 50, and 0.3 or more gives the full value. The threshold of 0.0035 above already yields
        // 1, so a door that passes it never gets volume 0.
        const uint8_t volume = uint8_t(100.0f * std::min(speed, 0.3f) * 3.333333f);
        const uint32_t sample = 102 + randomTable[uint32_t(i) % kAudioRandomValues] % 6;
        const uint32_t hz = uint32_t(int32_t(RateOf(sample)) + RandomSigned(1000));
        // Each door has a counter of its own, 6 plus its index, so several doors can bang in the
        // same frame without replacing one another.
        EmitSound(params.source, OnceSound(sample, uint32_t(6 + i), hz, volume, kRange, 10, 1.0f, true));
    }
}

// ---- the queued events ----------------------------------------------------------------------------

void CAudioManager::PlayVehicleEvent(VehicleSoundParams& params, int32_t event, float q)
{
    if (event == EvSayFromVehicle107 || event == EvSayFromVehicle134) {
        ProcessPedSpeech(params.source, event);
        return;
    }
    // One random value serves the whole event, so a sample and a volume that both use r vary
    // together.
    const uint32_t r = randomTable[uint32_t(params.source.entity) % kAudioRandomValues];
    // Events also arrive for vehicles without a row in the sound table, so the index must be
    // tested here, unlike in PlayHorn. Such a vehicle gets door kind 0.
    const int32_t doorKind = params.vehicleIndex >= 0 ? VehicleSoundTable[params.vehicleIndex].doorKind : 0;
    // Sample, volume, hz, priority and range have no starting value. Each case that does not
    // return has to set all five, while counter, doppler, echoes, looped and release may be left
    // at their defaults.
    uint32_t sample;
    uint8_t* turn = nullptr;  // the event's in-turn counter, moved on once it plays
    uint8_t turnFirst = 0;
    uint8_t turnLast = 0;
    uint32_t counter = 0;
    int32_t volume;
    uint32_t hz;
    uint32_t priority;
    float doppler = 0.0f;
    float range;
    bool echoes = false;
    bool looped = false;
    uint32_t release = 0;
    const auto spread = [this](uint32_t base, uint32_t n) { return uint32_t(int32_t(base) + RandomSigned(int32_t(n))); };

    if (event >= EvDoorClose0 && event <= EvDoorClose5) {
        constexpr uint32_t kSamples[4] = {9, 11, 13, 27};
        sample = kSamples[std::clamp(doorKind, 0, 3)];
        // Adding a constant to the event number gives each of the six doors a separate counter,
        // which relies on the door events being numbered consecutively. The opening events below
        // do the same with 10.
        counter = uint32_t(event + 22);
        volume = int32_t(122 + r % 5);
        hz = spread(RateOf(sample), RateOf(sample) >> 5);
        priority = 3;
        range = 50.0f;
        echoes = true;
    } else if (event >= EvDoorOpen0 && event <= EvDoorOpen5) {
        constexpr uint32_t kSamples[4] = {8, 10, 12, 27};
        sample = kSamples[std::clamp(doorKind, 0, 3)];
        counter = uint32_t(event + 10);
        volume = int32_t(117 + r % 10);
        hz = spread(RateOf(sample), RateOf(sample) >> 5);
        priority = 3;
        range = 50.0f;
        echoes = true;
    } else {
        switch (event) {
        case EvVehicleGlassBreak:
            sample = 150, counter = 68, volume = int32_t(60 + r % 30), hz = RateOf(sample), priority = 5, range = 30.0f;
            break;
        case EvVehicleJolt:
            sample = 29, turn = &joltCounter, turnFirst = 82, turnLast = 85;
            // Loudness follows the strength of the jolt up to a ceiling of 80: q = 0.25 gives 2 x
            // 25 = 50, and from 0.4 upwards it stays at 80. The toy car then halves this and
            // doubles the pitch.
            volume = std::min(2 * int32_t(100.0f * q), 80);
            hz = spread(RateOf(sample), RateOf(sample) >> 4);
            priority = 6, doppler = 2.0f, range = 35.0f;
            if (params.vehicle->modelIndex == kToyCarModel) {
                hz *= 2;
                volume /= 2;
            }
            break;
        case EvEngineStart:
            sample = 17, counter = 33, volume = 60, hz = RateOf(sample), priority = 1, doppler = 2.0f, range = 40.0f;
            echoes = true;
            break;
        case EvVehicleGlassTinkle: {
            sample = 152, counter = 37, volume = int32_t(30 + r % 10);
            const uint32_t f = uint32_t(0.9f * float(RateOf(sample)));
            hz = spread(f, f >> 3);
            priority = 5, range = 30.0f;
            break;
        }
        // Up and down share sample 340 and counter 51 and differ in pitch alone, each varied by an
        // eighth of its base rate.
        case EvHydraulicsUp:
            sample = 340, counter = 51, volume = int32_t(55 + r % 15), hz = spread(15600, 1950), priority = 5;
            range = 35.0f;
            break;
        case EvHydraulicsDown:
            sample = 340, counter = 51, volume = int32_t(55 + r % 15), hz = spread(13118, 1639), priority = 5;
            range = 35.0f;
            break;
        case EvHydraulicsMove:
            sample = 341, counter = 86, volume = int32_t(55 + r % 15), hz = RateOf(340), priority = 5, range = 35.0f;
            release = 7;
            break;
        case EvVehicleKnock:
            sample = 342, counter = 87, volume = int32_t(55 + r % 15);
            hz = spread(RateOf(sample), RateOf(sample) >> 3);
            priority = 5, range = 35.0f;
            break;
        case EvVehicle22: {
            if (!(q > 300.0f))
                return;
            // Strength 300 to 1200 maps to 0..1, and larger values are capped. For q = 750, t is
            // 0.5, which gives volume 27 and 9500 Hz.
            const float t = (std::min(q, 1200.0f) - 300.0f) / 900.0f;
            sample = 314 + (r & 1), turn = &sprayCounter, turnFirst = 41, turnLast = 46;
            volume = int32_t(55.0f * t), hz = 6000 + uint32_t(7000.0f * t), priority = 3, doppler = 2.0f;
            range = 40.0f;
            break;
        }
        case EvVehicle23:
            sample = 312, counter = 47, volume = int32_t(std::lround(std::clamp(q, 0.0f, 127.0f)));
            hz = spread(RateOf(sample), 600), priority = 2, range = 50.0f;
            break;
        case EvTrain24:
        case EvTrain25:
            sample = 27, counter = 59, volume = int32_t(70 + r % 20), hz = spread(11025, 1000), priority = 5;
            doppler = 5.0f, range = 35.0f;
            break;
        case EvVehicleLoop26: {
            // The factor is 1 / 0.0384, so t reaches 1 at that value. Half of it, 0.0192, gives
            // volume 108 and 10500 Hz. This is the one event here that plays as a loop, so its
            // release of 3 frames is passed on to LoopedSound.
            const float t = std::min(q, 0.0384f) * 26.0417f;
            sample = 331, counter = 79, volume = 90 + int32_t(37.0f * t), hz = 9000 + uint32_t(3000.0f * t);
            priority = 2, doppler = 2.0f, range = 40.0f, looped = true, release = 3;
            break;
        }
        case EvVehicle27:
            sample = 335, counter = 80, volume = 60, hz = RateOf(sample), priority = 3, range = 30.0f, echoes = true;
            break;
        case EvPlane28:
            sample = 309, counter = 81, volume = int32_t(75 + r % 25), hz = RateOf(sample), priority = 2;
            range = 180.0f;
            break;
        case EvWeaponShot:
            sample = 73, turn = &heliShotCounter, turnFirst = 53, turnLast = 58, volume = int32_t(65 + r % 15);
            hz = spread(RateOf(sample), RateOf(sample) >> 4), priority = 3, range = 120.0f;
            break;
        case EvBulletHitVehicle:
            sample = 170 + r % 6, counter = 34, volume = int32_t(90 + r % 20);
            hz = spread(RateOf(sample), RateOf(sample) >> 5), priority = 7, range = 40.0f;
            break;
        case EvVehicle84:
        case EvVehicle85:
        case EvVehicle86:
        case EvVehicle87:
            sample = 187, counter = 36, volume = 50, hz = RateOf(sample), priority = 0, range = 50.0f, echoes = true;
            break;
        case EvVehicleSplash2:
            sample = 323, counter = 15, volume = int32_t(90 + r % 20), hz = spread(16000, 1000), priority = 1;
            range = 40.0f, echoes = true;
            break;
        case EvPedHitByVehicle:
            sample = 324 + pedHitSample, counter = 48, volume = int32_t(55 + r % 20), hz = spread(RateOf(324), 600);
            priority = 1, range = 40.0f, echoes = true;
            break;
        case EvVehicleBump146:
            sample = 181 + (r & 3), counter = 50;
            // Strength 0..20 is spread over the volumes 0..127, and a bump too weak to round up to
            // 1 is dropped.
            volume = int32_t(std::lround(std::clamp(q, 0.0f, 20.0f) * 0.05f * 127.0f));
            if (volume == 0)
                return;
            hz = RateOf(sample) / 2, priority = 1, range = 40.0f;
            break;
        default:
            return;  // no sound of a vehicle
        }
    }
    // ProcessVehicle fills in only the squared distance, and the volume test below reads
    // source.distance, so this call has to come first.
    if (!PedSoundInRange(params.source, range))
        return;
    const uint8_t emitting = uint8_t(std::clamp(volume, 0, 127));
    if (ComputeVolume(emitting, range, params.source.distance) == 0)
        return;
    // The turn is taken only after the range and volume tests, so events too far away to be heard
    // do not use up counters that audible ones need to overlap. The alternating ped hit sample
    // below waits for the same reason.
    if (turn)
        counter = NextInTurn(*turn, turnFirst, turnLast);
    if (event == EvPedHitByVehicle)
        pedHitSample = uint8_t(pedHitSample ^ 1);
    EmittedSound sound = looped ? LoopedSound(sample, counter, hz, emitting, range, priority, doppler, release)
                                : OnceSound(sample, counter, hz, emitting, range, priority, doppler, echoes);
    // OnceSound takes no release, so it is set here for both kinds; otherwise the 7 frames of
    // EvHydraulicsMove would be lost.
    sound.releaseFrames = release;
    EmitSound(params.source, sound);
}
