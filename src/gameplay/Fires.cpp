/*
 * Keeps the world's fires in one fixed table of records: a start function claims and fills a free
 * record, CFires::Update steps the burning ones, and CFire::Extinguish ends them. A fire on a ped
 * or vehicle is linked both ways, by the record's entity and the owner's m_pFire, and goes out
 * when the owner no longer points back. The shared count rises in RegisterAsEvent and falls in
 * Extinguish; a script's fire changes it in neither place, and its record stays reserved after the
 * flames are gone, until it is removed.
 */
#include "gameplay/Fires.h"

#include <cmath>

#include "core/Random.h"
#include "core/Timer.h"
#include "core/Vector2D.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/EventList.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"

int32_t CFires::count = 0;
CFire CFires::fires[kNumFires];

using combat::AsPed;
using combat::AsVehicle;
using combat::RandomFraction;
using combat::Watch;

namespace {

constexpr uint32_t kTick = 400;           // ms
constexpr uint32_t kPointFireTime = 10000;
constexpr uint32_t kPlayerFireTime = 3333;
constexpr uint32_t kVehicleFireTime = 4000;
constexpr uint32_t kPedFireTime = 10000;
constexpr uint32_t kFleeTime = 10000;
constexpr uint32_t kParticleInterval = 80;
// Compared with a squared length, so the reach is the root of 2, about 1.41 units, measured in
// three dimensions.
constexpr float kCatchDistanceSquared = 2.0f;  // the player this close to a fire catches it
constexpr float kDamagePerStep = 1.2f;
constexpr float kBurningCarHealth = 75.0f;  // a car with a burning ped in it
constexpr uint32_t kEngineAboutToBurn = 225;  // a car's engine from here on is about to catch fire
constexpr uint8_t kScriptEngineStatus = 215;
constexpr float kNoFireDistance = 999999.0f;

constexpr ParticleType kParticleCarFlame = 21;
constexpr ParticleType kParticleCarFlameSmoke = 50;

// The glow shadows' ids: small numbers, below any address an owner's id is made of.
constexpr uintptr_t kShadowIdBase = 0x2100;

CCar* AsCar(CEntity* entity)
{
    CVehicle* vehicle = AsVehicle(entity);
    return vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
}

float DistanceAcross(const CFire& fire, float x, float y)
{
    return std::hypot(fire.position.x - x, fire.position.y - y);
}

bool IsSearchable(const CFire& fire)
{
    return fire.burning && !fire.scriptFire;
}

bool IsScriptIndex(int32_t index)
{
    return index >= 0 && index < CFires::kNumFires && CFires::fires[index].scriptFire;
}

// A ped that is not the player runs from the fire's blame, or without one from where it stands,
// sprinting, and burns (state 32).
void SendBurningPedOff(CPed* ped, CEntity* creator)
{
    if (creator) {
        ped->SetFleeFromEntity(creator, kFleeTime);
    } else {
        ped->m_nStateTimer = 0;  // a timed state does not hold the flight back
        const CVector& at = ped->matrix.GetPosition();
        ped->SetFleeFromPosition(CVector2D(at.x, at.y), kFleeTime);
    }
    ped->m_bRunFromFire = 0;
    ped->SetGait(GAIT_SPRINT);
    ped->SetMoveAnim();
    ped->m_nPedState = PED_ON_FIRE;
}

// The point the flames of the fire come from: its position, or on a car the first of its model's
// position dummies, 0.15 higher.
CVector FlamePoint(const CFire& fire)
{
    const CCar* car = AsCar(fire.entity);
    if (!car)
        return fire.position;
    CModelInfo* model = CModelInfoStore::GetModelInfo(car->modelIndex);
    if (!model || model->kind != MODEL_KIND_VEHICLE)
        return fire.position;
    const CVector dummy = static_cast<CVehicleModelInfo*>(model)->dummyPositions[0];
    // The dummy lies in the model's space and the car's matrix carries it into the world. The 0.15
    // is added afterwards, along the world's z, so it points up even when the car lies on its
    // roof.
    return car->matrix * dummy + CVector(0.0f, 0.0f, 0.15f);
}

}  // namespace

// ---- one fire ------------------------------------------------------------------------------------------

void CFire::RegisterAsEvent()
{
    CFires::count++;
    CEventList::RegisterEventAtPoint(EVENT_FIRE, position.x, position.y, position.z, 1000);
}

// The guard on burning makes a second call do nothing; without it the same fire would be taken off
// the count twice. scriptFire is left set on purpose of the reservation.
void CFire::Extinguish()
{
    if (!burning)
        return;
    if (!scriptFire)
        CFires::count--;
    endTime = 0;
    burning = 0;
    // Only an owner that still points to this record is changed. If its m_pFire names another
    // fire, that fire keeps its owner and the ped keeps its state.
    if (CPed* ped = AsPed(entity); ped && ped->m_pFire == this) {
        ped->ReturnToStoredState();
        ped->m_pFire = nullptr;
    } else if (CVehicle* vehicle = AsVehicle(entity); vehicle && vehicle->m_pFire == this) {
        vehicle->m_pFire = nullptr;
    }
    entity = nullptr;
    creator = nullptr;
}

void CFire::Update()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    if (entity) {
        // Copied on each update, so searches and ExtinguishPoint follow a moving owner. With a
        // null entity the fire burns on where it is.
        position = entity->matrix.GetPosition();
        if (CPed* ped = AsPed(entity)) {
            if (ped->m_pFire != this) {
                Extinguish();
                return;
            }
            if (ped->m_nGait != GAIT_RUN)
                position.z -= 1.0f;
            if (!ped->m_bInVehicle) {
                const bool died = ped->InflictDamage(creator, WEAPONTYPE_FLAMETHROWER, kDamagePerStep * CTimer::timeStep,
                                                     0, 0);
                if (died && !ped->IsPlayer())
                    ped->flags.isBurnt = true;
            } else if (CCar* car = AsCar(ped->m_pVehicle)) {
                // Assigned and not subtracted: the car is held at 75 for as long as the ped burns
                // inside, while the ped takes no damage here.
                car->m_fHealth = kBurningCarHealth;
            }
        } else if (CVehicle* vehicle = AsVehicle(entity)) {
            if (vehicle->m_pFire != this) {
                Extinguish();
                return;
            }
            if (!scriptFire)
                vehicle->InflictWeaponDamage(creator, WEAPONTYPE_FLAMETHROWER, kDamagePerStep * CTimer::timeStep);
        }
    }

    // The player walking into the fire catches it.
    if (CPlayerPed* player = GetPlayerPed(); player && !player->m_bInVehicle && !player->m_pFire &&
                                             !player->flags.fireProof &&
                                             (player->matrix.GetPosition() - position).MagnitudeSqr() < kCatchDistanceSquared) {
        player->LeaveAimCameraState();
        // The player's fire takes a record of its own. When the start is refused, m_pFire stays
        // null and a later update in reach tries again.
        CFires::StartFireOnEntity(player, creator, 0.8f, 1);
    }

    // A new record has nextParticleTime 0, so flames appear at once. The next time is reckoned
    // from now, so a long frame gives one puff, not several.
    if (now > nextParticleTime) {
        nextParticleTime = now + kParticleInterval;
        const CVector at = FlamePoint(*this);
        // Between 0.0125 and 0.1 times the strength as the random fraction goes from 0 to 1: at
        // strength 0.8, from 0.01 to 0.08.
        const float size = 0.0125f * strength + RandomFraction() * (0.1f - 0.0125f) * strength;
        CParticle::EmitWithDefaultColour(kParticleCarFlame, at, CVector(), nullptr, size);
        CParticle::EmitWithDefaultColour(kParticleCarFlameSmoke, at, CVector(), nullptr, 0.0f);
    }

    // A script's fire has endTime 0 and would go out at once without the second half of this test.
    if (now < endTime || scriptFire) {
        if (now > nextTick)
            nextTick = now + kTick;
        if (!entity) {
            const uint8_t glow = static_cast<uint8_t>((GetRandomNumber() & 127) / 2);
            // The record's index makes the id its own: record 3 uses 0x2103. This holds only for a
            // CFire that lies in CFires::fires.
            const uintptr_t id = kShadowIdBase + static_cast<uintptr_t>(this - CFires::fires);
            CShadows::StoreStaticShadow(id, SHADOWTYPE_ADDITIVE, CShadows::explosionTexture,
                                        position + CVector(0.0f, 0.0f, 5.0f), 7.0f, 0.0f, 0.0f, -7.0f, glow, glow, 0,
                                        0, 10.0f, 1.0f, 40.0f, false, 0.0f);
        }
        const float flicker = static_cast<float>(GetRandomNumber() & 127) / 128.0f;
        CPointLights::Add(POINTLIGHT_POINT, position.x, position.y, position.z, 0.0f, 0.0f, 0.0f, 12.0f, flicker,
                          flicker, 0.0f, POINTLIGHT_FOG_NONE, 0);
    } else {
        Extinguish();
    }
}

// ---- the table -----------------------------------------------------------------------------------------

void CFires::Init()
{
    for (CFire& fire : fires)
        fire = CFire();
    count = 0;
}

void CFires::Shutdown()
{
    Init();
}

// A script's record that has gone out is passed over, since the script still holds its index. The
// search reserves nothing: the caller has to set burning before anyone searches again.
CFire* CFires::FindFreeFire()
{
    for (CFire& fire : fires) {
        if (!fire.burning && !fire.scriptFire)
            return &fire;
    }
    return nullptr;
}

void CFires::Update()
{
    for (CFire& fire : fires) {
        // A fire started during this walk, as when the player catches one, is updated in the same
        // pass if its record comes later in the table.
        if (fire.burning)
            fire.Update();
    }
}

void CFires::StartFire(float x, float y, float z, float strength, uint8_t starterFlag)
{
    CFire* fire = FindFreeFire();
    if (!fire)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    *fire = CFire();
    // The record was reset just above, so no fireman count, particle time or owner of an earlier
    // fire carries over.
    fire->burning = 1;
    fire->position = CVector(x, y, z);
    fire->endTime = now + kPointFireTime;
    fire->nextTick = now + kTick;
    // Comes after the position is set, because the event is registered there.
    fire->RegisterAsEvent();
    fire->strength = strength;
    fire->starterFlag = starterFlag;
}

// All refusals, the full table included, come before the first change, so an entity that is turned
// down is left as it was.
CFire* CFires::StartFireOnEntity(CEntity* entity, CEntity* creator, float strength, uint8_t starterFlag)
{
    CPed* ped = AsPed(entity);
    CVehicle* vehicle = AsVehicle(entity);
    if (ped) {
        if (ped->m_pFire || !ped->IsInControl())
            return nullptr;
    } else if (vehicle) {
        if (vehicle->m_pFire)
            return nullptr;
        if (const CCar* car = AsCar(vehicle); car && car->m_damageState.GetEngineStatus() >= kEngineAboutToBurn)
            return nullptr;
    } else {
        return nullptr;
    }
    CFire* fire = FindFreeFire();
    if (!fire)
        return nullptr;

    const uint32_t now = CTimer::timeInMilliseconds;
    CPed* blamed = AsPed(creator);
    uint32_t burnTime = 0;
    if (ped) {
        ped->m_pFire = fire;
        if (!ped->IsPlayer())
            SendBurningPedOff(ped, creator);
        if (creator)
            CEventList::RegisterEvent(ped->m_nPedType == PEDTYPE_COP ? EVENT_COP_SET_ON_FIRE : EVENT_PED_SET_ON_FIRE,
                                      EVENT_ENTITY_PED, ped, blamed, 10000);
        burnTime = ped->IsPlayer() ? kPlayerFireTime : kPedFireTime + static_cast<uint32_t>(RandomFraction() * 1000.0f);
    } else {
        vehicle->m_pFire = fire;
        if (creator)
            CEventList::RegisterEvent(EVENT_CAR_SET_ON_FIRE, EVENT_ENTITY_VEHICLE, vehicle, blamed, 10000);
        burnTime = kVehicleFireTime + static_cast<uint32_t>(RandomFraction() * 1000.0f);
    }

    *fire = CFire();
    fire->burning = 1;
    fire->position = entity->matrix.GetPosition();
    fire->endTime = now + burnTime;
    fire->nextTick = now + kTick;
    Watch(entity, fire->entity);
    Watch(creator, fire->creator);
    fire->RegisterAsEvent();
    fire->strength = strength;
    fire->starterFlag = starterFlag;
    return fire;
}

// Distance is measured in all three axes and must be strictly below the radius, so a radius of 0
// puts nothing out. A script's fire put out here reads as extinguished to the script but keeps its
// record.
void CFires::ExtinguishPoint(float x, float y, float z, float radius)
{
    const CVector point(x, y, z);
    for (CFire& fire : fires) {
        if (fire.burning && (fire.position - point).Magnitude() < radius)
            fire.Extinguish();
    }
}

CFire* CFires::FindNearestFire(float x, float y, float& distance)
{
    // The number tending outweighs distance: an untended fire 100 away is chosen over one 5 away
    // with a single fireman. Fires with two or more are never answered.
    for (int32_t tending = 0; tending <= 1; tending++) {
        CFire* nearest = nullptr;
        float best = kNoFireDistance;
        for (CFire& fire : fires) {
            if (!IsSearchable(fire) || fire.firemenCount != tending)
                continue;
            const float d = DistanceAcross(fire, x, y);
            if (d < best) {
                best = d;
                nearest = &fire;
            }
        }
        if (nearest) {
            distance = best;
            return nearest;
        }
    }
    distance = kNoFireDistance;
    return nullptr;
}

CFire* CFires::FindFurthestFire(float x, float y, float minDistance, float maxDistance)
{
    CFire* furthest = nullptr;
    float best = 0.0f;
    for (CFire& fire : fires) {
        if (!IsSearchable(fire))
            continue;
        const float d = DistanceAcross(fire, x, y);
        // The first fire within the limits is taken whatever its distance and later ones must beat
        // it: with limits 5 and 50, fires at 10, 30 and 80 give the one at 30.
        if (d > minDistance && d < maxDistance && (!furthest || d > best)) {
            best = d;
            furthest = &fire;
        }
    }
    return furthest;
}

// ---- the script's fires --------------------------------------------------------------------------------

int32_t CFires::StartScriptFire(const CVector& position, CEntity* entity, float strength, uint8_t starterFlag)
{
    CPed* ped = AsPed(entity);
    CVehicle* vehicle = AsVehicle(entity);
    // Done before the search for a record, so the one an ordinary fire gives up can be used at
    // once. The old fire is out even when the call then answers kNoFire.
    if (ped && ped->m_pFire)
        ped->m_pFire->Extinguish();
    if (vehicle && vehicle->m_pFire)
        vehicle->m_pFire->Extinguish();
    if (CCar* car = AsCar(vehicle); car && car->m_damageState.GetEngineStatus() >= kEngineAboutToBurn)
        car->m_damageState.SetEngineStatus(kScriptEngineStatus);

    CFire* fire = FindFreeFire();
    if (!fire)
        return kNoFire;
    *fire = CFire();
    fire->burning = 1;
    fire->scriptFire = 1;
    fire->starterFlag = starterFlag;
    fire->position = position;
    fire->nextTick = CTimer::timeInMilliseconds + kTick;
    fire->strength = strength;
    if (ped) {
        Watch(entity, fire->entity);
        ped->m_pFire = fire;
        if (!ped->IsPlayer()) {
            const CVector& at = ped->matrix.GetPosition();
            ped->SetFleeFromPosition(CVector2D(at.x, at.y), kFleeTime);
            ped->SetMoveAnim();
            ped->m_nPedState = PED_ON_FIRE;
        }
    } else if (vehicle) {
        Watch(entity, fire->entity);
        vehicle->m_pFire = fire;
    }
    return static_cast<int32_t>(fire - fires);
}

bool CFires::IsScriptFireExtinguished(int32_t index)
{
    return !IsScriptIndex(index) || !fires[index].burning;
}

void CFires::RemoveScriptFire(int32_t index)
{
    if (!IsScriptIndex(index))
        return;
    // The order matters: Extinguish must still see scriptFire set, or it would lower the count for
    // a fire that was never counted.
    fires[index].Extinguish();
    fires[index].scriptFire = 0;
}

void CFires::RemoveAllScriptFires()
{
    for (int32_t index = 0; index < kNumFires; index++)
        RemoveScriptFire(index);
}

void CFires::SetScriptFireFlag(int32_t index, bool on)
{
    if (IsScriptIndex(index))
        fires[index].audible = on ? 1 : 0;
}
