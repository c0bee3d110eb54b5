/*
 * Simulates and draws a boat. StepLogic runs the frame in a fixed order: it ages the wake, takes
 * controls from the pad or the AI according to the status, settles damage, steps the base physics,
 * then adds lift, thrust, map limits, drag and turn damping. Float sets the in-water flag, the
 * submerged depth and the lift point that the later water steps read, so it has to run before
 * them. Propel records the wake points, which the wake queries read through a shared static list.
 * Burning in ShowDamage ends in BlowUp.
 */
#include "vehicles/Boat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Explosion.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Weapon.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "vehicles/Car.h"
#include "vehicles/FlyingPart.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/Floatation.h"
#include "world/Object.h"
#include "world/World.h"

// Shared by the boats and rebuilt by FillBoatList. It holds plain pointers and owns nothing, so a
// boat that is destroyed has to take itself out.
CBoat* CBoat::apFrameWakeGeneratingBoats[kWakeBoats] = {};

namespace {

constexpr float kElasticity = 0.1f;
constexpr uint8_t kGunRounds = 20;
// Speed gained downwards per unit of time step. Float measures the lift, and caps the planing
// force, against the boat's weight worked out with it.
constexpr float kGravity = 0.008f;

// Health below which the boat burns, at which the damage shows, and below which it smokes thickly.
constexpr float kBurningHealth = 150.0f;
constexpr float kDamagedHealth = 600.0f;
constexpr float kThickSmokeHealth = 350.0f;
// In milliseconds, one time step counting as 20: at a step of 1 the 251st burning frame passes the
// limit.
constexpr float kBurnTimeToExplode = 5000.0f;
// Compared after the handling's damage multiplier has been applied: with a multiplier of 2, an
// impulse above 12.5 already costs health.
constexpr float kDamageFreeImpulse = 25.0f;
constexpr float kDriverComplainsImpulse = 60.0f;
constexpr int16_t kCommentBoatHit = 127;
constexpr float kEffectsRange = 200.0f;    // from the camera in x and in y
constexpr float kParkedStillRange = 150.0f;  // from the player: farther, a driverless boat stands still

constexpr int32_t kModelSpeedboat = 142;
constexpr int32_t kModelBigBoat = 143;
constexpr int32_t kModelHeavyHull = 150;  // its thrust falls off less with the forward speed

constexpr int32_t kAudioWaterImpact = 22;
constexpr int32_t kDamageExplosion = 18;
constexpr float kBlowUpLift = 0.13f;
constexpr float kBlowUpShake = 0.7f;
constexpr uint32_t kMovingPartLife = 20000;

// The map's soft edges for boats.
constexpr float kEastEdge = 1900.0f;
constexpr float kWestEdge = -1515.0f;
constexpr float kNorthEdge = 600.0f;
constexpr float kSouthEdge = -1900.0f;

// Particles.
constexpr int32_t kParticleFire = 21;
constexpr int32_t kParticleSmoke = 26;
constexpr int32_t kParticleSpray = 37;
constexpr int32_t kParticleBigSpray = 38;
constexpr int32_t kParticleFoam = 39;
constexpr int32_t kParticleWake = 40;
constexpr int32_t kParticleThickSmoke = 48;
constexpr int32_t kParticleFlame = 49;

float RandomUnit()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// Rounds to the nearest whole number, so the upper end can come up too: a range of 30 gives 0 to
// 30, the two end values about half as often as the others.
int32_t RoundedRandom(float range)
{
    return static_cast<int32_t>(std::lround(range * RandomUnit()));
}

// How far a wake point reaches: farther down the trail and the older, the wider.
float Reach(int index, float life)
{
    // A point just laid has reach 0. Point 10 with 20 of its life gone reaches 0.4 x 10 + 0.05 x
    // 20 = 5 units.
    return 0.4f * static_cast<float>(index) + 0.05f * (CBoat::kWakePointLife - life);
}

// Only turns the vector into world axes. The result is an offset from the boat's centre, which is
// the form PushAngular takes; add the position to get a world point.
CVector ToWorld(const CMatrix& m, float x, float y, float z)
{
    return Multiply3x3(m, CVector(x, y, z));
}

// Null when there is no model info or no collision model; the callers then take the hull's length
// as 0.
const CColModel* ColModelOf(const CEntity* entity)
{
    const CModelInfo* info = entity->GetModelInfo();
    return info ? info->colModel : nullptr;
}

// The model's engine, where the damage smokes, and how the smoke leaves it.
struct EngineSmoke
{
    CVector offset;  // right, forward, up
    float sideways;  // of the right axis in the smoke's speed
    float rise;      // of the move speed's z, added on top
};

EngineSmoke EngineSmokeOf(int32_t model)
{
    switch (model) {
    case kModelSpeedboat:
        return {CVector(0.4f, -2.4f, 0.8f), 0.05f, 0.2f};
    case kModelBigBoat:
        return {CVector(2.0f, -1.0f, 0.5f), 0.07f, 0.0f};
    // Models without a case of their own share this engine, left of the middle line, with the
    // smoke drifting to the left as well.
    default:
        return {CVector(-1.5f, -0.5f, 1.2f), -0.08f, 0.0f};
    }
}

// The seed shifts the phase, so boats with odd and even seeds emit on alternate frames and the
// particles are spread out.
bool EveryOtherFrame(const CEntity* entity)
{
    return ((entity->randomSeed + CTimer::frameCounter) & 1) != 0;
}

// Callback for walking a frame's objects. Atomics whose render flag is off are passed over, so a
// part that ThrowMovingPart has thrown away is not drawn on the boat again.
bool RenderAtomic(kit::FrameObject* object, void*)
{
    if (object->type == kit::ObjectType::Atomic) {
        auto* atomic = static_cast<kit::Atomic*>(object);
        if (kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER)
            kit::AtomicRender(atomic);
    }
    return true;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

CBoat::CBoat(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_nVehicleKind = VEHICLE_KIND_BOAT;
    AssignModel(model);
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    if (CModelInfo* info = CModelInfoStore::GetModelInfo(model); info && info->kind == MODEL_KIND_VEHICLE)
        static_cast<CVehicleModelInfo*>(info)->ChooseNextColours(m_nPrimaryColour, m_nSecondaryColour);

    // Without a handling record the base class's mass, turning mass and buoyancy stay in force.
    // The pointer can remain null for the boat's whole life, so the methods below test it before
    // use.
    if (m_pHandling) {
        const CHandlingEntry& handling = *m_pHandling;
        mass = handling.m_fMass;
        // Half the handling's turning mass, which lets the same push turn the hull more readily.
        // DampTurn scales its correction by this halved value.
        turnMass = 0.5f * handling.m_fTurnMass;
        centreOfMass = handling.m_vecCentreOfMass;
        // A record without mass pushes nothing through the air rather than by an infinity.
        if (mass > 0.0f) {
            // Width times height over mass: a hull 3 wide and 2 high with a mass of 3000 gets
            // 0.002.
            airResistance = handling.m_vecDimensions.x * handling.m_vecDimensions.z / mass;
        } else {
            airResistance = 0.0f;
            TraceMessage("Boat model %d has no mass in its handling: no air resistance\n", model);
        }
        buoyancy = handling.m_fBuoyancyConstant;
    }
    elasticity = kElasticity;
    m_fSteerAngle = 0.0f;
    m_fGasPedal = 0.0f;
    m_fBrakePedal = 0.0f;
    // A new boat counts as floating until Float first works it out.
    physicalFlags.isInWater = true;
    flags.recordsContacts = true;
    m_nGunRoundsLeft = kGunRounds;
}

CBoat::~CBoat()
{
    // Without this the wake queries would follow a dangling pointer until FillBoatList next
    // rebuilds the list.
    for (CBoat*& listed : apFrameWakeGeneratingBoats) {
        if (listed == this)
            listed = nullptr;
    }
    // The list ends at its first empty entry: the boats after this one move up.
    int kept = 0;
    // The write index cannot pass the entry being read, so the list closes up in place. With four
    // entries A, null, C, null it becomes A, C, C, null, and the fill below clears from index 2
    // on.
    for (CBoat* listed : apFrameWakeGeneratingBoats) {
        if (listed)
            apFrameWakeGeneratingBoats[kept++] = listed;
    }
    std::fill(std::begin(apFrameWakeGeneratingBoats) + kept, std::end(apFrameWakeGeneratingBoats), nullptr);
}

void CBoat::AssignModel(int32_t model)
{
    CVehicle::AssignModel(model);
    // The old entries point into the previous render object. A model that is no clump, or that
    // lacks a part, must leave null here, because the users of the array take null to mean that
    // the part is absent.
    std::fill(std::begin(m_apModelFrames), std::end(m_apModelFrames), nullptr);
    if (renderObject && renderObject->type == kit::ObjectType::Clump)
        CHierarchyModelInfo::CollectComponentFrames(kit::ClumpGetFrame(static_cast<kit::Clump*>(renderObject)),
                                                    m_apModelFrames, kModelFrames);
}

void CBoat::MoveTo(float x, float y, float z)
{
    // Taken out before the position changes and put back afterwards, so that the world enters the
    // boat under its new place. Its speeds are dropped, so it arrives at rest.
    CWorld::RemoveEntity(this);
    matrix.SetTranslate(x, y, z);
    matrix.UpdateRwMatrix();
    moveSpeed = CVector();
    turnSpeed = CVector();
    CWorld::AddEntity(this);
}

void CBoat::GetComponentWorldPosition(int32_t component, CVector& position)
{
    // For a bad index or an absent part the output is left untouched, so the caller has to give it
    // a usable value beforehand.
    if (component < 0 || component >= kModelFrames || !m_apModelFrames[component])
        return;
    const kit::V3d& at = kit::FrameGetWorldMatrix(m_apModelFrames[component])->pos;
    position = CVector(at.x, at.y, at.z);
}

void CBoat::SetExplosionCulprit(CEntity* culprit)
{
    m_pExplosionCulprit = culprit;
    // A boat can burn for seconds before it explodes. The watch clears the field if the culprit is
    // deleted in the meantime.
    if (culprit)
        culprit->WatchPointer(&m_pExplosionCulprit);
}

// ---- the pad ----------------------------------------------------------------------------------

void CBoat::ApplyDriverInputs(int32_t pad)
{
    // Only two pads exist.
    m_nPadIndex = static_cast<uint8_t>(std::clamp(pad, 0, 1));
    const CPad* input = CPad::ForIndex(m_nPadIndex);
    const float brake = input ? static_cast<float>(input->GetBrake()) / 255.0f : 0.0f;
    const float accelerate = input ? static_cast<float>(input->GetAccelerate()) / 255.0f : 0.0f;
    // Negated because a positive steer angle makes Propel push the stern to the right, which turns
    // the bow left.
    const float steer = input ? -static_cast<float>(input->GetSteeringLeftRight()) / 128.0f : 0.0f;

    // Each call closes a tenth of the gap, whatever the time step: a pedal pressed fully from rest
    // gives 0.1, 0.19, 0.271 and so on.
    m_fBoatBrake = std::clamp(m_fBoatBrake + (brake - m_fBoatBrake) * 0.1f, 0.0f, 1.0f);
    // The brake outranks the throttle. After a full brake is released it takes 29 calls to decay
    // below 0.05, and until then the gas stays negative, at most a fifth of full power.
    if (m_fBoatBrake < 0.05f) {
        m_fBoatBrake = 0.0f;
        m_fBoatGas = std::clamp(m_fBoatGas + (accelerate - m_fBoatGas) * 0.1f, 0.0f, 1.0f);
    } else {
        m_fBoatGas = -0.2f * m_fBoatBrake;  // slowly astern
    }
    m_fBoatSteer = std::clamp(m_fBoatSteer + (steer - m_fBoatSteer) * 0.2f, -1.0f, 1.0f);

    const float lock = m_pHandling ? m_pHandling->m_fSteeringLock : 0.0f;
    // The stick is squared with its sign kept, for finer control near the middle. With a lock of
    // 30 degrees, half steering gives a quarter of it: 7.5 degrees, or 0.131 radians.
    m_fSteerAngle = 3.14159265f * lock / 180.0f * m_fBoatSteer * std::fabs(m_fBoatSteer);
    m_fGasPedal = m_fBoatGas;
}

// ---- the frame --------------------------------------------------------------------------------

void CBoat::MakeSplashColours(CRGBA& first, CRGBA& second)
{
    // Splashes follow the light of the time of day. With directional 1.0 and ambient 0.5 the sum
    // is 1.0, giving 115 for the darker first colour and 242 for the second; brighter light is
    // held at 255.
    auto channel = [](float directional, float ambient, float scale) {
        return static_cast<uint8_t>(std::clamp(std::lround((0.5f * directional + ambient) * scale), 0L, 255L));
    };
    const auto colour = [&](float scale, int32_t alpha) {
        return CRGBA(channel(CTimeCycle::directionalRed, CTimeCycle::ambientRed, scale),
                     channel(CTimeCycle::directionalGreen, CTimeCycle::ambientGreen, scale),
                     channel(CTimeCycle::directionalBlue, CTimeCycle::ambientBlue, scale),
                     static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    };
    first = colour(114.75f, 128 + RoundedRandom(32.0f));
    second = colour(242.25f, 96 + RoundedRandom(32.0f));
}

void CBoat::AgeWake()
{
    const float t = CTimer::timeStep;
    int i = 0;
    // The points lie newest first and start with equal life, so the first spent one ends the
    // trail: those behind it are older still.
    for (; i < std::min<int>(m_nNumWakePoints, kMaxWakePoints); i++) {
        float& life = m_afWakePointLife[i];
        if (life <= 0.0f)
            break;
        if (life <= t) {
            life = 0.0f;
            break;
        }
        life -= t;
    }
    // The index at which the loop stopped is also the number of points still alive, so the trail
    // is cut there without moving anything.
    m_nNumWakePoints = static_cast<uint16_t>(i);
}

void CBoat::TakeCollisionDamage()
{
    // A boat already on fire takes no further collision damage, so the health of 1 set below
    // lasts, and a later bump does not change the culprit.
    if (status == STATUS_WRECKED || m_fHealth < kBurningHealth)
        return;
    const float multiplier = m_pHandling ? m_pHandling->m_fCollisionDamageMultiplier : 1.0f;
    const float d = multiplier * maxImpulse;
    if (!(d > kDamageFreeImpulse))
        return;
    const float before = m_fHealth;
    const float over = d - kDamageFreeImpulse;
    // The script flag cuts the loss to a third. An impulse of 85 after the multiplier is 60 over
    // the limit: it costs the player's boat 30, or 10 with the flag, and another boat 15, or 5
    // with the flag.
    if (this == GetPlayerVehicle()) {
        m_fHealth -= m_bScriptFlag0 ? over / 6.0f : over * 0.5f;
    } else {
        m_fHealth -= m_bScriptFlag0 ? over / 12.0f : over * 0.25f;
        if (d > kDriverComplainsImpulse && m_pDriver)
            m_pDriver->SpeakComment(kCommentBoatHit);
    }
    if (m_fHealth <= 0.0f && before > 0.0f) {
        // It burns first, and the explosion is laid at the door of what hit it.
        m_fHealth = 1.0f;
        SetExplosionCulprit(maxImpulseEntity);
    }
}

void CBoat::ShowDamage()
{
    if (m_fHealth > kDamagedHealth || status == STATUS_WRECKED)
        return;
    const CVector camera = GetLinks().CameraPosition();
    const CVector& at = matrix.position;
    // Leaving here also halts the burn clock further down: a burning boat out of range waits and
    // goes on burning when the camera comes near.
    if (!(std::fabs(at.x - camera.x) < kEffectsRange && std::fabs(at.y - camera.y) < kEffectsRange))
        return;
    const EngineSmoke engine = EngineSmokeOf(modelIndex);
    const CVector point = at + Multiply3x3(matrix, engine.offset);
    // The smoke keeps most of the boat's own speed and drifts to the engine's side, so that it
    // trails from a moving boat.
    CVector smokeSpeed = 0.8f * moveSpeed + engine.sideways * matrix.GetRight();
    smokeSpeed.z += engine.rise * moveSpeed.z;

    if (m_fHealth < kBurningHealth) {
        CParticle::EmitWithDefaultColour(kParticleFire, point, CVector(0.0f, 0.0f, 0.01125f + 0.07875f * RandomUnit()),
                                         nullptr, 0.9f);
        const CVector flicker(1.125f * RandomUnit() - 0.5625f, 1.125f * RandomUnit() - 0.5625f,
                              1.6875f * RandomUnit() + 0.5625f);
        CParticle::EmitWithDefaultColour(kParticleFlame, point + flicker, CVector(), nullptr, 0.0f);
        m_fBurnTime += static_cast<float>(std::lround(CTimer::timeStep * 0.02f * 1000.0f));
        // BlowUp returns at once for a boat that cannot be damaged. Such a boat burns on, and the
        // call is repeated on the following frames.
        if (m_fBurnTime > kBurnTimeToExplode)
            BlowUp(m_pExplosionCulprit);
    }
    // The limit is a squared speed: at 0.5 or faster there is no smoke, though the flames above
    // still show.
    if (moveSpeed.MagnitudeSqr() < 0.25f) {
        if (EveryOtherFrame(this))
            CParticle::EmitWithDefaultColour(kParticleSmoke, point, smokeSpeed, nullptr, 0.0f);
        if (m_fHealth <= kThickSmokeHealth)
            CParticle::EmitWithDefaultColour(kParticleThickSmoke, point, 1.25f * smokeSpeed, nullptr, 0.0f);
    }
}

void CBoat::Float(bool collidedHard)
{
    CVector impulse;
    CVector point;
    float submerged = 0.0f;
    const float constant = m_pHandling ? m_pHandling->m_fBuoyancyConstant : buoyancy;
    // On false the hull gets no lift. Both water markers are dropped, while the submerged depth
    // and the lift point keep their last values.
    if (!CFloatation::ComputeLift(this, constant, impulse, point, &submerged)) {
        m_nBoatFlags &= static_cast<uint8_t>(~kFlagInWater);
        physicalFlags.isInWater = false;
        return;
    }
    // Afloat means a lift of more than a tenth of the boat's weight over this step: for a mass of
    // 2000 at a step of 1 that is 1.6. A smaller lift is still applied below, but does not count
    // as floating.
    const bool afloat = impulse.z > 0.1f * mass * kGravity * CTimer::timeStep;
    if (afloat)
        m_nBoatFlags |= kFlagInWater;
    else
        m_nBoatFlags &= static_cast<uint8_t>(~kFlagInWater);
    physicalFlags.isInWater = afloat;
    m_fSubmerged = submerged;
    m_vecLiftPoint = point;
    PushLinear(impulse);
    // After a hard collision the water still carries the boat but adds no turning to what the
    // collision gave it.
    if (!collidedHard)
        PushAngular(impulse, point);

    // Planing: at speed with the throttle open the hull rises onto the water.
    if (!afloat || collidedHard || !(matrix.GetUp().z > 0.0f) || !m_pHandling)
        return;
    const float t = CTimer::timeStep;
    const CHandlingEntry& handling = *m_pHandling;
    // A boat puts the handling's suspension fields to its own use: the force level scales this
    // lift, the damping caps it and the bias shifts the point where it acts. The lift grows with
    // the throttle and with the square of the speed.
    float lift = m_fGasPedal > 0.05f ? handling.m_fSuspensionForceLevel * impulse.z * moveSpeed.MagnitudeSqr() * t *
                                           0.5f * m_fGasPedal
                                     : 0.0f;
    // The cap is a share of the boat's weight: a damping of 0.5 lets planing carry half of it at
    // most, however fast the boat goes.
    lift = std::min(lift, kGravity * handling.m_fSuspensionDamping * mass * t);
    const CVector force = matrix.GetUp() * lift;
    PushLinear(force);
    // A negative bias moves the push ahead of the lift point and helps to raise the bow; a
    // positive one moves it towards the stern.
    PushAngular(force, m_vecLiftPoint - handling.m_fSuspensionBias * matrix.GetForward());
}

void CBoat::Propel(bool collidedHard, const CRGBA& first, const CRGBA& second)
{
    const float t = CTimer::timeStep;
    const float gas = m_fGasPedal;
    const CVector& at = matrix.position;
    // With no throttle and hardly any movement nothing below is done: no wake point, no thrust,
    // and the propeller flag keeps its last state.
    if (!(std::fabs(gas) > 0.05f) && !(std::hypot(moveSpeed.x, moveSpeed.y) > 0.01f))
        return;
    if (m_nBoatFlags & kFlagInWater)
        AddWakePoint(at.x, at.y);

    const CVector right = matrix.GetRight();
    const CVector forward = matrix.GetForward();
    const CVector up = matrix.GetUp();
    const float ahead = DotProduct(moveSpeed, forward);
    // Scales the rudder angle, so the steering weakens with speed. At a forward speed of 0.5 it is
    // 0.5, or 0.85 for the heavy hull, and from 1.0 on an ordinary hull's rudder does nothing.
    // Going astern it rises above 1.
    const float k = std::max(0.0f, modelIndex == kModelHeavyHull ? 1.0f - 0.3f * ahead : 1.0f - ahead);
    const CVector dimensions = m_pHandling ? m_pHandling->m_vecDimensions : CVector();
    // The propeller sits behind and below the centre by fractions of the hull's length and height.
    // This offset is the lever arm for the pushes; propellerAt is the world point for the water
    // test.
    const CVector propeller = ToWorld(matrix, 0.0f, -dimensions.y * m_fPropellerBack, -dimensions.z * m_fPropellerDepth);
    const CVector propellerAt = at + propeller;

    float level = 0.0f;
    const bool water = CWaterLevels::GetLevelWithWaves(propellerAt.x, propellerAt.y, propellerAt.z, &level, true);
    // The propeller still grips while it is less than half a unit above the surface, which keeps
    // the depth below positive.
    if (!water || !(propellerAt.z - 0.5f < level)) {
        m_nBoatFlags &= static_cast<uint8_t>(~kFlagPropellerInWater);
        return;
    }
    float depth = level - propellerAt.z + 0.5f;
    // Fades the thrust as the propeller comes out: level with the surface gives 0.5 squared, or
    // 0.25, and half a unit down or deeper gives the full 1.
    depth = depth > 1.0f ? 1.0f : depth * depth;
    m_nBoatFlags |= kFlagPropellerInWater;

    const float rudder = -m_fSteerAngle * k;
    if (std::fabs(gas) > 0.05f) {
        const float acceleration = m_pHandling ? m_pHandling->m_transmission.m_fEngineAcceleration : 0.0f;
        const float handlingMass = m_pHandling ? m_pHandling->m_fMass : mass;
        // The sideways part swings the stern. The downward part is as large as the steer angle, so
        // a boat driving ahead digs its stern in while it turns.
        CVector thrust = ToWorld(matrix, -std::sin(rudder), std::cos(rudder), -std::fabs(m_fSteerAngle)) *
                         (depth * gas * 40.0f * acceleration * handlingMass);
        if (thrust.z > 0.2f)
            thrust.z = (1.2f - thrust.z) * (1.2f - thrust.z) + 0.2f;
        if (!collidedHard) {
            PushLinear(thrust * t);
            const float bias = m_pHandling ? m_pHandling->m_fTractionBias : 0.0f;
            // The traction bias serves here as a height: a positive value lowers the point where
            // the thrust turns the boat, which changes how strongly it pitches.
            PushAngular(thrust * t, propeller - bias * up);
            // The sideways thrust is applied again in reverse, a unit above the centre and as
            // turning only, so the boat leans into its turn.
            const float roll = DotProduct(right, thrust);
            PushAngular(-roll * right * t, up);
        } else {
            // Against an obstacle, reverse is five times as strong in the horizontal so that the
            // boat can back off. The thrust may not press it down, and it adds no turning.
            if (gas < 0.0f) {
                thrust.x *= 5.0f;
                thrust.y *= 5.0f;
            }
            thrust.z = std::max(thrust.z, 0.0f);
            PushLinear(thrust * t);
        }

        if (gas > 0.0f) {
            const CVector spray = -0.04f * thrust;
            if (status == STATUS_PLAYER) {
                const CColModel* col = ColModelOf(this);
                // The rear end of the collision box marks the stern. Without a collision model the
                // spray starts at the boat's centre.
                const CVector stern = at + ToWorld(matrix, 0.0f, col ? col->boundingBox.min.y : 0.0f, 0.0f);
                const bool overhead = GetLinks().IsCameraOverBoatSpray();
                const CVector foamAt(stern.x, stern.y, overhead ? 1.0f : 0.0f);
                CParticle::Emit(kParticleFoam, foamAt, spray, nullptr, 0.0f, first);
                CParticle::Emit(kParticleSpray, foamAt, 0.25f * spray, nullptr, 1.0f, second, RoundedRandom(30.0f),
                                RoundedRandom(90.0f), 3);
                if (!overhead)
                    CParticle::Emit(kParticleWake, stern - CVector(0.0f, 0.0f, 0.65f), 0.75f * spray, nullptr, 0.0f,
                                    first);
            } else if (EveryOtherFrame(this)) {
                // Boats the player does not drive make a simpler spray, above the propeller and on
                // alternate frames. Its horizontal speed is cut to a hundredth, so it mostly rises
                // on the spot.
                const CVector high = propellerAt + CVector(0.0f, 0.0f, 1.5f);
                const CVector speed(0.01f * spray.x, 0.01f * spray.y, 0.018f);
                CParticle::Emit(kParticleBigSpray, high, speed, nullptr, 1.5f, first);
                CParticle::Emit(kParticleSpray, high, 0.1f * speed, nullptr, 0.5f, second, RoundedRandom(30.0f),
                                RoundedRandom(90.0f), 3);
            }
        }
    } else if (!collidedHard) {
        // Coasting, the rudder still turns the boat by its way through the water.
        const float s = std::min(50.0f * ahead, 10.0f);
        const CVector force = ToWorld(matrix, -std::sin(rudder) * s, 0.0f, 0.0f) * (depth * t * 0.5f);
        PushLinear(force);
        PushAngular(force, propeller);
    }
}

void CBoat::ApplyWaterResistance()
{
    const float t = CTimer::timeStep;
    const CVector right = matrix.GetRight();
    const CVector forward = matrix.GetForward();
    const CVector up = matrix.GetUp();
    const float ahead = DotProduct(moveSpeed, forward);
    // The divisor by which speed and depth strengthen the drag. With mass 2000, a submerged depth
    // of 0.5 and a forward speed of 0.5 it is 1 + 0.5 x 0.3 = 1.15. The 0.05 keeps some effect on
    // a boat lying still.
    const float q = std::fabs(1.0f + 0.001f * m_fSubmerged * m_fSubmerged * mass * (ahead * ahead + 0.05f));
    const float power = 0.5f * t;
    // The part of the speed kept along each axis. As a power of the time step the loss compounds,
    // so for the same divisor two short steps equal one long one. A resistance of 0.9 over 1.15 at
    // a step of 1 keeps about 0.88.
    const CVector factor(std::pow(m_vecWaterResistance.x / q, power), std::pow(m_vecWaterResistance.y / q, power),
                         std::pow(m_vecWaterResistance.z / q, power));
    const CVector local(DotProduct(moveSpeed, right), ahead, DotProduct(moveSpeed, up));
    moveSpeed = right * (local.x * factor.x) + forward * (local.y * factor.y) + up * (local.z * factor.z);
    // The forward loss also pitches the boat, as the water drags at its keel.
    PushAngular(forward * (mass * (factor.y - 1.0f) * ahead), -up);
    // The vertical speed is damped once more, in world terms, with half the loss while sinking: a
    // factor of 0.8 leaves 0.9 of a fall and 0.8 of a rise.
    moveSpeed.z *= moveSpeed.z <= 0.0f ? 0.5f * (1.0f - factor.z) + factor.z : factor.z;
}

void CBoat::DampTurn()
{
    const float t = CTimer::timeStep;
    const CVector right = matrix.GetRight();
    const CVector forward = matrix.GetForward();
    const CVector up = matrix.GetUp();
    const float rx = std::pow(m_vecTurnResistance.x, t);
    const float ry = std::pow(m_vecTurnResistance.y, t);
    const float rz = std::pow(m_vecTurnResistance.z, t);
    const CVector local(DotProduct(turnSpeed, right), DotProduct(turnSpeed, forward), DotProduct(turnSpeed, up));
    // Roll and yaw are damped directly. The pitch goes back unchanged, because the push below
    // takes care of it.
    turnSpeed = right * local.x + forward * (local.y * ry) + up * (local.z * rz);
    // The change wanted in the pitch, and it bites harder the faster the pitch. With a resistance
    // of 1, a pitch speed of 0.01 is to lose about 9 percent and one of 0.1 about 91 percent.
    const float d = (local.x * rx / (1000.0f * local.x * local.x + 1.0f) - local.x) * turnMass;
    // A vertical push one unit ahead of the centre of mass, so it acts on the pitch: down on a
    // rising bow, up on a falling one.
    PushAngular(CVector(0.0f, 0.0f, d), forward + Multiply3x3(matrix, centreOfMass));
}

void CBoat::MeetWater(bool collidedHard)
{
    // The change in depth since the last frame in ten-thousandths, clamped because it is stored in
    // 16 bits. The limits below therefore stand for sinking in by 0.0075, which splashes, and by
    // 0.02, which also slams.
    const float change = std::round((m_fSubmerged - m_fPrevSubmerged) * 10000.0f);
    m_nWaterImpact = static_cast<int16_t>(std::clamp(change, static_cast<float>(std::numeric_limits<int16_t>::min()),
                                                     static_cast<float>(std::numeric_limits<int16_t>::max())));
    const bool meets = (m_nBoatFlags & kFlagInWater) && matrix.GetUp().z > 0.0f && !collidedHard;
    if (meets && m_nWaterImpact > 75) {
        const float impact = static_cast<float>(m_nWaterImpact);
        const float speedSqr = moveSpeed.MagnitudeSqr();
        const float speed = std::sqrt(speedSqr);
        const CVector right = matrix.GetRight();
        const CVector forward = matrix.GetForward();
        if (m_nWaterImpact > 200) {
            GetLinks().QueueAudioEvent(audioEntity, kAudioWaterImpact, impact);
            const float ceiling = m_pHandling ? m_pHandling->m_fBrakeDeceleration : 0.0f;
            float lift = impact * 0.0004f * speedSqr;
            // The lift is multiplied by the mass further down, so it is in effect a gain in upward
            // speed. It stops where the boat would rise faster than the ceiling, taken from the
            // handling's brake deceleration, and a boat already rising faster gets none.
            lift = std::max(0.0f, std::min(lift, ceiling - moveSpeed.z));
            const float loss = m_pHandling ? m_pHandling->m_fTractionLoss : 0.0f;
            // The slam also costs way: the harder the impact and the greater the handling's
            // traction loss, the more forward speed goes.
            const CVector brake = forward * (-0.01f * impact * loss * DotProduct(moveSpeed, forward));
            const CVector force = (brake + CVector(0.0f, 0.0f, lift)) * mass;
            PushLinear(force);
            PushAngular(force, m_vecLiftPoint);
        }
        const CColModel* col = ColModelOf(this);
        const CVector bow =
            matrix.position + m_vecLiftPoint + 0.9f * (col ? col->boundingBox.max.y : 0.0f) * forward;
        // One spray on each side of the bow, half a unit out, thrown backwards and outwards in
        // proportion to the speed. Where no water level is found the point keeps the bow's height.
        for (const float side : {1.0f, -1.0f}) {
            CVector point = bow + side * 0.5f * right;
            float level = 0.0f;
            if (CWaterLevels::GetLevelWithWaves(point.x, point.y, point.z, &level, true))
                point.z = level;
            const CVector speedOut = -0.5f * moveSpeed + side * 0.5f * speed * right + CVector(0.0f, 0.0f, 0.1f * speed);
            CParticle::EmitWithDefaultColour(kParticleSpray, point, 0.75f * speedOut, nullptr, std::min(speed, 0.75f),
                                             RoundedRandom(10.0f), RoundedRandom(90.0f));
            CParticle::EmitWithDefaultColour(kParticleBigSpray, point, speedOut, nullptr, impact * 0.005f * 0.2f);
        }
    }
    // Stored even when nothing splashed, so that the next difference again covers a single frame.
    m_fPrevSubmerged = m_fSubmerged;
}

void CBoat::HoldAnchor()
{
    if (!m_bAnchored)
        return;
    // Only the horizontal speed is stopped, so an anchored boat still rises and falls with the
    // waves.
    moveSpeed.x = 0.0f;
    moveSpeed.y = 0.0f;
    const CVector& forward = matrix.GetForward();
    // Zero when the bow points along +y, growing as it turns towards -x, which is the sense in
    // which RotateZ is used below.
    const float heading = std::atan2(-forward.x, forward.y);
    // The first anchored frame only records the heading to hold. The exact comparison works
    // because the marker is assigned as it stands and not calculated.
    if (m_fAnchorHeading == kNoAnchorHeading) {
        m_fAnchorHeading = heading;
        return;
    }
    const CVector at = matrix.position;
    // The turn would also swing a position held in the matrix around the world's origin. With the
    // position set aside the boat turns on the spot.
    matrix.position = CVector();
    matrix.RotateZ(m_fAnchorHeading - heading);
    matrix.position = at;
    matrix.UpdateRwMatrix();
}

void CBoat::StepLogic()
{
    // 1. A boat of another level sleeps.
    if (level > 0 && level != CGameLevel::GetCurrentLevel())
        return;

    // 2-5.
    const bool collidedHard = maxImpulse > 0.0f && maxImpulseDepth > 0.1f;
    AgeWake();
    CRGBA first;
    CRGBA second;
    MakeSplashColours(first, second);
    UpdateAlarm();

    // 6. Who drives.
    switch (status) {
    case STATUS_PLAYER:
        m_bAnchored = false;
        m_fAnchorHeading = kNoAnchorHeading;
        ApplyDriverInputs(0);
        if (modelIndex == kArmedModel)
            CWeapon::FireBoatGuns(this);
        break;
    case STATUS_SIMPLE:
        m_bAnchored = false;
        m_fAnchorHeading = kNoAnchorHeading;
        // A simple boat has only the base step. Float and Propel do not run for it, so the water
        // flags they would set are set by hand.
        CPhysicalEntity::StepLogic();
        m_nBoatFlags |= kFlagInWater | kFlagPropellerInWater;
        physicalFlags.isInWater = true;
        return;
    case STATUS_PHYSICS:
        m_bAnchored = false;
        m_fAnchorHeading = kNoAnchorHeading;
        CVehicleAI::ControlBoat(this);
        break;
    case STATUS_ABANDONED:
    case STATUS_WRECKED: {
        // A boat without a driver starts the frame marked as floating, its rudder centred and its
        // throttle shut; nearer the player Float then works out the real state.
        m_nBoatFlags |= kFlagInWater | kFlagPropellerInWater;
        physicalFlags.isInWater = true;
        m_fSteerAngle = 0.0f;
        m_bHandbrake = false;
        m_fBrakePedal = 0.5f;
        m_fGasPedal = 0.0f;
        CVector player;
        GetPlayerCoords(player);
        // Squared on both sides to spare a root. Returning here skips damage, physics and buoyancy
        // alike, so a distant boat stays just where it is.
        if ((player - matrix.position).MagnitudeSqr() > kParkedStillRange * kParkedStillRange) {
            moveSpeed = CVector();
            turnSpeed = CVector();
            return;
        }
        break;
    }
    default:
        break;
    }

    // 7-9. Damage from collisions and its smoke and fire, then the base physics.
    TakeCollisionDamage();
    ShowDamage();
    CPhysicalEntity::StepLogic();

    // 10-12. Afloat and planing, then the propeller.
    Float(collidedHard);
    Propel(collidedHard, first, second);

    // 13. The soft edges of the map turn a boat back.
    const CVector& at = matrix.position;
    // The allowed speed towards an edge shrinks with the distance left. For the eastern edge at
    // 1900, a boat at x 1800 may do 1.0 and one at 1890 may do 0.1, while one at 1950 is sent back
    // at 0.5.
    moveSpeed.x = std::max(std::min(moveSpeed.x, -(at.x - kEastEdge) * 0.01f), (kWestEdge - at.x) * 0.01f);
    moveSpeed.y = std::max(std::min(moveSpeed.y, -(at.y - kNorthEdge) * 0.01f), (kSouthEdge - at.y) * 0.01f);

    // 14-18.
    if ((m_nBoatFlags & kFlagInWater) && !collidedHard)
        ApplyWaterResistance();
    DampTurn();
    MeetWater(collidedHard);
    // Comes after the other pushes, because it has to cancel the horizontal speed they have given
    // an anchored boat.
    HoldAnchor();
    UpdateBlowUpCountdown();
}

// ---- the wake ---------------------------------------------------------------------------------

void CBoat::AddWakePoint(float x, float y)
{
    if (m_nNumWakePoints > 0) {
        const CVector2D& newest = m_avecWakePoints[0];
        const float dx = matrix.position.x - newest.x;
        const float dy = matrix.position.y - newest.y;
        // A new point needs more than a unit of travel since the newest one, so the spacing
        // follows the distance covered and a drifting boat does not fill the trail.
        if (!(dx * dx + dy * dy > 1.0f))
            return;
        // One less than the array holds, to leave room for the new point at the front. When the
        // trail is full the oldest point drops off the end.
        const int count = std::min<int>(m_nNumWakePoints, kMaxWakePoints - 1);
        // Runs from the back so that each point is copied before its place is overwritten.
        for (int i = count; i > 0; i--) {
            m_avecWakePoints[i] = m_avecWakePoints[i - 1];
            m_afWakePointLife[i] = m_afWakePointLife[i - 1];
        }
        m_nNumWakePoints = static_cast<uint16_t>(count + 1);
    } else {
        m_nNumWakePoints = 1;
    }
    m_avecWakePoints[0] = CVector2D(x, y);
    m_afWakePointLife[0] = kWakePointLife;
}

void CBoat::FillBoatList()
{
    std::fill(std::begin(apFrameWakeGeneratingBoats), std::end(apFrameWakeGeneratingBoats), nullptr);
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; --slot) {
        CVehicle* vehicle = pool->GetSlot(slot);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_BOAT)
            continue;
        CBoat* boat = static_cast<CBoat*>(vehicle);
        // A boat without a trail would take up an entry to no effect.
        if (boat->m_nNumWakePoints == 0)
            continue;
        // Ends on the first empty entry or, when the list is full, on the boat with the shortest
        // trail.
        CBoat** fewest = nullptr;
        for (CBoat*& listed : apFrameWakeGeneratingBoats) {
            if (!listed) {
                fewest = &listed;
                break;
            }
            if (!fewest || listed->m_nNumWakePoints < (*fewest)->m_nNumWakePoints)
                fewest = &listed;
        }
        // In a full list with trails of 5, 9 and 7 points, a boat with 6 replaces the one with 5.
        // An equal trail does not, so the boat found first stays.
        if (!*fewest || (*fewest)->m_nNumWakePoints < boat->m_nNumWakePoints)
            *fewest = boat;
    }
}

bool CBoat::IsVertexAffectedByWake(float x, float y, float radius, CBoat* boats[2])
{
    bool found = false;
    for (CBoat* boat : apFrameWakeGeneratingBoats) {
        if (!boat)
            break;
        const int count = std::min<int>(boat->m_nNumWakePoints, kMaxWakePoints);
        for (int i = 0; i < count; ++i) {
            const float reach = Reach(i, boat->m_afWakePointLife[i]) + radius;
            const CVector2D& point = boat->m_avecWakePoints[i];
            // A quick test with a square around each wake point, widened by the caller's radius.
            // IsWakePoint gives the exact strength afterwards. One hit is enough for a boat, so
            // the rest of its trail is skipped.
            if (std::fabs(point.x - x) < reach && std::fabs(point.y - y) < reach) {
                // The first boat goes to entry 0 and later ones to entry 1, where the last found
                // remains. Unused entries are not cleared, so the caller has to set them to null
                // beforehand.
                boats[found ? 1 : 0] = boat;
                found = true;
                break;
            }
        }
    }
    return found;
}

float CBoat::IsWakePoint(const CBoat* boat, float x, float y)
{
    if (!boat)
        return 0.0f;
    const int count = std::min<int>(boat->m_nNumWakePoints, kMaxWakePoints);
    for (int i = 0; i < count; ++i) {
        const float life = boat->m_afWakePointLife[i];
        const float reach = Reach(i, life);
        const float dx = boat->m_avecWakePoints[i].x - x;
        const float dy = boat->m_avecWakePoints[i].y - y;
        const float distanceSqr = dx * dx + dy * dy;
        // The first point in reach decides, counting from the newest. At half the reach with 40 of
        // its life gone the strength is 1 - (0.1 + 0.375) = 0.525. Passing this test means the
        // reach is above zero, so the division holds.
        if (distanceSqr < reach * reach)
            return 1.0f -
                   std::min(1.0f, (kWakePointLife - life) * 0.0025f + 0.75f * std::sqrt(distanceSqr / (reach * reach)));
    }
    return 0.0f;
}

// ---- blowing up -------------------------------------------------------------------------------

void CBoat::BlowUp(CEntity* culprit)
{
    if (!m_bCanBeDamaged)
        return;

    // 1, 2.
    moveSpeed.z += kBlowUpLift;
    // From here on collisions and ShowDamage leave the boat alone, so its burn clock cannot set
    // off a second explosion.
    status = STATUS_WRECKED;
    flags.isBurnt = true;
    m_fHealth = 0.0f;
    m_nBlowUpTimer = 0;
    m_nTimeOfDeath = CTimer::timeInMilliseconds;
    GetLinks().StartCameraShakeAtPoint(kBlowUpShake, matrix.position);

    // 3, 4. The player aboard dies with it; a driver is the player's kill and goes.
    if (this == GetPlayerVehicle()) {
        if (CPlayerPed* player = GetPlayerPed())
            player->m_fHealth = 0.0f;
    }
    if (CPed* driver = m_pDriver) {
        CKillFrenzy::PedKilledByPlayer(driver, kDamageExplosion, false);
        driver->BecomeDead();
        // The player's own ped dies but is not marked for deletion, as another driver's is.
        if (!driver->IsPlayer())
            driver->MarkForDeletion();
    }

    // 5, 6.
    m_bEngineOn = false;
    m_bLightsOn = false;
    SetLawOfficerAboard(false);
    CExplosion::AddExplosion(this, culprit, EXPLOSION_CAR, matrix.position, 0);

    // 7.
    ThrowMovingPart();
}

void CBoat::ThrowMovingPart()
{
    kit::Frame* frame = m_apModelFrames[kMovingPart];
    kit::Atomic* visible = frame ? GetFirstVisibleAtomic(frame) : nullptr;
    // Without a visible part, or with the limit of temporary objects reached, the boat simply
    // keeps the part.
    if (!visible || CObject::numTemporaries >= CObject::kMaxTemporaries)
        return;
    CObject* part = flyingpart::Make(visible, frame, modelIndex);
    if (!part)
        return;
    part->airResistance = 0.99f;
    part->removalTime = CTimer::timeInMilliseconds + kMovingPartLife;
    const bool upright = matrix.GetUp().z > 0.0f;
    part->moveSpeed = CVector(moveSpeed.x, moveSpeed.y, upright ? 0.3f : 0.0f);
    part->turnSpeed = CVector(0.5f, 2.0f * turnSpeed.y, 2.0f * turnSpeed.z);
    // A unit away from the boat's centre, and up with an upright boat.
    CVector away = part->matrix.position - matrix.position;
    // A part lying exactly at the boat's centre has no direction to leave in, and normalising it
    // would divide by zero.
    away = away.MagnitudeSqr() > 0.0f ? away * (1.0f / away.Magnitude()) : CVector();
    if (upright)
        away += matrix.GetUp();
    // Moved before it enters the world, so that it does not start out in the middle of the hull.
    part->matrix.position += away;
    part->matrix.UpdateRwMatrix();
    CWorld::AddEntity(part);
    // Hidden on the boat only once the flying copy exists. With the flag off, a later call finds
    // no visible atomic and throws nothing.
    kit::AtomicSetFlags(visible, kit::AtomicGetFlags(visible) & ~kit::ATOMIC_RENDER);
}

// ---- drawing ----------------------------------------------------------------------------------

void CBoat::GetHullCorners(int32_t model, CVector corners[4])
{
    // The corners come in two pairs, left before right, one pair at each end of the opening.
    // DrawHullMask's texture coordinates and indices rely on this order; which end comes first
    // depends on the model.
    switch (model) {
    case kModelSpeedboat:
        corners[0] = CVector(-1.15f, 3.61f, 1.03f);
        corners[1] = CVector(1.15f, 3.61f, 1.03f);
        corners[2] = CVector(-1.15f, 0.06f, 1.03f);
        corners[3] = CVector(1.15f, 0.06f, 1.03f);
        break;
    case kModelBigBoat:
        corners[0] = CVector(-1.66f, -4.48f, 0.83f);
        corners[1] = CVector(1.66f, -4.48f, 0.83f);
        corners[2] = CVector(-1.9f, 2.83f, 1.0f);
        corners[3] = CVector(1.9f, 2.83f, 1.0f);
        break;
    default:
        corners[0] = CVector(-1.45f, 1.9f, 0.96f);
        corners[1] = CVector(1.45f, 1.9f, 0.96f);
        corners[2] = CVector(-1.45f, -3.75f, 0.96f);
        corners[3] = CVector(1.45f, -3.75f, 0.96f);
        break;
    }
}

void CBoat::DrawHullMask() const
{
    CVector corners[4];
    GetHullCorners(modelIndex, corners);
    static constexpr float kU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    kit::Im3DVertex vertices[4];
    for (int i = 0; i < 4; i++) {
        vertices[i].position = kit::V3d{corners[i].x, corners[i].y, corners[i].z};
        vertices[i].colour = 0xFFFFFFFFu;
        vertices[i].u = kU[i];
        vertices[i].v = kV[i];
    }
    static constexpr uint16_t kIndices[6] = {0, 2, 1, 1, 2, 3};

    kit::Matrix placement;
    // The axes are matched by their place and not by name: the kit's up takes the boat's forward
    // axis, and the kit's at takes its up axis.
    placement.right = kit::V3d{matrix.right.x, matrix.right.y, matrix.right.z};
    placement.up = kit::V3d{matrix.forward.x, matrix.forward.y, matrix.forward.z};
    placement.at = kit::V3d{matrix.up.x, matrix.up.y, matrix.up.z};
    placement.pos = kit::V3d{matrix.position.x, matrix.position.y, matrix.position.z};

    kit::Texture* water = CWaterLevels::GetWaterTexture();
    kit::RenderStateSetRaster(water ? water->raster : nullptr);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::FogEnable, 0);
    // With these factors the quad leaves the colours on the screen as they are. What it can leave
    // is its depth, which holds back water drawn later behind it.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ZERO);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    // The drawing and the closing call belong to a successful transform only.
    if (kit::Im3DTransform(vertices, 4, &placement, kit::IM3D_VERTEX_UV)) {
        kit::Im3DRenderIndexedPrimitive(kit::PrimitiveType::TriList, kIndices, 6);
        kit::Im3DEnd();
    }
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    // Back to ordinary alpha blending, or what is drawn next would add nothing to the picture.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

void CBoat::Draw()
{
    // 1. The moving part turns; with the invisible-vehicles cheat only it is seen.
    kit::Frame* part = m_apModelFrames[kMovingPart];
    const bool partOnly = CheatToggleFlags.bodilessVehicles != 0;
    if (part) {
        kit::Matrix& local = *kit::FrameGetMatrix(part);
        // The rotation replaces the whole local matrix, so the part's position is saved first and
        // put back afterwards. The angle is kept in radians and handed over in degrees.
        const kit::V3d at = local.pos;
        kit::MatrixRotate(local, kit::V3d{0.0f, 0.0f, 1.0f}, m_fMovingPartAngle * 57.29578f, kit::Combine::Replace);
        local.pos = at;
        kit::FrameUpdateObjects(part);
        if (partOnly)
            kit::FrameForAllObjects(part, RenderAtomic, nullptr);
    }

    // 2. The colours, the body.
    m_fMovingPartAngle += 0.05f;
    // The colours are applied through the model info, which boats of the same model share, so this
    // has to come right before this boat's body is drawn.
    if (CModelInfo* info = GetModelInfo(); info && info->kind == MODEL_KIND_VEHICLE)
        static_cast<CVehicleModelInfo*>(info)->ApplyColours(m_nPrimaryColour, m_nSecondaryColour);
    if (!partOnly)
        CEntity::Draw();

    // 3. The water stays out of the hull.
    DrawHullMask();
}
