#include "gameplay/BulletInfo.h"

#include "core/Debug.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "world/Entity.h"

CBulletInfo CBulletInfo::sBullets[kNumBullets];

namespace {

// The record freed: the creator forgotten, its watch given up.
void Free(CBulletInfo& bullet)
{
    bullet.inUse = 0;
    bullet.creator = nullptr;
}

}  // namespace

void CBulletInfo::Initialise()
{
    TraceMessage("Initialising CBulletInfo...\n");
    for (CBulletInfo& bullet : sBullets) {
        bullet.inUse = 0;
        bullet.weaponType = 2;
        bullet.endTime = 0.0f;
        bullet.creator = nullptr;
    }
    TraceMessage("CBulletInfo ready\n");
}

void CBulletInfo::Shutdown()
{
    TraceMessage("Shutting down CBulletInfo...\n");
    for (CBulletInfo& bullet : sBullets)
        bullet = CBulletInfo();
    TraceMessage("CBulletInfo shut down\n");
}

bool CBulletInfo::AddBullet(CEntity* creator, int32_t weaponType, const CVector& position, const CVector& velocity)
{
    for (CBulletInfo& bullet : sBullets) {
        if (bullet.inUse)
            continue;
        bullet.creator = creator;
        if (creator)
            creator->WatchPointer(&bullet.creator);
        bullet.weaponType = weaponType;
        bullet.damage = static_cast<int16_t>(CWeaponInfo::GetWeaponInfo(weaponType)->damage);
        bullet.position = position;
        bullet.velocity = velocity;
        bullet.endTime = static_cast<float>(CTimer::timeInMilliseconds + kLifeTime);
        bullet.inUse = 1;
        return true;
    }
    return false;
}

void CBulletInfo::Update()
{
    for (CBulletInfo& bullet : sBullets) {
        if (!bullet.inUse)
            continue;
        // An ended bullet still makes this frame's step.
        if (bullet.endTime < static_cast<float>(CTimer::timeInMilliseconds))
            Free(bullet);
        bullet.position += bullet.velocity * (0.5f * CTimer::timeStep);
        if (bullet.position.x <= -kMapEdge || bullet.position.x >= kMapEdge || bullet.position.y <= -kMapEdge ||
            bullet.position.y >= kMapEdge)
            Free(bullet);
    }
}
