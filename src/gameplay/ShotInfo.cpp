#include "gameplay/ShotInfo.h"

#include <cmath>

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "world/Entity.h"

CShotInfo CShotInfo::sShots[kNumShots];
float CShotInfo::sScatter[kScatterSteps] = {};

namespace {

// A scatter value from a new draw.
float Scatter()
{
    return CShotInfo::GetScatter((GetRandomNumber() & 0xffff) % CShotInfo::kScatterSteps);
}

}  // namespace

void CShotInfo::Initialise()
{
    TraceMessage("Initialising CShotInfo...\n");
    for (CShotInfo& shot : sShots)
        shot = CShotInfo();
    for (int32_t i = 0; i < kScatterSteps; i++)
        sScatter[i] = -0.05f + 0.005f * static_cast<float>(i);
    TraceMessage("CShotInfo ready\n");
}

void CShotInfo::Shutdown()
{
    TraceMessage("Shutting down CShotInfo...\n");
    for (CShotInfo& shot : sShots)
        shot = CShotInfo();
    for (float& step : sScatter)
        step = 0.0f;
    TraceMessage("CShotInfo shut down\n");
}

bool CShotInfo::AddShot(CEntity* creator, int32_t weaponType, const CVector& source, const CVector& target)
{
    const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(weaponType);
    for (CShotInfo& shot : sShots) {
        if (shot.inUse)
            continue;
        shot.weaponType = weaponType;
        shot.position = source;
        shot.velocity = target - source;
        shot.radius = info->radius;
        if (info->spread != 0.0f) {
            shot.velocity.x += Scatter() * info->spread;
            shot.velocity.y += Scatter() * info->spread;
            shot.velocity.z += Scatter();
        }
        shot.velocity.Normalise();
        if (info->flags & CWeaponInfo::kFlagShotSpeedScatters)
            shot.velocity *= Scatter() + info->speed;
        else
            shot.velocity *= info->speed;
        shot.creator = creator;
        if (creator)
            creator->WatchPointer(&shot.creator);
        shot.endTime = std::round(static_cast<float>(CTimer::timeInMilliseconds) + info->lifeSpan);
        shot.inUse = 1;
        return true;
    }
    return false;
}

void CShotInfo::Update()
{
    for (CShotInfo& shot : sShots) {
        if (!shot.inUse)
            continue;
        // An ended puff still makes this frame's step.
        if (shot.endTime < static_cast<float>(CTimer::timeInMilliseconds)) {
            shot.inUse = 0;
            shot.creator = nullptr;
        }
        const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(shot.weaponType);
        if (info->flags & CWeaponInfo::kFlagShotSlowsDown)
            shot.velocity *= std::pow(0.96f, CTimer::timeStep);
        if (info->flags & CWeaponInfo::kFlagShotGrows)
            shot.radius += 0.075f * CTimer::timeStep;
        shot.position += shot.velocity * CTimer::timeStep;
    }
}
