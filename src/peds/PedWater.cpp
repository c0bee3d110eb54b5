// A ped in water. Peds cannot swim: the water lifts them a little, a ped that fell off a boat may
// climb back onto land, one that sinks slows down and drowns, and one that falls in splashes. The
// ripples and the foam after a splash come from two timers that all peds share.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/RGBA.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionPrimitives.h"
#include "world/Floatation.h"
#include "world/World.h"

uint32_t CPed::sRippleTime = 0;
uint32_t CPed::sFoamTime = 0;

namespace {

// A ped weighs a third more than the water it displaces would lift at full depth.
constexpr float kLiftPerMass = 0.008f * 1.333333f;
constexpr float kBoatCastDepth = 3.0f;

constexpr float kClimbOutLift = 0.0032f;  // lift per mass and step that lets an H4 ped climb out
constexpr float kClimbOutHealth = 20.0f;
constexpr float kClimbOutDamage = 15.0f;
constexpr float kClimbOutSplashDepth = 0.8f;
constexpr int32_t kClimbOutSplashLife = 50;

constexpr float kSinkLift = 0.006f;
constexpr float kFloatLift = 0.002f;
constexpr float kWaterDrag = 0.9f;
constexpr float kDrowningPerStep = 3.0f;
constexpr int32_t kDamageDrowning = 20;

constexpr float kHitWaterSpeed = -0.1f;
constexpr float kAfterHitSpeed = -0.01f;
constexpr float kSinkingSpeed = -0.04f;
constexpr float kSlowSinkingSpeed = -0.02f;
constexpr float kSplashLead = 2.2f;  // the splash lies this many steps of speed ahead
constexpr int32_t kSplashLife = 200;
constexpr uint32_t kFoamDelay = 80;
constexpr uint32_t kRippleDelay = 100;

constexpr int32_t kAudioSplash = 143;
constexpr int32_t kEmitterSplash = 7;
constexpr int32_t kEmitterFoam = 8;
constexpr float kFoamSize = 4.5f;
constexpr int32_t kFoamLife = 1500;
constexpr float kFoamRise = 0.25f;
constexpr int32_t kParticleRipple = 30;
constexpr int kRipples = 4;
constexpr float kRippleSpread = 0.75f;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// The splash's colour from the light of the hour, with some see-through.
CRGBA SplashColour()
{
    auto channel = [](float directional, float ambient) {
        return static_cast<uint8_t>(std::clamp((0.5f * directional + ambient) * 127.5f, 0.0f, 255.0f));
    };
    return CRGBA(channel(CTimeCycle::directionalRed, CTimeCycle::ambientRed),
                 channel(CTimeCycle::directionalGreen, CTimeCycle::ambientGreen),
                 channel(CTimeCycle::directionalBlue, CTimeCycle::ambientBlue),
                 static_cast<uint8_t>(48 + GetRandomNumber() % 48));
}

// A random offset within the spread on either side.
float Spread(float spread)
{
    return (static_cast<float>(GetRandomNumber()) / 32768.0f * 2.0f - 1.0f) * spread;
}

}  // namespace

void CPed::ProcessWater()
{
    // 1. Seated peds are the vehicle's business.
    if (m_bInVehicle)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    const float step = CTimer::timeStep;

    // 2. The water's lift.
    CVector lift;
    CVector liftPoint;
    if (CFloatation::ComputeLift(this, kLiftPerMass * mass, lift, liftPoint)) {
        flags.floats = true;
        const float level = CFloatation::GetLastWaterLevel();

        // 3. Standing in a boat is standing, not floating.
        const CVector& at = matrix.GetPosition();
        CCollisionPoint hit;
        CEntity* below = nullptr;
        if (CWorld::CastDown(at, at.z - kBoatCastDepth, hit, below, false, true, false, false, false, false, nullptr) &&
            below && below->type == ENTITY_TYPE_VEHICLE &&
            static_cast<const CVehicle*>(below)->m_nVehicleKind == VEHICLE_KIND_BOAT) {
            physicalFlags.isInWater = false;
            return;
        }
        physicalFlags.isInWater = true;
        PushLinear(lift);
        if (m_nPedState == PED_DYING || m_nPedState == PED_DEAD)
            return;

        // 4. Back onto land after falling off a boat.
        const float perMass = mass > 0.0f ? lift.z / mass : 0.0f;
        if (TestPedFlag(PEDFLAG_H4) && perMass > kClimbOutLift * step) {
            ClearPedFlag(PEDFLAG_H4);
            if (ClimbOutOfWater()) {
                if (m_fHealth > kClimbOutHealth)
                    InflictDamage(nullptr, kDamageDrowning, kClimbOutDamage, 0, 0);
                if (TestPedFlag(PEDFLAG_B3)) {
                    if (kit::Clump* clump = GetClump())
                        SetClipsBlendDelta(clump, CClipInstance::kPartial, -1000.0f);
                    ClearPedFlag(PEDFLAG_B3);
                }
                CParticleEmitter::Add(kEmitterSplash, matrix.GetPosition() - CVector(0.0f, 0.0f, kClimbOutSplashDepth),
                                      CVector(), 0.0f, kClimbOutSplashLife, SplashColour(), 1);
                moveSpeed = CVector();
                m_nPedState = PED_IDLE;
                return;
            }
        }

        // 5. Sinking, and the splash of falling in.
        const float drag = std::pow(kWaterDrag, step);
        if (perMass > kSinkLift * step || matrix.GetPosition().z < level) {
            moveSpeed *= drag;
            ClearPedFlag(PEDFLAG_A0);
            InflictDamage(nullptr, kDamageDrowning, kDrowningPerStep * step, 0, 0);
        }
        if (perMass > kFloatLift * step) {
            moveSpeed.x *= drag;
            moveSpeed.y *= drag;
            if (moveSpeed.z < kHitWaterSpeed) {
                moveSpeed.z = kAfterHitSpeed;
                sLinks.QueueAudioEvent(audioEntity, kAudioSplash, 0.0f);
                CVector splash = matrix.GetPosition() + kSplashLead * moveSpeed;
                float there = 0.0f;
                if (CWaterLevels::GetLevelWithWaves(splash.x, splash.y, splash.z, &there, false))
                    splash.z = there;
                CParticleEmitter::Add(kEmitterSplash, splash, CVector(0.0f, 0.0f, 0.1f), 0.0f, kSplashLife,
                                      SplashColour(), 1);
                sFoamTime = now + kFoamDelay;
                sRippleTime = now + kRippleDelay;
            } else if (moveSpeed.z < kSinkingSpeed) {
                moveSpeed.z = kSlowSinkingSpeed;
            }
        }
    } else {
        flags.floats = false;
    }

    // 6, 7. The ripples and the foam of the last splash, at the first ped in water once they are
    // due.
    const bool rippleDue = sRippleTime != 0 && HasPassed(sRippleTime);
    const bool foamDue = sFoamTime != 0 && HasPassed(sFoamTime);
    if (!rippleDue && !foamDue)
        return;
    const CVector& at = matrix.GetPosition();
    float level = 0.0f;
    if (!CWaterLevels::GetLevelWithWaves(at.x, at.y, at.z, &level, false))
        return;
    if (rippleDue && level != 0.0f) {
        sRippleTime = 0;
        for (int i = 0; i < kRipples; i++) {
            const CVector point(at.x + Spread(kRippleSpread), at.y + Spread(kRippleSpread), level);
            CParticle::EmitWithDefaultColour(kParticleRipple, point, CVector());
        }
    }
    if (foamDue && level >= 0.0f) {
        sFoamTime = 0;
        CParticleEmitter::Add(kEmitterFoam, CVector(at.x, at.y, level + kFoamRise), CVector(), kFoamSize, kFoamLife,
                              CRGBA(0, 0, 0, 0), 1);
    }
}
