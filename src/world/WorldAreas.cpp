// The world's operations on everything in an area or of a kind: an explosion's push and damage,
// fires, clearing an area, the flags of every vehicle, forgetting a deleted entity, grounding the
// street furniture. Pools are walked from the last slot to the first unless said otherwise.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/Weapon.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "render/BreakableGlass.h"
#include "render/ParticleEmitter.h"
#include "render/Shadows.h"
#include "render/WaterLevels.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Dummy.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

constexpr int32_t kExplosionDamage = 18;  // the damage kind of an explosion
constexpr int32_t kHydrantEmitter = 5;    // the particle emitter kind of a burst hydrant
constexpr uint32_t kEventLifetime = 10000;
constexpr int32_t kFallClipBase = 25;  // the first of the four fall clips, by side
constexpr uint32_t kBlastFallTime = 2000;
constexpr float kIgniteHeight = 5.0f;
constexpr float kBuoySunk = 0.3f;  // the share of a buoy's height under water
// The search for ground starts this far above the entity, so one placed slightly below the surface
// still finds it: placed at z 10 under ground at 11.5, it looks down from 12.
constexpr float kGroundSearchAbove = 2.0f;
constexpr uint8_t kStatusSimple = 2;
constexpr uint8_t kStatusPhysics = 3;
constexpr uint8_t kStatusWrecked = 5;

// The ids are looked up at each call. A known model whose id is negative is passed over, so an
// entity with a negative model index of its own matches nothing.
bool IsModel(int32_t model, std::initializer_list<eWellKnownModel> models)
{
    for (const eWellKnownModel known : models) {
        const int32_t id = CWellKnownModels::Get(known);
        if (id >= 0 && id == model)
            return true;
    }
    return false;
}

constexpr std::initializer_list<eWellKnownModel> kGlassModels = {
    WKM_GLASSFX1, WKM_GLASSFX2, WKM_GLASSFX3, WKM_GLASSFX4, WKM_GLASSFX55, WKM_GLASSFXSUB1, WKM_GLASSFXSUB2,
    WKM_GLASSFX_COMPOSH};

// The models that stand on the ground wherever they are placed.
constexpr std::initializer_list<eWellKnownModel> kGroundedModels = {
    WKM_LAMPPOST1,      WKM_LAMPPOST2,     WKM_LAMPPOST3,       WKM_DOUBLESTREETLGHT1, WKM_VEG_TREE1,
    WKM_VEG_TREE3,      WKM_VEG_TREEA1,    WKM_VEG_TREENEW01,   WKM_VEG_TREENEW05,     WKM_VEG_TREEB1,
    WKM_VEG_TREENEW10,  WKM_VEG_TREEA3,    WKM_VEG_TREENEW09,   WKM_VEG_TREENEW08,     WKM_VEG_TREENEW03,
    WKM_VEG_TREENEW16,  WKM_VEG_TREENEW17, WKM_VEG_TREENEW06,   WKM_TRAFFICLIGHT1,     WKM_PARKINGMETER,
    WKM_PHONEBOOTH1,    WKM_WASTEBIN,      WKM_BIN1,            WKM_POSTBOX1,          WKM_NEWSSTAND1,
    WKM_TRAFFICCONE,    WKM_DUMP1,         WKM_ROADWORKBARRIER1, WKM_BUSSIGN1,         WKM_NOPARKINGSIGN1,
    WKM_PHONESIGN,      WKM_TAXISIGN,      WKM_FISH01,          WKM_FISHSTALL02,       WKM_FISHSTALL03,
    WKM_FISHSTALL04,    WKM_BAGELSTND02,   WKM_FIRE_HYDRANT,    WKM_BOLLARDLIGHT,      WKM_PARKTABLE1};

// Every used record of a pool, last slot first (or first slot first).
// Before the pools are made (and after they are gone) there is nothing to visit.
template <class Pool, class Visit> void ForEachInPool(Pool* pool, bool lastFirst, Visit visit)
{
    if (!pool)
        return;
    // The size is read once and each slot is looked up afresh, and a record is not touched again
    // after its visit, so `visit` may delete the record it is given. With 140 slots and
    // `lastFirst` the first one looked at is 139 and the last is 0.
    const int32_t size = pool->GetSize();
    for (int32_t n = 0; n < size; n++) {
        auto* record = pool->GetSlot(lastFirst ? size - 1 - n : n);
        if (record)
            visit(*record);
    }
}

// Height plays no part, so whoever clears by this distance reaches everything above and below the
// centre too.
float Distance2D(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool InBox(const CVector& p, float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY && p.z >= minZ && p.z <= maxZ;
}

// A static object the blast may knock loose; what is still static afterwards takes damage.
void BlastStaticObject(CObject& object, const CVector& centre, float power)
{
    // Returning here leaves the object static, which is how the caller knows it held. The limit
    // has to be below the power: limit 300 against power 300 stays put. The two bar barriers come
    // loose whatever their limit is.
    if (!(object.uprootLimit < power) && !IsModel(object.modelIndex, {WKM_BAR_BARRIER10, WKM_BAR_BARRIER12}))
        return;
    // Glass goes its own way before the static flag is touched. The caller reads the flag again
    // afterwards to see whether the pane still stands.
    if (IsModel(object.modelIndex, kGlassModels)) {
        CBreakableGlass::WindowHitByExplosion(&object, centre);
        return;
    }
    // The flag and the moving list go together: an object that is no longer static has to be on
    // the list for the world's update to step it.
    object.flags.isStatic = false;
    object.JoinMovingList();
    // Read before the mark is set below, so that a hydrant which has burst once and is hit again
    // gets no second emitter.
    const bool knocked = (object.objectFlags & CObject::kKnockedLoose) != 0;
    if (IsModel(object.modelIndex, {WKM_FIRE_HYDRANT})) {
        if (!knocked) {
            CParticleEmitter::AddSimple(kHydrantEmitter, object.matrix.position - CVector(0.0f, 0.0f, 0.5f), 0);
            object.objectFlags |= CObject::kKnockedLoose;
        }
    } else if (!IsModel(object.modelIndex, {WKM_BARREL4, WKM_PETROLPUMP})) {
        // Barrels and petrol pumps come loose as well, but without this mark.
        object.objectFlags |= CObject::kKnockedLoose;
    }
}

void BlastPed(CPed& ped, const CVector& impulse, float share, CEntity* culprit)
{
    // The impulse points away from the blast, so its negative gives the side the blast came from.
    // That side serves both the damage and the choice of the fall clip: side 2 plays clip 25 + 2 =
    // 27.
    const int32_t side = ped.GetLocalDirection(-impulse.x, -impulse.y);
    ped.m_aPedFlags[0] &= static_cast<uint8_t>(~0x01);  // off its feet
    // This comes on top of the impulse BlastEntitiesList has already given, so even a ped level
    // with the blast is lifted. For the player's ped it is added after the limit on the upward
    // push there.
    ped.PushLinear(CVector(0.0f, 0.0f, 2.0f));
    // A share of 1 costs 250, a share of 0.5 costs 125. The damage comes before the fall because
    // it can leave the ped dying, and a dying ped must not be put into the fall state.
    ped.InflictDamage(culprit, kExplosionDamage, 250.0f * share, 0, side);
    if (ped.m_nPedState != PED_DYING)
        ped.StartFall(kBlastFallTime, kFallClipBase + side, false);
    // An explosion with no culprit, or with one that is not a ped, hurts just the same but is
    // neither registered as an event nor told to the victim's friends.
    if (culprit && culprit->type == ENTITY_TYPE_PED) {
        CPed* attacker = static_cast<CPed*>(culprit);
        CEventList::RegisterEvent(ped.m_nPedType == PEDTYPE_COP ? EVENT_SHOOT_COP : EVENT_SHOOT_PED, EVENT_ENTITY_PED, &ped,
                                  attacker, kEventLifetime);
        ped.WarnFriends(culprit);
    }
}

void BlastVehicle(CVehicle& vehicle, float share, CEntity* culprit, bool shortenBlowUpTimer)
{
    if (vehicle.status == kStatusSimple) {
        vehicle.status = kStatusPhysics;
        CVehicleAI::SetCruiseMission(&vehicle);
    }
    vehicle.InflictWeaponDamage(culprit, kExplosionDamage, 1100.0f * share);
    // Only a timer already running is shortened, to a tenth in whole numbers: 5000 becomes 500. A
    // blast does not start one here.
    if (shortenBlowUpTimer && vehicle.m_nBlowUpTimer != 0)
        vehicle.m_nBlowUpTimer = static_cast<uint16_t>(vehicle.m_nBlowUpTimer / 10);
}

}  // namespace

// ---- explosions ------------------------------------------------------------------------------------

void CWorld::BlastEntities(const CVector& centre, float radius, float power, CEntity* culprit,
                           bool shortenBlowUpTimers)
{
    // The square around the blast is turned into sector indices, clamped to the grid: centre x 118
    // with radius 9 runs from 109 to 127, columns 52 and 53. Only own lists are walked below. An
    // entity is in just one of those, so nothing is blasted twice and no scan mark is needed.
    const int32_t x0 = GetSectorX(centre.x - radius);
    const int32_t x1 = GetSectorX(centre.x + radius);
    const int32_t y0 = GetSectorY(centre.y - radius);
    const int32_t y1 = GetSectorY(centre.y + radius);
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            CWorldSector* sector = GetSector(x, y);
            for (const int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_PEDS, SECTOR_LIST_OBJECTS})
                BlastEntitiesList(sector->lists[list], centre, radius, power, culprit, shortenBlowUpTimers);
        }
    }
}

void CWorld::BlastEntitiesList(CPtrNodeList& list, const CVector& centre, float radius, float power,
                               CEntity* culprit, bool shortenBlowUpTimers)
{
    for (CPtrNode* node = list.first; node;) {
        CPtrNode* next = node->next;  // a blown-up prop may leave the list
        auto* entity = static_cast<CPhysicalEntity*>(node->entity);
        // Stepping on here, before the tests, lets every `continue` below go to the next entity.
        node = next;
        const CVector away = entity->matrix.position - centre;
        const float distance = away.Magnitude();
        // Written as a negation so that an undefined distance is skipped too. A radius of zero
        // lets nothing through, which also keeps the division by the radius below from dividing by
        // zero.
        if (!(distance < radius))
            continue;
        // Comes before the proof test, so being explosion-proof does not keep an entity from this
        // call.
        CWeapon::BlowUpExplosiveObject(entity);
        const bool isPed = entity->type == ENTITY_TYPE_PED;
        // A ped in a vehicle gets no push or damage of its own; the blast reaches the vehicle
        // through the vehicle list.
        if (entity->flags.explosionProof || (isPed && static_cast<CPed*>(entity)->m_bInVehicle))
            continue;
        // Full strength over the inner half of the radius, then falling evenly to nothing at the
        // edge. With radius 10, distance 4 gives 1.2, cut to 1, and distance 7.5 gives 0.5.
        const float share = std::min(2.0f * (radius - distance) / radius, 1.0f);
        CObject* object = entity->type == ENTITY_TYPE_OBJECT ? static_cast<CObject*>(entity) : nullptr;

        // Static vehicles and peds are always set moving, while an object has to be knocked loose
        // first. An object that holds takes its damage here and is left by the next test; one that
        // came loose goes on and takes it at the end of the loop instead, so it is not charged
        // twice.
        if (entity->flags.isStatic) {
            if (object) {
                BlastStaticObject(*object, centre, power);
                if (object->flags.isStatic)
                    object->TakeCollisionDamage(300.0f * share);
            } else {
                entity->flags.isStatic = false;
                entity->JoinMovingList();
            }
        }
        if (entity->flags.isStatic)
            continue;

        // `away` divided by the distance is the direction, and the rest is the strength: power 300
        // on a mass of 1400 at share 0.5 gives 150, on a mass of 700 it gives 75. The floor of
        // 0.01 avoids a division by zero for an entity right at the centre, which then gets no
        // push at all.
        CVector impulse = away * (power * entity->mass * (1.0f / 1400.0f) * share / std::max(distance, 0.01f));
        // A blast above an entity does not press it into the ground; only the sideways part is
        // left.
        impulse.z = std::max(impulse.z, 0.0f);
        if (isPed && entity == GetPlayerPed())
            impulse.z = std::min(impulse.z, 1.0f);
        entity->PushLinear(impulse);
        // The push acts at the height of the blast, which makes the entity tumble. The height is
        // held within the bounding sphere: a blast 5 below an entity of radius 2 acts at -2.
        // Bodies of peds are pushed without being turned.
        if (!entity->flags.isPedBody) {
            const float reach = entity->GetSphereRadius();
            const float height = std::clamp(centre.z - entity->matrix.position.z, -reach, reach);
            entity->PushAngular(impulse, CVector(0.0f, 0.0f, height));
        }
        if (entity->type == ENTITY_TYPE_VEHICLE)
            BlastVehicle(*static_cast<CVehicle*>(entity), share, culprit, shortenBlowUpTimers);
        else if (isPed)
            BlastPed(*static_cast<CPed*>(entity), impulse, share, culprit);
        else if (object)
            object->TakeCollisionDamage(300.0f * share);
    }
}

// ---- fire ------------------------------------------------------------------------------------------------

void CWorld::IgnitePedsNear(float x, float y, float z, float halfSize, CEntity* culprit)
{
    // The area is a square, not a circle: with a half size of 4 a ped 3 off on both axes is
    // reached, though it is 4.24 away. All bounds are exclusive. The test of m_pFire keeps a ped
    // from getting a second fire.
    ForEachInPool(CPools::GetPedPool(), true, [&](CPed& ped) {
        const CVector& p = ped.matrix.position;
        if (ped.m_nPedState != PED_DEAD && !ped.m_bInVehicle && !ped.m_pFire && !ped.flags.fireProof &&
            std::fabs(z - p.z) < kIgniteHeight && std::fabs(x - p.x) < halfSize && std::fabs(y - p.y) < halfSize)
            CFires::StartFireOnEntity(&ped, culprit, 0.8f, 1);
    });
}

void CWorld::IgniteVehiclesNear(float x, float y, float z, float halfSize, CEntity* culprit)
{
    ForEachInPool(CPools::GetVehiclePool(), true, [&](CVehicle& vehicle) {
        const CVector& p = vehicle.matrix.position;
        if (vehicle.status != kStatusWrecked && !vehicle.m_pFire && !vehicle.flags.fireProof &&
            std::fabs(z - p.z) < kIgniteHeight && std::fabs(x - p.x) < halfSize && std::fabs(y - p.y) < halfSize)
            CFires::StartFireOnEntity(&vehicle, culprit, 0.8f, 1);
    });
}

void CWorld::DouseVehiclesNear(float x, float y, float z, float radius)
{
    const CVector point(x, y, z);
    ForEachInPool(CPools::GetVehiclePool(), false, [&](CVehicle& vehicle) {
        // Measured in all three dimensions and compared as squares, which saves the root. Each
        // vehicle in reach gets the call, whether it burns or not.
        if ((vehicle.matrix.position - point).MagnitudeSqr() < radius * radius)
            vehicle.ExtinguishCarFire();
    });
}

// ---- clearing ---------------------------------------------------------------------------------------------

namespace {

// The choice is a plain function with an untyped context, so the circle and the box share one
// walk. Players and peds that may not be deleted are ruled out before `chosen` is asked.
void ClearPeds(bool (*chosen)(const CPed&, const void*), const void* context)
{
    ForEachInPool(CPools::GetPedPool(), false, [&](CPed& ped) {
        if (!ped.IsPlayer() && ped.CanBeDeleted() && chosen(ped, context))
            CPopulation::RemovePed(&ped);
    });
}

// A removable vehicle goes with everyone in it: the driver, then the occupied passenger seats (at
// most the eight the vehicle has, whatever its seat count says).
void ClearVehicles(bool (*chosen)(const CVehicle&, const void*), const void* context)
{
    ForEachInPool(CPools::GetVehiclePool(), false, [&](CVehicle& vehicle) {
        // These tests concern the vehicle alone. Once it passes, its occupants go with it without
        // being asked CanBeDeleted as ClearPeds would.
        if (vehicle.m_bRemovalExempt || !vehicle.IsRemovable() || !chosen(vehicle, context))
            return;
        CWorld::RemoveVehicleWithOccupants(&vehicle);
    });
}

// The context of InCircle. It lives on the caller's stack, which is enough because it is read only
// while the pool is being walked.
struct CCircle
{
    CVector centre;
    float radius;
};

struct CBox
{
    // The callers fill this by position, so the order of the members has to stay that of their
    // arguments.
    float minX, minY, minZ, maxX, maxY, maxZ;
};

template <class T> bool InCircle(const T& entity, const void* context)
{
    // Nothing checks this cast: InCircle must be paired with a CCircle, just as InBoxOf must be
    // paired with a CBox. An entity exactly on the radius is outside, whereas the box includes its
    // bounds.
    const auto* circle = static_cast<const CCircle*>(context);
    return Distance2D(entity.matrix.position, circle->centre) < circle->radius;
}

template <class T> bool InBoxOf(const T& entity, const void* context)
{
    const auto* box = static_cast<const CBox*>(context);
    return InBox(entity.matrix.position, box->minX, box->minY, box->minZ, box->maxX, box->maxY, box->maxZ);
}

}  // namespace

void CWorld::ClearArea(const CVector& centre, float radius, bool alsoProjectilesAndShadows)
{
    // Peds and vehicles are chosen by their distance across, at whatever height they are. The
    // vehicle fires are put out within a sphere around the centre, and matter for the vehicles
    // that were not removable and so are still there.
    const CCircle circle{centre, radius};
    ClearPeds(InCircle<CPed>, &circle);
    ClearVehicles(InCircle<CVehicle>, &circle);
    CObject::PurgeTemporariesNear(centre, radius);
    CFires::ExtinguishPoint(centre.x, centre.y, centre.z, radius);
    DouseVehiclesNear(centre.x, centre.y, centre.z, radius);
    CExplosion::RemoveAllInArea(centre, radius);
    if (alsoProjectilesAndShadows) {
        CProjectileInfo::RemoveAllProjectiles();
        CShadows::ClearPermanentShadows();
    }
}

void CWorld::ClearVehiclesFromBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    const CBox box{minX, minY, minZ, maxX, maxY, maxZ};
    ClearVehicles(InBoxOf<CVehicle>, &box);
}

void CWorld::ClearPedsFromBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    const CBox box{minX, minY, minZ, maxX, maxY, maxZ};
    ClearPeds(InBoxOf<CPed>, &box);
}

// ---- obstacles ------------------------------------------------------------------------------------------

namespace {

constexpr float kObstacleWarningReach = 10.0f;
constexpr uint32_t kObstacleWait = 2000;

// What one obstacle means to everybody near it, put together once for each call and handed to
// WarnVehicle and WarnPed alike.
struct CObstacleWarning
{
    float minX, minY, maxX, maxY;  // the obstacle's rectangle
    float reach;                   // how far round it the warning goes
    CPlayerPed* player;
    CVehicle* playerVehicle;

    bool Near(const CVector& p) const
    {
        // The rectangle grown by the reach on every side, with square corners: from 0 to 6 with a
        // reach of 10 it takes in x between -10 and 16. Height is not looked at.
        return p.x > minX - reach && p.x < maxX + reach && p.y > minY - reach && p.y < maxY + reach;
    }
    bool Touches(const CVector& centre, float radius) const
    {
        // The sphere is taken as the square around it, so near a corner it touches slightly
        // earlier than its round outline would.
        return centre.x + radius > minX && centre.x - radius < maxX && centre.y + radius > minY &&
               centre.y - radius < maxY;
    }
};

bool IsChasingThePlayer(int8_t mission)
{
    // Relies on the order of the mission enum: every value between these two counts as chasing,
    // including one inserted there later.
    return mission >= MISSION_PLAYER_SIDESWIPE_ROUTE && mission <= MISSION_PLAYER_INTERCEPT_DIRECT;
}

void WarnVehicle(CVehicle& vehicle, const CObstacleWarning& warning)
{
    // The player's own car is left out first, so a police car the player is driving is not made to
    // wait.
    if (&vehicle == warning.playerVehicle || !warning.Near(vehicle.matrix.position) || !vehicle.m_bLawOfficerAboard ||
        !IsChasingThePlayer(vehicle.m_autoDriver.m_nMission))
        return;
    vehicle.m_autoDriver.m_nTempAction = TEMPACT_WAIT;
    // At time 50000 the wait ends at 52000. Each further call while the car is still near and
    // chasing moves the end on again.
    vehicle.m_autoDriver.m_nTempActionEnd = CTimer::timeInMilliseconds + kObstacleWait;
    const CModelInfo* model = vehicle.GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col)
        return;
    bool touching = false;
    // The spheres are given in the model's space and are brought into the world by the vehicle's
    // matrix. One touching sphere settles it; the other collision shapes are not looked at.
    for (int32_t i = 0; i < col->numSpheres && !touching; i++)
        touching = warning.Touches(vehicle.matrix * col->spheres[i].centre, col->spheres[i].radius);
    if (!touching)
        return;
    // No further towards the middle of the rectangle, on either axis.
    const CVector& at = vehicle.matrix.position;
    CVector& speed = vehicle.moveSpeed;
    // With the rectangle from 0 to 6 the middle is 3: a car at x 1 with speed 0.2 is stopped on
    // that axis, while one with -0.2 keeps its speed and can back away. A car exactly on the
    // middle counts as standing on the low side.
    speed.x = at.x <= 0.5f * (warning.minX + warning.maxX) ? std::min(speed.x, 0.0f) : std::max(speed.x, 0.0f);
    speed.y = at.y <= 0.5f * (warning.minY + warning.maxY) ? std::min(speed.y, 0.0f) : std::max(speed.y, 0.0f);
}

void WarnPed(CPed& ped, const CObstacleWarning& warning)
{
    const CEntity* target = ped.m_pObjectiveEntity;
    // The player can be hunted as a ped or through the car, so either one as target counts. The
    // car's pointer may be null when there is none.
    const bool targetsThePlayer =
        target && (target == warning.player || (warning.playerVehicle && target == warning.playerVehicle));
    // Peds that follow the player as their leader are left alone, whatever their objective.
    if (&ped == warning.player || ped.m_pLeader == warning.player || !warning.Near(ped.matrix.position) ||
        !targetsThePlayer || ped.m_nPedState == PED_DYING || ped.m_nPedState == PED_DEAD)
        return;
    if (ped.m_nObjective != OBJ_KILL_PED_ON_FOOT && ped.m_nObjective != OBJ_KILL_PED_ANY_MEANS &&
        ped.m_nObjective != OBJ_ENTER_VEHICLE_AS_DRIVER)
        return;
    // A ped not in control at the moment is not interrupted. Only what it has stored for later is
    // replaced, so that it does not take up the hunt again from there; its current objective
    // stays.
    if (!ped.IsInControl()) {
        ped.m_nPendingObjective = OBJ_NONE;
        ped.m_nStoredState = PED_IDLE;
        return;
    }
    // The cast relies on every ped of the cop type being a CPolicePed. Either way the objective is
    // cleared last, after the ped has stopped.
    if (ped.m_nPedType == PEDTYPE_COP)
        static_cast<CPolicePed&>(ped).ClearPursuit();
    else
        ped.GoIdle();
    ped.GiveObjective(OBJ_NONE);
}

}  // namespace

void CWorld::WarnTrafficOfObstacle(float minX, float minY, float maxX, float maxY)
{
    CPlayerPed* player = GetPlayerPed();
    const CObstacleWarning warning{minX, minY, maxX, maxY, kObstacleWarningReach, player, GetPlayerVehicle()};
    // Widened by the same reach that Near uses, so the sectors and the test of the position agree.
    const int32_t x0 = GetSectorX(minX - kObstacleWarningReach);
    const int32_t x1 = GetSectorX(maxX + kObstacleWarningReach);
    const int32_t y0 = GetSectorY(minY - kObstacleWarningReach);
    const int32_t y1 = GetSectorY(maxY + kObstacleWarningReach);
    // Overlap lists are walked here too, so a vehicle across a sector border turns up more than
    // once. The new mark has to be taken before the first list for each one to be warned a single
    // time.
    AdvanceScanMark();
    // The mark is compared afresh for each entity and `next` is read after `warn`, so `warn` must
    // neither start another scan nor take the entity out of the list being walked.
    const auto visit = [](CPtrNodeList& list, auto warn) {
        for (CPtrNode* node = list.first; node; node = node->next) {
            CEntity* entity = node->entity;
            if (entity->visitMark == sScanMark)
                continue;
            entity->visitMark = sScanMark;
            warn(entity);
        }
    };
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            CWorldSector* sector = GetSector(x, y);
            for (const int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_VEHICLES_OVERLAP})
                visit(sector->lists[list],
                      [&](CEntity* entity) { WarnVehicle(*static_cast<CVehicle*>(entity), warning); });
            for (const int32_t list : {SECTOR_LIST_PEDS, SECTOR_LIST_PEDS_OVERLAP})
                visit(sector->lists[list], [&](CEntity* entity) { WarnPed(*static_cast<CPed*>(entity), warning); });
        }
    }
}

// ---- every vehicle -------------------------------------------------------------------------------------------

void CWorld::SetFlagOnAllVehicles(bool value)
{
    ForEachInPool(CPools::GetVehiclePool(), false, [&](CVehicle& vehicle) { vehicle.m_bCanBeDamaged = value; });
}

void CWorld::HaltFlaggedVehicles()
{
    ForEachInPool(CPools::GetVehiclePool(), true, [&](CVehicle& vehicle) {
        // Only the linear speed is cleared, and only at this moment: the turning speed stays, and
        // nothing here holds the vehicle afterwards.
        if (vehicle.m_bLawOfficerAboard)
            vehicle.moveSpeed = CVector();
    });
}

void CWorld::ForgetEntityEverywhere(CEntity* entity)
{
    // The entity may itself be in one of the three pools walked here, and is passed over there,
    // since its own records go with it.
    ForEachInPool(CPools::GetPedPool(), true, [&](CPed& ped) {
        if (&ped == entity)
            return;
        ped.ForgetContact(entity);
        // The ground a ped stands on is kept apart from its contacts, so clearing the contacts
        // alone would leave this pointer to a deleted entity.
        if (ped.m_pStandingOn == entity)
            ped.m_pStandingOn = nullptr;
    });
    ForEachInPool(CPools::GetVehiclePool(), true, [&](CVehicle& vehicle) {
        if (&vehicle == entity)
            return;
        vehicle.ForgetContact(entity);
        vehicle.ForgetPed(entity);
    });
    ForEachInPool(CPools::GetObjectPool(), true, [&](CObject& object) {
        if (&object != entity)
            object.ForgetContact(entity);
    });
}

// ---- the ground ------------------------------------------------------------------------------------------

void CWorld::GroundListedDummies()
{
    // Every dummy is handed over; GroundOneEntity leaves those of other models untouched.
    ForEachInPool(CPools::GetDummyPool(), true, [](CDummy& dummy) { GroundOneEntity(&dummy); });
}

void CWorld::GroundOneEntity(CEntity* entity)
{
    const CModelInfo* model = entity->GetModelInfo();
    const CColModel* col = model ? model->colModel : nullptr;
    if (!col)
        return;
    // A reference into the matrix: setting `at.z` below moves the entity itself, and the two calls
    // after it pass the new height on.
    CVector& at = entity->matrix.position;
    if (IsModel(entity->modelIndex, kGroundedModels)) {
        bool found = false;
        const float ground = GroundHeightBelow(at.x, at.y, at.z + kGroundSearchAbove, &found);
        if (!found)
            return;  // no ground: it stays where it was placed
        // The origin is raised by as much as the box reaches below it: with ground at 12 and a box
        // bottom at -1.5 the entity goes to 13.5.
        at.z = ground - col->boundingBox.min.z;
        entity->matrix.UpdateRwMatrix();
        entity->SyncFrame();
    } else if (IsModel(entity->modelIndex, {WKM_BOUY})) {
        bool found = false;
        const float ground = GroundHeightBelow(at.x, at.y, at.z + kGroundSearchAbove, &found);
        float water = 0.0f;
        // `water` holds a level only when the call answers true, so it is compared after that.
        // Without ground below, any water will do; a buoy on ground at or above the water level is
        // not moved.
        if (CWaterLevels::GetLevelNoWaves(at.x, at.y, at.z + kGroundSearchAbove, &water) && (!found || ground < water)) {
            // With the water at 6 and a box 4 high the position becomes 6 - 0.3 * 4 = 4.8.
            at.z = water - kBuoySunk * (col->boundingBox.max.z - col->boundingBox.min.z);
            entity->matrix.UpdateRwMatrix();
            entity->SyncFrame();
        }
    }
}

void CWorld::RemoveVehicleWithOccupants(CVehicle* vehicle)
{
    if (CPed* driver = vehicle->m_pDriver) {
        // The seat is emptied before the ped is removed, so the vehicle never points at a ped that
        // is gone. The passengers below are handled the same way.
        vehicle->m_pDriver = nullptr;
        CPopulation::RemovePed(driver);
    }
    // The smaller of the two keeps the loop inside the seat array even when the vehicle's count is
    // larger.
    const int32_t seats = std::min<int32_t>(vehicle->m_nMaxPassengers, CVehicle::kPassengerSeats);
    for (int32_t seat = 0; seat < seats; seat++) {
        if (CPed* passenger = vehicle->m_apPassengers[seat]) {
            vehicle->m_apPassengers[seat] = nullptr;
            // The count is stored apart from the seats and may disagree with them; the test keeps
            // it from going below zero.
            if (vehicle->m_nPassengerCount > 0)
                vehicle->m_nPassengerCount--;
            CPopulation::RemovePed(passenger);
        }
    }
    // The traffic and the world's lists hold plain pointers to the vehicle, so both have to let go
    // before it is deleted. The caller's pointer is dead after this.
    CTraffic::ForgetKeptVehicle(vehicle);
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}
