/*
 * Runs one weapon slot as a small state machine and launches what its shots send out. Fire and
 * FireDriveBy refuse a slot that is not ready or firing, call a fire routine, then take the round
 * and set the state and the timer. Update compares that timer with the game clock and makes the
 * slot ready, refilled or out of rounds, so a slot that is not updated stays reloading.
 * UpdatePlayerDriveBy does both steps for the player's Uzi in a car. The first-person rifle shot
 * is settled at once by CastFireLine and DoBulletImpact, while rockets, throws, flames and sniper
 * bullets go to tables that UpdateWeapons advances. The camera and the sound events are reached
 * through sLinks.
 */
#include "gameplay/Weapon.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "anim/ClipInstance.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/BulletInfo.h"
#include "gameplay/Explosion.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/ShotInfo.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "gameplay/CombatHelpers.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Clump.h"
#include "peds/PlayerState.h"
#include "render/Particle.h"
#include "vehicles/Car.h"
#include "vehicles/Helicopter.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

uint8_t CWeapon::moonSizeFlag = 0;
CWeaponLinks CWeapon::sLinks;

using combat::AsPed;
using combat::HeadingDirection;
using combat::HeadingOf;
using combat::IsPlayerPed;
using combat::TargetOf;

namespace {

// The reload sound comes this long (ms) before a reload ends, by weapon type.
constexpr uint16_t kReloadLeadTimes[] = {0, 0, 250, 400, 650, 300, 300, 423, 400, 0, 0, 0, 0, 0};
// Update indexes the table with the slot's type, so a new weapon type without a lead time of its
// own must not build.
static_assert(std::size(kReloadLeadTimes) == WEAPONTYPE_TOTALWEAPONS);
constexpr uint32_t kShotgunPumpLead = 650;

// Sound events of the weapons.
constexpr int32_t kSoundWeaponShot = 47;
constexpr int32_t kSoundWeaponReload = 48;
constexpr int32_t kSoundFlameThrowerStart = 52;

// Clips of the standard ped clip group.
constexpr int32_t kClipDriveByLeft = 119;   // "Driveby_L"
constexpr int32_t kClipDriveByRight = 120;  // "Driveby_R"

// The car's door-window components of the left and the right front door, and their doors.
constexpr int32_t kLeftDoorComponent = 15;
constexpr int32_t kRightDoorComponent = 11;
constexpr int32_t kLeftFrontDoor = 2;
constexpr int32_t kRightFrontDoor = 3;

constexpr int32_t kParticleFlame = 11;
constexpr int32_t kParticleSpark = 0;

// The weapon views of the camera, in which the player aims rockets and sniper shots.
bool IsWeaponView(int16_t mode)
{
    // Mode 44 is not in this set; FireM16FirstPerson accepts it with a test of its own.
    switch (mode) {
    case 7:
    case 8:
    case 34:
    case 38:
    case 39:
    case 41:
        return true;
    default:
        return false;
    }
}

void QueueSound(int32_t handle, int32_t event)
{
    if (handle >= 0)
        CWeapon::GetLinks().queueAudioEvent(handle, event, 0.0f);
}

// The moment `timer - lead` passed in this frame: after the previous frame's time, not after now.
bool PassedThisFrame(uint32_t timer, uint32_t lead)
{
    // The window is open at its start and closed at its end, so a moment on a frame boundary
    // counts in one frame only. A timer of 1000 with a lead of 400 gives 600: the frame from 590
    // to 606 sees it, the one from 606 to 622 does not.
    const uint32_t moment = timer - lead;
    return moment > CTimer::previousTimeInMilliseconds && moment <= CTimer::timeInMilliseconds;
}

}  // namespace

// Pad 0 shakes 240 ms at strength 128 near the shooter.
void CWeapon::ShakePadAt(const CEntity& shooter)
{
    const CVector& at = shooter.matrix.GetPosition();
    CPad::ForIndex(0)->StartShakeIfNear(240, 128, at.x, at.y, at.z);
}

namespace {

// The throw power of a Molotov or a grenade: the player's throw charge, or by the distance to a
// ped's target.
float ThrowPower(CEntity* shooter)
{
    CPlayerPed* player = GetPlayerPed();
    if (player && shooter == player)
        return player->m_fFireHeldTime * 0.0375f;
    if (CPed* ped = AsPed(shooter)) {
        if (CEntity* target = TargetOf(ped)) {
            const float distance = (target->matrix.GetPosition() - ped->matrix.GetPosition()).Magnitude();
            // Up to 20 units the power stays at its floor of 0.2; at 35 units it is (35 - 10) *
            // 0.02 = 0.5, and from 60 units on it is 1.0.
            return std::clamp((distance - 10.0f) * 0.02f, 0.2f, 1.0f);
        }
    }
    // Reached by a ped without a target and by a shooter that is not a ped.
    return 0.3f;
}

}  // namespace

// ---- the weapons group --------------------------------------------------------------------------

void CWeapon::InitialiseWeapons()
{
    CWeaponInfo::Initialise();
    CShotInfo::Initialise();
    CExplosion::Initialise();
    CProjectileInfo::Initialise();
    CBulletInfo::Initialise();
    moonSizeFlag = 0;
    ResetMuzzleMemory();
}

void CWeapon::ShutdownWeapons()
{
    CWeaponInfo::Shutdown();
    CShotInfo::Shutdown();
    CExplosion::Shutdown();
    CProjectileInfo::Shutdown();
    CBulletInfo::Shutdown();
    moonSizeFlag = 0;
    ResetMuzzleMemory();
}

void CWeapon::UpdateWeapons()
{
    CShotInfo::Update();
    CExplosion::Update();
    CProjectileInfo::Update();
    CBulletInfo::Update();
}

void CWeapon::SetLinks(const CWeaponLinks& links)
{
    sLinks = links;
}

// ---- the slot -----------------------------------------------------------------------------------

void CWeapon::Initialise(int32_t weaponType, int32_t ammo)
{
    // The type later indexes the weapon table and the lead times, so a bad one is stopped before
    // any field changes.
    if (weaponType < 0 || weaponType >= WEAPONTYPE_TOTALWEAPONS) {
        TraceMessage("Weapon type %d is not a weapon; the slot keeps weapon %d\n", weaponType, type);
        return;
    }
    type = weaponType;
    state = WEAPONSTATE_READY;
    ammoTotal = std::clamp(ammo, 0, kMaxAmmo);
    // Reload returns early when the total is 0, so the clip is emptied first; otherwise the
    // previous weapon's rounds would stay in it.
    ammoInClip = 0;
    Reload();
    timer = 0;
}

void CWeapon::Reload()
{
    if (ammoTotal == 0)
        return;
    // The total already counts the clip, so refilling takes nothing from it. With 7 rounds left
    // and a clip size of 30 the clip gets 7.
    ammoInClip = std::max(0, std::min(ammoTotal, CWeaponInfo::GetWeaponInfo(type)->clipSize));
}

bool CWeapon::Fire(CEntity* shooter, const CVector* firePoint)
{
    // The fallback point is in the shooter's own space and goes through its matrix, so it turns
    // and tilts with the shooter.
    CVector point = firePoint ? *firePoint : shooter->matrix * CVector(0.0f, 0.0f, 0.6f);
    if (forwardFirePoint)
        point += HeadingDirection(HeadingOf(*shooter)) * 0.15f;

    // A slot that is still firing may fire again, so the spacing of shots is up to the caller;
    // each such shot restarts the firing time.
    if (state != WEAPONSTATE_READY && state != WEAPONSTATE_FIRING)
        return false;

    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    const uint32_t now = CTimer::timeInMilliseconds;
    if (info->fireType == WEAPON_FIRE_MELEE) {
        // Only the swing that starts the state sets the timer. Further calls while it runs swing
        // again without prolonging it, and melee returns before the round counting below.
        if (state != WEAPONSTATE_FIRING) {
            timer = now + static_cast<uint32_t>(info->reloadTime);
            state = WEAPONSTATE_FIRING;
        }
        FireMelee(shooter, point);
        return true;
    }
    // The clip is what gates a shot, not the total; a slot with rounds left but an empty clip
    // waits for Reload.
    if (ammoInClip < 1)
        return false;

    CPed* ped = AsPed(shooter);
    bool fired = false;
    switch (type) {
    case WEAPONTYPE_COLT45:
    case WEAPONTYPE_UZI:
    case WEAPONTYPE_AK47:
        fired = FireInstantHit(shooter, point);
        break;
    case WEAPONTYPE_SHOTGUN:
        fired = FireShotgun(shooter, point);
        break;
    case WEAPONTYPE_M16:
        if (sLinks.getCameraMode() == 34 && IsPlayerPed(shooter))
            fired = FireM16FirstPerson(shooter);
        else
            fired = FireInstantHit(shooter, point);
        break;
    case WEAPONTYPE_SNIPERRIFLE:
        fired = FireSniper(shooter);
        break;
    case WEAPONTYPE_ROCKETLAUNCHER: {
        // A ped does not fire a rocket at a target this close to it; the player does.
        CEntity* target = ped ? TargetOf(ped) : nullptr;
        // The limit is inclusive: at exactly 8 units the ped holds its fire, and since nothing was
        // fired no round is spent.
        if (target && !ped->IsPlayer() &&
            (target->matrix.GetPosition() - ped->matrix.GetPosition()).Magnitude() <= 8.0f)
            fired = false;
        else
            fired = FireProjectile(shooter, point, 0.0f);
        break;
    }
    case WEAPONTYPE_FLAMETHROWER:
        fired = FireAreaEffect(shooter, point);
        break;
    case WEAPONTYPE_MOLOTOV:
    case WEAPONTYPE_GRENADE:
        fired = FireProjectile(shooter, point, ThrowPower(shooter));
        if (fired && type == WEAPONTYPE_GRENADE && IsPlayerPed(shooter))
            CStats::explosivesUsed++;
        break;
    case WEAPONTYPE_DETONATOR:
        // The bookkeeping below empties the slot: the detonator fires once.
        if (ped)
            DetonateArmedCars(ped);
        // Both counts are forced to 1 whatever they were, so the subtraction below brings both to
        // 0 and the slot takes the path of a weapon with nothing left.
        ammoTotal = 1;
        ammoInClip = 1;
        fired = true;
        break;
    case WEAPONTYPE_HELICANNON: {
        const int16_t mode = sLinks.getCameraMode();
        if ((mode == 44 || mode == 34) && IsPlayerPed(shooter))
            fired = FireM16FirstPerson(shooter);
        else
            fired = FireInstantHit(shooter, point);
        break;
    }
    default:
        // Only Unarmed and the bat get here, when the data give them a fire type other than MELEE.
        TraceMessage("Unknown weapon type, Weapon");
        fired = true;
        break;
    }
    if (!fired)
        return false;

    bool byPlayer = false;
    if (ped) {
        ped->m_bRecentlyFired = true;
        byPlayer = ped->IsPlayer();
        QueueSound(ped->audioEntity, kSoundWeaponShot);
    }
    if (ammoInClip > 0)
        ammoInClip--;
    // A ped with a total of 25000 or more keeps it, while its clip still runs down and makes it
    // reload; the player's total falls whatever its size.
    if (ammoTotal > 0 && (ammoTotal < kUnlimitedAmmo || byPlayer))
        ammoTotal--;
    // This must be tested before the state is set below: only the first puff from a ready slot
    // starts the sound, and the following ones find the slot already firing.
    if (state == WEAPONSTATE_READY && type == WEAPONTYPE_FLAMETHROWER && ped)
        QueueSound(ped->audioEntity, kSoundFlameThrowerStart);
    state = WEAPONSTATE_FIRING;

    if (ammoInClip == 0) {
        // With nothing left the slot stays firing, and Update makes it out of rounds.
        if (ammoTotal == 0)
            return true;
        state = WEAPONSTATE_RELOADING;
        // With the fast reload a reload time of 2000 ms becomes 500 ms. It applies to the player
        // only.
        const bool fast = byPlayer && gPlayers[FocusPlayerIndex].fastReload != 0;
        timer = now + static_cast<uint32_t>(fast ? info->reloadTime / 4 : info->reloadTime);
    } else {
        timer = now + kFiringTime;
        if (byPlayer)
            CStats::weaponShots++;
    }
    return true;
}

bool CWeapon::FireDriveBy(CVehicle* vehicle, bool leftSide)
{
    if ((state != WEAPONSTATE_READY && state != WEAPONSTATE_FIRING) || ammoInClip < 1)
        return false;
    if (!FireFromCar(vehicle, leftSide))
        return true;

    QueueSound(vehicle->audioEntity, kSoundWeaponShot);
    if (ammoInClip > 0)
        ammoInClip--;
    // Here a total of 25000 or more stays as it is for every driver, the player included, unlike
    // in Fire.
    if (ammoTotal > 0 && ammoTotal < kUnlimitedAmmo)
        ammoTotal--;
    state = WEAPONSTATE_FIRING;

    const uint32_t now = CTimer::timeInMilliseconds;
    if (ammoInClip != 0) {
        timer = now + kFiringTime;
        if (vehicle == GetPlayerVehicle())
            CStats::weaponShots++;
    } else if (ammoTotal != 0) {
        state = WEAPONSTATE_RELOADING;
        timer = now + static_cast<uint32_t>(CWeaponInfo::GetWeaponInfo(type)->reloadTime);
    }
    return true;
}

void CWeapon::Update(int32_t audioEntity)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    switch (state) {
    case WEAPONSTATE_FIRING:
        // A shot that leaves rounds in the clip sets the timer 1000 ms ahead, so with the lead of
        // 650 the pump is heard 350 ms after the shot.
        if (type == WEAPONTYPE_SHOTGUN && audioEntity >= 0 && PassedThisFrame(timer, kShotgunPumpLead))
            QueueSound(audioEntity, kSoundWeaponReload);
        // Melee weapons are left out of the ammo test because a total of 0 is normal for them;
        // they become ready again.
        if (now > timer)
            state = !IsTypeMelee() && ammoTotal == 0 ? WEAPONSTATE_OUT_OF_AMMO : WEAPONSTATE_READY;
        break;
    case WEAPONSTATE_RELOADING:
        // The type is checked before it indexes the lead times. A lead of 0 puts the sound in the
        // frame in which the timer is reached.
        if (audioEntity >= 0 && type >= 0 && type < WEAPONTYPE_TOTALWEAPONS &&
            PassedThisFrame(timer, kReloadLeadTimes[type]))
            QueueSound(audioEntity, kSoundWeaponReload);
        if (now > timer) {
            Reload();
            state = WEAPONSTATE_READY;
        }
        break;
    case WEAPONSTATE_MELEE_MADECONTACT:
        state = WEAPONSTATE_READY;
        break;
    // Ready and out of ammo do not change with time; Initialise is what makes an empty slot ready
    // again.
    default:
        break;
    }
}

// ---- questions ----------------------------------------------------------------------------------

bool CWeapon::IsTypeMelee() const
{
    return type == WEAPONTYPE_UNARMED || type == WEAPONTYPE_BASEBALLBAT;
}

bool CWeapon::IsTwoHanded() const
{
    switch (type) {
    case WEAPONTYPE_SHOTGUN:
    case WEAPONTYPE_AK47:
    case WEAPONTYPE_M16:
    case WEAPONTYPE_SNIPERRIFLE:
    case WEAPONTYPE_FLAMETHROWER:
        return true;
    default:
        return false;
    }
}

bool CWeapon::HasAmmo() const
{
    return IsTypeMelee() || ammoTotal != 0;
}

// The player with the Uzi in its current slot.
static bool IsPlayerWithUzi(const CEntity* entity)
{
    if (!IsPlayerPed(entity))
        return false;
    const CPed* ped = static_cast<const CPed*>(entity);
    // The slot number is checked against the array's bounds before it is used as an index.
    return ped->m_nCurrentWeaponSlot >= 0 && ped->m_nCurrentWeaponSlot < CPed::kWeaponSlots &&
           ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type == WEAPONTYPE_UZI;
}

bool CWeapon::IsPlayerDoingDriveBy(const CEntity* entity)
{
    return IsPlayerWithUzi(entity) && (sLinks.isCameraLookingLeft() || sLinks.isCameraLookingRight());
}

bool CWeapon::IsPlayerUziFirstPerson(const CEntity* entity)
{
    constexpr int16_t kFirstFirstPersonWeaponMode = 38, kLastFirstPersonWeaponMode = 42;
    // Mode 0 lies outside the range tested below, so anyone but the player with the Uzi gets false
    // without the camera being asked.
    const int16_t mode = IsPlayerWithUzi(entity) ? sLinks.getCameraMode() : 0;
    return mode >= kFirstFirstPersonWeaponMode && mode <= kLastFirstPersonWeaponMode;
}

void CWeapon::UpdatePlayerDriveBy(CCar* automobile)
{
    CPed* driver = automobile->m_pDriver;
    if (!driver || driver->m_nCurrentWeaponSlot < 0 || driver->m_nCurrentWeaponSlot >= CPed::kWeaponSlots)
        return;
    CWeapon& weapon = driver->m_aWeapons[driver->m_nCurrentWeaponSlot];
    if (weapon.type != WEAPONTYPE_UZI)
        return;
    // The step comes before the trigger test, so a slot whose timer has just run out becomes ready
    // and can fire in the same frame.
    weapon.Update(driver->audioEntity);

    const int16_t mode = sLinks.getCameraMode();
    const CPad* pad = CPad::ForIndex(0);
    bool left = false;
    bool right = false;
    // In this mode the look buttons are read from the pad directly; in the others the camera tells
    // the side.
    if (mode == 1) {
        left = pad->GetLookLeft();
        right = pad->GetLookRight();
    } else {
        left = sLinks.isCameraLookingLeft();
        right = sLinks.isCameraLookingRight();
    }

    auto* clump = static_cast<kit::Clump*>(driver->renderObject);
    // The clip of the side looked to plays; the other's blends out at once.
    auto playSide = [clump](int32_t shown, int32_t hidden) {
        if (!clump)
            return;
        if (CClipInstance* other = FindClipAssociation(clump, hidden))
            other->blendDelta = -1000.0f;
        CClipInstance* clip = FindClipAssociation(clump, shown);
        // The clip is started only when it is missing or blending out. Starting it unconditionally
        // would restart it in each frame the player keeps looking to that side.
        if (!clip || clip->blendDelta < 0.0f)
            StartClip(clump, 0, shown);
    };

    // A passenger in the first seat blocks the right side only in mode 16. The left side has no
    // such limit and wins when both are looked to.
    const bool rightAllowed = automobile->m_apPassengers[0] == nullptr || mode != 16;
    if (left || (right && rightAllowed)) {
        if (left)
            playSide(kClipDriveByLeft, kClipDriveByRight);
        else
            playSide(kClipDriveByRight, kClipDriveByLeft);
        const uint32_t now = CTimer::timeInMilliseconds;
        if (pad->GetWeapon() && now > weapon.timer) {
            weapon.FireDriveBy(automobile, left);
            // This replaces the firing or reloading time that FireDriveBy has just set, so either
            // state ends after 70 ms. A shot at 1000 sets 1070, and the next can come from 1071
            // on.
            weapon.timer = now + kDriveByInterval;
        }
    } else {
        // Looking ahead again fills the clip at once, without touching the state or the timer.
        weapon.Reload();
        if (clump) {
            for (int32_t clip : {kClipDriveByLeft, kClipDriveByRight}) {
                // A milder rate than the -1000 used when changing sides, so the arm clip fades out
                // instead of being cut.
                if (CClipInstance* instance = FindClipAssociation(clump, clip))
                    instance->blendDelta = -4.0f;
            }
        }
    }

    // The window of a side the driver does not look to closes.
    const float closing = 0.1f * CTimer::timeStep;
    // The opening shrinks by 0.1 per unit of time step, so 1.0 closes in ten units. It is clamped
    // to 0 and the door is moved once more with that value; after that the test keeps the door
    // untouched.
    if (!left && automobile->m_fWindowOpenLeft > 0.0f) {
        automobile->m_fWindowOpenLeft = std::max(0.0f, automobile->m_fWindowOpenLeft - closing);
        automobile->OpenDoor(kLeftDoorComponent, kLeftFrontDoor, automobile->m_fWindowOpenLeft);
    }
    if (!right && automobile->m_fWindowOpenRight > 0.0f) {
        automobile->m_fWindowOpenRight = std::max(0.0f, automobile->m_fWindowOpenRight - closing);
        automobile->OpenDoor(kRightDoorComponent, kRightFrontDoor, automobile->m_fWindowOpenRight);
    }
}

// ---- the fire routines that launch objects --------------------------------------------------------

bool CWeapon::FireProjectile(CEntity* shooter, const CVector& firePoint, float power)
{
    const CVector forward = shooter->matrix.GetForward();
    const CVector origin = shooter->matrix.GetPosition();
    CVector point = firePoint;
    CVector start;
    CVector end;
    if (type == WEAPONTYPE_ROCKETLAUNCHER) {
        start = point;
        if (IsPlayerPed(shooter)) {
            // Refused before anything is created, so Fire spends no rocket.
            if (!IsWeaponView(sLinks.getCameraMode()))
                return false;
            CVector source, front, up;
            sLinks.getCameraAxes(source, front, up);
            // The rocket starts one camera front ahead of the fire point, and the line tested
            // below covers just that step.
            point += front;
        } else {
            point += forward;
        }
        end = point;
    } else {
        // Thrown from in front of the thrower, the line tested from level with its origin.
        float along = DotProduct(point - origin, forward);
        // A point 0.1 ahead of the thrower is pushed 0.2 further, to 0.3; one behind it is brought
        // forward in the same way.
        if (along < 0.3f) {
            point += forward * (0.3f - along);
            along = 0.3f;
        }
        end = point;
        // A point above the thrower's origin has the test reach 0.6 further ahead. Only the tested
        // line grows; the projectile still starts at the point.
        if (point.z > origin.z)
            end += forward * 0.6f;
        start = point - forward * along;
    }

    if (CWorld::IsLineClear(start, end, true, true, false, true, false, false, false))
        return CProjectileInfo::AddProjectile(shooter, type, point, power);

    // With the way blocked these go off at the launch point. The result is true, so the round is
    // spent as for a normal launch.
    if (type == WEAPONTYPE_ROCKETLAUNCHER || type == WEAPONTYPE_MOLOTOV) {
        CProjectileInfo::ExplodeImmediately(shooter, type, point);
        return true;
    }
    // A grenade into a wall is dropped behind the thrower, or goes off at once when a ped stands
    // there; something that is not a ped throws nothing.
    if (!AsPed(shooter))
        return false;
    // One unit behind the thrower's origin and 0.4 below it. The drop has a power of 0, so it is
    // not thrown.
    const CVector drop = origin - forward - CVector(0.0f, 0.0f, 0.4f);
    if (CWorld::FirstEntityTouchingSphere(drop.x, drop.y, drop.z, 0.5f, nullptr, false, false, true, false, false,
                                          false)) {
        CProjectileInfo::ExplodeImmediately(shooter, type, point);
        return true;
    }
    return CProjectileInfo::AddProjectile(shooter, type, drop, 0.0f);
}

bool CWeapon::FireAreaEffect(CEntity* shooter, const CVector& firePoint)
{
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(type);
    CVector direction;
    CVector target;
    if (IsPlayerPed(shooter) && sLinks.isCameraTargetLocked()) {
        CVector start;
        sLinks.findCrosshairAimLine(info->range, firePoint, start, target);
        // Dividing by the range turns the line into a direction about one unit long; the test
        // keeps a range of 0 from being divided by.
        if (info->range != 0.0f)
            direction = (target - start) * (1.0f / info->range);
    } else {
        // Without a locked aim the shot is a short line, half a unit along the shooter's heading.
        direction = HeadingDirection(HeadingOf(*shooter)) * 0.5f;
        target = firePoint + direction;
    }
    CShotInfo::AddShot(shooter, type, firePoint, target);
    CVector velocity = direction;
    for (int i = 0; i < 5; i++) {
        // The factor builds up, so the five flames leave at 0.7, 0.49, 0.343, 0.24 and 0.168 of
        // the direction and the puff is strung out along it.
        velocity *= 0.7f;
        CParticle::Emit(kParticleFlame, firePoint, velocity);
    }
    return true;
}

bool CWeapon::FireSniper(CEntity* shooter)
{
    if (!IsWeaponView(sLinks.getCameraMode()))
        return false;
    CVector source, front, up;
    sLinks.getCameraAxes(source, front, up);
    // Both vectors are about one unit long, so the product is the cosine of the angle between
    // them; above 0.997 means within about 4.4 degrees of the fixed direction.
    if (DotProduct(front, CVector(0.0f, -0.9894f, 0.145f)) > 0.997f)
        moonSizeFlag = !moonSizeFlag;
    front.Normalise();
    CBulletInfo::AddBullet(shooter, type, source, front * 16.0f);
    // The count and the shakes are for the player only; the bullet itself has already been added
    // for any shooter.
    if (IsPlayerPed(shooter)) {
        CStats::bulletsFired++;
        ShakePadAt(*shooter);
        sLinks.startCameraShake(0.2f);
    }
    return true;
}

bool CWeapon::FireM16FirstPerson(CEntity* shooter)
{
    const int16_t mode = sLinks.getCameraMode();
    // Mode 44 is let through for the cannon, which Fire also sends here in that mode.
    if (!IsWeaponView(mode) && mode != 44)
        return false;
    CVector source, front, up;
    sLinks.getCameraAxes(source, front, up);
    const CVector start = source;
    const CVector end = start + front * CWeaponInfo::GetWeaponInfo(type)->range;

    CCollisionPoint point;
    CEntity* hit = nullptr;
    // The shooter is left out so that the line from the camera cannot stop on it, and dead peds
    // can be hit.
    CastFireLine(start, end, point, hit, shooter, true);

    // The impact gets a flat heading: the height is dropped and the rest is brought back to unit
    // length, so aiming up or down does not shorten it.
    CVector heading(front.x, front.y, 0.0f);
    heading.Normalise();
    DoBulletImpact(shooter, hit, start, end, point, heading.x, heading.y);

    CVector heliPoint;
    // A negative damage is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const uint32_t damage = static_cast<uint32_t>(std::max(0, CWeaponInfo::GetWeaponInfo(type)->damage));
    // Helicopters have a test of their own over the full line, whatever CastFireLine has met.
    if (CHelicopter::TestLineAgainstHelis(start, end, heliPoint, damage)) {
        for (int i = 0; i < 16; i++)
            CParticle::Emit(kParticleSpark, heliPoint, CVector());
    }

    if (IsPlayerPed(shooter)) {
        ShakePadAt(*shooter);
        const float kick = type == WEAPONTYPE_M16 ? 0.0003f : 0.0001f;
        // The masked random number gives -64 to 63, so the M16 moves the aim by -0.0192 to 0.0189
        // radians on each axis and the cannon by a third of that.
        const float alpha = static_cast<float>((GetRandomNumber() & 127) - 64) * kick;
        const float beta = static_cast<float>((GetRandomNumber() & 127) - 64) * kick;
        sLinks.kickCameraAim(alpha, beta);
    }
    return true;
}

bool CWeapon::CastFireLine(const CVector& start, const CVector& end, CCollisionPoint& point, CEntity*& entity,
                           CEntity* ignored, bool deadPeds)
{
    // Both settings are static members of the world and stay until changed. They are put back on a
    // miss as well as on a hit, which is why the result is kept until the end; left set, they
    // would affect later tests that read them.
    CWorld::sIgnoredEntity = ignored;
    CWorld::sIncludeDeadPeds = deadPeds;
    const bool hit = CWorld::CastLine(start, end, point, entity, true, true, true, true, true, true, false);
    CWorld::sIgnoredEntity = nullptr;
    CWorld::sIncludeDeadPeds = false;
    return hit;
}

