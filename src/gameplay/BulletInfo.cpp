/*
 * Keeps a fixed array of flying bullets and steps them once a frame. AddBullet fills the first
 * free record; Update then casts a line over each bullet's stretch, deals out the damage, sparks,
 * sounds and fires, and frees the record when the bullet is stopped by a ped, runs out of time or
 * reaches the map edge. Update also rewrites the single sniper trace, which TestForSniperBullet
 * and GetSniperTrace read, so their answers hold until the next Update. Initialise has to run
 * before the first shot of a level.
 */
#include "gameplay/BulletInfo.h"

#include <algorithm>

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "gameplay/HitEffects.h"
#include "gameplay/Stats.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "render/BreakableGlass.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"

CBulletInfo CBulletInfo::sBullets[kNumBullets];
CVector CBulletInfo::sSniperTraceStart;
CVector CBulletInfo::sSniperTraceEnd;
bool CBulletInfo::sSniperTraceSet = false;

namespace {

constexpr uint32_t kShotEventTime = 1000;
constexpr float kObjectPush = 7.5f;

// The record freed: the creator forgotten.
void Free(CBulletInfo& bullet)
{
    bullet.inUse = 0;
    bullet.creator = nullptr;
}

// What the bullet does to the ped it struck; true when the bullet stops there.
bool StrikePed(const CBulletInfo& bullet, CPed& victim, const CCollisionPoint& point)
{
    // A standing ped other than the shooter takes damage and stops the bullet, unless the point is
    // above the head. A ped on the ground, or the shooter, takes no damage here, and stops the
    // bullet only while gore is on.
    const CVector& hitPoint = point.point;
    const bool lying = combat::IsDyingOrDead(victim);
    if (!lying && &victim != bullet.creator) {
        if (victim.GetHeadHeightClass(hitPoint) == 0)
            return false;  // over the head: it flies on
        if (victim.IsInControl() && !victim.TestPedFlag(PEDFLAG_E4))
            combat::Flinch(victim, 0);
        // Without a creator the vector is zero, so GetLocalDirection still gets a defined input.
        const CVector toCreator =
            bullet.creator ? bullet.creator->matrix.GetPosition() - victim.matrix.GetPosition() : CVector();
        const int32_t side = victim.GetLocalDirection(toCreator.x, toCreator.y);
        victim.InflictDamage(bullet.creator, bullet.weaponType, static_cast<float>(bullet.damage), point.pieceB, side);
        CEventList::RegisterEvent(victim.m_nPedType == PEDTYPE_COP ? EVENT_SHOOT_COP : EVENT_SHOOT_PED, EVENT_ENTITY_PED,
                                  &victim, combat::AsPed(bullet.creator), kShotEventTime);
        if (gGoreEnabled) {
            combat::BloodFromShot(victim, 8, hitPoint, hitPoint);
            if (victim.m_nPedState == PED_DEAD)
                combat::JerkOnTheFloor(victim);
        }
        return true;
    }
    // Dying, dead or its own shooter: only the blood, which stops it.
    if (!gGoreEnabled)
        return false;
    combat::BloodFromShot(victim, 8, hitPoint, hitPoint);
    if (victim.m_nPedState == PED_DEAD)
        combat::JerkOnTheFloor(victim);
    return true;
}

// Whether the segment meets the box (faces included): the slab test along each axis.
bool SegmentMeetsBox(const CVector& a, const CVector& b, const CVector& low, const CVector& high)
{
    // The values enter and leave are fractions of the segment, narrowed by each axis. From (0,0,0)
    // to (10,10,0) with a box of 4..6 in x and 7..9 in y, x gives 0.4..0.6 and y 0.7..0.9; enter
    // 0.7 is past leave 0.6, so it misses.
    float enter = 0.0f, leave = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float along[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lo[3] = {low.x, low.y, low.z};
    const float hi[3] = {high.x, high.y, high.z};
    for (int axis = 0; axis < 3; axis++) {
        // A segment with no extent along this axis would divide by zero. It lies wholly inside or
        // outside the slab, so its start decides.
        if (along[axis] == 0.0f) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - from[axis]) / along[axis];
        float t1 = (hi[axis] - from[axis]) / along[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

}  // namespace

void CBulletInfo::Initialise()
{
    TraceMessage("Initialising CBulletInfo...\n");
    // Position, velocity and damage keep their old values; that does no harm, as AddBullet writes
    // every field before it sets inUse.
    for (CBulletInfo& bullet : sBullets) {
        bullet.inUse = 0;
        bullet.weaponType = 2;
        bullet.endTime = 0.0f;
        bullet.creator = nullptr;
    }
    sSniperTraceSet = false;
    TraceMessage("CBulletInfo ready\n");
}

void CBulletInfo::Shutdown()
{
    TraceMessage("Shutting down CBulletInfo...\n");
    for (CBulletInfo& bullet : sBullets)
        bullet = CBulletInfo();
    sSniperTraceSet = false;
    sSniperTraceStart = sSniperTraceEnd = CVector();
    TraceMessage("CBulletInfo shut down\n");
}

bool CBulletInfo::AddBullet(CEntity* creator, int32_t weaponType, const CVector& position, const CVector& velocity)
{
    for (CBulletInfo& bullet : sBullets) {
        if (bullet.inUse)
            continue;
        combat::Watch(creator, bullet.creator);
        bullet.weaponType = weaponType;
        bullet.damage = static_cast<int16_t>(CWeaponInfo::GetWeaponInfo(weaponType)->damage);
        bullet.position = position;
        bullet.velocity = velocity;
        // A bullet fired at 5000 ends at 6000. Update compares with "less than", so a frame at
        // exactly 6000 still counts as in time.
        bullet.endTime = static_cast<float>(CTimer::timeInMilliseconds + kLifeTime);
        bullet.inUse = 1;
        return true;
    }
    return false;
}

void CBulletInfo::Update()
{
    sSniperTraceSet = false;
    for (CBulletInfo& bullet : sBullets) {
        combat::ForgetLostCreator(bullet.creator);
        if (!bullet.inUse)
            continue;
        // An ended bullet still makes this frame's step.
        if (bullet.endTime < static_cast<float>(CTimer::timeInMilliseconds))
            Free(bullet);
        // For a bullet whose time has just run out, Free has already cleared the creator, so this
        // last step strikes on nobody's behalf.
        const CVector from = bullet.position;
        // With a velocity of 60 and a time step of 1.5 the stretch is 60 x 0.75 = 45 units.
        CVector to = from + bullet.velocity * (0.5f * CTimer::timeStep);
        const bool sniper = bullet.weaponType == WEAPONTYPE_SNIPERRIFLE;

        CCollisionPoint point;
        CEntity* hit = nullptr;
        if (CWeapon::CastFireLine(from, to, point, hit, bullet.creator, true) && hit) {
            const bool byPlayer = combat::IsPlayerPed(bullet.creator);
            if (byPlayer && (hit->type == ENTITY_TYPE_PED || hit->type == ENTITY_TYPE_VEHICLE))
                CStats::bulletsHit++;
            bool overTheHead = false;
            if (CPed* victim = combat::AsPed(hit)) {
                // Worked out before StrikePed, because its damage can kill the victim and Free
                // clears the creator, and either would change the answer. It repeats the test by
                // which StrikePed lets the bullet fly on, and silences the sniper hit sound below.
                overTheHead = !combat::IsDyingOrDead(*victim) && victim != bullet.creator &&
                              victim->GetHeadHeightClass(point.point) == 0;
                if (StrikePed(bullet, *victim, point)) {
                    // Cutting the stretch here makes the sniper trace end at the victim, not
                    // behind it.
                    to = point.point;
                    Free(bullet);
                }
            } else if (CVehicle* vehicle = combat::AsVehicle(hit)) {
                vehicle->InflictWeaponDamage(bullet.creator, bullet.weaponType, static_cast<float>(bullet.damage));
                if (bullet.weaponType == WEAPONTYPE_FLAMETHROWER)
                    CFires::StartFireOnEntity(vehicle, bullet.creator, 0.8f, true);
                else
                    combat::EmitMany(16, combat::kParticleSpark, point.point, point.normal * 0.05f);
            } else {
                combat::EmitMany(8, combat::kParticleSpark, point.point, point.normal * 0.05f);
                if (hit->type == ENTITY_TYPE_OBJECT)
                    combat::LoosenAndPush(*static_cast<CObject*>(hit), point.normal, kObjectPush);
            }
            if (sniper && !overTheHead)
                CWeapon::PlayHitSound(*hit, hit->matrix.GetPosition());
            if (hit->type == ENTITY_TYPE_OBJECT)
                CBreakableGlass::OnBulletHit(static_cast<CObject*>(hit), point.point);
            CWeapon::BlowUpExplosiveObject(hit);
        }
        if (sniper) {
            // There is one trace for all bullets: if two sniper bullets fly in a frame, the one
            // later in the array overwrites the other.
            sSniperTraceStart = from;
            sSniperTraceEnd = to;
            sSniperTraceSet = true;
        }
        bullet.position = to;
        if (to.x <= -kMapEdge || to.x >= kMapEdge || to.y <= -kMapEdge || to.y >= kMapEdge)
            Free(bullet);
    }
}

bool CBulletInfo::TestForSniperBullet(float x1, float x2, float y1, float y2, float z1, float z2)
{
    if (!sSniperTraceSet)
        return false;
    const CVector low(std::min(x1, x2), std::min(y1, y2), std::min(z1, z2));
    const CVector high(std::max(x1, x2), std::max(y1, y2), std::max(z1, z2));
    return SegmentMeetsBox(sSniperTraceStart, sSniperTraceEnd, low, high);
}

bool CBulletInfo::GetSniperTrace(CVector& start, CVector& end)
{
    // Both outputs are written even when the result is false, and then hold an older stretch, so
    // callers have to check the result first.
    start = sSniperTraceStart;
    end = sSniperTraceEnd;
    return sSniperTraceSet;
}
