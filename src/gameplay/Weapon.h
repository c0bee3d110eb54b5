// CWeapon: one weapon slot of a ped (a weapon type with its rounds and a small state machine), its
// fire routines, and the start-up, shut-down and per-frame entry points of the whole weapons group
// (the weapon table, the area-effect shots, the explosions, the projectiles and the bullets).
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CCar;
class CEntity;
class CPed;
class CVehicle;
struct CCollisionPoint;

// What the weapons ask of the camera and the audio, which stand above them. The game sets them at
// start-up; unset, the camera is the on-foot following view at the origin looking along +y, never
// locked on and never looking aside, shakes nothing, and no sound is queued or played.
struct CWeaponLinks
{
    // The active camera view: its mode (CameraMode), whether it looks left or right this frame,
    // and its source, unit front and up.
    int16_t (*getCameraMode)() = [] { return int16_t(4); };
    bool (*isCameraLookingLeft)() = [] { return false; };
    bool (*isCameraLookingRight)() = [] { return false; };
    void (*getCameraAxes)(CVector& source, CVector& front, CVector& up) = [](CVector& source, CVector& front,
                                                                             CVector& up) {
        source = CVector();
        front = CVector(0.0f, 1.0f, 0.0f);
        up = CVector(0.0f, 0.0f, 1.0f);
    };
    // The player's aim is locked on a target by the camera.
    bool (*isCameraTargetLocked)() = [] { return false; };
    // The line through the crosshair from the point of it nearest to `point`, `range` long.
    void (*findCrosshairAimLine)(float range, const CVector& point, CVector& start, CVector& end) =
        [](float range, const CVector& point, CVector& start, CVector& end) {
            start = point;
            end = point + CVector(0.0f, range, 0.0f);
        };
    // Adds to the active view's vertical and horizontal aim angles (radians): a weapon's kick.
    void (*kickCameraAim)(float alpha, float beta) = [](float, float) {};
    void (*startCameraShake)(float strength) = [](float) {};
    // The camera is in the in-vehicle view looking to a side or behind.
    bool (*isInCarViewLookingAside)() = [] { return false; };
    // A sound event (0..165) with its parameter on an audio entity; negative handles are none.
    void (*queueAudioEvent)(int32_t handle, int32_t event, float parameter) = [](int32_t, int32_t, float) {};
    // A script sound (106 a bullet into a building, 107 an object, 108 a dummy) plays once at the
    // point.
    void (*playScriptSoundAt)(int32_t sound, const CVector& position) = [](int32_t, const CVector&) {};
};

// eWeaponState: where a slot stands.
enum eWeaponState : int32_t
{
    WEAPONSTATE_READY = 0,
    WEAPONSTATE_FIRING = 1,
    WEAPONSTATE_RELOADING = 2,
    WEAPONSTATE_OUT_OF_AMMO = 3,
    WEAPONSTATE_MELEE_MADECONTACT = 4,  // set by the melee swing when it hits; the next update makes it ready
};

class CWeapon
{
public:
    static constexpr int32_t kMaxAmmo = 99999;
    // A total this large is unlimited for a ped that is not a player: its shots keep the total.
    static constexpr int32_t kUnlimitedAmmo = 25000;
    static constexpr uint32_t kFiringTime = 1000;  // ms a shot keeps the slot firing
    static constexpr uint32_t kDriveByInterval = 70;  // ms between two shots of the player's drive-by

    // The slot, its fields in order.
    int32_t type = 0;       // eWeaponType
    int32_t state = WEAPONSTATE_READY;  // eWeaponState
    int32_t ammoInClip = 0;
    int32_t ammoTotal = 0;  // the clip's rounds included; never above 99999
    uint32_t timer = 0;     // game ms at which the current firing or reloading state ends
    uint8_t forwardFirePoint = 0;  // the fire point moves 0.15 forward along the shooter's heading

    // ---- the weapons group ----------------------------------------------------------------------
    // The weapon table, the shots, the explosions, the projectiles and the bullets, in this order;
    // level load and re-initialise. A new game starts with the moon at its usual size.
    static void InitialiseWeapons();
    // The five shut down in the same order; game shutdown.
    static void ShutdownWeapons();
    // The shots, the explosions, the projectiles and the bullets, in this order; per frame.
    static void UpdateWeapons();
    static void SetLinks(const CWeaponLinks& links);
    static const CWeaponLinks& GetLinks() { return sLinks; }

    // ---- the slot -------------------------------------------------------------------------------
    // The weapon with `ammo` rounds (below 0 counts as 0, above 99999 as 99999), ready with a full
    // clip. A type outside 0..13 is refused (traced) and the slot stays as it was.
    void Initialise(int32_t weaponType, int32_t ammo);
    // A full clip from the total (which counts the clip); nothing with no rounds left.
    void Reload();
    // One shot from the shooter (an entity; a ped's slot its ped) at the fire point, or at the
    // shooter's point (0, 0, 0.6) when none is given. True when the shot happened, and then the
    // rounds, the timer and the statistics are counted. False, with nothing changed, while
    // reloading or out of rounds, with an empty clip, or when the routine fired nothing.
    bool Fire(CEntity* shooter, const CVector* firePoint);
    // A drive-by shot out of the vehicle's side with the same state and round rules.
    bool FireDriveBy(CVehicle* vehicle, bool leftSide);
    // The state's step for this frame; `audioEntity` is the owner's audio entity, negative for
    // none (the reload sounds need one).
    void Update(int32_t audioEntity);

    // ---- questions ------------------------------------------------------------------------------
    // Unarmed and the baseball bat.
    bool IsTypeMelee() const;
    // The shotgun, the AK47, the M16, the sniper rifle and the flame thrower.
    bool IsTwoHanded() const;
    // Melee weapons always; any other while rounds are left.
    bool HasAmmo() const;
    // The player with the Uzi in its current slot while the camera looks left or right.
    static bool IsPlayerDoingDriveBy(const CEntity* ped);
    // The player with the Uzi in its current slot while the camera is in one of its first-person
    // weapon views (modes 38 to 42).
    static bool IsPlayerUziFirstPerson(const CEntity* ped);
    // The player driver's drive-by: its Uzi's step, the side clips, the shots and the windows;
    // from the automobile's control while the player drives it.
    static void UpdatePlayerDriveBy(CCar* automobile);

    // ---- the fire routines ----------------------------------------------------------------------
    // A swing at the fire point: every ped of the shooter's nearby-ped list within the weapon's
    // reach is hit (WeaponHits.cpp). True.
    bool FireMelee(CEntity* shooter, const CVector& firePoint);
    // A shot along the line of the shooter's aim, with its muzzle effects and its impact; false,
    // with nothing fired, when the line meets the shooter's leader (WeaponHits.cpp).
    bool FireInstantHit(CEntity* shooter, const CVector& firePoint);
    // Five pellets fanned over 30 degrees about the aim, each with the weapon's full damage; peds of
    // the shooter's own type are hit too (WeaponGuns.cpp). True.
    bool FireShotgun(CEntity* shooter, const CVector& firePoint);
    // The player's drive-by out of the vehicle's left or right side at the seat's height: the line
    // turns onto a ped near it, hits with three times the weapon's damage (kind 19) and strikes
    // vehicles and glass (WeaponGuns.cpp). True.
    bool FireFromCar(CVehicle* vehicle, bool leftSide);
    // A rocket, Molotov or grenade launched or thrown with the power; false when the player's
    // rocket is fired outside the weapon views, or the projectile table or the object pool
    // refused it.
    bool FireProjectile(CEntity* shooter, const CVector& firePoint, float power);
    // The flame thrower's puff and its flames.
    bool FireAreaEffect(CEntity* shooter, const CVector& firePoint);
    // A sniper bullet along the view; false outside the weapon views or when the bullet table
    // refused it.
    bool FireSniper(CEntity* shooter);
    // The M16's or the cannon's line through the first-person view; false outside those views.
    bool FireM16FirstPerson(CEntity* shooter);

    // ---- the line of a shot ---------------------------------------------------------------------
    // The world's line test of a shot over every entity kind, see-through surfaces skipped, with
    // the entity it leaves out and whether dead peds stand in its way; the world forgets both
    // again after the test.
    static bool CastFireLine(const CVector& start, const CVector& end, CCollisionPoint& point, CEntity*& entity,
                             CEntity* ignored = nullptr, bool deadPeds = false);
    // What a shot's line did where it ended (at `point` on `hitEntity`, or nothing hit): the trace,
    // the ped's reaction, damage, event and blood, the vehicle's damage, the object pushed, the
    // sparks, the sound of what was hit, the player's pad and an explosive prop set off.
    void DoBulletImpact(CEntity* shooter, CEntity* hitEntity, const CVector& start, const CVector& end,
                        const CCollisionPoint& point, float headingX, float headingY);
    // An AI shot along the heading rises or falls to pass 0.3 above the nearest vehicle or ped
    // ahead of the shooter within its range (nothing for a ped that ducks to shoot).
    static void AutoAimVertical(CEntity* shooter, const CVector& start, CVector& end);
    // The same over vehicles only and without the facing test, the two entities and vehicles
    // marked against it left out: the line rises or falls to pass 0.3 above the best vehicle
    // (WeaponGuns.cpp).
    static void AutoAimVerticalExcluding(CEntity* ignore1, CEntity* ignore2, const CVector& start, CVector& end);
    // The drive-by's line turns onto the ped ahead nearest to it (its distance to the line plus
    // 0.15 of its distance to the shooter, below 2.5), keeping its length; nothing for a ped that
    // ducks to shoot.
    static void AutoAimDriveBy(CEntity* shooter, const CVector& start, CVector& end);
    // A bullet with no shooter behind it (the police helicopter's, the armed boat's): the line, its
    // tracer, a splash where it ends over water, and the hit rules with no attacker.
    static void FireGunFromPoint(const CVector& start, const CVector& end, int32_t damage);
    // The armed boat's twin guns, from its control every frame: while pad 0's fire is held they
    // fire a volley ahead every 150 ms, twenty in a row, then rest 1400 ms; the burst fills again
    // once fire has been let go 1400 ms after the last volley.
    static void FireBoatGuns(CVehicle* boat);
    // Whether the line from the fire point (or the weapon's muzzle raised by 0.6) to the target
    // (or the ped's own), raised by 0.6, meets a building between 3 below the fire point and its
    // height; false for a ped with nothing to aim at.
    static bool IsLineToTargetBlockedLow(CPed* ped, const CVector* firePoint, CEntity* target);
    // Now and then a ped by the line of fire (the box of the two points grown by 2.0) gets out of
    // the shooter's way.
    static void WarnPedsNearLine(CEntity* shooter, const CVector& start, const CVector& end);
    // A barrel or petrol pump that was hit and has not gone off yet goes off (an explosion of
    // kind 7 after 100 ms) and is thrown up.
    static void BlowUpExplosiveObject(CEntity* entity);
    // The sound of a shot striking the entity: a script sound at `at` for a building (106), an
    // object (107) or a dummy (108), the hit sound on a vehicle or a ped, and the ped's cry.
    static void PlayHitSound(CEntity& hit, const CVector& at);
    // The flash at the muzzle, thrown along the direction; a shooter that has moved less than 1.5
    // since its last full flash shows the smaller one. Nothing without a shooter.
    static void AddMuzzleFlash(CEntity* shooter, const CVector& point, const CVector& direction, float size);

    // The sky's moon-size flag: a sniper shot along a fixed direction of the sky toggles it; the
    // sky draws the moon at 4 times its size factors instead of 10 while it is set.
    static uint8_t moonSizeFlag;

private:
    // The muzzle smoke and flashes of an instant hit (WeaponHits.cpp).
    void AddMuzzleEffects(CEntity* shooter, const CVector& firePoint, const CVector& heading);
    // Pad 0 shakes 240 ms at strength 128 near the shooter.
    static void ShakePadAt(const CEntity& shooter);
    // The muzzle effects' memory: the shots of each weapon type (the rifles show theirs every
    // second shot) and where the shooter of the last full flash stood.
    static void ResetMuzzleMemory();

    static CWeaponLinks sLinks;
    static uint32_t sShotCounts[];
    static CVector sLastFlashPosition;
};
