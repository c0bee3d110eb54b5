// The special car models: the toy car, the tank, the hydraulic suspension, the horn hop and the
// flying models. So far the horn hop of the handling cheat and the three-wheeler's flight (which
// the flying-cars cheat gives every car) are here; the others come with the special models, and
// the toy car touches no wheel.
#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "render/Particle.h"
#include "vehicles/Car.h"

namespace {

constexpr int32_t kModelThreeWheeler = 126;
constexpr int32_t kAudioHop = 18;
constexpr int32_t kAudioSuspension = 13;
constexpr int32_t kParticleHopDust = 26;
constexpr int32_t kParticleHopSmoke = 48;

}  // namespace

bool CCar::RcCarTouchesWheel()
{
    return false;
}

void CCar::ProcessTankTurret()
{}

void CCar::TankCrushCars()
{}

void CCar::ProcessHydraulics()
{}

// The player's car with every wheel down jumps when the horn button goes down: dust and smoke
// under the left wheels, a push up and the nose lifted.
void CCar::HornHop()
{
    const CPad* pad = CPad::ForIndex(0);
    if (!pad || !pad->HornJustDown())
        return;
    GetLinks().QueueAudioEvent(audioEntity, kAudioHop, 0.0f);
    GetLinks().QueueAudioEvent(audioEntity, kAudioSuspension, 1.0f);
    const CVector forward = matrix.GetForward();
    const CVector lift = matrix.GetUp() * 0.5f;
    for (int32_t wheel : {0, 2}) {
        const CVector contact = m_aWheelContacts[wheel].point;
        for (const CVector& at : {contact, contact - forward}) {
            CParticle::EmitWithDefaultColour(kParticleHopDust, at + lift, moveSpeed * 1.3f, nullptr, 2.5f);
            CParticle::EmitWithDefaultColour(kParticleHopSmoke, at + lift, moveSpeed * 1.2f, nullptr, 2.0f);
        }
    }
    PushLinear(CVector(0.0f, 0.0f, 0.4f * mass));
    PushAngular(forward * (0.035f * mass), matrix.GetUp());
}

// The three-wheeler, and every car under the flying-cars cheat, flies as a light aircraft while
// it moves, driven by the player, the player's remote control or its own AI.
void CCar::ProcessFlying()
{
    if (status != STATUS_PLAYER && status != STATUS_PHYSICS && status != STATUS_PLAYER_REMOTE)
        return;
    if (modelIndex != kModelThreeWheeler && !CheatToggleFlags.flyingCars)
        return;
    if (moveSpeed.MagnitudeSqr() > 0.0f && CTimer::timeStep > 0.0f)
        ProcessFlyingControl(0);
}
