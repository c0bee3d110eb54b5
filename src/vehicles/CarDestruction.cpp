// How a car dies: the blow-up that wrecks it, the fire that burns a car below 250 health until it
// blows up, the smoke of a damaged engine, and the remote car bombs set off by their owner.
#include <cmath>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/KillFrenzy.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "render/Particle.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"

namespace {

constexpr int32_t kModelToyCar = 131;
constexpr int32_t kModelFireEngine = 114;
constexpr int32_t kModelWaterCannonTruck = 97;

constexpr float kFireHealth = 250.0f;
constexpr float kBurnTime = 5000.0f;  // ms of burning before the car blows up
constexpr float kBlowUpLift = 0.13f;
constexpr float kBlowUpShake = 0.7f;
constexpr uint16_t kRemoteBombFuse = 500;

constexpr int32_t kDamageExplosion = 18;
constexpr int32_t kDyingClip = 13;
constexpr uint8_t kDoorSwinging = 2;

constexpr int32_t kParticleFlame = 21;
constexpr int32_t kParticleEngineSmoke = 26;
constexpr int32_t kParticleEngineSteam = 48;
constexpr int32_t kParticleFireSmoke = 49;
constexpr int32_t kParticleCarSmoke = 50;

float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// The occupant of an exploding car: counted as the player's kill by explosion, then dead at once
// in its seat (and gone, unless it is the player) or dying where it stands.
void KillOccupant(CPed* ped)
{
    CKillFrenzy::PedKilledByPlayer(ped, kDamageExplosion, false);
    if (ped->m_nPedState == PED_DRIVING) {
        ped->BecomeDead();
        if (!ped->IsPlayer())
            ped->MarkForDeletion();
    } else {
        ped->SetDying(kDyingClip, 4.0f, 0.0f);
    }
}

bool HideAtomic(kit::FrameObject* object, void*)
{
    if (object->type != kit::ObjectType::Atomic)
        return true;
    auto* atomic = static_cast<kit::Atomic*>(object);
    const uint32_t flags = kit::AtomicGetFlags(atomic);
    if (!(flags & kit::ATOMIC_RENDER))
        return true;
    kit::AtomicSetFlags(atomic, flags & ~kit::ATOMIC_RENDER);
    return false;
}

}  // namespace

// ---- blowing up ----------------------------------------------------------------------------------------

void CCar::BlowUp(CEntity* culprit)
{
    // 1. A wreck is not blown up a second time.
    if (!m_bCanBeDamaged || status == STATUS_WRECKED)
        return;

    // 2.
    matrix.position.z += kBlowUpLift;
    matrix.UpdateRwMatrix();
    status = STATUS_WRECKED;
    flags.isBurnt = true;
    m_nTimeOfDeath = CTimer::timeInMilliseconds;
    m_damageState.SetBlownUpDamage();

    // 3. The parts fly, the front left wheel among them.
    if (modelIndex != kModelToyCar) {
        SetBumperDamageLook(CAR_BUMP_FRONT, CARPANEL_BUMP_FRONT, false);
        SetBumperDamageLook(CAR_BUMP_REAR, CARPANEL_BUMP_REAR, false);
        SetDoorDamageLook(CAR_BONNET, CARDOOR_BONNET, false);
        SetDoorDamageLook(CAR_BOOT, CARDOOR_BOOT, false);
        SetDoorDamageLook(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, false);
        SetDoorDamageLook(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT, false);
        SetDoorDamageLook(CAR_DOOR_LR, CARDOOR_REAR_LEFT, false);
        SetDoorDamageLook(CAR_DOOR_RR, CARDOOR_REAR_RIGHT, false);
        SpawnFlyingPart(CAR_WHEEL_LF, kFlyingWheel);
        if (kit::Frame* wheel = GetComponentFrame(CAR_WHEEL_LF))
            kit::FrameForAllObjects(wheel, HideAtomic, nullptr);
    }

    // 4, 5.
    m_fHealth = 0.0f;
    m_nBlowUpTimer = 0;
    m_nBombType = kBombNone;
    GetLinks().StartCameraShakeAtPoint(kBlowUpShake, matrix.position);

    // 6. The driver, then every seat (a seat past the model's may hold a ped too). Deleting a
    // passenger empties its seat, so the seats are read first.
    if (m_pDriver)
        KillOccupant(m_pDriver);
    CPed* passengers[kPassengerSeats];
    for (int32_t seat = 0; seat < kPassengerSeats; seat++)
        passengers[seat] = m_apPassengers[seat];
    for (CPed* passenger : passengers) {
        if (passenger)
            KillOccupant(passenger);
    }

    // 7.
    m_bEngineOn = false;
    m_bLightsOn = false;
    m_bSirenOrAlarm = 0;
    m_bMarkerLight = false;
    if (m_bAmbulanceOnDuty) {
        m_bAmbulanceOnDuty = false;
        CTraffic::ambulancesOnDuty--;
    }
    if (m_bFireTruckOnDuty) {
        m_bFireTruckOnDuty = false;
        CTraffic::fireEnginesOnDuty--;
    }
    SetLawOfficerAboard(false);

    // 8. Fire and the explosion; the player's wreck counts for the frenzy.
    CFires::StartFireOnEntity(this, culprit, 0.8f, 1);
    if (culprit && (culprit == static_cast<CEntity*>(GetPlayerPed()) || culprit == GetPlayerVehicle()))
        CKillFrenzy::VehicleDestroyedByPlayer(this);
    CExplosion::AddExplosion(this, culprit, modelIndex == kModelToyCar ? EXPLOSION_CAR_QUICK : EXPLOSION_CAR,
                             matrix.position, 0);
}

// ---- fire and smoke --------------------------------------------------------------------------------------

CVector CCar::GetEngineSmokePoint(bool engineSmoke, bool flamesAhead) const
{
    CVector local;
    if (engineSmoke && modelIndex == kModelFireEngine) {
        local = CVector(0.3f, -1.5f, -0.1f);
    } else {
        const CModelInfo* info = GetModelInfo();
        if (info && info->kind == MODEL_KIND_VEHICLE)
            local = static_cast<const CVehicleModelInfo*>(info)->dummyPositions[0];
        // Through an open or missing bonnet the smoke rises further back.
        local += m_damageState.GetDoorStatus(CARDOOR_BONNET) >= kDoorSwinging ? CVector(-0.5f, -0.3f, 0.0f)
                                                                                : CVector(-0.1f, -0.1f, 0.0f);
    }
    if (flamesAhead) {
        // The flames show in front of the windscreen seen from inside.
        local += CVector(0.0f, 1.2f, -0.8f);
        if (modelIndex == kModelWaterCannonTruck)
            local += CVector(0.0f, 3.0f, -0.2f);
    }
    CVector point = matrix * local;
    point.z += 0.15f;
    return point;
}

void CCar::ProcessBurning()
{
    const bool burning = m_fHealth < kFireHealth && status != STATUS_WRECKED;
    if (!burning) {
        m_fBurnTimer = 0.0f;
        return;
    }
    const bool inside = this == GetPlayerVehicle() && GetLinks().IsInCarViewLookingAhead();
    const CVector point = GetEngineSmokePoint(false, inside);
    CParticle::EmitWithDefaultColour(kParticleFlame, point, CVector(0.0f, 0.0f, RandomIn(0.01125f, 0.09f)), nullptr,
                                     0.9f);
    const CVector rise(RandomIn(-0.5625f, 0.5625f), RandomIn(-0.5625f, 0.5625f), RandomIn(0.5625f, 2.25f));
    CParticle::EmitWithDefaultColour(kParticleCarSmoke, point + rise, CVector(), nullptr, 0.0f);
    CParticle::EmitWithDefaultColour(kParticleFireSmoke, point, CVector(), nullptr, 0.5f);

    m_fBurnTimer += static_cast<float>(static_cast<int32_t>(CTimer::timeStep * 0.02f * 1000.0f));
    if (m_fBurnTimer > kBurnTime) {
        // Whoever set it alight, the player is paid for the wreck.
        gPlayers[FocusPlayerIndex].RewardDestroyedVehicle(this);
        BlowUp(m_pFireCulprit);
    }
}

void CCar::AddEngineSmoke()
{
    // 1.
    if (this == GetPlayerVehicle() && GetLinks().IsInCarViewLookingAhead())
        return;
    const uint32_t engine = m_damageState.GetEngineStatus();
    if (engine < 100)
        return;
    // 2. Only while going slower than 0.5 forward.
    if (!(180.0f * DotProduct(moveSpeed, matrix.GetForward()) < 90.0f))
        return;

    // 3, 4.
    const CVector point = GetEngineSmokePoint(true, false);
    CVector velocity = 0.5f * moveSpeed;
    if (engine < 150) {
        velocity.z += 0.05f;
        CParticle::EmitWithDefaultColour(kParticleEngineSmoke, point, velocity, nullptr, 0.1f);
    } else if (engine < 200) {
        CParticle::EmitWithDefaultColour(kParticleEngineSmoke, point, velocity, nullptr, 0.0f);
    } else if (engine < 225) {
        CParticle::EmitWithDefaultColour(kParticleEngineSmoke, point, velocity, nullptr, 0.0f);
        CParticle::EmitWithDefaultColour(kParticleEngineSteam, point, 0.3f * velocity, nullptr, 0.0f);
    } else if (m_fHealth > kFireHealth) {
        CParticle::EmitWithDefaultColour(kParticleFireSmoke, point, 0.2f * velocity, nullptr, 0.0f);
    }
}

// ---- remote bombs ----------------------------------------------------------------------------------------

void DetonateArmedCars(CPed* owner)
{
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; slot--) {
        CVehicle* vehicle = pool->GetSlot(slot);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR)
            continue;
        CCar* car = static_cast<CCar*>(vehicle);
        if (car->m_nBombType != CCar::kBombRemote || car->m_pBombOwner != owner)
            continue;
        car->m_nBombType = CCar::kBombNone;
        car->m_nBlowUpTimer = kRemoteBombFuse;
        car->m_pBlowUpCulprit = owner;
        if (owner)
            owner->WatchPointer(&car->m_pBlowUpCulprit);
    }
}
