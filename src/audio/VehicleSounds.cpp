// The vehicles' continuous sounds: each frame the vehicle processor reads the vehicle once into
// its parameters and plays what its kind makes: a car's engine (the player's on the channel kept
// for it), road and tyre noise, the wet road, the gearbox whine and the skids; a boat's engine and
// wake; a train's rumble; a helicopter's rotors; an aircraft's engines; and on every vehicle the
// rain on the roof. The horn, the siren, the small mechanical sounds and the queued events of a
// vehicle are in VehicleEvents.cpp.
#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "peds/PlayerState.h"
#include "render/Weather.h"
#include "save/Replay.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"

// model: engine sample, engine type, horn sample, horn Hz, siren sample, siren Hz, door kind.
const VehicleSoundEntry VehicleSoundTable[kVehicleSoundModels] = {
    {285, 2, 0, 26513, 26, 9935, 1},  // 90
    {284, 1, 4, 11487, 26, 9935, 0},  // 91
    {291, 8, 6, 11025, 26, 10928, 1},
    {289, 6, 7, 29711, 26, 9935, 2},
    {284, 1, 4, 12893, 26, 8941, 0},
    {288, 5, 1, 10706, 26, 11922, 1},  // 95
    {287, 4, 7, 29711, 26, 7948, 2},
    {289, 6, 7, 29711, 21, 11556, 2},
    {289, 6, 7, 31478, 26, 8941, 2},
    {284, 1, 1, 9538, 26, 12220, 1},
    {284, 1, 4, 10842, 26, 9935, 0},  // 100
    {286, 3, 1, 12017, 26, 9935, 1},
    {285, 2, 0, 22295, 26, 12200, 1},
    {287, 4, 3, 18000, 26, 13400, 1},
    {287, 4, 2, 18286, 26, 9935, 2},
    {286, 3, 6, 11025, 26, 13600, 1},  // 105
    {287, 4, 0, 22295, 23, 8795, 2},
    {288, 5, 6, 9271, 21, 16168, 1},
    {284, 1, 4, 12170, 26, 8000, 1},
    {284, 1, 3, 12345, 26, 9935, 0},
    {285, 2, 1, 10796, 26, 8543, 1},  // 110
    {288, 5, 6, 9271, 26, 9935, 1},
    {285, 2, 5, 10924, 26, 9935, 1},
    {284, 1, 5, 11025, 25, 11025, 0},
    {290, 7, 0, 26513, 26, 9935, 1},
    {284, 1, 0, 26513, 26, 10000, 0},  // 115
    {288, 5, 1, 10706, 21, 13596, 1},
    {287, 4, 2, 17260, 21, 13000, 2},
    {287, 4, 5, 8670, 26, 9935, 2},
    {291, 8, 6, 10400, 26, 10123, 1},
    {284, 1, 0, 26513, 21, 13596, 0},  // 120
    {289, 6, 3, 11652, 26, 10554, 3},
    {289, 6, 7, 29711, 26, 8000, 2},
    {289, 6, 7, 28043, 26, 9935, 2},
    {284, 0, 7, 29711, 26, 9935, 3},
    {284, 0, 0, 26513, 26, 9935, 0},  // 125
    {317, 0, 0, 26513, 26, 9935, 0},
    {289, 6, 2, 16291, 26, 7500, 3},
    {284, 1, 4, 10842, 26, 9935, 0},
    {284, 1, 4, 10233, 26, 8935, 0},
    {287, 4, 5, 8670, 26, 8935, 0},  // 130
    {284, 0, 5, 2000, 26, 17000, 0},
    {287, 4, 0, 21043, 26, 9935, 0},
    {287, 4, 0, 21043, 26, 9935, 0},
    {288, 5, 1, 9003, 26, 9935, 1},
    {285, 2, 6, 12375, 26, 9935, 1},  // 135
    {288, 5, 3, 15554, 26, 9935, 1},
    {290, 7, 3, 13857, 26, 9935, 0},
    {290, 7, 5, 10924, 26, 9935, 0},
    {287, 4, 0, 21043, 26, 9935, 2},
    {284, 0, 0, 20143, 26, 9935, 0},  // 140
    {284, 0, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {287, 4, 0, 21043, 26, 9000, 0},
    {289, 6, 7, 28043, 26, 9935, 2},  // 145
    {287, 4, 2, 18286, 26, 9935, 2},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 4, 10842, 26, 9935, 0},
    {287, 4, 3, 18000, 26, 13400, 1},
    {284, 1, 0, 21043, 26, 9935, 0},  // 150
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},  // 155
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},
    {284, 1, 0, 21043, 26, 9935, 0},  // 159
};

namespace {

constexpr int32_t kToyCarModel = 131;
constexpr int32_t kTwinEngineModel = 126;
constexpr int32_t kSpeedboatModel = 143;

// Types 0 to 8 of the table give the idle samples 293 to 301, so a new engine type needs a sample
// in this run as well as in the two runs below.
constexpr uint32_t kIdleSample = 293;          // + the engine type
constexpr uint32_t kPlayerDriveSample = 283;   // + the engine type
// Each type from 1 up owns three consecutive samples. Type 2 starts at 348, with 349 for the top
// gear and 350 for the deceleration; type 0 shares the set of type 1.
constexpr uint32_t kAccelerationSample = 345;  // + 3 x (type - 1); + 1 the top gear, + 2 the deceleration
constexpr float kEngineRange = 50.0f;
// Counted in frames of hard throttle in top gear. At 27 Hz a step the pitch can climb by 21600 Hz
// before it stops rising.
constexpr uint32_t kTopGearLimit = 800;
// Added to 22050 Hz and indexed by the gear step, so each later step plays the same sample lower
// and longer: 28050 Hz at step 1, 25450 at step 2, 22050 at step 4.
constexpr int32_t kGearStepOffsets[6] = {6000, 6000, 3400, 1200, 0, -1000};

uint32_t RateOf(uint32_t sample)
{
    return gSampleManager.GetSampleRate(sample);
}

// The entity index spreads two vehicles of one model apart.
uint32_t EntitySpread(int32_t entity, uint32_t modulus)
{
    // With modulus 1000, entity 12 gets 200 Hz. Entities ten apart get the same offset.
    return uint32_t(entity * 100) % modulus;
}

bool IsDrivenWheel(char drive, int32_t wheel)
{
    switch (drive) {
    case '4':
        return true;
    case 'F':
        return wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_FRONT_RIGHT;
    case 'R':
        return wheel == CARWHEEL_REAR_LEFT || wheel == CARWHEEL_REAR_RIGHT;
    default:
        return false;
    }
}

// The driven wheels spin: for all four driven more than two, for the front-driven a wheel of
// each axle, for the rear-driven a rear wheel.
bool HasWheelspin(const CCar& car, char drive)
{
    // A wheel counts here as soon as its state is not zero, so skidding and locked wheels count
    // too, not just WHEEL_STATE_SPINNING. A car without a transmission passes drive 0 and ends in
    // the default case.
    const uint32_t* states = car.m_aWheelState;
    switch (drive) {
    case '4': {
        int32_t spinning = 0;
        for (int32_t w = 0; w < CCar::kWheels; ++w)
            spinning += states[w] != 0 ? 1 : 0;
        return spinning > 2;
    }
    case 'F':
        return (states[CARWHEEL_FRONT_LEFT] != 0 || states[CARWHEEL_FRONT_RIGHT] != 0) &&
               (states[CARWHEEL_REAR_LEFT] != 0 || states[CARWHEEL_REAR_RIGHT] != 0);
    case 'R':
        return states[CARWHEEL_REAR_LEFT] != 0 || states[CARWHEEL_REAR_RIGHT] != 0;
    default:
        return false;
    }
}

// The car's driven wheels left the ground this frame.
bool JustLeftGround(const CCar& car)
{
    // True for a single frame per take-off, which lets callers cut the engine revs once instead of
    // on every frame in the air.
    return car.m_nDrivenWheelsOnGround == 0 && car.m_nPrevDrivenWheelsOnGround != 0;
}

// A ratio of a speed to a limit; 0 for a limit of 0.
float Ratio(float speed, float limit)
{
    return limit != 0.0f ? speed / limit : 0.0f;
}

// Returns null for a model outside the table. The engine code dereferences the result directly,
// relying on ProcessVehicle to have left the car branch for such models.
const VehicleSoundEntry* EntryOf(const VehicleSoundParams& params)
{
    return params.vehicleIndex >= 0 ? &VehicleSoundTable[params.vehicleIndex] : nullptr;
}

}  // namespace

void CAudioManager::ClearVehicleSounds()
{
    playerEngine = PlayerEngineState();
    airlinerFlutter = 0;
    airlinerFlutterFrames = 0;
    // These three starting values are the first counters of the ranges that PlayVehicleEvent
    // passes to NextInTurn, so change them together.
    joltCounter = 82;
    sprayCounter = 41;
    heliShotCounter = 53;
    pedHitSample = 0;
    twinEngineLevel = 0;
    outsideTableTraced = 0;
}

// ---- the dispatch --------------------------------------------------------------------------------

void CAudioManager::ProcessVehicle(int32_t entity)
{
    CVehicle* vehicle = static_cast<CVehicle*>(entities[entity].owner);
    VehicleSoundParams params;
    params.vehicle = vehicle;
    params.source.entity = entity;
    params.source.position = vehicle->matrix.GetPosition();
    params.source.squaredDistance = GetDistanceSquared(params.source.position);
    params.transmission = vehicle->m_pHandling ? &vehicle->m_pHandling->m_transmission : nullptr;
    // The table starts at model 90, so model 92 reads row 2. Outside the table vehicleIndex keeps
    // its default, which the rest of the code recognises by its being negative. The trace is
    // written once until ClearVehicleSounds resets the flag.
    const int32_t row = vehicle->modelIndex - kFirstSoundVehicleModel;
    if (row >= 0 && row < kVehicleSoundModels) {
        params.vehicleIndex = row;
    } else if (!outsideTableTraced) {
        // The sound table has no row for it: it makes none of the table's sounds.
        TraceMessage("Vehicle model %d has no sounds\n", int32_t(vehicle->modelIndex));
        outsideTableTraced = 1;
    }
    // A vehicle in STATUS_SIMPLE takes its speed from the autopilot's rail speed, scaled by 0.02,
    // instead of from moveSpeed. For the others it is the part of the movement along the nose, so
    // it is negative in reverse and near zero in a sideways slide.
    if (vehicle->status == STATUS_SIMPLE)
        params.speed = vehicle->m_autoDriver.m_fRailSpeed * 0.02f;
    else
        params.speed = DotProduct(vehicle->moveSpeed, vehicle->matrix.GetForward());

    switch (vehicle->m_nVehicleKind) {
    case VEHICLE_KIND_CAR: {
        CCar& car = *static_cast<CCar*>(vehicle);
        // Runs before any test of range or table row, so the revs keep following the pedal for
        // distant cars and are already right when one comes into earshot.
        UpdateEngineRevs(car);
        // Leaving with break and not with return matters: the queued events, the stored speed and
        // the rain below still have to be handled for a car without a row.
        if (params.vehicleIndex < 0)
            break;
        const int32_t model = vehicle->modelIndex;
        if (model == kToyCarModel) {
            PlayToyCarMotor(params);
            break;
        }
        // False means the car is 95 units away or more, and it then ends all the car's continuous
        // sounds, including any whose own range is longer. A car that is near but silent returns
        // true and goes on.
        if (!PlayRoadNoise(params))
            break;
        if (model != kTwinEngineModel)
            PlayTransmissionWhine(params);
        PlayWetRoad(params);
        PlaySkids(params);
        if (model != kTwinEngineModel) {
            PlayHorn(params);
            PlaySiren(params);
            PlayReverseBeeper(params);
            PlayAirBrakes(params);
        }
        PlayBombTick(params);
        PlayEngine(params);
        PlayEngineDamage(params);
        PlaySwingingDoors(params);
        break;
    }
    case VEHICLE_KIND_BOAT:
        PlayBoatSounds(params);
        break;
    case VEHICLE_KIND_TRAIN:
        PlayTrainSounds(params);
        break;
    case VEHICLE_KIND_HELICOPTER:
        PlayHelicopterSounds(params);
        break;
    case VEHICLE_KIND_PLANE:
        PlayPlaneSounds(params);
        break;
    default:
        break;
    }
    const AudioEntity& owner = entities[entity];
    for (int32_t i = 0; i < owner.eventCount; ++i)
        PlayVehicleEvent(params, owner.events[i], owner.eventParameters[i]);
    // Stored after every sound and event has run, because PlayAirBrakes and PlayPlayerEngine
    // compare this frame's speed with the previous one. Moved any earlier, the two would be equal
    // and neither a stop nor an acceleration would be noticed.
    if (vehicle->m_nVehicleKind == VEHICLE_KIND_CAR)
        vehicle->m_fSpeedLastFrame = params.speed;
    PlayRainOnRoof(params);
}

// ---- the engine ----------------------------------------------------------------------------------

void CAudioManager::UpdateEngineRevs(CCar& car)
{
    const float pedal = std::fabs(car.m_fGasPedal);
    float& revs = car.m_fEngineRevs;
    // The revs chase the pedal without overshooting it, by 0.09 a frame upwards and 0.07
    // downwards: from 0 to a full pedal takes 12 frames, the way back 15. Reverse throttle revs
    // the engine too, since the sign is dropped.
    if (pedal > revs)
        revs = std::min(pedal, revs + 0.09f);
    else
        revs = std::max(pedal, revs - 0.07f);
}

void CAudioManager::PlayEngine(VehicleSoundParams& params)
{
    CVehicle& vehicle = *params.vehicle;
    const bool player = &vehicle == GetPlayerVehicle();
    // Tested ahead of the player and wreck checks, since this model uses neither the engine
    // samples by type nor the channel kept for the player.
    if (vehicle.modelIndex == kTwinEngineModel) {
        PlayTwinEngine(params);
        return;
    }
    if (player && vehicle.status == STATUS_WRECKED) {
        // A wrecked car's engine is dead: its channel goes quiet and nothing else plays.
        gSampleManager.StopChannel(channelCount);
        return;
    }
    if (player)
        PlayPlayerEngine(params);
    else
        PlayAiEngine(params);
}

void CAudioManager::PlayAiEngine(VehicleSoundParams& params)
{
    if (params.source.squaredDistance >= kEngineRange * kEngineRange)
        return;
    CCar& car = *static_cast<CCar*>(params.vehicle);
    if (!car.m_bEngineOn)
        return;
    const VehicleSoundEntry& entry = *EntryOf(params);
    const CTransmission* box = params.transmission;
    const bool physicsOff = car.status == STATUS_SIMPLE;
    // x is the engine's effort from 0 to 1, and volume and pitch both derive from it. Without a
    // transmission it stays 0 and the volume 80.
    float x = 0.0f;
    int32_t volume = 80;
    const int32_t gear = car.m_nCurrentGear;
    const int32_t wheels = car.m_nDrivenWheelsOnGround;
    if (box) {
        if (wheels == 0) {
            // With no driven wheel on the ground the speed says nothing about the engine, so the
            // revs are used. The drop to 40 percent is applied in the take-off frame alone;
            // afterwards UpdateEngineRevs brings the revs back towards the pedal.
            if (JustLeftGround(car))
                car.m_fEngineRevs *= 0.4f;
            x = car.m_fEngineRevs;
        } else {
            float spin = 0.0f;
            // spin is the weight given to the revs against the road speed. A standing car held by
            // its handbrake hardly has a road speed, so the revs get 0.9 of it.
            if (car.m_bHandbrake && params.speed == 0.0f) {
                spin = 0.9f;
            } else if (!physicsOff) {
                for (int32_t w = 0; w < CCar::kWheels; ++w) {
                    if (car.m_aWheelState[w] != WHEEL_STATE_SPINNING)
                        continue;
                    // Four driven wheels at 0.05 and two at 0.1 both add up to 0.2 when all of
                    // them spin, so the type of drive does not change the greatest effect of
                    // wheelspin.
                    if (box->m_nDriveType == '4')
                        spin += 0.05f;
                    else if (IsDrivenWheel(box->m_nDriveType, w))
                        spin += 0.1f;
                }
            }
            const float top = box->m_fMaxVelocity;
            if (top == 0.0f) {
                x = 0.0f;
            } else if (gear > 0) {
                const int32_t g = std::min<int32_t>(gear, CTransmission::kMaxGears);
                // The effort is measured from the shift-down speed of the current gear and is
                // complete 40 percent of the top speed above it. It therefore falls back at each
                // gear change, and that is heard as the shift. The gear is capped first to stay
                // inside m_aGears.
                const float t = std::min(1.0f, 2.5f * (params.speed - box->m_aGears[g].m_fShiftDownVelocity) / top);
                if (spin == 0.0f && !physicsOff && params.speed < box->m_aGears[0].m_fShiftDownVelocity)
                    spin = 0.7f;
                // With spin 0.1, t 0.5 and revs 0.8 this gives 0.45 + 0.076 = 0.526, which below
                // becomes volume 108.
                x = (1.0f - spin) * t + 0.95f * spin * car.m_fEngineRevs;
            } else {
                // Gear 0 is reverse here. The limit is taken without its sign, and a limit of 0
                // would divide by zero, so it gives 0.
                const float reverse = std::fabs(box->m_fMaxReverseVelocity);
                x = reverse == 0.0f
                        ? 0.0f
                        : std::min(1.0f, 1.0f - std::fabs(params.speed - box->m_aGears[0].m_fShiftDownVelocity) / reverse);
            }
        }
        x = std::clamp(x, 0.0f, 1.0f);
        // The two parts meet at x = 0.75, where 53.333 x 0.75 + 80 is 120, so the volume does not
        // jump.
        volume = x < 0.75f ? int32_t(53.333f * x + 80.0f) : 120;
    }
    int32_t frequency = gear == 0 && wheels > 0 ? 14000 + int32_t(13000.0f * x)
                                                : 14000 + int32_t(18000.0f * x) + 1200 * gear;
    uint32_t sample = uint32_t(entry.engineSample);
    uint32_t counter = 2;
    // A car in STATUS_SIMPLE is judged by its effort instead of its pedal. For the others a
    // negative pedal also counts as idle, being below 0.05. The idle sample has counter 52 and the
    // drive sample counter 2.
    const bool idle = physicsOff ? x < 0.02f : car.m_fGasPedal < 0.05f;
    if (idle) {
        sample = kIdleSample + uint32_t(entry.engineType);
        counter = 52;
        frequency = 22050 + int32_t(10000.0f * x);
    }
    uint32_t hz = uint32_t(frequency) + EntitySpread(params.source.entity, 1000);
    // Samples 289 and 299 are the drive and idle samples of engine type 6, whose rates are halved.
    // PlayVehicleLoop does the same for the player's car by testing the type.
    if (sample == 299 || sample == 289)
        hz /= 2;
    EmittedSound sound = LoopedSound(sample, counter, hz, uint8_t(volume), kEngineRange, 3, 6.0f, 8);
    EmitSound(params.source, sound);
}

void CAudioManager::PlayVehicleLoop(VehicleSoundParams& params, uint32_t sample, uint32_t counter,
                                    uint32_t frequency, uint8_t volume, bool looped)
{
    // Callers pass the rate before halving. The engine's own channel does not go through here, so
    // PlayPlayerEngine halves that rate itself with its scaled helper.
    const bool halved = EntryOf(params)->engineType == 6;
    const uint32_t hz = halved ? frequency / 2 : frequency;
    EmittedSound sound = looped ? LoopedSound(sample, counter, hz, volume, kEngineRange, 0, 6.0f, 8)
                                : OnceSound(sample, counter, hz, volume, kEngineRange, 0, 6.0f, false);
    EmitSound(params.source, sound);
}

void CAudioManager::PlayPlayerEngine(VehicleSoundParams& params)
{
    CCar& car = *static_cast<CCar*>(params.vehicle);
    PlayerEngineState& state = playerEngine;
    // The flag is consumed before the range test, so gear step and counters of the previous car
    // cannot survive an early return.
    if (playerEnteredVehicle) {
        state = PlayerEngineState();
        playerEnteredVehicle = 0;
    }
    if (params.source.squaredDistance >= kEngineRange * kEngineRange)
        return;
    PedSoundInRange(params.source, kEngineRange);
    const VehicleSoundEntry& entry = *EntryOf(params);
    const int32_t type = entry.engineType;
    const CTransmission* box = params.transmission;
    const float top = box ? box->m_fMaxVelocity : 0.0f;
    const float reverseTop = box ? box->m_fMaxReverseVelocity : 0.0f;
    const char drive = box ? box->m_nDriveType : 0;
    const int32_t gears = box ? box->m_nNumberOfGears : 1;
    const int32_t channel = channelCount;
    const bool halved = type == 6;
    // The slope can make a rate smaller, and a negative number turned into an unsigned one would
    // become huge, so it is held at 0 first.
    const auto scaled = [halved](int32_t hz) { return uint32_t(std::max(hz, 0)) / (halved ? 2u : 1u); };

    int16_t accelerator;
    // During a replay the pad does not drive the car, so the recorded pedal is scaled to the pad's
    // range of 0 to 255.
    if (CReplay::Mode == CReplay::MODE_PLAYBACK)
        accelerator = int16_t(255.0f * std::clamp(car.m_fGasPedal, 0.0f, 1.0f));
    else
        accelerator = CPad::ForIndex(0)->GetAccelerate();
    const float speed = params.speed;
    const bool reversing = speed < -0.001f;
    // Reaches 1 at half the top speed, and is 0 in reverse or without a transmission.
    float k = std::clamp(Ratio(2.0f * speed, top), 0.0f, 1.0f);
    const bool wheelspin = HasWheelspin(car, drive);
    const bool offGround = car.m_nDrivenWheelsOnGround == 0;
    const bool handbrake = car.m_bHandbrake;
    int32_t slope = 0;
    if (speed != 0.0f) {
        // Climbing lowers the pitch and descending raises it, by 3000 Hz at most: a rise of 0.1
        // per unit of speed gives -1500. In reverse the division by a negative speed turns the
        // sign around, so it is turned back below.
        const float z = car.moveSpeed.z / speed;
        slope = z <= 0.0f ? int32_t(std::max(z, -0.2f) * -15000.0f) : -int32_t(std::min(z, 0.2f) * 15000.0f);
        if (reversing)
            slope = -slope;
    }
    float& revs = car.m_fEngineRevs;
    const uint32_t set = kAccelerationSample + 3u * uint32_t(std::max(type - 1, 0));

    if (accelerator < 1) {
        if (!reversing) {
            // Only the frame in which the throttle is released gets here. The acceleration sample
            // is cut off, and restart makes the next hard throttle begin it again at the step that
            // fits the gear.
            if (state.previousAccelerator > 0) {
                if (gSampleManager.IsChannelPlaying(channel)) {
                    gSampleManager.StopChannel(channel);
                    state.restart = 1;
                }
                state.topGearCounter = 0;
                // Here the road speed does not describe the engine, because the wheels are loose
                // or the car stands with high revs, so the reduced revs take the place of k.
                if (offGround || handbrake || wheelspin || (speed < 0.01f && revs > 0.2f)) {
                    revs *= 0.6f;
                    k = revs;
                }
                if (k > 0.05f) {
                    // Stretches k from 0.05..1 to about 0..1. For k = 0.525, y is 0.5, giving
                    // 21500 Hz and volume 52. The deceleration sample is played once and is not
                    // looped.
                    const float y = (k - 0.05f) * 1.0526f;
                    PlayVehicleLoop(params, set + 2, 63, 19000 + uint32_t(5000.0f * y), uint8_t(40 + int32_t(25.0f * y)),
                                    false);
                }
            }
        } else {
            gSampleManager.StopChannel(channel);
            // Speed is negative in this branch, so the ratio is positive only when the reverse
            // limit is stored as a negative number too. The result goes back into the revs, so
            // that a wheel leaving the ground continues from the same pitch.
            if (JustLeftGround(car) || offGround || handbrake || wheelspin)
                k = revs;
            else
                k = std::max(0.0f, std::min(1.0f, Ratio(speed, reverseTop)));
            revs = k;
        }
        // As k falls to 0 the idle sinks from 32050 to 22050 Hz and grows from volume 70 to 110,
        // so it comes forward as the car slows.
        PlayVehicleLoop(params, kIdleSample + uint32_t(type), 52, 22050 + uint32_t(10000.0f * k),
                        uint8_t(110 - int32_t(40.0f * k)), true);
        if (!reversing)
            state.gearStep = 1;
    } else if (state.topGearCounter == 0) {
        const bool loose = offGround || handbrake || wheelspin;
        // The plain drive loop covers light throttle, loose wheels, and a car in gear 0 or 1 that
        // gains less than 0.01 of speed in a frame. Everything else goes to the stepped
        // acceleration below.
        if (accelerator < 150 || loose || (car.m_nCurrentGear < 2 && speed - car.m_fSpeedLastFrame < 0.01f)) {
            uint32_t hz;
            uint8_t volume;
            if (loose) {
                // The revs are cut to 60 percent once, when the looseness starts. The handbrake
                // and the wheelspin are compared with the values kept from the previous frame;
                // without them the cut would repeat on every frame and hold the pitch down.
                const bool began = JustLeftGround(car) || (handbrake && !state.previousHandbrake) ||
                                   (wheelspin && !state.previousWheelspin);
                if (began)
                    revs *= 0.6f;
                hz = 14000 + uint32_t(15000.0f * revs);
                volume = uint8_t(60 + int32_t(25.0f * revs));
            } else {
                hz = uint32_t(std::max(16000 + int32_t(8000.0f * k) + slope, 0));
                volume = uint8_t(60 + int32_t(25.0f * k));
                // Keeping the revs equal to k means the pitch starts from the road speed when the
                // wheels next come loose.
                revs = k;
            }
            PlayVehicleLoop(params, kPlayerDriveSample + uint32_t(type), 2, hz, volume, true);
            if (gSampleManager.IsChannelPlaying(channel))
                gSampleManager.StopChannel(channel);
        } else {
            // Hard throttle on the ground: the gear changes are heard as the acceleration sample
            // played step by step on the engine's own channel.
            bool start = false;
            if (state.restart) {
                // Resumes one step below the current gear: gear 4 continues at step 3, and nothing
                // starts below step 1.
                if (!(state.gearStep == 1 && car.m_nCurrentGear == 2))
                    state.gearStep = uint8_t(std::max(car.m_nCurrentGear - 1, 1));
                state.restart = 0;
                start = true;
            } else if (!gSampleManager.IsChannelPlaying(channel)) {
                // The sample plays once per step, so a quiet channel means the step has ended.
                // With five gears steps 1 to 4 are played, and the end of step 4 sets
                // topGearCounter to 1, which moves the next frame to the top gear loop.
                if (state.gearStep >= gears - 1) {
                    state.topGearCounter = 1;
                } else {
                    ++state.gearStep;
                    start = true;
                }
            }
            if (start && gSampleManager.BindChannel(channel, set, 0)) {
                // The offset table ends at index 5, so cars with more gears repeat its last value.
                const int32_t step = std::min<int32_t>(state.gearStep, 5);
                // This channel is set up directly and not through EmitSound, so position, range,
                // rate and reverb must all be given here before it starts. They are set once per
                // step and not on later frames.
                const CVector position = ToListenerSpace(params.source.position);
                gSampleManager.SetChannelRepeats(channel, 1);
                gSampleManager.SetChannelLoop(channel, 0, -1);
                gSampleManager.SetChannelVolume3D(channel, 85);
                gSampleManager.SetChannelPosition(channel, position.x, position.y, position.z);
                gSampleManager.SetChannelRange(channel, kEngineRange, 0.25f * kEngineRange);
                gSampleManager.SetChannelRate(channel, scaled(22050 + slope + kGearStepOffsets[step]));
                gSampleManager.SetChannelReverb(channel, reverbEnabled != 0);
                gSampleManager.StartChannel(channel);
            }
        }
    } else {
        // Prepared in advance: when the top gear is left, the next hard throttle starts the
        // acceleration sample afresh instead of taking the silent channel for a finished step.
        state.restart = 1;
        // Resetting the counter takes effect on the next frame; the loop below still plays once
        // more at its lowest pitch.
        if (accelerator < 150 || offGround || handbrake || wheelspin || car.m_nCurrentGear < gears - 1) {
            state.topGearCounter = 0;
        } else if (accelerator < 220 || speed + 0.001f < car.m_fSpeedLastFrame) {
            // Easing off or losing speed lets the pitch sink by one step a frame, but the counter
            // stops at 3. It must not reach 0, since 0 means that the car is not in the top gear
            // loop.
            if (state.topGearCounter > 3)
                --state.topGearCounter;
        } else if (state.topGearCounter < kTopGearLimit) {
            ++state.topGearCounter;
        }
        // On level ground a counter of 100 gives 22050 + 2700 = 24750 Hz.
        PlayVehicleLoop(params, set + 1, 64,
                        uint32_t(std::max(22050 + slope + 27 * int32_t(state.topGearCounter), 0)), 85, true);
    }
    // Reached from all three branches above, since the next frame recognises a released throttle,
    // a newly pulled handbrake and the start of wheelspin by these values.
    state.previousAccelerator = accelerator;
    state.previousHandbrake = handbrake ? 1 : 0;
    state.previousWheelspin = wheelspin ? 1 : 0;
}

void CAudioManager::PlayTwinEngine(VehicleSoundParams& params)
{
    const CVehicle& vehicle = *params.vehicle;
    // Called both for the car model 126 and for the light aircraft, so the kind has to be checked
    // first. The aircraft gets fixed loops: one up to 200 units and a second one within 90.
    if (vehicle.m_nVehicleKind == VEHICLE_KIND_PLANE) {
        if (params.source.squaredDistance >= 200.0f * 200.0f)
            return;
        EmitSound(params.source, LoopedSound(317, 52, 12500, 80, 200.0f, 3, 8.0f, 8));
        if (params.source.squaredDistance < 90.0f * 90.0f)
            EmitSound(params.source, LoopedSound(318, 2, 25000, 80, 90.0f, 3, 8.0f, 4));
        return;
    }
    if (params.source.squaredDistance >= kEngineRange * kEngineRange)
        return;
    if (&vehicle == GetPlayerVehicle()) {
        const bool accelerating = CPad::ForIndex(0)->GetAccelerate() > 0;
        // The level moves by one a frame between 0 and 60, so the change from one loop to the
        // other takes 60 frames however abruptly the button is pressed.
        if (accelerating && twinEngineLevel < 60)
            ++twinEngineLevel;
        else if (!accelerating && twinEngineLevel > 0)
            --twinEngineLevel;
        const int32_t level = twinEngineLevel;
        const uint32_t hz = uint32_t(17000 + 8500 * level / 60);
        // The two loops cross-fade at the same pitch: 317 goes from 105 down to 20 while 318 goes
        // from 20 up to 105. At level 30 both have volume 62 and 21250 Hz.
        EmitSound(params.source, LoopedSound(317, 52, hz, uint8_t(20 + 85 * (60 - level) / 60), kEngineRange, 0, 6.0f, 8));
        EmitSound(params.source, LoopedSound(318, 2, hz, uint8_t(20 + 85 * level / 60), kEngineRange, 0, 6.0f, 8));
        return;
    }
    EmitSound(params.source, LoopedSound(317, 52, 17000, 105, kEngineRange, 3, 6.0f, 8));
}

bool CAudioManager::PlayToyCarMotor(VehicleSoundParams& params)
{
    if (params.source.squaredDistance >= 30.0f * 30.0f)
        return false;
    CCar& car = *static_cast<CCar*>(params.vehicle);
    if (!car.m_bEngineOn || !params.transmission)
        return true;
    const float top = params.transmission->m_fMaxVelocity;
    float v;
    // In the air the speed is replaced by the share of the top speed that the revs stand for, so
    // the motor still answers the pedal.
    if (car.m_nWheelsOnGround == 0) {
        if (JustLeftGround(car))
            car.m_fEngineRevs *= 0.4f;
        v = car.m_fEngineRevs * top;
    } else {
        v = std::fabs(params.speed);
    }
    if (v <= 0.001f || top <= 0.0f)
        return true;
    // Full volume comes at half the top speed while the pitch goes on rising to 22050 Hz at the
    // top. A quarter of the top speed gives volume 45 and 13781 Hz.
    const uint8_t volume = v < 0.5f * top ? uint8_t(90.0f * v / (0.5f * top)) : 90;
    const uint32_t hz = 11025 + uint32_t(11025.0f * v / top);
    EmitSound(params.source, LoopedSound(14, 2, hz, volume, 30.0f, 1, 3.0f, 3));
    return true;
}

// ---- the road ---------------------------------------------------------------------------------------

bool CAudioManager::PlayRoadNoise(VehicleSoundParams& params)
{
    constexpr float kRange = 95.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return false;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    if (!params.transmission || car.m_nWheelsOnGround == 0 || params.speed == 0.0f)
        return true;
    const float top = params.transmission->m_fMaxVelocity;
    // The noise is at its loudest, 30, from half the top speed on. The ratio is 0 when the
    // handling has no top speed.
    const float v = std::min(1.0f, Ratio(std::fabs(params.speed), 0.5f * top));
    const uint8_t volume = uint8_t(30.0f * v);
    if (!IsHeard(params.source, volume, kRange))
        return true;
    uint32_t sample = 18;
    uint32_t hz;
    if (car.lastContactSurface == 19) {
        sample = 313;
        hz = uint32_t(volume) * 6050 / 30 + 16000;
    } else {
        // The pitch rises with distance, from 0.75 of the sample's rate beside the listener to
        // 1.25 at 95 units. source.distance is read here, so the IsHeard test above has to stay in
        // front.
        const uint32_t rate = RateOf(sample);
        hz = uint32_t(0.75f * float(rate)) + uint32_t(float(rate) * params.source.distance / 190.0f);
    }
    EmitSound(params.source, LoopedSound(sample, 0, hz, volume, kRange, 3, 6.0f, 4));
    return true;
}

void CAudioManager::PlayWetRoad(VehicleSoundParams& params)
{
    constexpr float kRange = 30.0f;
    const float wetness = CWeather::wetRoads;
    if (params.source.squaredDistance >= kRange * kRange || !(wetness > 0.0f))
        return;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    if (!params.transmission || car.m_nWheelsOnGround == 0 || params.speed == 0.0f)
        return;
    // Uses the same sample 18 as the road noise but counter 1 instead of 0, so both are heard
    // together. The volume is scaled by speed and wetness, to 23 at most on a fully wet road.
    const float v = std::min(1.0f, Ratio(std::fabs(params.speed), 0.5f * params.transmission->m_fMaxVelocity));
    const uint8_t volume = uint8_t(23.0f * v * wetness);
    if (!IsHeard(params.source, volume, kRange))
        return;
    const uint32_t rate = RateOf(18);
    const uint32_t hz = rate + uint32_t(float(rate) * params.source.distance / 60.0f);
    EmitSound(params.source, LoopedSound(18, 1, hz, volume, kRange, 3, 6.0f, 4));
}

void CAudioManager::PlayTransmissionWhine(VehicleSoundParams& params)
{
    constexpr float kRange = 30.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    CCar& car = *static_cast<CCar*>(params.vehicle);
    // Passes with the pedal in reverse or with gear 0 engaged. The pedal then picks the sound:
    // sample 15 on counter 61 under reverse throttle, sample 16 on counter 62 otherwise.
    if (!car.m_bEngineOn || !(car.m_fGasPedal < 0.0f || car.m_nCurrentGear == 0) || !params.transmission)
        return;
    float v;
    if (car.m_nWheelsOnGround > 0) {
        v = std::fabs(Ratio(params.speed, params.transmission->m_fMaxReverseVelocity));
    } else {
        if (JustLeftGround(car))
            car.m_fEngineRevs *= 0.4f;
        v = car.m_fEngineRevs;
    }
    v = std::min(v, 1.0f);
    const bool reversing = car.m_fGasPedal < 0.0f;
    EmitSound(params.source, LoopedSound(reversing ? 15 : 16, reversing ? 61 : 62, 7000 + uint32_t(6000.0f * v),
                                         uint8_t(24.0f * v), kRange, 3, 3.0f, 5));
}

void CAudioManager::PlaySkids(VehicleSoundParams& params)
{
    constexpr float kRange = 40.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    const CCar& car = *static_cast<const CCar*>(params.vehicle);
    if (car.m_nWheelsOnGround == 0 || !params.transmission)
        return;
    const char drive = params.transmission->m_nDriveType;
    const float top = params.transmission->m_fMaxVelocity;
    const float revs = car.m_fEngineRevs;
    const float speedShare = std::min(1.0f, Ratio(std::fabs(params.speed), top));
    // A yaw rate of 0.05 already counts as a full slide.
    const float turn = std::min(1.0f, 20.0f * std::fabs(car.turnSpeed.z));
    // All wheels share one sound, and the loudest of them sets its volume and pitch.
    float loudest = 0.0f;
    for (int32_t w = 0; w < CCar::kWheels; ++w) {
        const uint32_t state = car.m_aWheelState[w];
        // Wheels in the normal state or with damage status 2 add nothing, not even the turn. If
        // every wheel is skipped, loudest stays 0 and no skid is played.
        if (state == WHEEL_STATE_NORMAL || car.m_damageState.GetWheelStatus(w) == 2)
            continue;
        float amount = 0.0f;
        if (IsDrivenWheel(drive, w)) {
            if (state == WHEEL_STATE_SPINNING) {
                // Spinning is audible only above revs of 0.4: 0.7 gives 0.75 x 0.5 = 0.375.
                amount = 0.75f * std::max(0.0f, (revs - 0.4f) / 0.6f);
            } else if (state == WHEEL_STATE_SKIDDING) {
                amount = speedShare;
            } else if (state == WHEEL_STATE_FIXED && std::fabs(params.speed) > 0.04f) {
                amount = std::max(revs > 0.4f ? (revs - 0.4f) / 0.6f : revs, speedShare);
            }
        } else if (state == WHEEL_STATE_SKIDDING) {
            amount = speedShare;
        }
        amount = std::max(amount, turn);
        loudest = std::max(loudest, amount);
    }
    if (loudest <= 0.0f)
        return;
    uint8_t volume = uint8_t(50.0f * loudest);
    uint32_t sample;
    uint32_t hz;
    // The surface under the car picks the sample. At loudest 0.5 the default is 13500 Hz at volume
    // 25, while surfaces 2 and 25 give 41500 Hz and a quarter of the volume, 6.
    switch (car.lastContactSurface) {
    case 2:
    case 25:
        sample = 158;
        hz = 35000 + uint32_t(13000.0f * loudest);
        volume = uint8_t(volume / 4);
        break;
    case 3:
    case 4:
    case 18:
    case 19:
        sample = 20;
        hz = 10000 + uint32_t(6000.0f * loudest);
        break;
    default:
        sample = 19;
        hz = 11000 + uint32_t(5000.0f * loudest);
        break;
    }
    EmitSound(params.source, LoopedSound(sample, 3, hz, volume, kRange, 8, 3.0f, 3));
}

// ---- boats ------------------------------------------------------------------------------------------

void CAudioManager::PlayBoatSounds(VehicleSoundParams& params)
{
    constexpr float kRange = 50.0f;
    if (params.source.squaredDistance >= kRange * kRange)
        return;
    const CVehicle& boat = *params.vehicle;
    const bool player = &boat == GetPlayerVehicle();
    const bool inWater = boat.physicalFlags.isInWater;
    // Spreads boats by up to 999 Hz: entity 1 adds 536 and entity 2 adds 72. The loops get it
    // through the helper below; the wake does not.
    const uint32_t spread = uint32_t(params.source.entity * 65536) % 1000;
    int32_t u = 0;
    if (player) {
        const CPad* pad = CPad::ForIndex(0);
        // The brake drives a boat astern, so whichever is pressed harder counts as throttle. For
        // other boats u stays 0 and their pedal p is used.
        u = std::max<int32_t>(pad->GetAccelerate(), pad->GetBrake());
    }
    const float p = std::fabs(boat.m_fGasPedal);
    const auto loop = [&](uint32_t sample, uint32_t counter, uint32_t hz, int32_t volume) {
        EmitSound(params.source, LoopedSound(sample, counter, hz + spread, uint8_t(volume), kRange, 3, 2.0f, 7));
    };
    if (boat.modelIndex == kSpeedboatModel) {
        loop(316, 39, 10386, 80);
        int32_t volume;
        uint32_t hz;
        if (player) {
            volume = 15 + 100 * u / 255;
            hz = uint32_t(6000 + 3000 * u / 255);
        } else if (p > 0.0f) {
            volume = 15 + int32_t(100.0f * p);
            hz = 6000 + uint32_t(3000.0f * p);
        } else {
            volume = 15;
            hz = 6000;
        }
        // Out of the water the engine runs a tenth faster, 6600 Hz instead of 6000 at rest.
        if (!inWater)
            hz = hz * 11 / 10;
        loop(311, 40, hz, volume);
    } else if (player) {
        // Below 21 the idle sample fades as the throttle opens, and from there the drive sample
        // takes over. The volumes meet at the change: 45 - 22 = 23 at u = 20 and 15 + 8 = 23 at u
        // = 21.
        if (u < 21)
            loop(310, 39, uint32_t(11025 + 4000 * u / 40), 45 - 45 * u / 40);
        else
            loop(311, 40, uint32_t(8000 + 4000 * u / 255), 15 + 105 * u / 255);
    } else if (p == 0.0f) {
        loop(310, 39, 11025, 45);
    } else {
        loop(311, 40, 8000 + uint32_t(4000.0f * p), 15 + int32_t(105.0f * p));
    }
    // The wake.
    if (std::fabs(params.speed) > 0.0005f && inWater) {
        // The factor is about 1 / 0.75, so the wake is full from a speed of 0.75 on, at volume 30
        // and about 22050 Hz.
        const float w = std::min(std::fabs(params.speed), 0.75f) * 1.33422f;
        EmitSound(params.source,
                  LoopedSound(313, 38, 16000 + uint32_t(6050.0f * w), uint8_t(30.0f * w), kRange, 3, 2.0f, 3));
    }
}

// ---- trains, helicopters and aircraft ----------------------------------------------------------------

void CAudioManager::PlayTrainSounds(VehicleSoundParams& params)
{
    if (params.source.squaredDistance >= 300.0f * 300.0f)
        return;
    const CTrain& train = *static_cast<const CTrain*>(params.vehicle);
    // Trains are measured by their step speed and not by params.speed. The factor below makes the
    // rumble full at about 0.204, and a speed of 0.1 gives volume 36.
    const float speed = train.m_fStepSpeed;
    if (!(speed > 0.0f))
        return;
    const float t = std::min(1.0f, 4.902f * speed);
    const uint8_t volume = uint8_t(75.0f * t);
    EmitSound(params.source, LoopedSound(30, 32, RateOf(30), volume, 300.0f, 2, 3.0f, 3));
    if (params.source.squaredDistance < 70.0f * 70.0f)
        EmitSound(params.source,
                  LoopedSound(31, 33, RateOf(31) + EntitySpread(params.source.entity, 987), volume, 70.0f, 5, 6.0f, 3));
}

void CAudioManager::PlayHelicopterSounds(VehicleSoundParams& params)
{
    struct Layer
    {
        float maximum;
        float full;  // heard at its whole volume within this
        uint8_t volume;
    };
    // Ordered from the farthest reach to the nearest, because the loop returns at the first layer
    // out of range and so skips all the later ones.
    constexpr Layer kLayers[3] = {{400.0f, 380.0f, 100}, {100.0f, 70.0f, 127}, {60.0f, 30.0f, 127}};
    const CHelicopter& heli = *static_cast<const CHelicopter*>(params.vehicle);
    for (uint32_t k = 0; k < 3; ++k) {
        const Layer& layer = kLayers[k];
        if (!PedSoundInRange(params.source, layer.maximum))
            return;
        const float d = params.source.distance;
        // Between full and maximum the volume falls in a straight line: the outer layer at 390
        // units gives 100 x 10 / 20 = 50.
        const uint8_t volume = d <= layer.full ? layer.volume
                                               : uint8_t(float(layer.volume) * (layer.maximum - d) /
                                                         (layer.maximum - layer.full));
        const uint32_t hz = RateOf(280 + k) + 1200u * heli.m_nNumber;
        EmitSound(params.source, LoopedSound(280 + k, 65 + k, hz, volume, layer.maximum, 0, 6.0f, 3));
    }
}

void CAudioManager::PlayPlaneSounds(VehicleSoundParams& params)
{
    switch (params.vehicle->modelIndex) {
    case CPlane::kAirlinerModel:
        PlayAirliner(params);
        break;
    case CPlane::kLightAircraftModel:
        PlayTwinEngine(params);
        break;
    default:
        DebugOutput("EPlane Model Id is %d", int32_t(params.vehicle->modelIndex));
        break;
    }
}

namespace {

// The airliner's stages along its circuit, and how loud each of its five layers is in each: the
// distant roar (304), the whine (305), the engines (306), the hum (307) and the close jet blast
// (308, a stereo pair). The roar and the engines swell with the take-off and fall away in the
// cruise; the blast is heard only on the runway and in the climb.
enum AirlinerStage : uint8_t
{
    kStanding,
    kTakeOffRoll,
    kClimb,
    kCruise,
    kApproach,
    kRollOut,
};

// A volume of 0 leaves the layer out altogether. The rows of the table below are picked by the
// stage's number, so they must follow the order of AirlinerStage.
struct AirlinerMix
{
    uint8_t roar;
    uint8_t whine;
    uint8_t engines;
    uint8_t hum;
    uint8_t blast;
};

constexpr AirlinerMix kAirlinerMix[6] = {
    {30, 40, 60, 40, 0},       // standing
    {100, 80, 100, 60, 90},    // the take-off roll
    {127, 60, 80, 80, 110},    // the climb
    {90, 40, 0, 60, 0},        // the cruise
    {80, 70, 40, 70, 0},       // the approach
    {100, 80, 60, 40, 90},     // rolling out
};

constexpr float kAirlinerRange = 440.0f;
constexpr float kRollingSpeed = 0.103344f;

}  // namespace

void CAudioManager::PlayAirliner(VehicleSoundParams& params)
{
    if (params.source.squaredDistance >= kAirlinerRange * kAirlinerRange)
        return;
    const CPlane& plane = *static_cast<const CPlane*>(params.vehicle);
    // The slot is clamped because it indexes airportDistance directly.
    const int32_t slot = std::clamp<int32_t>(plane.m_nPathSlot, 0, CPlane::kPathSlots - 1);
    const float d = CPlane::airportDistance[slot];
    const float takeOff = CPlane::takeOffDistance;
    const float landing = CPlane::landingDistance;
    const bool rolling = plane.m_fStepSpeed > kRollingSpeed;
    AirlinerStage stage;
    // The tests run along the circuit in rising distance, so their order matters. With take-off at
    // 100 and landing at 1000, a distance of 50 is the runway, 350 the climb, 500 the cruise, 800
    // the approach and 1100 the roll-out. On either runway a slow aircraft counts as standing.
    if (d <= takeOff)
        stage = rolling ? kTakeOffRoll : kStanding;
    else if (d <= takeOff + 300.0f)
        stage = kClimb;
    else if (d <= landing - 350.0f)
        stage = kCruise;
    else if (d <= landing)
        stage = kApproach;
    else
        stage = rolling ? kRollOut : kStanding;
    const AirlinerMix& mix = kAirlinerMix[stage];

    // A new flutter of 0 to 59 percent is drawn when the count has run out, then held while the
    // count of 3 to 8 goes down to 0. Drawing it on every call would make the whine and the hum
    // crackle.
    if (airlinerFlutterFrames == 0) {
        airlinerFlutter = uint8_t(randomTable[0] % 60);
        airlinerFlutterFrames = uint8_t(3 + randomTable[1] % 6);
    } else {
        --airlinerFlutterFrames;
    }
    // Takes the flutter off as a percentage: a volume of 80 with a flutter of 25 becomes 60.
    const auto fluttered = [this](uint8_t volume) { return uint8_t(volume * (100 - airlinerFlutter) / 100); };

    // Called for source.distance, which the whine's pitch and the blast need, as its result is not
    // used. The range itself was tested at the top.
    PedSoundInRange(params.source, kAirlinerRange);
    const float distance = params.source.distance;
    PedSoundParams& source = params.source;
    if (mix.roar)
        EmitSound(source, LoopedSound(304, 0, RateOf(304), mix.roar, kAirlinerRange, 1, 4.0f, 5));
    if (mix.whine)
        EmitSound(source, LoopedSound(305, 1, 22050 + uint32_t(10950.0f * distance / 180.0f), fluttered(mix.whine),
                                      180.0f, 1, 4.0f, 4));
    if (mix.engines)
        EmitSound(source, LoopedSound(306, 2, RateOf(306), mix.engines, 170.0f, 1, 4.0f, 4));
    if (mix.hum)
        EmitSound(source, LoopedSound(307, 3, RateOf(307), fluttered(mix.hum), 180.0f, 1, 4.0f, 4));
    if (mix.blast && distance < 240.0f) {
        // The blast is emitted without a position, so its fall with distance has to be worked out
        // here. The two halves go to opposite sides and differ by 200 Hz, which keeps them from
        // merging into one sound in the middle.
        const uint8_t volume = ComputeVolume(mix.blast, 240.0f, distance);
        if (volume != 0) {
            Emit2DSound(308, 5, RateOf(308), volume, 1, 0, true, 12);
            Emit2DSound(308, 6, RateOf(308) + 200, volume, 1, 127, true, 12);
        }
    }
}

// ---- rain on the roof ------------------------------------------------------------------------------

void CAudioManager::PlayRainOnRoof(VehicleSoundParams& params)
{
    constexpr float kRange = 22.0f;
    constexpr uint32_t kFirstDropCounter = 68;
    constexpr uint8_t kDropTurns = 5;  // drops take the counters 68..72 in turn, so that they overlap
    const float rain = CWeather::rain;
    if (params.source.squaredDistance >= kRange * kRange || !(rain > 0.01f))
        return;
    // Silent only if the rain is blocked at both the camera and the player; one of the two in the
    // open is enough for the drops to be heard.
    if (CCullZoneSet::RainBlockedAtCamera() && CCullZoneSet::RainBlockedAtPlayer())
        return;
    CVehicle& vehicle = *params.vehicle;
    // Lets every second call through, so each vehicle gets a drop on alternate frames. The count
    // is kept in the vehicle, as is the turn of the drop counters.
    if (++vehicle.m_nAudioCounter1 < 2)
        return;
    vehicle.m_nAudioCounter1 = 0;
    const uint32_t counter = kFirstDropCounter + vehicle.m_nAudioCounter2 % kDropTurns;
    vehicle.m_nAudioCounter2 = uint8_t((vehicle.m_nAudioCounter2 + 1) % kDropTurns);
    // One of the four samples 319 to 322 at 28000 to 31999 Hz. The random entries are fixed, not
    // picked by entity, and the volume grows with the rain up to 30 at rain 1.
    EmittedSound drop = OnceSound(319 + (randomTable[1] & 3), counter, 28000 + randomTable[2] % 4000,
                                  uint8_t(30.0f * rain), kRange, 9, 0.0f, false);
    drop.reverb = false;
    EmitSound(params.source, drop);
}
