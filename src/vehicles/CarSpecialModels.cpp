// The special car models: the toy car's wheel test, the tank's turret, cannon and crushing, the
// horn hop of the handling cheat and the flying models (the three-wheeler and the flying-cars
// cheat, the toy aircraft 154 and the toy helicopters 155 and 159). The hydraulic suspension of
// model 135 is in CarHydraulics.cpp.
#include <algorithm>
#include <cmath>

#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Explosion.h"
#include "gameplay/Weapon.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/Particle.h"
#include "vehicles/Car.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/World.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

constexpr int32_t kModelThreeWheeler = 126;
constexpr int32_t kModelTank = 122;
constexpr int32_t kModelToyPlane = 154;
constexpr int32_t kModelToyHeli = 155;
constexpr int32_t kModelToyHeli2 = 159;
// The toy-helicopter switch would make every car fly as a helicopter; nothing in the game ever
// sets it.
constexpr bool kToyHelicopterSwitch = false;

constexpr int32_t kAudioHop = 18;
constexpr int32_t kAudioSuspension = 13;
constexpr int32_t kAudioTurret = 26;
constexpr int32_t kParticleHopDust = 26;
constexpr int32_t kParticleHopSmoke = 48;
constexpr int32_t kParticleMuzzleFlash = 12;
constexpr int32_t kParticleMuzzleSmoke = 15;
constexpr int32_t kParticleShellTrail = 46;

// The turret turns by this share of the turret axis per step, the cannon fires at most once per
// kTankReloadMs and its shell flies at most kShellRange.
constexpr float kTurretTurnRate = 0.00015f;
constexpr uint32_t kTankReloadMs = 800;
constexpr float kShellRange = 60.0f;
constexpr float kShellPullBack = 0.04f;  // a shell that hits goes off this share of the way short
constexpr int32_t kExplosionShell = 8;
// Where the barrel's end stands in the tank's frame: this far along the turret's heading, the
// turret's axis kMuzzleBack behind the tank's centre and kMuzzleHeight up.
constexpr float kMuzzleReach = 3.207f;
constexpr float kMuzzleBack = 1.394f;
constexpr float kMuzzleHeight = 1.979f;
constexpr int kMuzzleSmokePuffs = 15;

// The rotor of the toy helicopters.
constexpr float kRotorKick = 0.03f;     // lost when the pad's button goes down
constexpr float kRotorTop = 0.22f;      // spins up to this
constexpr float kRotorGain = 0.001f;    // per frame
constexpr float kRotorLift = 0.15f;     // flies above this
constexpr float kRotorRunDown = 0.0005f;  // per frame outside the flying statuses

// The toy car's wheel test: the sectors around it, the cars near enough and the wheels' size.
constexpr float kToyScanReach = 2.0f;
constexpr float kToyNear = 10.0f;
constexpr float kToyWheelShare = 0.25f;

// 0..1 from the game's random sequence.
float Random01()
{
    return static_cast<float>(GetRandomNumber()) / 32767.0f;
}

}  // namespace

// ---- the toy car ------------------------------------------------------------------------------

bool CCar::RcCarTouchesWheel()
{
    const CModelInfo* ownInfo = GetModelInfo();
    if (!ownInfo || !ownInfo->colModel)
        return false;
    struct Scan
    {
        const CCar* toy;
        const CCollisionBox* box;
        CMatrix toLocal;
    } scan{this, &ownInfo->colModel->boundingBox, CMatrix()};
    InvertMatrix(matrix, scan.toLocal);
    return AnyVehicleAround(matrix.position, kToyScanReach, [](CVehicle& vehicle, void* context) {
        const Scan& scan = *static_cast<const Scan*>(context);
        if (&vehicle == scan.toy || vehicle.m_nVehicleKind != VEHICLE_KIND_CAR)
            return false;
        const CVector& at = scan.toy->matrix.position;
        const CVector& other = vehicle.matrix.position;
        if (std::fabs(other.x - at.x) >= kToyNear || std::fabs(other.y - at.y) >= kToyNear)
            return false;
        const CModelInfo* info = vehicle.GetModelInfo();
        if (!info || info->kind != MODEL_KIND_VEHICLE)
            return false;
        const auto* model = static_cast<const CVehicleModelInfo*>(info);
        const auto& car = static_cast<const CCar&>(vehicle);
        const bool everyWheel = car.status == STATUS_SIMPLE;
        for (int32_t wheel = 0; wheel < kWheels; wheel++) {
            if (!everyWheel && !(car.m_afSuspensionRatio[wheel] < 1.0f))
                continue;
            CCollisionSphere sphere;
            sphere.Set(kToyWheelShare * model->wheelScale, scan.toLocal * (car.matrix * model->GetDummyPosition(wheel)),
                       0, 0);
            if (CCollisionTests::SphereOverlapsBox(sphere, *scan.box))
                return true;
        }
        return false;
    }, &scan);
}

// ---- the tank ---------------------------------------------------------------------------------

void CCar::ProcessTankTurret()
{
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    if (GetPlayerVehicle() != this || player.gameState != PLAYERSTATE_PLAYING)
        return;
    const CPad* pad = CPad::ForIndex(0);
    if (!pad)
        return;

    // The turret: one wrap whatever the axis and the step, so the heading stays in [0, 2 pi).
    const float turn = kTurretTurnRate * CTimer::timeStep * static_cast<float>(pad->GetTurretLeftRight());
    if (turn != 0.0f) {
        float heading = std::fmod(m_fCannonHeading - turn, kTwoPi);
        if (heading < 0.0f)
            heading += kTwoPi;
        if (!(heading < kTwoPi))  // a tiny negative remainder rounds up to 2 pi
            heading = 0.0f;
        m_fCannonHeading = heading;
        GetLinks().QueueAudioEvent(audioEntity, kAudioTurret, std::fabs(turn));
    }

    if (!pad->VehicleFireJustDown() || CTimer::timeInMilliseconds - player.lastTurretShotTime <= kTankReloadMs)
        return;
    player.lastTurretShotTime = CTimer::timeInMilliseconds;

    const float s = std::sin(m_fCannonHeading);
    const float c = std::cos(m_fCannonHeading);
    const CVector barrel = Multiply3x3(matrix, CVector(-s, c, 0.0f));
    const CVector muzzle = matrix * CVector(-kMuzzleReach * s, kMuzzleReach * c - kMuzzleBack, kMuzzleHeight);
    moveSpeed -= barrel * 0.06f;
    moveSpeed.z += 0.05f;

    CPlayerPed* shooter = GetPlayerPed();
    CVector target = muzzle + barrel * kShellRange;
    CWeapon::WarnPedsNearLine(shooter, muzzle, target);
    CCollisionPoint hit;
    CEntity* hitEntity = nullptr;
    CEntity* ignoredBefore = CWorld::sIgnoredEntity;
    CWorld::sIgnoredEntity = this;
    if (CWorld::CastLine(muzzle, target, hit, hitEntity, true, true, true, true, true, false, false))
        target = muzzle + (hit.point - muzzle) * (1.0f - kShellPullBack);
    CWorld::sIgnoredEntity = ignoredBefore;
    CExplosion::AddExplosion(nullptr, shooter, kExplosionShell, target, 0);

    // A puff of the shell's trail every 4 units, a burst of smoke from the barrel and the flash.
    const CVector flight = target - muzzle;
    const float distance = flight.Magnitude();
    const int puffs = static_cast<int>(0.25f * distance);
    if (puffs > 0) {
        const CVector step = flight * (4.0f / distance);
        for (int i = 0; i < puffs; i++)
            CParticle::EmitWithDefaultColour(kParticleShellTrail, muzzle + step * static_cast<float>(i), CVector());
    }
    for (int j = 0; j < kMuzzleSmokePuffs; j++) {
        const float share = static_cast<float>(j) / kMuzzleSmokePuffs;
        const CVector velocity = barrel * ((0.7f + 0.3f * Random01()) * share);
        const float size = (1.0f + 0.5f * Random01()) * share;
        CParticle::EmitWithDefaultColour(kParticleMuzzleSmoke, muzzle, velocity, nullptr, size);
    }
    if (moveSpeed.Magnitude() > 0.08f)
        CParticle::EmitWithDefaultColour(kParticleMuzzleFlash, muzzle + moveSpeed * 5.0f, CVector(), nullptr, 0.4f, 0,
                                         0, 0, 125);
    else
        CParticle::EmitWithDefaultColour(kParticleMuzzleFlash, muzzle, CVector(), nullptr, 0.4f, 0, 0, 0, 250);
}

void CCar::TankCrushCars()
{
    if (!(moveSpeed.Magnitude() > 0.1f))
        return;
    // A vehicle blown up may change the contacts; the frame's list is taken first.
    CEntity* touched[kMaxContacts];
    const int count = std::min<int>(contactCount, kMaxContacts);
    std::copy(contacts, contacts + count, touched);
    for (int i = 0; i < count; i++) {
        CEntity* entity = touched[i];
        if (!entity || entity->type != ENTITY_TYPE_VEHICLE || entity->modelIndex == kModelTank || entity->flags.isBurnt)
            continue;
        static_cast<CVehicle*>(entity)->BlowUp(this);
    }
}

// ---- the handling cheat's horn hop ------------------------------------------------------------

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

// ---- flying -----------------------------------------------------------------------------------

void CCar::ProcessFlying()
{
    const bool toyHeli = modelIndex == kModelToyHeli || modelIndex == kModelToyHeli2;
    if (status != STATUS_PLAYER && status != STATUS_PHYSICS && status != STATUS_PLAYER_REMOTE) {
        if (toyHeli)
            m_afWheelSpeed[0] = std::max(0.0f, m_afWheelSpeed[0] - kRotorRunDown);
        return;
    }
    if (modelIndex == kModelThreeWheeler || CheatToggleFlags.flyingCars) {
        if (moveSpeed.MagnitudeSqr() > 0.0f && CTimer::timeStep > 0.0f)
            ProcessFlyingControl(0);
    } else if (modelIndex == kModelToyPlane) {
        ProcessFlyingControl(1);
    } else if (toyHeli || kToyHelicopterSwitch) {
        // The rotor: the pad's fourth face button checks it, else it spins up; it lifts the
        // helicopter once it runs fast enough.
        float& rotor = m_afWheelSpeed[0];
        if (const CPad* pad = CPad::ForIndex(0); pad && pad->NewState.FaceButton4 != 0 && pad->OldState.FaceButton4 == 0)
            rotor = rotor > kRotorKick ? rotor - kRotorKick : 0.0f;
        if (rotor < kRotorTop)
            rotor += kRotorGain;
        if (rotor > kRotorLift)
            ProcessFlyingControl(2);
    }
}
