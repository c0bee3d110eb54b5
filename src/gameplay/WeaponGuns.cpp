// The line weapons that fire several lines or fire from vehicles: the shotgun's fan of pellets, the
// player's drive-by out of a car's side, the guns fired from a point with no ped behind them (the
// police helicopter's and the armed boat's), the armed boat's twin guns, the auto-aims they use
// and the test of a ped's line of fire blocked low. They share the hit rules of
// the instant hit (gameplay/HitEffects.h); none of them sets off explosive props.
#include "gameplay/Weapon.h"

#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/EventList.h"
#include "gameplay/HitEffects.h"
#include "gameplay/WeaponInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/BreakableGlass.h"
#include "render/PointLights.h"
#include "render/SpecialEffects.h"
#include "render/WaterLevels.h"
#include "world/CollisionPrimitives.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"

using combat::AsPed;
using combat::AsVehicle;
using combat::Emit;
using combat::EmitMany;
using combat::HeadingDirection;
using combat::HeadingOf;
using combat::Horizontal;
using combat::HorizontalUnit;
using combat::IsDyingOrDead;
using combat::IsPlayerPed;
using combat::kParticleSpark;
using combat::TargetOf;

namespace {

constexpr ParticleType kParticleFlash = 12;
constexpr ParticleType kParticleSmoke = 15;
constexpr ParticleType kParticleHitDust = 16;
constexpr ParticleType kParticleSplash = 38;
constexpr ParticleType kParticleTracer = 47;
constexpr int32_t kScriptSoundSplash = 109;
constexpr int32_t kClipKnockOver = 25;
constexpr uint32_t kGunshotEventTime = 1000;
constexpr uint32_t kShotEventTime = 10000;
constexpr uint32_t kKnockDownRest = 3000;  // ms a ped stays safe from pellets' knock-down after one
constexpr float kDegrees = 3.14159265f / 180.0f;
// This is 3.75 degrees in radians. The outer pellets are two steps out, 0.1309 to the side of a
// 1-long line, or about 7.5 degrees.
constexpr float kPelletSpread = 0.0654498f;  // sideways per pellet along the camera's right, a 1-long line
constexpr float kTraceReach = 30.0f;
constexpr int32_t kDamageDriveBy = 19;  // the damage kind of a drive-by shot
constexpr int32_t kSoundWeaponShot = 47;
// The vehicle model's stored seats: a boat's front seat, the front seat of the others.
constexpr int32_t kBoatFrontSeat = 0;
constexpr int32_t kFrontSeat = 2;
// The armed boat's guns: a volley every 150 ms, twenty to a burst, 1400 ms of rest after one.
constexpr uint32_t kBoatVolleyInterval = 150;
constexpr uint32_t kBoatBurstRest = 1400;
// Counts volleys, not shots: both guns fire for one round, so a full burst is 40 lines.
constexpr uint8_t kBoatBurst = 20;
constexpr int32_t kBoatGunDamage = 15;
constexpr float kBoatGunReach = 60.0f;

void MuzzleLight(const CVector& at)
{
    CPointLights::Add(POINTLIGHT_POINT, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, 0.8f, 0.0f, POINTLIGHT_FOG_NONE,
                      1);
}

// The side of the victim a shot from `from` comes from.
int32_t SideFrom(const CPed& victim, const CVector& from)
{
    // Height is dropped, so shots from high and low on the same bearing give the same side.
    // PelletHit adds the result to kClipKnockOver, so the knock-over clips must stand in the order
    // of GetLocalDirection's values.
    const CVector toShooter = Horizontal(from - victim.matrix.GetPosition());
    return victim.GetLocalDirection(toShooter.x, toShooter.y);
}

// Four drops of blood about the point raised by 0.8, thrown at random, while the ped is in view.
void BloodAbout(const CPed& victim, const CVector& point)
{
    if (!gGoreEnabled || !victim.InView())
        return;
    const CVector at = point + CVector(0.0f, 0.0f, 0.8f);
    for (int i = 0; i < 4; i++) {
        // A fraction of 0 gives -0.1 on an axis, 0.5 gives no speed and 1 gives 0.1, so the drops
        // have no favoured direction.
        const CVector velocity(combat::RandomFraction() * 0.2f - 0.1f, combat::RandomFraction() * 0.2f - 0.1f,
                               combat::RandomFraction() * 0.2f - 0.1f);
        Emit(combat::kParticleBlood, at, velocity);
    }
}

// What one pellet does to what it struck.
void PelletHit(CEntity* shooter, int32_t weaponType, const CWeaponInfo& info, CEntity& hit,
               const CCollisionPoint& point, const CVector& firePoint, const CVector& heading)
{
    const CVector& hitPoint = point.point;
    const uint32_t now = CTimer::timeInMilliseconds;
    if (CPed* victim = AsPed(&hit)) {
        // These pellets do nothing at all: the return also skips the hit sound at the end. Because
        // of the dying test, a ped killed by one pellet of a fan is left alone by the rest.
        if (IsDyingOrDead(*victim) || victim == shooter || victim->GetHeadHeightClass(hitPoint) == 0)
            return;
        victim->ReactToAttackingPed(shooter);
        // Without a shooter the muzzle stands in for the attacker's position, so the push and the
        // side still have an origin.
        const CVector from = shooter ? shooter->matrix.GetPosition() : firePoint;
        // Points from the victim towards the shooter, in spite of its name. That is why the pushes
        // below use negative factors to drive the ped away from the shot.
        const CVector away = HorizontalUnit(from - victim->matrix.GetPosition());
        const int32_t side = SideFrom(*victim, from);
        // Pellets of one shot share the same clock value. The first to land stores it in
        // m_nKnockDownTime, so for the others the difference is 0 and they only push and wound.
        // The subtraction is unsigned, so it stays right when the millisecond clock wraps.
        const bool mayFall = now - victim->m_nKnockDownTime >= kKnockDownRest;
        if (mayFall && victim->TestPedFlag(PEDFLAG_A0)) {
            // The flag is spent on one hard push, three times the usual sideways one and with an
            // upward part. The next pellet finds it cleared and gives the light push, unless
            // something sets it again.
            victim->ClearPedFlag(PEDFLAG_A0);
            victim->PushLinear(CVector(-6.0f * away.x, -6.0f * away.y, 5.0f));
        } else {
            victim->PushLinear(CVector(-2.0f * away.x, -2.0f * away.y, 0.0f));
        }
        if (mayFall) {
            // The side picks one of a run of clips starting at 25, so side 2 plays clip 27.
            victim->StartFall(1500, kClipKnockOver + side, false);
            victim->m_nKnockDownTime = now;
        }
        // Each pellet carries the weapon's whole damage, not a fifth of it. With a damage of 10,
        // three pellets in one ped deal 30, as long as it is not dying before the third.
        victim->InflictDamage(shooter, weaponType, static_cast<float>(info.damage), point.pieceB, side);
        // A shooter that is not a ped is passed on as null here, so the event then names no
        // culprit.
        CEventList::RegisterEvent(victim->m_nPedType == PEDTYPE_COP ? EVENT_SHOOT_COP : EVENT_SHOOT_PED,
                                  EVENT_ENTITY_PED, victim, AsPed(shooter), kShotEventTime);
        combat::BloodFromShot(*victim, weaponType == WEAPONTYPE_SHOTGUN ? 32 : 8, hitPoint, hitPoint);
    } else if (CVehicle* vehicle = AsVehicle(&hit)) {
        vehicle->InflictWeaponDamage(shooter, WEAPONTYPE_SHOTGUN, static_cast<float>(info.damage));
        EmitMany(16, kParticleSpark, hitPoint, point.normal * 0.05f);
        combat::BulletDust(hitPoint, firePoint, heading, 2.0f);
    } else if (hit.type == ENTITY_TYPE_BUILDING || hit.type == ENTITY_TYPE_OBJECT) {
        EmitMany(16, kParticleSpark, hitPoint, point.normal * 0.05f);
        combat::BulletDust(hitPoint, firePoint, heading, 2.0f);
        if (hit.type == ENTITY_TYPE_OBJECT)
            combat::LoosenAndPush(*static_cast<CObject*>(&hit), point.normal, 5.0f);
    }
    // Reached for vehicles, buildings and objects as well as wounded peds, and once per pellet, so
    // a full fan can ask for five sounds.
    CWeapon::PlayHitSound(hit, hitPoint);
}

}  // namespace

// ---- the shotgun --------------------------------------------------------------------------------

bool CWeapon::FireShotgun(CEntity* shooter, const CVector& firePoint)
{
    // The shooter must not be null, as its heading and position are read straight away. One shot
    // casts five separate lines, and each is traced, resolved and drawn before the next, so a
    // pellet meets the world as the earlier ones left it.
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    const float headingAngle = HeadingOf(*shooter);
    const CVector heading = HeadingDirection(headingAngle);
    CPed* ped = AsPed(shooter);
    CEntity* target = TargetOf(shooter);

    // The three flashes sit 0.1, 0.2 and 0.3 ahead of the muzzle, and a fourth follows on the
    // muzzle itself.
    const float flashSizes[3] = {0.0f, 0.15f, 0.2f};
    for (int i = 0; i < 3; i++)
        Emit(kParticleFlash, firePoint + heading * (0.1f * float(i + 1)), CVector(), flashSizes[i]);
    Emit(kParticleFlash, firePoint, CVector(), 0.0f);
    for (const float speed : {0.1f, 0.15f, 0.2f, 0.25f})
        Emit(kParticleSmoke, firePoint, heading * speed, 0.1f);
    if (ped)
        CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, ped, ped, kGunshotEventTime);
    MuzzleLight(firePoint);

    const CVector& from = shooter->matrix.GetPosition();
    // The middle of the fan, in degrees: towards the target for a ped that has one, else along the
    // shooter's heading. HeadingOf gives radians, hence the division by kDegrees, which is the
    // radians in one degree.
    const float base = ped && target
                           ? AngleBetweenPointsDeg(target->matrix.GetPosition().x, target->matrix.GetPosition().y,
                                                   from.x, from.y)
                           : headingAngle / kDegrees;
    // Asked once before the loop, so all five pellets are laid out the same way.
    const bool crosshair = ped && ped->IsPlayer() && sLinks.isCameraTargetLocked();
    for (int i = 0; i < 5; i++) {
        // The pellets stand 7.5 degrees apart over 30 degrees. With a base of 90 they go out at
        // 75, 82.5, 90, 97.5 and 105.
        const CVector direction = HeadingDirection((base - 15.0f + 7.5f * float(i)) * kDegrees);
        CVector start = firePoint;
        CVector end;
        if (crosshair) {
            CVector lineEnd;
            // Replaces start as well as giving the line's end, so in this mode the pellet, its
            // trace and its range are measured from the aim line's start and not from the muzzle.
            sLinks.findCrosshairAimLine(1.0f, firePoint, start, lineEnd);
            CVector source, front, up;
            sLinks.getCameraAxes(source, front, up);
            const CVector right = CrossProduct(front, up);
            // The sideways step is added to the 1-long line before it is scaled, so the fan widens
            // with range. At a range of 20, pellet 0 ends 2 * 0.0654498 * 20, about 2.6, to one
            // side and pellet 4 as far to the other.
            end = start + ((lineEnd - start) + right * (float(i - 2) * kPelletSpread)) * info->range;
        } else {
            end = firePoint + direction * info->range;
            if (ped && target) {
                const CVector& aim = target->matrix.GetPosition();
                // The end lies beyond or short of the target, so its height is scaled by the ratio
                // of the two horizontal distances. With the muzzle at height 1, the target at 3
                // and 10 away, and the end 20 away, the end goes to 1 + 2 * 20 / 10 = 5. A target
                // right above or below the muzzle would divide by zero, so the height is then left
                // alone.
                const float toTarget = Horizontal(aim - firePoint).Magnitude();
                if (toTarget > 0.0f)
                    end.z = firePoint.z + (aim.z - firePoint.z) * Horizontal(end - firePoint).Magnitude() / toTarget;
            } else if (ped) {
                // Only a ped without a target gets here; a shooter that is no ped keeps the plain
                // line.
                AutoAimVertical(shooter, firePoint, end);
            }
        }

        CCollisionPoint point;
        CEntity* hit = nullptr;
        CastFireLine(start, end, point, hit);
        if (!hit) {
            CVector along = end - start;
            const float length = along.Magnitude();
            // A miss draws at most 30 of the line, or the whole range if that is shorter. The
            // length test guards the division.
            if (length > 0.0f)
                CSpecialEffects::AddBulletTrace(start, start + along * (std::min(kTraceReach, info->range) / length));
            continue;
        }
        if (hit->type == ENTITY_TYPE_OBJECT)
            CBreakableGlass::OnBulletHit(static_cast<CObject*>(hit), point.point);
        CSpecialEffects::AddBulletTrace(start, point.point);
        PelletHit(shooter, type, *info, *hit, point, firePoint, heading);
    }
    // Outside the loop, so the pad shakes once per shot, whether or not any pellet struck.
    if (IsPlayerPed(shooter))
        ShakePadAt(*shooter);
    return true;
}

// ---- guns fired from a point --------------------------------------------------------------------

void CWeapon::FireGunFromPoint(const CVector& start, const CVector& end, int32_t damage)
{
    // Nobody is credited with these shots: damage is passed with a null attacker and as the Uzi,
    // and no crime or gunshot event is registered. The caller picks the damage, so the weapon's
    // own table entry plays no part.
    Emit(kParticleFlash, start, CVector());
    MuzzleLight(start);
    CCollisionPoint point;
    CEntity* hit = nullptr;
    CastFireLine(start, end, point, hit);
    Emit(kParticleTracer, start, (end - start) * 0.15f);

    if (!hit) {
        // The splash is placed in the column of the line's far end, at the water level found
        // there, not where the line crosses the surface.
        float level = 0.0f;
        if (CWaterLevels::GetLevelWithWaves(end.x, end.y, end.z + 10.0f, &level, false)) {
            const CVector surface(end.x, end.y, level);
            Emit(kParticleSplash, surface, CVector(0.0f, 0.0f, 0.01f));
            sLinks.playScriptSoundAt(kScriptSoundSplash, surface);
        }
        return;
    }
    if (CPed* victim = AsPed(hit)) {
        // A dying ped takes no damage and shows no flinch or blood, but the hit sound below still
        // plays, unlike with a shotgun pellet.
        if (!IsDyingOrDead(*victim)) {
            const int32_t side = SideFrom(*victim, start);
            combat::Flinch(*victim, side);
            victim->InflictDamage(nullptr, WEAPONTYPE_UZI, static_cast<float>(damage), point.pieceB, side);
            BloodAbout(*victim, victim->matrix.GetPosition());
        }
    } else if (CVehicle* vehicle = AsVehicle(hit)) {
        vehicle->InflictWeaponDamage(nullptr, WEAPONTYPE_UZI, static_cast<float>(damage));
    } else if (hit->type == ENTITY_TYPE_BUILDING) {
        // Only buildings raise dust. An object struck by such a shot gives just the sound.
        Emit(kParticleHitDust, point.point, CVector(0.0f, 0.0f, 0.01f));
    }
    PlayHitSound(*hit, point.point);
}

// ---- the drive-by -------------------------------------------------------------------------------

bool CWeapon::FireFromCar(CVehicle* vehicle, bool leftSide)
{
    // Both the vehicle and the player's ped must exist. The line is built in the vehicle's own
    // space, so it follows its roll and pitch, then scattered in world axes, and last handed to
    // the auto-aim.
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    CPlayerPed* player = GetPlayerPed();
    const CModelInfo* model = vehicle->GetModelInfo();
    const float side = leftSide ? -1.0f : 1.0f;
    // Half the body's width, so the muzzle clears the side by 0.2. A half width of 1.0 puts it 1.2
    // from the middle; with no collision model it is 0.2 from the middle.
    const float boxX = model && model->colModel ? model->colModel->boundingBox.max.x : 0.0f;
    const CVector seat =
        CPed::GetSeatPosition(vehicle, vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT ? kBoatFrontSeat : kFrontSeat);

    // Moves the muzzle forward by 0 to 0.255 at random. The far end uses the plain seat.y, so the
    // line also turns very slightly from shot to shot.
    const float seatY = seat.y + static_cast<float>(GetRandomNumber() & 255) * 0.001f;
    // Adding one step of the vehicle's movement keeps the muzzle level with a moving car.
    CVector start = vehicle->matrix * CVector(side * (boxX + 0.2f), seatY, seat.z + 0.5f) +
                    vehicle->moveSpeed * CTimer::timeStep;
    // Measured from the vehicle's middle, not from the muzzle, so before the scatter the line is
    // shorter than the range by about the muzzle's own offset.
    CVector end = vehicle->matrix * CVector(side * info->range, seat.y, seat.z + 0.5f);
    const bool lookingAside = sLinks.isInCarViewLookingAside();
    if (lookingAside && !leftSide) {
        // Both ends move back by the same 0.3, so the line shifts without changing direction.
        const CVector back = vehicle->matrix.GetForward() * 0.3f;
        start -= back;
        end -= back;
    }
    // Each world axis is scattered by -1.28 to 1.27, from 0 * 0.01 - 1.28 to 255 * 0.01 - 1.28.
    end.x += static_cast<float>(GetRandomNumber() & 255) * 0.01f - 1.28f;
    end.y += static_cast<float>(GetRandomNumber() & 255) * 0.01f - 1.28f;
    end.z += static_cast<float>(GetRandomNumber() & 255) * 0.01f - 1.28f;
    // Has to come after the scatter: when it finds a ped it replaces the end, so an aided shot
    // goes straight at the ped with no scatter left.
    AutoAimDriveBy(player, start, end);

    CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_PED, player, player, kGunshotEventTime);
    if (lookingAside)
        sLinks.startCameraShake(0.01f);
    else
        Emit(kParticleFlash, start, CVector());
    // The shot is registered a second time with the vehicle as its source, and the player is named
    // in both.
    CEventList::RegisterEvent(EVENT_GUNSHOT, EVENT_ENTITY_VEHICLE, vehicle, player, kGunshotEventTime);
    MuzzleLight(start);

    CCollisionPoint point;
    CEntity* hit = nullptr;
    CastFireLine(start, end, point, hit, vehicle->m_pDriver);
    // Warns only on frames whose number divides by 4, such as 8 or 12. A shot on frame 9 warns
    // nobody.
    if ((CTimer::frameCounter & 3) == 0)
        WarnPedsNearLine(vehicle->m_pDriver, start, end);
    if (!hit) {
        const CVector along = end - start;
        const float length = along.Magnitude();
        // The trace is always 30 long here, whatever the range. The return that follows also skips
        // the hit sound and the pad shake at the end.
        if (length > 0.0f)
            CSpecialEffects::AddBulletTrace(start, start + along * (kTraceReach / length));
        return true;
    }
    if (CPed* victim = AsPed(hit)) {
        if (!IsDyingOrDead(*victim)) {
            // Taken from the muzzle, not from the player's seat.
            const int32_t direction = SideFrom(*victim, start);
            victim->ReactToAttackingPed(player);
            combat::Flinch(*victim, direction);
            // The vehicle is named as the source of the damage, while the reaction above and the
            // event below name the player. Peds take three times the weapon's damage and vehicles
            // take it once: 20 in the table means 60 to a ped and 20 to a car.
            victim->InflictDamage(vehicle, kDamageDriveBy, 3.0f * static_cast<float>(info->damage), point.pieceB,
                                  direction);
            BloodAbout(*victim, point.point);
            CEventList::RegisterEvent(victim->m_nPedType == PEDTYPE_COP ? EVENT_SHOOT_COP : EVENT_SHOOT_PED,
                                      EVENT_ENTITY_PED, victim, player, kShotEventTime);
        }
    } else if (CVehicle* struck = AsVehicle(hit)) {
        struck->InflictWeaponDamage(vehicle, kDamageDriveBy, static_cast<float>(info->damage));
    } else if (hit->type == ENTITY_TYPE_OBJECT) {
        // Objects are only checked for glass; they are not knocked loose as by the shotgun.
        CBreakableGlass::OnBulletHit(static_cast<CObject*>(hit), point.point);
    }
    PlayHitSound(*hit, point.point);
    ShakePadAt(*vehicle);
    return true;
}

// ---- the armed boat's guns ----------------------------------------------------------------------

void CWeapon::FireBoatGuns(CVehicle* boat)
{
    // Uses three fields of the boat as its state: the rounds left, the time of the last volley and
    // the flag that holds fire. It may be called as often as wanted, since the time test below
    // sets the rate.
    const uint32_t now = CTimer::timeInMilliseconds;
    // A burst never filled (a new boat) counts as full.
    if (boat->m_nGunRoundsLeft == 0 || boat->m_nGunRoundsLeft > kBoatBurst)
        boat->m_nGunRoundsLeft = kBoatBurst;
    // While the guns are idle the burst refills only after more than 1400 ms. Letting go for one
    // second with 5 rounds left still leaves 5.
    if (!CPad::ForIndex(0)->GetWeapon() || boat->m_bGunFlag) {
        if (now > boat->m_nGunFiredTime + kBoatBurstRest)
            boat->m_nGunRoundsLeft = kBoatBurst;
        return;
    }
    // Strictly later: a volley at 10000 allows the next at 10151, not at 10150.
    if (!(now > boat->m_nGunFiredTime + kBoatVolleyInterval))
        return;

    // Ahead along the boat's heading in the horizontal, whatever its pitch; a boat standing on
    // its end keeps the heading Normalise gives the zero vector.
    CVector heading = Horizontal(boat->matrix.GetForward());
    heading.Normalise();
    // The guns sit 2 to either side of the boat's middle. Each gets its own scatter, its own aim
    // and its own hit.
    for (const float x : {2.0f, -2.0f}) {
        const CVector start = boat->matrix * CVector(x, 2.5f, 1.0f);
        CVector end = start + heading * kBoatGunReach;
        // The random byte less 128 runs from -128 to 127, so x and y stray by -1.92 to 1.905 and z
        // by -2.56 to 2.54 at the far end.
        end.x += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.015f;
        end.y += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.015f;
        end.z += static_cast<float>((GetRandomNumber() & 255) - 128) * 0.02f;
        // Comes after the scatter and may overwrite the height, so with a vehicle in line only the
        // sideways scatter remains. The boat and its driver are ruled out as targets.
        AutoAimVerticalExcluding(boat, boat->m_pDriver, start, end);
        FireGunFromPoint(start, end, kBoatGunDamage);
    }
    // One sound for the pair of guns, and none for a boat whose audio entity is negative.
    if (boat->audioEntity >= 0)
        sLinks.queueAudioEvent(boat->audioEntity, kSoundWeaponShot, 0.0f);
    // Must stand before the burst test, which moves the stamp later when the last round goes.
    boat->m_nGunFiredTime = now;
    if (--boat->m_nGunRoundsLeft == 0) {
        // The burst is spent: the next volley waits until 1400 ms from now.
        boat->m_nGunRoundsLeft = kBoatBurst;
        // The stamp is put ahead of the clock so that the ordinary 150 ms test does the waiting. A
        // burst ending at 10000 stores 11250, and 11250 + 150 = 11400 must be passed.
        boat->m_nGunFiredTime = now + kBoatBurstRest - kBoatVolleyInterval;
    }
}

// ---- auto-aims --------------------------------------------------------------------------------

void CWeapon::AutoAimDriveBy(CEntity* shooter, const CVector& start, CVector& end)
{
    // A ped with this flag gets no help, and its line stays as it was given.
    if (const CPed* ped = AsPed(shooter); ped && ped->TestPedFlag(PEDFLAG_E3))
        return;
    constexpr int16_t kMaxCandidates = 15;
    // Filled by GatherNear and read only up to count, so no more than 15 peds are weighed.
    CEntity* near[kMaxCandidates];
    int16_t count = 0;
    const float length = (end - start).Magnitude();
    CWorld::GatherNear(start, length, true, count, kMaxCandidates, near, false, false, true, false, false);
    // With no shooter, distances are measured from the muzzle instead.
    const CVector& shooterAt = shooter ? shooter->matrix.GetPosition() : start;
    const CEntity* best = nullptr;
    float bestScore = 10000.0f;
    for (int16_t i = 0; i < count; i++) {
        const CEntity* candidate = near[i];
        if (candidate == shooter)
            continue;
        const CVector& at = candidate->matrix.GetPosition();
        // Keeps only those ahead of the muzzle. Without it a ped close behind could win, being
        // near the start of the segment.
        if (!(DotProduct(end - start, at - start) > 0.0f))
            continue;
        // The lowest score wins, and both straying from the line and distance raise it. A ped 0.5
        // off the line and 10 away scores 0.5 + 1.5 = 2.0.
        const float score =
            CCollisionTests::PointSegmentDistance(start, end, at) + 0.15f * (at - shooterAt).Magnitude();
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // The limit bounds the distance too: even a ped exactly on the line scores 2.5 or more from
    // about 16.7 away and is passed over.
    if (!best || !(bestScore < 2.5f))
        return;
    const CVector toPed = best->matrix.GetPosition() - start;
    const float distance = toPed.Magnitude();
    // Turns the line onto the ped's origin but keeps its length. With a length of 20 and a ped 10
    // away the offset is doubled, so the line goes on past it.
    if (distance > 0.0f)
        end = start + toPed * (length / distance);
}

void CWeapon::AutoAimVerticalExcluding(CEntity* ignore1, CEntity* ignore2, const CVector& start, CVector& end)
{
    // The first entity is more than one to skip: its position is the point the distances are
    // measured from. The second is only compared against, so it may be null.
    if (!ignore1)
        return;
    constexpr int16_t kMaxCandidates = 15;
    CEntity* near[kMaxCandidates];
    int16_t count = 0;
    const float length = (end - start).Magnitude();
    // The length divides in the slope below, so an empty line is left untouched.
    if (!(length > 0.0f))
        return;
    CWorld::GatherNear(start, length, true, count, kMaxCandidates, near, false, true, false, false, false);
    const CVector& from = ignore1->matrix.GetPosition();
    const CVector flatStart = Horizontal(start);
    const CVector flatEnd = Horizontal(end);
    const CEntity* best = nullptr;
    float bestDistance = 10000.0f;
    for (int16_t i = 0; i < count; i++) {
        CVehicle* vehicle = AsVehicle(near[i]);
        // Anything that is not a vehicle is dropped here, so the aim can only settle on vehicles.
        if (!vehicle || vehicle == ignore1 || vehicle == ignore2 || vehicle->m_bNoAutoAim)
            continue;
        if (vehicle->status >= 6 && vehicle->status <= 9)
            continue;
        const CVector& at = vehicle->matrix.GetPosition();
        const float d = Horizontal(at - from).Magnitude();
        const float h = from.z - (at.z + d * (end.z - start.z) / length);
        // The allowed height widens with distance: at d = 30, h must stay under 10 either way. At
        // d = 0 nothing passes.
        if (!(3.0f * std::fabs(h) < d))
            continue;
        // Height has been dealt with above, so this looks from the top only. A vehicle of radius
        // 2.5 must have its middle less than 7.5 from the flattened line.
        if (!(CCollisionTests::PointSegmentDistance(flatStart, flatEnd, Horizontal(at)) <
              3.0f * vehicle->GetSphereRadius()))
            continue;
        const float distance = std::sqrt(h * h + d * d);
        // On a tie the vehicle gathered first is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = vehicle;
        }
    }
    if (!best || !(bestDistance < 9000.0f))
        return;
    const CVector& at = best->matrix.GetPosition();
    const float toVehicle = Horizontal(at - start).Magnitude();
    // Only the height changes, so the line keeps its bearing and may still pass beside the
    // vehicle. It aims 0.3 above the origin: from height 2, with a vehicle at 4.7 and 40 away and
    // the end 60 away, the end goes to 2 + 3 * 60 / 40 = 6.5.
    if (toVehicle > 0.0f)
        end.z = start.z + (at.z + 0.3f - start.z) * Horizontal(end - start).Magnitude() / toVehicle;
}

// ---- a ped's line of fire -----------------------------------------------------------------------

bool CWeapon::IsLineToTargetBlockedLow(CPed* ped, const CVector* firePoint, CEntity* target)
{
    // With no ped, or nothing to aim at, the answer is false, the same as for an open line.
    if (!ped)
        return false;
    // A target passed in wins over the entity the ped is already seeking.
    CEntity* aimAt = target ? target : ped->m_pSeekEntity;
    if (!aimAt)
        return false;
    CVector from;
    if (firePoint) {
        from = *firePoint;
    } else {
        const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type);
        // With no point given, the muzzle is worked out from the current weapon's offset, raised
        // by 0.6 in the ped's own space.
        from = ped->matrix * (info->fireOffset + CVector(0.0f, 0.0f, 0.6f));
    }
    // Raised by 0.6 as well, so the line does not run to the target's origin.
    const CVector to = aimAt->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.6f);
    CCollisionPoint point;
    CEntity* hit = nullptr;
    if (!CWorld::CastLine(from, to, point, hit, true, false, false, false, false, false, false) || !hit)
        return false;
    // True only for an obstacle met less than 3 below the muzzle. With the muzzle at 10, a hit at
    // 8 gives true, but hits at 10.5 or at 6 give false, so false does not mean that the line is
    // open.
    return point.point.z > from.z - 3.0f && point.point.z < from.z;
}
