/*
 * Runs a fixed table of 100 flying puffs that set peds and vehicles alight. AddShot claims the
 * first free record and works out its velocity once; from then on Update alone moves the puff,
 * changes its speed and radius, and frees the record when its time is up. Initialise has to run
 * before the first AddShot, because until then the scatter table is all zero and puffs fly without
 * spread. The ped that fired matters throughout a flight: its list of nearby peds is the only one
 * searched for victims.
 */
#include "gameplay/ShotInfo.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/Fires.h"
#include "gameplay/HitEffects.h"
#include "gameplay/WeaponInfo.h"
#include "world/World.h"

CShotInfo CShotInfo::sShots[kNumShots];
float CShotInfo::sScatter[kScatterSteps] = {};

namespace {

constexpr uint32_t kFleeTime = 10000;
constexpr float kVehicleReach = 4.0f;

// A scatter value from a new draw.
float Scatter()
{
    // The mask keeps the index from going negative, and the remainder picks one of 20 steps, from
    // -0.05 to 0.045.
    return CShotInfo::GetScatter((GetRandomNumber() & 0xffff) % CShotInfo::kScatterSteps);
}

// The peds near the puff's ped that come within its reach catch fire: a ped that is not a player
// first runs from the ped that fired, sprinting.
void IgnitePedsAround(const CShotInfo& shot)
{
    CPed* owner = combat::LivePed(shot.creator);
    if (!owner)
        return;
    // A weapon with a small radius still reaches 1.0, and a growing puff reaches further as it
    // flies.
    const float reach = std::max(shot.radius, 1.0f);
    for (int32_t i = 0; i < owner->m_nNearbyPedCount && i < CPed::kNearbyPeds; i++) {
        CPed* ped = combat::LivePed(owner->m_apNearbyPeds[i]);
        if (!ped || !ped->IsInControl() || ped->flags.fireProof)
            continue;
        // The squared distance against the reach itself: a reach of 3 burns within about 1.73.
        if (!((ped->matrix.GetPosition() - shot.position).MagnitudeSqr() < reach))
            continue;
        // A player keeps control and is not made to run, but burns like the others.
        if (!ped->IsPlayer()) {
            ped->SetFleeFromEntity(owner, kFleeTime);
            ped->m_bRunFromFire = 1;
            ped->m_nStateTimer = 0;
            ped->SetGait(GAIT_SPRINT);
        }
        CFires::StartFireOnEntity(ped, owner, 0.8f, true);
    }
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
        // Added before the vector is normalised, so the same offset bends a short aim more than a
        // long one: 0.05 sideways is about 3 degrees over a distance of 1 and 0.3 degrees over 10.
        // The vertical offset ignores the weapon's spread.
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
        combat::Watch(creator, shot.creator);
        shot.endTime = std::round(static_cast<float>(CTimer::timeInMilliseconds) + info->lifeSpan);
        shot.inUse = 1;
        return true;
    }
    // No flying puff is replaced when the table is full; the new one is dropped.
    return false;
}

void CShotInfo::Update()
{
    for (int32_t i = 0; i < kNumShots; i++) {
        CShotInfo& shot = sShots[i];
        combat::ForgetLostCreator(shot.creator);
        if (!shot.inUse)
            continue;
        // An ended puff still makes this frame's step.
        if (shot.endTime < static_cast<float>(CTimer::timeInMilliseconds)) {
            // The creator is dropped with the record, so a vehicle lit by this last step is
            // credited to nobody.
            shot.inUse = 0;
            shot.creator = nullptr;
        }
        const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(shot.weaponType);
        // The power makes the slowing independent of the frame rate: one step of 2 gives 0.9216,
        // the same as two steps of 1.
        if (info->flags & CWeaponInfo::kFlagShotSlowsDown)
            shot.velocity *= std::pow(0.96f, CTimer::timeStep);
        if (info->flags & CWeaponInfo::kFlagShotGrows)
            shot.radius += 0.075f * CTimer::timeStep;
        shot.position += shot.velocity * CTimer::timeStep;
        IgnitePedsAround(shot);
        // Adding the index spreads the work: each puff looks for vehicles every fourth frame, and
        // a quarter of the table does so in any one frame.
        if (((static_cast<uint32_t>(i) + CTimer::frameCounter) & 3) == 0)
            CWorld::IgniteVehiclesNear(shot.position.x, shot.position.y, shot.position.z, kVehicleReach, shot.creator);
    }
}
