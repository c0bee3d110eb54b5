// A car before the frame is drawn: it hands its visual effects of the frame to the effect stores.
// Its wheels' dust, smoke and skid marks, rain splashing on the body, engine smoke and exhaust, the
// flashing lamps of the emergency models and the taxi sign, the head and tail lights as coronas
// with their light boxes, glows on the ground and the player's own point lights, and its shadow.
// Whether the lights are on is decided here each frame from the clock and the weather.
//
// Every effect that lasts from frame to frame is known by the car's address plus a small offset,
// one set of offsets for each store:
//   coronas        +0, +1 head lights (left, right); +6, +7 their flares; +14, +15 tail lights;
//                  +17 the taxi sign; +21..+24 the four lamps of a light bar (+21 also the single
//                  lamp of model 107)
//   ground glows   +21 a light bar; +22 the head lights; +25 the tail lights
//   skid marks     +0..+3 wheels 0..3; +5, +6 the left and right middle wheels
#include <cmath>

#include "core/Clock.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerState.h"
#include "platform/kit/Frame.h"
#include "render/Coronas.h"
#include "render/EffectId.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/Ropes.h"
#include "render/Shadows.h"
#include "render/Skidmarks.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/CullZoneSet.h"

namespace {

// Models with effects of their own.
constexpr int32_t kModelFireTruck = 97;
constexpr int32_t kModelAmbulance = 106;
constexpr int32_t kModelBeacon = 107;  // one flashing blue lamp
constexpr int32_t kModelTaxi = 110;
constexpr int32_t kModelPolice = 116;
constexpr int32_t kModelEnforcer = 117;
constexpr int32_t kModelTank = 122;
constexpr int32_t kModelThreeWheeler = 126;
constexpr int32_t kModelCab = 128;
constexpr int32_t kModelToyCar = 131;
constexpr int32_t kModelBorough = 148;

// Effect id offsets.
constexpr uintptr_t kCoronaHeadLeft = 0;
constexpr uintptr_t kCoronaFlareLeft = 6;
constexpr uintptr_t kCoronaTailLeft = 14;
constexpr uintptr_t kCoronaTaxiSign = 17;
constexpr uintptr_t kLightBar = 21;  // the bar's coronas from here on, and its glow
constexpr uintptr_t kGlowHead = 22;
constexpr uintptr_t kGlowTail = 25;
constexpr uintptr_t kSkidMiddleLeft = 5;
constexpr uintptr_t kSkidMiddleRight = 6;

constexpr int32_t kParticleRain = 31;
constexpr int32_t kParticleExhaust = 57;
constexpr int32_t kParticleWheelSmoke = 58;
constexpr int32_t kParticleWheelDust = 59;

// The position dummies of the vehicle models.
constexpr int32_t kDummyHeadlights = 0;
constexpr int32_t kDummyTaillights = 1;
constexpr int32_t kDummyExhaust = 9;

constexpr uint32_t kFlagSecondExhaust = 0x100;
constexpr uint32_t kFlagBluishHeadlights = 0x8000;

constexpr float kSlowSpeed = 90.0f;  // of s, the forward speed times 180
constexpr float kNoSpeed = 0.5f;
constexpr float kRainSpeed = 20.0f;
constexpr float kCreepSpeed = 10.0f;

// The wheel frames by wheel (CarWheel).
constexpr int32_t kWheelFrames[CCar::kWheels] = {CAR_WHEEL_LF, CAR_WHEEL_LB, CAR_WHEEL_RF, CAR_WHEEL_RB};

// The lamps of the damage record.
constexpr int32_t kLampFrontLeft = 0;
constexpr int32_t kLampFrontRight = 1;
constexpr int32_t kLampRearLeft = 2;
constexpr int32_t kLampRearRight = 3;

// An emergency light bar: its right lamp in the model's frame (the left one its mirror) and the
// two colours it flashes.
struct LightBar
{
    int32_t model;
    CVector rightLamp;
    uint8_t a[3];
    uint8_t b[3];
};
constexpr LightBar kLightBars[] = {
    {kModelFireTruck, CVector(1.1f, 1.7f, 2.0f), {255, 0, 0}, {255, 255, 0}},
    {kModelAmbulance, CVector(1.1f, 0.9f, 1.6f), {255, 0, 0}, {255, 255, 255}},
    {kModelPolice, CVector(0.7f, -0.4f, 1.0f), {255, 0, 0}, {0, 0, 255}},
    {kModelEnforcer, CVector(1.1f, 0.8f, 1.2f), {255, 0, 0}, {0, 0, 255}},
};

const LightBar* FindLightBar(int32_t model)
{
    for (const LightBar& bar : kLightBars) {
        if (bar.model == model)
            return &bar;
    }
    return nullptr;
}

// 0 .. 1.
float Random01()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

uint8_t Channel(float value)
{
    return static_cast<uint8_t>(std::lround(value));
}

// The pointer-sized id of the car's effect.
EffectId Id(const CCar* car, uintptr_t offset)
{
    return EffectIdOf(car, offset);
}

// The store's bool flag around one of the car's byte flags: the store may clear it.
void RegisterSkidMark(uintptr_t id, const CVector& at, const CVector& forward, uint8_t& soft, uint8_t& bumped)
{
    bool muddy = soft != 0;
    bool bloody = bumped != 0;
    CSkidmarks::RegisterOne(id, at.x, at.y, at.z, forward.x, forward.y, &muddy, &bloody);
    soft = muddy ? 1 : 0;
    bumped = bloody ? 1 : 0;
}

}  // namespace

void CCar::PrepareDraw()
{
    const CVector& right = matrix.GetRight();
    const CVector& forward = matrix.GetForward();
    const CVector& up = matrix.GetUp();
    const CVector& position = matrix.GetPosition();
    const float s = DotProduct(moveSpeed, forward) * 180.0f;
    const bool slow = std::abs(s) < kSlowSpeed;
    const uint32_t t = CTimer::timeInMilliseconds;
    const CVector camera = GetLinks().CameraPosition();
    const float drawFactor = GetLinks().CameraDrawDistanceFactor();
    const CModelInfo* info = GetModelInfo();
    const CVehicleModelInfo* model =
        info && info->kind == MODEL_KIND_VEHICLE ? static_cast<const CVehicleModelInfo*>(info) : nullptr;
    const uint32_t modelFlags = m_pHandling ? m_pHandling->m_nModelFlags : 0;
    auto world = [&](const CVector& local) { return position + Multiply3x3(matrix, local); };
    auto dummy = [&](int32_t index) { return model ? model->dummyPositions[index] : CVector(); };
    const CVector raised(0.0f, 0.0f, 0.25f);

    // 1. The toy car's aerial.
    if (modelIndex == kModelToyCar) {
        const CVector anchor = world(CVector(0.218f, -0.444f, 0.391f));
        CRopes::RegisterRope(Id(this, 0), up.x, up.y, up.z, anchor.x, anchor.y, anchor.z, 1.0f);
    }

    // 2. The wheels.
    if (modelIndex == kModelToyCar) {
        for (int32_t wheel = 0; wheel < kWheels; wheel++) {
            if (m_aWheelState[wheel] >= 1 && m_aWheelState[wheel] <= 3)
                CParticle::EmitWithDefaultColour(kParticleWheelSmoke,
                                                 m_aWheelContacts[wheel].point + CVector(0.0f, 0.0f, 0.05f), CVector(),
                                                 nullptr, 0.1f);
        }
    } else if (modelIndex != kModelThreeWheeler) {
        // A simple car has no suspension contacts: they are made up under its wheel frames. A
        // wheel whose frame the model lacks has no place and throws nothing up.
        bool placed[kWheels] = {true, true, true, true};
        if (status == STATUS_SIMPLE) {
            for (int32_t wheel = 0; wheel < kWheels; wheel++) {
                kit::Frame* frame = GetComponentFrame(kWheelFrames[wheel]);
                if (!frame) {
                    placed[wheel] = false;
                    continue;
                }
                const kit::V3d& at = kit::FrameGetWorldMatrix(frame)->pos;
                CVector local = Multiply3x3Transposed(CVector(at.x, at.y, at.z) - position, matrix);
                local.z = 1.5f * m_afWheelPosZ[wheel];
                m_aWheelContacts[wheel].point = world(local);
                m_aWheelContacts[wheel].surfaceB = 0;
            }
        }
        if (status <= STATUS_PHYSICS) {
            const bool rearSpin = m_aWheelState[CARWHEEL_REAR_LEFT] == 2 || m_aWheelState[CARWHEEL_REAR_RIGHT] == 2;
            for (int32_t wheel = 0; wheel < kWheels; wheel++) {
                if (!placed[wheel])
                    continue;
                const CCollisionPoint& contact = m_aWheelContacts[wheel];
                const CVector smokeAt = contact.point + raised;
                const bool rear = wheel == CARWHEEL_REAR_LEFT || wheel == CARWHEEL_REAR_RIGHT;
                bool marks = false;
                switch (m_aWheelState[wheel]) {
                case 1:
                    if (AddWheelSurfaceEffects(contact, slow)) {
                        CParticle::EmitWithDefaultColour(kParticleWheelDust, smokeAt, CVector(), nullptr, 0.0f);
                        CParticle::EmitWithDefaultColour(kParticleWheelDust, smokeAt, CVector(0.0f, 0.0f, 0.05f),
                                                         nullptr, 0.0f);
                    }
                    CParticle::EmitWithDefaultColour(kParticleWheelSmoke, smokeAt, CVector(), nullptr, 0.0f);
                    marks = true;
                    break;
                case 2:
                    if (rear || rearSpin) {
                        AddWheelSurfaceEffects(contact, slow);
                        CParticle::EmitWithDefaultColour(kParticleWheelSmoke, smokeAt, CVector(), nullptr, 0.0f);
                        marks = true;
                    }
                    break;
                case 3:
                    AddWheelSurfaceEffects(contact, slow);
                    CParticle::EmitWithDefaultColour(kParticleWheelSmoke, smokeAt, CVector(), nullptr, 0.0f);
                    marks = true;
                    break;
                default:
                    if (std::abs(s) >= kNoSpeed)
                        AddWheelSurfaceEffects(contact, slow);
                    marks = m_abWheelBumpedPed[wheel] != 0;
                    break;
                }
                if (marks && m_afWheelContactTimer[wheel] > 0.0f)
                    RegisterSkidMark(Id(this, uintptr_t(wheel)), contact.point, forward, m_abWheelOnSoftGround[wheel],
                                     m_abWheelBumpedPed[wheel]);
            }
        }
    }

    // 3. The middle wheels of a six-wheeler repeat the rear wheels' effects 2 ahead of them.
    if (GetComponentFrame(CAR_WHEEL_RM)) {
        const CVector ahead = 2.0f * forward;
        for (int32_t wheel : {CARWHEEL_REAR_LEFT, CARWHEEL_REAR_RIGHT}) {
            if (m_aWheelState[wheel] < 1 || m_aWheelState[wheel] > 3)
                continue;
            const CVector& at = m_aWheelContacts[wheel].point;
            CParticle::EmitWithDefaultColour(kParticleWheelSmoke, at + raised + ahead, CVector(), nullptr, 0.0f);
            if (m_afWheelContactTimer[wheel] > 0.0f)
                RegisterSkidMark(Id(this, wheel == CARWHEEL_REAR_LEFT ? kSkidMiddleLeft : kSkidMiddleRight),
                                 at + ahead, forward, m_abWheelOnSoftGround[wheel], m_abWheelBumpedPed[wheel]);
        }
    }

    // 4. Rain splashing on the body of a car that stands or creeps.
    if (!CCullZoneSet::RainBlockedAtCamera() && !CCullZoneSet::RainBlockedAtPlayer() && std::abs(s) < kRainSpeed &&
        CWeather::rain > 0.02f && info && info->colModel) {
        const CColModel& col = *info->colModel;
        const int splashes = static_cast<int>(std::lround(6.0f * CWeather::rain)) + 1;
        for (int32_t i = 0; i < col.numTriangles; i++) {
            const CCollisionTriangle& triangle = col.triangles[i];
            const CVector centre =
                world((col.GetVertex(triangle.a) + col.GetVertex(triangle.b) + col.GetVertex(triangle.c)) * 0.3333f);
            for (int n = 0; n < splashes; n++) {
                CVector at = centre;
                at.x += 0.8f * Random01() - 0.4f;
                at.y += 0.8f * Random01() - 0.4f;
                CParticle::EmitWithDefaultColour(kParticleRain, at, CVector(), nullptr, 0.0f, 0, 0,
                                                 GetRandomNumber() & 1);
            }
        }
    }

    // 5. A damaged engine smokes.
    AddEngineSmoke();

    // 6. Exhaust, one pipe or two.
    if (m_bEngineOn && s < kSlowSpeed) {
        const CVector pipe = dummy(kDummyExhaust);
        if (pipe.x != 0.0f || pipe.y != 0.0f || pipe.z != 0.0f) {
            const bool twoPipes = (modelFlags & kFlagSecondExhaust) != 0;
            const CVector first = world(pipe);
            const CVector second = world(CVector(-pipe.x, pipe.y, pipe.z));
            CVector drift;
            if (s < kCreepSpeed) {
                const float k = 0.03f * Random01() - 0.06f;
                drift = k * Multiply3x3(matrix, CVector(-std::sin(m_fSteerAngle), std::cos(m_fSteerAngle), 0.0f));
            } else {
                drift = CVector(moveSpeed.x, moveSpeed.y, 0.0f);
            }
            const int puffs = static_cast<int>(std::lround(4.0f * m_fGasPedal)) + 1;
            for (int n = 0; n < puffs; n++) {
                CParticle::EmitWithDefaultColour(kParticleExhaust, first, drift, nullptr, 0.0f);
                if (twoPipes)
                    CParticle::EmitWithDefaultColour(kParticleExhaust, second, drift, nullptr, 0.0f);
            }
        }
    }

    // 7. The lights of single models.
    if (const LightBar* bar = FindLightBar(modelIndex); bar && m_bSirenOrAlarm) {
        const CVector rightLamp = world(bar->rightLamp);
        const CVector leftLamp = world(CVector(-bar->rightLamp.x, bar->rightLamp.y, bar->rightLamp.z));
        const uint8_t* colour = t % 1024 < 512 ? bar->a : bar->b;
        int32_t glow[3] = {colour[0] / 6, colour[1] / 6, colour[2] / 6};
        const uint32_t u = t % 512;
        float fade = 1.0f;
        if (u < 100)
            fade = static_cast<float>(u) * 0.01f;
        else if (u > 412)
            fade = static_cast<float>(512 - u) * 0.01f;
        for (int32_t& c : glow)
            c = static_cast<int32_t>(static_cast<float>(c) * fade);
        const float angle = static_cast<float>(t % 1024) * 0.00613281f;
        const float ca = std::cos(angle);
        const float sa = std::sin(angle);
        CShadows::StoreCarLightShadow(this, int32_t(kLightBar), CShadows::headlightTexture, position, 8.0f * ca,
                                      8.0f * sa, 8.0f * sa, -8.0f * ca, uint8_t(glow[0]), uint8_t(glow[1]),
                                      uint8_t(glow[2]), 8.0f);
        const CVector lightAt = position + 2.0f * up;
        CPointLights::Add(0, lightAt.x, lightAt.y, lightAt.z, 0.0f, 0.0f, 0.0f, 12.0f, float(glow[0]) * 0.02f,
                          float(glow[1]) * 0.02f, float(glow[2]) * 0.02f, 0, 1);
        for (int32_t i = 0; i < 4; i++) {
            const CVector at = (leftLamp * float(3 - i) + rightLamp * float(i)) * (1.0f / 3.0f);
            const EffectId id = Id(this, kLightBar + uintptr_t(i));
            switch (((t + 64u * uint32_t(i)) / 256u) % 4u) {
            case 0:
                CCoronas::Register(id, bar->a[0], bar->a[1], bar->a[2], 255, at, 0.4f, 50.0f, 0, i == 1 ? 2 : 0, 0,
                                   0, 0, 0.0f);
                break;
            case 2:
                CCoronas::Register(id, bar->b[0], bar->b[1], bar->b[2], 255, at, 0.4f, 50.0f, 0, 0, 0, 0, 0, 0.0f);
                break;
            default:
                CCoronas::UpdatePosition(id, at, 50.0f, 0.0f);
                break;
            }
        }
    } else if (modelIndex == kModelBeacon && m_bSirenOrAlarm) {
        const CVector lamp = world(CVector(0.4f, 0.6f, 0.3f));
        if ((t / 256u) % 2u == 1u && DotProduct(position - camera, forward) < 0.0f)
            CCoronas::Register(Id(this, kLightBar), 0, 0, 255, 255, lamp, 0.4f, 50.0f, 0, 0, 0, 0, 0, 0.0f);
        else
            CCoronas::UpdatePosition(Id(this, kLightBar), lamp, 50.0f, 0.0f);
    } else if ((modelIndex == kModelTaxi || modelIndex == kModelCab || modelIndex == kModelBorough) &&
               m_bMarkerLight) {
        const CVector sign = position + 0.95f * up;
        CCoronas::Register(Id(this, kCoronaTaxiSign), 128, 128, 0, 255, sign, 0.8f, 50.0f, 1, 0, 1, 0, 0, 0.0f);
        CPointLights::Add(0, sign.x, sign.y, sign.z, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 1.0f, 0.5f, 0, 1);
    }

    // 8. The toy car, the three-wheeler and the tank have no lamps.
    if (modelIndex == kModelToyCar || modelIndex == kModelThreeWheeler || modelIndex == kModelTank) {
        CShadows::StoreCarShadow(this);
        return;
    }

    // 9. Each car switches its lights on at its own minute between 20:00 and 21:03 and off between
    // 7:00 and 8:03, and on in fog or on wet roads by its seed.
    const int32_t hour = CClock::gameHours;
    const int32_t minute = CClock::gameMinutes;
    const int32_t seedMinute = randomSeed % 64;
    const bool night = hour >= 21 || (hour == 20 && seedMinute < minute) || hour <= 6 ||
                       (hour == 7 && minute < seedMinute);
    const float seedShare = static_cast<float>(randomSeed) * 0.00002f;
    const bool wanted = night || seedShare < CWeather::fogAmount || seedShare < CWeather::wetRoads;
    if (wanted != m_bLightsOn && status != STATUS_WRECKED) {
        if (status == STATUS_ABANDONED) {
            // Left cars only ever go dark, and only out of the camera's sight.
            if (!wanted && std::abs(position.x - camera.x) + std::abs(position.y - camera.y) > 100.0f)
                m_bLightsOn = false;
        } else {
            m_bLightsOn = wanted;
        }
    }

    // 10. A sounding alarm flashes the lights in halves of 256 ms.
    const bool alarm = m_nAlarmTimer != 0 && m_nAlarmTimer != kAlarmArmed;
    const bool dark = alarm && (t & 256u) == 0;

    const bool intact[4] = {
        m_damageState.GetLightStatus(kLampFrontLeft) == 0, m_damageState.GetLightStatus(kLampFrontRight) == 0,
        m_damageState.GetLightStatus(kLampRearLeft) == 0, m_damageState.GetLightStatus(kLampRearRight) == 0};
    const bool braking = m_fBrakePedal > 0.0f;
    const bool reversing = m_fGasPedal < 0.0f;
    const uint8_t frontKind = m_pHandling ? m_pHandling->m_nFrontLights : 0;
    const uint8_t rearKind = m_pHandling ? m_pHandling->m_nRearLights : 0;

    // The tail lamps: the dummy is the right one, the left one its mirror.
    const CVector tailDummy = dummy(kDummyTaillights);
    const CVector tailRight = world(tailDummy);
    const CVector tails[2] = {tailRight - 2.0f * tailDummy.x * right, tailRight};  // left, right

    if (!(m_bEngineOn && m_bLightsOn) && !alarm) {
        // 11. Lights off: only the brake and reversing lamps, seen from behind.
        if (status == STATUS_ABANDONED || status == STATUS_WRECKED) {
            CShadows::StoreCarShadow(this);
            return;
        }
        CVector towards = position - camera;
        towards.Normalise();
        if ((braking || reversing) && DotProduct(towards, forward) > 0.0f) {
            const uint8_t red = 120;
            const uint8_t other = reversing ? 120 : 0;
            for (int side = 0; side < 2; side++) {
                if (!intact[kLampRearLeft + side])
                    continue;
                CCoronas::Register(Id(this, kCoronaTailLeft + uintptr_t(side)), red, other, other, 255, tails[side],
                                   1.2f, 50.0f * drawFactor, 0, 0, 1, 0, 1, 0.0f);
                CSpecialEffects::RegisterLight(tails[side], up, right, forward, rearKind + (reversing ? 4 : 8), 0, 0,
                                               0);
            }
        } else {
            for (int side = 0; side < 2; side++) {
                if (intact[kLampRearLeft + side])
                    CCoronas::UpdatePosition(Id(this, kCoronaTailLeft + uintptr_t(side)), tails[side],
                                             50.0f * drawFactor, 0.0f);
            }
        }
        CShadows::StoreCarShadow(this);
        return;
    }

    // 12. Lights on, or an alarm flashing them.
    CVector towards = position - camera;
    const float r = towards.Magnitude();
    towards.Normalise();  // (1, 0, 0) with the camera at the car
    const float c = std::fmin(1.0f, std::fmax(-1.0f, DotProduct(towards, forward)));
    const float angle = std::acos(std::abs(c));

    const CVector headDummy = dummy(kDummyHeadlights);
    const CVector headRight = world(headDummy);
    const CVector heads[2] = {headRight - 2.0f * headDummy.x * right, headRight};  // left, right
    const bool bluish = (modelFlags & kFlagBluishHeadlights) != 0;

    if (c < 0.0f) {
        // Seen from the front.
        const float k = 0.5f * -c + 0.3f;
        if (c < -0.97f && r < 30.0f) {
            for (int side = 0; side < 2; side++) {
                if (!intact[kLampFrontLeft + side])
                    continue;
                CCoronas::Register(Id(this, kCoronaFlareLeft + uintptr_t(side)), bluish ? 150 : 160,
                                   bluish ? 150 : 160, bluish ? 195 : 140, 255, heads[side], 1.2f, 45.0f * drawFactor,
                                   4, 0, 1, 0, 0, angle);
            }
        }
        for (int side = 0; side < 2; side++) {
            if (!intact[kLampFrontLeft + side])
                continue;
            const EffectId id = Id(this, kCoronaHeadLeft + uintptr_t(side));
            if (dark) {
                CCoronas::Register(id, 0, 0, 0, 0, heads[side], 1.0f - c, 0.0f, 8, 0, 1, 0, 1, angle);
            } else if (bluish) {
                CCoronas::Register(id, Channel(190.0f * k), Channel(190.0f * k), Channel(255.0f * k), 255, heads[side],
                                   1.0f - c, 50.0f * drawFactor, 8, 0, 1, 0, 1, angle);
            } else {
                CCoronas::Register(id, Channel(210.0f * k), Channel(210.0f * k), Channel(195.0f * k), 255, heads[side],
                                   1.0f - c, 50.0f * drawFactor, 8, 0, 1, 0, 1, angle);
            }
        }
    } else {
        for (int side = 0; side < 2; side++) {
            if (intact[kLampFrontLeft + side])
                CCoronas::UpdatePosition(Id(this, kCoronaHeadLeft + uintptr_t(side)), heads[side], 50.0f * drawFactor,
                                         angle);
        }
    }
    if (!flags.hiddenInOwnView) {
        for (int side = 0; side < 2; side++) {
            if (intact[kLampFrontLeft + side])
                CSpecialEffects::RegisterLight(heads[side], up, right, forward, frontKind + 4, 0, 0, 0);
        }
    }

    // The tail lamps, brighter and bigger the more the camera sees of the back.
    if (c > 0.0f) {
        float b = 0.4f * c + 0.4f;
        float size = 0.5f * (1.0f + c);
        if (reversing || braking) {
            b += 0.4f;
            size += 0.3f;
        }
        for (int side = 0; side < 2; side++) {
            if (!intact[kLampRearLeft + side])
                continue;
            const EffectId id = Id(this, kCoronaTailLeft + uintptr_t(side));
            if (reversing) {
                const uint8_t white = Channel(128.0f * b);
                CCoronas::Register(id, white, white, white, 255, tails[side], size, 50.0f * drawFactor, 8, 0, 1, 0, 1,
                                   angle);
            } else if (dark) {
                CCoronas::Register(id, 0, 0, 0, 0, tails[side], size, 0.0f, 8, 0, 1, 0, 1, angle);
            } else {
                CCoronas::Register(id, Channel(128.0f * b), 0, 0, 255, tails[side], size, 50.0f * drawFactor, 8, 0, 1,
                                   0, 1, angle);
            }
        }
    } else {
        for (int side = 0; side < 2; side++) {
            if (intact[kLampRearLeft + side])
                CCoronas::UpdatePosition(Id(this, kCoronaTailLeft + uintptr_t(side)), tails[side], 50.0f, angle);
        }
    }
    for (int side = 0; side < 2; side++) {
        if (intact[kLampRearLeft + side])
            CSpecialEffects::RegisterLight(tails[side], up, right, forward, rearKind + 8, 0, 0, 0);
    }

    if (!dark) {
        // The pools the lamps throw on the ground ahead and behind.
        CVector2D h(forward.x, forward.y);
        h.Normalise();
        const float headY = headDummy.y;
        const float tailY = tailDummy.y;
        CVector ahead = position + (6.0f + headY) * CVector(h.x, h.y, 0.0f);
        ahead.z += 2.0f;
        if (intact[kLampFrontLeft] || intact[kLampFrontRight])
            CShadows::StoreCarLightShadow(this, int32_t(kGlowHead), CShadows::headlightTexture, ahead, 7.0f * h.x,
                                          7.0f * h.y, 7.0f * h.y, -7.0f * h.x, 45, 45, 45, 7.0f);
        const CVector behind = ahead - (8.5f + headY - tailY) * CVector(h.x, h.y, 0.0f);
        if (intact[kLampRearLeft] || intact[kLampRearRight])
            CShadows::StoreCarLightShadow(this, int32_t(kGlowTail), CShadows::explosionTexture, behind, 3.0f, 0.0f,
                                          0.0f, -3.0f, 35, 0, 0, 4.0f);

        // The player's own car lights the street around it.
        if (this == GetPlayerVehicle()) {
            if (intact[kLampFrontLeft] || intact[kLampFrontRight]) {
                const bool still = moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y < 0.2025f;
                CPointLights::Add(1, position.x, position.y, position.z, forward.x, forward.y, forward.z, 20.0f, 1.0f,
                                  1.0f, 1.0f, still ? 1 : 0, 0);
            }
            if (intact[kLampRearLeft] || intact[kLampRearRight]) {
                const CVector at = position - 4.0f * forward;
                if (braking)
                    CPointLights::Add(0, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.0f, 0.0f, 0, 0);
                else
                    CPointLights::Add(0, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 7.0f, 0.6f, 0.0f, 0.0f, 0, 0);
            }
        }
    }

    // 13. The car's own shadow, always last.
    CShadows::StoreCarShadow(this);
}
