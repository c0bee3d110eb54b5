// CWeaponInfo: the table of the 14 weapon kinds, filled once at level load from "DATA\WEAPON.DAT"
// and read wherever a weapon is used: by the weapon slots and their fire routines, by the combat
// objects, by the ped code that plays attack clips and chooses weapon models, by the HUD and by
// the scripts. Nothing changes it after loading.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// eWeaponType: the weapon kinds, in the order and under the names by which "DATA\WEAPON.DAT"
// refers to them.
enum eWeaponType : int32_t
{
    WEAPONTYPE_UNARMED = 0,
    WEAPONTYPE_BASEBALLBAT = 1,
    WEAPONTYPE_COLT45 = 2,
    WEAPONTYPE_UZI = 3,
    WEAPONTYPE_SHOTGUN = 4,
    WEAPONTYPE_AK47 = 5,
    WEAPONTYPE_M16 = 6,
    WEAPONTYPE_SNIPERRIFLE = 7,
    WEAPONTYPE_ROCKETLAUNCHER = 8,
    WEAPONTYPE_FLAMETHROWER = 9,
    WEAPONTYPE_MOLOTOV = 10,
    WEAPONTYPE_GRENADE = 11,
    WEAPONTYPE_DETONATOR = 12,
    WEAPONTYPE_HELICANNON = 13,
    WEAPONTYPE_TOTALWEAPONS = 14,
};

// eWeaponFireType: how a weapon fires; only MELEE is tested (a melee weapon needs no rounds).
enum eWeaponFireType : int32_t
{
    WEAPON_FIRE_MELEE = 0,
    WEAPON_FIRE_INSTANT_HIT = 1,
    WEAPON_FIRE_PROJECTILE = 2,
    WEAPON_FIRE_AREA_EFFECT = 3,
};

class CWeaponInfo
{
public:
    static constexpr int32_t kNoSecondClip = 173;  // secondClipId: none (one past the last ped clip)
    static constexpr int32_t kDefaultClip = 45;    // clipId before loading: "punchR"
    static constexpr int32_t kDefaultFlags = 59;
    // Bits of flags read by the area-effect shots; the ped code reads bit 7 and the others.
    static constexpr int32_t kFlagShotSlowsDown = 0x02;  // bit 1
    static constexpr int32_t kFlagShotSpeedScatters = 0x08;  // bit 3
    static constexpr int32_t kFlagShotGrows = 0x10;  // bit 4
    static constexpr int32_t kFlagLoopSetsPedFlag = 0x80;  // bit 7

    // The record, its fields in order.
    int32_t fireType = WEAPON_FIRE_INSTANT_HIT;  // eWeaponFireType
    float range = 0.0f;       // reach of a shot's line in world units
    int32_t firingRate = 0;   // the file's fourth column; read by the ped code
    int32_t reloadTime = 0;   // ms a reload takes; also how long a melee swing keeps the slot firing
    int32_t clipSize = 0;     // rounds per clip
    int32_t damage = 0;       // health taken by one hit
    float speed = 0.0f;       // launch speed of area-effect shots
    float radius = 0.0f;      // reach of a melee swing around the fire point; radius of an area-effect shot
    float lifeSpan = 0.0f;    // life of an area-effect shot, ms
    float spread = 0.0f;      // scatter of area-effect shots
    CVector fireOffset;       // the muzzle in the ped's model space
    int32_t clipId = kDefaultClip;        // the ped's attack clip in the standard ped clip group
    int32_t secondClipId = kNoSecondClip;  // a second attack clip, or kNoSecondClip
    float clipTimes[4] = {};  // seconds; the first is where a looping attack clip is set back to
    int32_t modelId = 0;      // the model a ped holds; 0 until a line gives it
    int32_t flags = kDefaultFlags;

    // ---- lifetime -----------------------------------------------------------------------------
    // Every record to its defaults, then the file read over them; level load, called first by
    // CWeapon::InitialiseWeapons. A weapon without a line keeps the defaults.
    static void Initialise();
    // Nothing to free; the records go back to their defaults.
    static void Shutdown();

    // ---- look-ups -----------------------------------------------------------------------------
    // The record of the weapon; a type outside 0..13 gives Unarmed's record (traced).
    static CWeaponInfo* GetWeaponInfo(int32_t type);
    // The weapon of that name (compared exactly: "uzi" is not "Uzi"); 0 (Unarmed) for any other.
    static eWeaponType FindWeaponType(const char* name);
    // "MELEE", "INSTANT_HIT", "PROJECTILE", "AREA_EFFECT" (compared exactly) give 0..3; any other
    // name is reported to the error hook and gives INSTANT_HIT.
    static eWeaponFireType FindWeaponFireType(const char* name);

    // ---- the data file ------------------------------------------------------------------------
    // Reads "DATA\WEAPON.DAT" whole, at any size, over the records. A missing file is traced and
    // the records keep what they had. Lines are cut at 255 characters; a blank line or one whose
    // first character after blanks is '#' is skipped; a line whose first word begins with
    // "ENDWEAPONDATA" ends the table; a line of fewer than 22 columns is traced and skipped; an
    // attack clip the standard ped clip group does not know is traced and the record keeps its
    // clip. A later line for the same weapon overwrites an earlier one.
    static void LoadWeaponData();

private:
    static CWeaponInfo sInfos[WEAPONTYPE_TOTALWEAPONS];
};
