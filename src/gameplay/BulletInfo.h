// CBulletInfo: the bullets that fly for a while instead of hitting at once; the sniper rifle is
// their only user. Each frame every live bullet moves along its velocity and the stretch it flew
// is tested against the world: a ped struck is hurt and stops it, vehicles and other things it
// strikes are damaged or pushed while it flies on. The last stretch a sniper bullet flew is kept
// for the frame, so that a script can ask whether one passed through an area.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;

class CBulletInfo
{
public:
    static constexpr int kNumBullets = 100;
    static constexpr uint32_t kLifeTime = 1000;  // ms from firing
    static constexpr float kMapEdge = 1960.0f;   // a bullet at or beyond +-this in x or y ends

    // The record, its fields in order.
    int32_t weaponType = 2;     // eWeaponType that fired it
    CEntity* creator = nullptr;  // who fired it (watched)
    float endTime = 0.0f;       // game ms after which the bullet ends
    uint8_t inUse = 0;
    CVector position;
    CVector velocity;           // the bullet moves velocity x 0.5 per unit of time step
    int16_t damage = 0;         // the weapon's damage when it was fired

    // Every record free, of type 2, without creator; level load.
    static void Initialise();
    // Every record back to its state before Initialise.
    static void Shutdown();
    // The first free record takes the bullet, its damage from the weapon table; false when all
    // 100 fly.
    static bool AddBullet(CEntity* creator, int32_t weaponType, const CVector& position, const CVector& velocity);
    // Moves every live bullet along the stretch it flies this frame and lets it strike what lies
    // on it; per frame from CWeapon::UpdateWeapons.
    static void Update();
    // Whether a sniper bullet flew through the box in this frame (faces included); the corners
    // may come in either order.
    static bool TestForSniperBullet(float x1, float x2, float y1, float y2, float z1, float z2);

    static CBulletInfo* GetBulletInfo(int32_t index) { return &sBullets[index]; }
    // The stretch the last sniper bullet flew this frame; false when none flew.
    static bool GetSniperTrace(CVector& start, CVector& end);

private:
    static CBulletInfo sBullets[kNumBullets];
    static CVector sSniperTraceStart;
    static CVector sSniperTraceEnd;
    static bool sSniperTraceSet;
};
