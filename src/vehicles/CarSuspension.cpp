// The driving physics of a car with full physics: the four springs and dampers over the
// suspension lines, the drive of the gearbox, the brakes and the handbrake, tyre grip by surface
// with burst and missing tyres, the spin of wheels in the air, the catch-up assists; then the
// thumps of the springs with the pad's shake, and a tyre bursting.
#include <algorithm>
#include <bitset>
#include <cmath>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Garages.h"
#include "loading/ModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/SurfaceAdhesion.h"

namespace {

constexpr uint32_t kFlagEvenBias = 0x1000;  // handling flag: brakes and grip the same on both axles
constexpr uint8_t kWheelBurst = 1;
constexpr uint8_t kWheelMissing = 2;
constexpr uint8_t kTyreSurface = 29;  // the contact's first surface while the tyre grips
constexpr float kLockedBrake = 20000.0f;  // the handbrake on the rear wheels
constexpr float kBaseTraction = 0.004f;
constexpr float kFreeWheelSlowing = 0.95f;
constexpr float kSpinUp = 0.2f;     // a driven wheel in the air spins up by this a frame forward
constexpr float kSpinBack = 0.1f;   // and by this backwards
constexpr float kSpinLimit = 2.0f;  // to at most this much
constexpr float kWheelHeightFollow = 0.75f;
constexpr int32_t kAudioSuspension = 13;
constexpr float kThumpCompression = 0.3f;

constexpr uint8_t kBombTimedFitted = 1;
constexpr uint8_t kBombIgnitionFitted = 2;
constexpr uint16_t kTimedBombCountdown = 7000;
constexpr int32_t kAudioTimedBombArmed = 84;
constexpr int32_t kAudioIgnitionBombArmed = 86;

// CarWheel's front and rear wheels.
bool IsFrontWheel(int32_t wheel)
{
    return wheel == CARWHEEL_FRONT_LEFT || wheel == CARWHEEL_FRONT_RIGHT;
}

// Handling records told once each that their suspension has no travel or no line (until CCar::Init
// or Shutdown); the last bit stands for a car without a record.
std::bitset<CHandlingTable::kNumHandlingEntries + 1> gTracedHandling;

void TraceOncePerRecord(const CHandlingEntry* handling)
{
    int32_t index = CHandlingTable::kNumHandlingEntries;
    for (int32_t i = 0; i < CHandlingTable::kNumHandlingEntries; i++) {
        if (CHandlingTable::GetEntry(i) == handling)
            index = i;
    }
    if (gTracedHandling.test(static_cast<size_t>(index)))
        return;
    gTracedHandling.set(static_cast<size_t>(index));
    TraceMessage("Handling %d has a suspension without travel: its wheels keep their line's ratio\n", index);
}

// The car's move and turn speed at the point of a ground entity, or nothing for one that does not
// move.
CVector SpeedOfGroundAt(CEntity* ground, const CVector& offset)
{
    if (ground->type != ENTITY_TYPE_VEHICLE && ground->type != ENTITY_TYPE_PED && ground->type != ENTITY_TYPE_OBJECT)
        return CVector();
    const auto* physical = static_cast<const CPhysicalEntity*>(ground);
    if (ground->type == ENTITY_TYPE_VEHICLE && static_cast<const CVehicle*>(ground)->m_nVehicleKind == VEHICLE_KIND_CAR)
        return static_cast<const CCar*>(ground)->GetSpeedAtPoint(offset);
    return physical->GetPointVelocity(offset);
}

// Pad 0's vehicle-fire button arms a bomb fitted to the player's car.
void ArmBombFromPad(CCar& car)
{
    if (!CPad::ForIndex(0)->VehicleFireJustDown())
        return;
    int32_t event;
    if (car.m_nBombType == kBombTimedFitted) {
        car.m_nBombType = CVehicle::kBombTimedRunning;
        car.m_nBlowUpTimer = kTimedBombCountdown;
        car.m_pBlowUpCulprit = GetPlayerPed();
        if (car.m_pBlowUpCulprit)
            car.m_pBlowUpCulprit->WatchPointer(&car.m_pBlowUpCulprit);
        event = kAudioTimedBombArmed;
    } else if (car.m_nBombType == kBombIgnitionFitted) {
        car.m_nBombType = CCar::kBombIgnitionArmed;
        event = kAudioIgnitionBombArmed;
    } else {
        return;
    }
    CGarages::TriggerMessage("GA_12", -1, 3000, -1);
    CVehicle::GetLinks().QueueAudioEvent(car.audioEntity, event, 0.0f);
}

}  // namespace

// The forces of one axle: its wheels, their steered axes, thrust, brake and grip.
struct CarAxle
{
    int32_t wheels[2];
    CVector forward, right;
    float thrust, brake, traction;
};

void CCar::ProcessSuspension(bool chaseAssist, bool farAssist)
{
    const CHandlingEntry& handling = *m_pHandling;
    const CColModel* col = GetActiveColModel();
    const bool hasLines = col && col->numLines >= kWheels && col->lines;
    const bool cheat = CheatToggleFlags.boostedCars != 0;

    // 1. The ratios measure along the spring's travel only (the line also covers half the wheel).
    bool travel[kWheels];
    for (int32_t i = 0; i < kWheels; i++) {
        const float spring = m_afSpringLength[i];
        const float line = m_afSuspensionLineLength[i];
        travel[i] = spring > 0.0f && line > 0.0f;
        if (!travel[i]) {
            TraceOncePerRecord(m_pHandling);
            continue;
        }
        const float k = 1.0f - spring / line;
        m_afSuspensionRatio[i] = (m_afSuspensionRatio[i] - k) / (1.0f - k);
    }

    // 2.-3. A missing wheel never touches; a burst one hops, nearly every frame at walking pace.
    const float forwardSpeed = std::fabs(DotProduct(moveSpeed, matrix.GetForward()));
    for (int32_t i = 0; i < kWheels; i++) {
        const uint8_t wheel = m_damageState.GetWheelStatus(i);
        if (wheel == kWheelMissing) {
            m_afSuspensionRatio[i] = 1.0f;
        } else if (wheel == kWheelBurst && travel[i]) {
            const float r = static_cast<float>(GetRandomNumber());
            if (static_cast<int32_t>(r / 32768.0f * static_cast<float>(static_cast<int32_t>(40.0f * forwardSpeed) + 98)) <
                100) {
                const float hop = 0.3f * (m_afSuspensionLineLength[i] - m_afSpringLength[i]) / m_afSpringLength[i];
                m_afSuspensionRatio[i] = std::min(m_afSuspensionRatio[i] + hop, 1.0f);
            }
        }
    }

    // 4. The springs push the body up along the lines, by their bias front and rear.
    CVector points[kWheels];
    CVector directions[kWheels];
    for (int32_t i = 0; i < kWheels; i++) {
        CVector down = hasLines ? Multiply3x3(matrix, col->lines[i].p1 - col->lines[i].p0) : CVector(0.0f, 0.0f, -1.0f);
        down.Normalise();
        directions[i] = down;
        if (m_afSuspensionRatio[i] < 1.0f) {
            points[i] = m_aWheelContacts[i].point - matrix.position;
            const float bias = IsFrontWheel(i) ? handling.m_fSuspensionBias : 1.0f - handling.m_fSuspensionBias;
            ApplyFrictionAtPoint(handling.m_fSuspensionForceLevel, down, points[i], m_afSuspensionRatio[i], bias);
            const uint8_t ground = m_aWheelContacts[i].surfaceB;
            m_abWheelOnSoftGround[i] = ground == 2 || ground == 4 || ground == 18;
        } else {
            points[i] = hasLines ? Multiply3x3(matrix, col->lines[i].p1) : CVector();
        }
    }

    // 5. The dampers, against the speed of what each wheel stands on; the ground entities are
    // forgotten for the next collision pass, and the tyres see the car's own speeds.
    for (int32_t i = 0; i < kWheels; i++) {
        CVector groundSpeed;
        if (m_apGroundEntity[i]) {
            groundSpeed = SpeedOfGroundAt(m_apGroundEntity[i], m_avGroundOffset[i]);
            m_apGroundEntity[i] = nullptr;
        }
        if (m_afSuspensionRatio[i] < 1.0f)
            ApplyFrictionAtPointMoving(handling.m_fSuspensionDamping, directions[i], points[i], -groundSpeed);
    }
    CVector speeds[kWheels];
    for (int32_t i = 0; i < kWheels; i++)
        speeds[i] = GetSpeedAtPoint(points[i]);

    // 6. The drive of the gearbox.
    CTransmission& gearbox = m_pHandling->m_transmission;
    const float signedSpeed = DotProduct(moveSpeed, matrix.GetForward());
    float acceleration = gearbox.CalculateDriveAcceleration(m_fGasPedal, m_nCurrentGear, signedSpeed,
                                                            chaseAssist || cheat) /
                         spareScale;
    if (modelIndex == 154 || modelIndex == 155 || modelIndex == 159)
        acceleration = 0.0f;

    // 7. The brake, and its and the grip's split between the axles. The brake bias is the
    // handling file's column 18, which the handling keeps unread for this.
    float brake = m_fBrakePedal * handling.m_fBrakeDeceleration * CTimer::timeStep;
    float frontBrakeBias = 1.0f, rearBrakeBias = 1.0f, frontTractionBias = 1.0f, rearTractionBias = 1.0f;
    if ((handling.m_nModelFlags & kFlagEvenBias) == 0) {
        frontBrakeBias = 2.0f * handling.m_fColumn18;
        rearBrakeBias = 2.0f * (1.0f - handling.m_fColumn18);
        frontTractionBias = 2.0f * handling.m_fTractionBias;
        rearTractionBias = 2.0f - frontTractionBias;
    }

    // 8. Wheels that left the ground a moment ago still count for drive and grip.
    const char drive = gearbox.m_nDriveType;
    m_nPrevDrivenWheelsOnGround = m_nDrivenWheelsOnGround;
    m_nWheelsOnGround = 0;
    m_nDrivenWheelsOnGround = 0;
    bool driven[kWheels];   // counted as driven
    bool powered[kWheels];  // given the thrust: all but the other axle's of a front or rear drive
    for (int32_t i = 0; i < kWheels; i++) {
        driven[i] = drive == '4' || (drive == 'F' && IsFrontWheel(i)) || (drive == 'R' && !IsFrontWheel(i));
        powered[i] = IsFrontWheel(i) ? drive != 'R' : drive != 'F';
        if (m_afSuspensionRatio[i] < 1.0f)
            m_afWheelContactTimer[i] = kWheelContactTime;
        else
            m_afWheelContactTimer[i] = std::max(m_afWheelContactTimer[i] - CTimer::timeStep, 0.0f);
        if (m_afWheelContactTimer[i] > 0.0f) {
            m_nWheelsOnGround++;
            if (driven[i])
                m_nDrivenWheelsOnGround++;
        }
    }

    // 9.-10. Traction, and the assists that help the chasing police catch up.
    const float aiFactor = status == STATUS_PHYSICS ? m_fAITractionFactor : 1.0f;
    float traction = kBaseTraction * aiFactor * handling.m_fTractionMultiplier * 0.25f / spareScale;
    if (cheat)
        traction *= 4.0f;
    if (this == GetPlayerVehicle()) {
        ArmBombFromPad(*this);
    } else {
        if (chaseAssist || cheat) {
            traction *= 1.2f;
            acceleration *= 1.4f;
        }
        if (farAssist || cheat) {
            traction *= 1.3f;
            acceleration *= 1.4f;
        }
    }

    eWheelState states[kWheels];
    for (int32_t i = 0; i < kWheels; i++)
        states[i] = static_cast<eWheelState>(m_aWheelState[i]);

    // The tyre forces of the wheels of an axle that touch the ground.
    auto axleForces = [&](const CarAxle& axle) {
        for (int32_t i : axle.wheels) {
            if (!(m_afWheelContactTimer[i] > 0.0f))
                continue;
            m_aWheelContacts[i].surfaceA = kTyreSurface;
            float adhesion = CSurfaceAdhesion::AdhesionAt(m_aWheelContacts[i]) * traction;
            if (status == STATUS_PLAYER)
                adhesion *= CSurfaceAdhesion::WetFactor(m_aWheelContacts[i].surfaceB);
            const bool burst = m_damageState.GetWheelStatus(i) == kWheelBurst;
            if (burst)
                adhesion *= m_damageState.m_fBurstTyreGrip;
            ProcessWheel(axle.forward, axle.right, speeds[i], points[i], m_nWheelsOnGround, powered[i] ? axle.thrust : 0.0f,
                         axle.brake, adhesion * axle.traction, states[i], burst);
        }
    };
    // A wheel in the air: free, it slows; driven, the engine spins it up.
    auto spinInAir = [&](int32_t i) {
        float& spin = m_afWheelSpeed[i];
        if (!powered[i] || acceleration == 0.0f)
            spin *= kFreeWheelSlowing;
        else if (acceleration > 0.0f && spin > -kSpinLimit)
            spin -= kSpinUp;
        else if (acceleration < 0.0f && spin < kSpinLimit)
            spin += kSpinBack;
        m_afWheelRotation[i] += spin;
    };

    // 11.-12. The front wheels, steered.
    if (m_afWheelContactTimer[CARWHEEL_FRONT_LEFT] > 0.0f || m_afWheelContactTimer[CARWHEEL_FRONT_RIGHT] > 0.0f) {
        const float s = std::sin(m_fSteerAngle), c = std::cos(m_fSteerAngle);
        axleForces({{CARWHEEL_FRONT_LEFT, CARWHEEL_FRONT_RIGHT},
                    Multiply3x3(matrix, CVector(-s, c, 0.0f)),
                    Multiply3x3(matrix, CVector(c, s, 0.0f)),
                    acceleration,
                    brake * frontBrakeBias,
                    frontTractionBias});
    }
    for (int32_t i : {CARWHEEL_FRONT_LEFT, CARWHEEL_FRONT_RIGHT}) {
        if (!(m_afWheelContactTimer[i] > 0.0f))
            spinInAir(i);
    }

    // 13.-14. The rear wheels, locked by the handbrake.
    if (m_bHandbrake)
        brake = kLockedBrake;
    if (m_afWheelContactTimer[CARWHEEL_REAR_LEFT] > 0.0f || m_afWheelContactTimer[CARWHEEL_REAR_RIGHT] > 0.0f) {
        axleForces({{CARWHEEL_REAR_LEFT, CARWHEEL_REAR_RIGHT},
                    matrix.GetForward(),
                    matrix.GetRight(),
                    acceleration,
                    brake * rearBrakeBias,
                    rearTractionBias});
    }
    for (int32_t i : {CARWHEEL_REAR_LEFT, CARWHEEL_REAR_RIGHT}) {
        if (m_afWheelContactTimer[i] > 0.0f)
            continue;
        if (m_bHandbrake)
            m_afWheelSpeed[i] = 0.0f;
        else
            spinInAir(i);
    }

    // 15.-16. The wheels follow the ground; the grip states are kept for the next frame.
    for (int32_t i = 0; i < kWheels; i++) {
        if (hasLines) {
            const float target = col->lines[i].p0.z - std::max(m_afSuspensionRatio[i], 0.0f) * m_afSpringLength[i];
            m_afWheelPosZ[i] += (target - m_afWheelPosZ[i]) * kWheelHeightFollow;
        }
        m_aWheelState[i] = states[i];
    }
}

void CCar::ProcessSuspensionSounds()
{
    float compression = 0.0f;
    float bump = 0.0f;
    for (int32_t i = 0; i < kWheels; i++) {
        const float c = m_afPrevSuspensionRatio[i] - m_afSuspensionRatio[i];
        if (c > kThumpCompression) {
            GetLinks().QueueAudioEvent(audioEntity, kAudioSuspension, c);
            compression = std::max(compression, c);
        }
        // Rough ground under a wheel that touches it.
        if (m_afSuspensionRatio[i] < 1.0f) {
            switch (m_aWheelContacts[i].surfaceB) {
            case 3:
            case 19:
            case 25:
                if (bump < 0.2f)
                    bump = 0.3f;
                break;
            case 4:
            case 18:
                if (bump < 0.1f)
                    bump = 0.2f;
                break;
            case 2:
                if (bump < 0.05f)
                    bump = 0.1f;
                break;
            default:
                break;
            }
        }
        m_afPrevSuspensionRatio[i] = m_afSuspensionRatio[i];
        m_afSuspensionRatio[i] = 1.0f;
    }

    // The driver feels it through the pad; a car without mass shakes nothing.
    const float speedSqr = moveSpeed.MagnitudeSqr();
    if (status != STATUS_PLAYER || !(compression > 0.0f || bump > 0.0f) || !(speedSqr > 0.01f) || !(mass > 0.0f))
        return;
    const float speed = std::sqrt(speedSqr);
    float strength, duration;
    if (compression > 0.0f) {
        strength = std::clamp(200.0f * compression * speed * 2000.0f / mass + 100.0f, 1.0f, 250.0f);
        duration = 20000.0f;
    } else {
        strength = std::clamp(200.0f * bump * speed * 2000.0f / mass + 40.0f, 1.0f, 150.0f);
        duration = 5000.0f;
    }
    const auto level = static_cast<uint8_t>(strength);
    CPad::ForIndex(0)->StartShake(static_cast<int16_t>(duration * CTimer::timeStep / level), level);
}

void CCar::BurstTyre(int32_t piece)
{
    int32_t wheel;
    switch (piece) {
    case CAR_PIECE_WHEEL_FRONT_LEFT:
        wheel = CARWHEEL_FRONT_LEFT;
        break;
    case CAR_PIECE_WHEEL_FRONT_RIGHT:
        wheel = CARWHEEL_FRONT_RIGHT;
        break;
    case CAR_PIECE_WHEEL_REAR_LEFT:
        wheel = CARWHEEL_REAR_LEFT;
        break;
    case CAR_PIECE_WHEEL_REAR_RIGHT:
        wheel = CARWHEEL_REAR_RIGHT;
        break;
    default:
        return;
    }
    if (m_damageState.GetWheelStatus(wheel) != 0)
        return;
    m_damageState.SetWheelStatus(wheel, kWheelBurst);
    if (status == STATUS_SIMPLE) {
        status = STATUS_PHYSICS;
        CVehicleAI::SetCruiseMission(this);
    }
    auto jerk = [] { return (static_cast<float>(GetRandomNumber()) / 32768.0f * 2.0f - 1.0f) * 0.03f; };
    const CVector& right = matrix.GetRight();
    PushLinear(mass * jerk() * right);
    PushAngular(turnMass * jerk() * right, matrix.GetForward());
}

void CCar::ForgetSuspensionTraces()
{
    gTracedHandling.reset();
}
