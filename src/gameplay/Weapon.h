// CWeapon: one weapon slot of a ped: a weapon type with its ammunition and firing state.
#pragma once

#include <cstdint>

class CEntity;

class CWeapon
{
public:
    // Sets up the weapon info, shot, explosion, projectile and bullet tables; level load and
    // re-initialise.
    static void InitialiseWeapons();
    // Shuts the same tables down; game shutdown.
    static void ShutdownWeapons();
    // Runs bullets, explosions, projectiles and shots; per frame.
    static void UpdateWeapons();
    // An explosive prop that was hit goes off; none is explosive yet, so nothing goes off.
    static void BlowUpExplosiveObject(CEntity* entity);

    // The sky's moon-size flag: a sniper shot along a fixed direction of the sky toggles it; the
    // sky draws the moon at 4 times its size factors instead of 10 while it is set.
    static uint8_t moonSizeFlag;

    int32_t type = 0;   // eWeaponType
    int32_t state = 0;  // eWeaponState: 0 ready, 1 firing, 2 reloading, 3 out of ammunition, 4 melee hit
    int32_t ammoInClip = 0;
    int32_t ammoTotal = 0;  // the clip's rounds included
    uint32_t timer = 0;     // game ms at which the current firing or reloading state ends
    uint8_t forwardFirePoint = 0;
};
