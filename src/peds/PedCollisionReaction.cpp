// The ped's reaction to what its last collision recorded, by the kind of the entity: a wall or an
// object is walked round or turned away from, a vehicle is walked round, fled, looked at, or
// knocks the ped down, another ped is bumped.
#include "peds/Ped.h"

#include <cmath>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/Object.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kDegrees20 = 0.34906587f;
constexpr float kDegrees15 = 0.2617994f;
constexpr float kDegrees25 = 0.43633232f;
constexpr float kDegrees60 = 1.0471976f;
constexpr float kDegrees150 = 2.617994f;
constexpr float kDegrees210 = 3.6651917f;
constexpr uint8_t kStuckLimit = 10;
constexpr uint8_t kWalkAroundCollisionKind = 4;  // objects of other kinds are walked round
constexpr float kSmallBox = 3.0f;
// Compared with a squared speed: 0.05 * 0.05 = 0.0025, so a vehicle at 0.05 or slower counts as
// standing.
constexpr float kSlowVehicleSpeedSqr = 0.0025f;
constexpr int32_t kEventVehicleHitsPed = 146;
constexpr int32_t kDamageVehicleHit = 16;
constexpr int32_t kHeavyVehicleModel = 124;
constexpr float kAnyDistance = 999999.9f;

// Strict comparison: at the very millisecond stored in the timer the time has not passed yet.
bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// The difference of two headings folded into 0..pi.
float HeadingDifference(float a, float b)
{
    // fmod keeps the sign of a - b and leaves less than a full turn, so one correction is enough.
    // Headings 6.0 and 0.2 give 5.8, which is above pi, then -0.483, and the result is 0.483.
    float d = std::fmod(a - b, kTwoPi);
    if (d > kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    return std::fabs(d);
}

bool IsPlayerPed(const CEntity* entity)
{
    // Accepts null, and the type is checked before the cast to CPed.
    return entity && entity->type == ENTITY_TYPE_PED && static_cast<const CPed*>(entity)->IsPlayer();
}

// Unarmed, the baseball bat, the pistol and the Uzi: the weapons with which the player gestures.
bool HoldsGestureWeapon(const CPed& ped)
{
    const int32_t type = ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type;
    return type >= 0 && type <= 3;
}

CVector2D Position2D(const CEntity* entity)
{
    const CVector& at = entity->matrix.GetPosition();
    return CVector2D(at.x, at.y);
}

}  // namespace

void CPed::ReactToCollision()
{
    // maxImpulseEntity must be set before the call, since its type is read without a null check.
    // That type also makes the downcasts below valid, so a new entity kind needs its own case.
    CEntity* hit = maxImpulseEntity;
    switch (hit->type) {
    case ENTITY_TYPE_BUILDING:
    case ENTITY_TYPE_OBJECT:
        ReactToBuildingOrObject(hit);
        break;
    case ENTITY_TYPE_VEHICLE:
        ReactToVehicle(static_cast<CVehicle*>(hit));
        break;
    case ENTITY_TYPE_PED:
        ReactToPedBump(static_cast<CPed*>(hit));
        break;
    default:
        break;
    }
}

// ---- walls and objects ---------------------------------------------------------------------------

void CPed::ReactToBuildingOrObject(CEntity* obstacle)
{
    const CVector& at = matrix.GetPosition();
    const CVector& normal = maxImpulseNormal;
    // How far the ped's heading is from facing straight into the obstacle (against the normal).
    const float d = HeadingDifference(m_fHeading, AngleBetweenPointsRad(at.x, at.y, at.x + normal.x, at.y + normal.y));

    // 1. Objects to walk round, and small obstacles.
    if (!IsPlayer()) {
        // Buildings and objects of kind 4 fall through to the size test below; objects of other
        // kinds are walked round whatever their size.
        bool walkRound = obstacle->type == ENTITY_TYPE_OBJECT &&
                         static_cast<const CObject*>(obstacle)->collisionKind != kWalkAroundCollisionKind;
        if (!walkRound) {
            const CModelInfo* info = obstacle->GetModelInfo();
            const CColModel* col = info ? info->colModel : nullptr;
            // The box's far corner is measured from the model's origin, and both x and y must stay
            // below 3. Height plays no part, and an entity without a collision model counts as
            // large.
            walkRound = col && col->boundingBox.max.x < kSmallBox && col->boundingBox.max.y < kSmallBox;
        }
        if (walkRound) {
            WalkAroundObstacle(obstacle);
            return;
        }
    }
    // 2. The player only notes it.
    if (IsPlayer()) {
        SetPedFlag(PEDFLAG_B6);
        return;
    }

    if (m_pObjectiveEntity && (m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_GO_TO_PED)) {
        // 3. Hunting or following someone.
        CEntity* target = m_pObjectiveEntity;
        // Jumping is left for a target that is the player, when the ped faces the wall within 20
        // degrees or has been stuck for more than 10 frames. With d = 0.5 and 3 stuck frames it
        // turns towards the target; with d = 0.2 it goes on to the test of the way ahead.
        if (!IsPlayerPed(target) || (d >= kDegrees20 && m_nStuckFrames <= kStuckLimit)) {
            Watch(m_pLookEntity, target);
            TurnTowardsLookTarget();
        } else if (IsWayAheadClear()) {
            SetJump();
        } else {
            SetAmbientAction(m_nObjective == OBJ_KILL_PED_ON_FOOT ? 13 : 16);
            m_fTurnRate = 0.0f;
            SetLookAtEntity(target, true);
            HoldGazeFor(3000);
            SpeakComment(135);
        }
    } else {
        // 4. Anyone else: running into a wall first, then by state.
        kit::Clump* clump = GetClump();
        const bool running = m_nAppliedGait == GAIT_RUN || m_nAppliedGait == GAIT_SPRINT;
        // Running into a wall needs a nearly head-on approach, within 15 degrees, and a steep
        // surface: a normal with z of 0.3 or more belongs to something more like a slope. A ped
        // already busy with an ambient action keeps it.
        if (m_nPedType != PEDTYPE_COP && d < kDegrees15 && m_nAmbientAction == 0 && running && normal.z < 0.3f &&
            clump) {
            const CClipInstance* run = FindClipAssociation(clump, CLIP_RUN);
            if (!run)
                run = FindClipAssociation(clump, CLIP_SPRINT);
            // The clip must be blended in almost fully, so a ped that has barely started to run
            // does not get this action.
            if (run && run->blendAmount > 0.9f)
                SetAmbientAction(9);
        }
        if (m_nPedState == PED_FLEE_POS) {
            // The end time is kept to see whether the call below changed the flight; if it did
            // not, the state timer is left alone.
            const uint32_t endBefore = m_nFleeEndTime;
            SetFleeFromPosition(Position2D(obstacle), 5000);
            if (m_nFleeEndTime != endBefore)
                m_nStateTimer = CTimer::timeInMilliseconds + 500;
        } else if (m_nPedState == PED_FLEE_ENTITY && (d < kDegrees25 || m_nStuckFrames > kStuckLimit)) {
            m_nObstacleTime = CTimer::timeInMilliseconds + 2500;
            Watch(m_pObstacleEntity, obstacle);
            // The member is signed and the path search writes through an unsigned pointer, so the
            // direction goes through a local copy and is stored back afterwards.
            uint8_t direction = static_cast<uint8_t>(m_nWanderDirection);
            CPathGraph::FindNextWanderNode(GRAPH_PED, at.x, at.y, at.z, &m_pPreviousPathNode, &m_pNextPathNode,
                                           static_cast<uint8_t>(WanderDirectionForHeading(m_fHeading)), &direction);
            m_nWanderDirection = static_cast<int8_t>(direction);
        } else if (d < kDegrees60) {
            // False means the ped keeps its heading: step 5 is skipped, so the next path node is
            // not cleared and PEDFLAG_B6 is not set here.
            if (!TurnAwayFromObstacle())
                return;
        }
    }

    // 5.
    if (m_nPedState != PED_WANDER_PATH && m_nPedState != PED_FLEE_ENTITY)
        m_pNextPathNode = nullptr;
    SetPedFlag(PEDFLAG_B6);
}

// A new wanted heading away from the wall, by objective and state; false when the ped keeps its
// heading and the reaction ends there.
bool CPed::TurnAwayFromObstacle()
{
    const CVector& at = matrix.GetPosition();
    const CVector& normal = maxImpulseNormal;
    // The node search starts 4 units out from the wall along its normal, which favours nodes on
    // the ped's side of it.
    const CVector probe(at.x + 4.0f * normal.x, at.y + 4.0f * normal.y, at.z);
    const int32_t nodeIndex =
        CPathGraph::FindNearestNode(probe.x, probe.y, probe.z, GRAPH_PED, kAnyDistance, false, false);
    CPathNode* node = nodeIndex >= 0 ? &CPathGraph::sNodes[nodeIndex] : nullptr;
    // Without a node nearby the ped makes for a random point off the wall.
    const auto randomPoint = [&]() {
        CVector2D point(at.x + 3.0f * normal.x, at.y + 3.0f * normal.y);
        // The low nine bits give 0..511, so the offset runs from -1.0 to 511 * 0.004 - 1 = 1.044
        // on each axis, around a point 3 units off the wall.
        point.x += static_cast<float>(GetRandomNumber() & 511) * 0.004f - 1.0f;
        point.y += static_cast<float>(GetRandomNumber() & 511) * 0.004f - 1.0f;
        return point;
    };
    const auto headingTowards = [&](const CVector2D& point) {
        return AngleBetweenPointsRad(point.x, point.y, at.x, at.y);
    };

    float wanted = 0.0f;
    if (m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS) {
        // The heading that points straight off the wall. Full turns are added until it is not
        // below the ped's heading, so e measures the turn in the direction of growing headings and
        // is never negative.
        float along = AngleBetweenPointsRad(normal.x, normal.y, 0.0f, 0.0f);
        while (along < m_fHeading)
            along += kTwoPi;
        const float e = along - m_fHeading;
        const float rate = m_pStats ? m_pStats->headingChangeRate : CPedStats().headingChangeRate;
        // The rate is in degrees and is doubled: a rate of 10 gives 20 degrees, or 0.349 radians,
        // applied to the heading at once.
        const float turn = kPi * rate / 180.0f * 2.0f;
        // The ped aims halfway to the wall's normal by the shorter way. From heading 1.0, a normal
        // at 2.0 gives e = 1 and wanted = 1.5; a normal at 0.5 becomes 6.783, so e = 5.783 and
        // wanted = 0.75. The wanted heading is worked out before m_fHeading itself is turned.
        if (e <= kPi) {
            wanted = m_fHeading + 0.5f * e;
            m_fHeading += turn;
        } else {
            wanted = m_fHeading - (kTwoPi - e) * 0.5f;
            m_fHeading -= turn;
        }
        m_nStateTimer = CTimer::timeInMilliseconds + 200;
        if (m_nPedType == PEDTYPE_COP && m_pObjectiveEntity) {
            // A turn that takes an officer right away from its target lets it go once unseen.
            const CVector& target = m_pObjectiveEntity->matrix.GetPosition();
            const float wrappedWanted = WrapAngleRadians(wanted);
            float toTarget = WrapAngleRadians(AngleBetweenPointsRad(target.x, target.y, at.x, at.y));
            while (toTarget < wrappedWanted)
                toTarget += kTwoPi;
            const float away = toTarget - wrappedWanted;
            // Within 30 degrees of exactly opposite: with a wanted heading of 0 and the target at
            // 3.1, away is 3.1 radians, about 178 degrees, and the officer is marked.
            if (away > kDegrees150 && away < kDegrees210) {
                if (auto* cop = dynamic_cast<CPolicePed*>(this))
                    cop->m_bRemoveWhenUnseen = 1;
            }
        }
    } else if (m_nPedState == PED_SEEK_POS || m_nPedState == PED_SEEK_CAR) {
        const CVector2D target = node ? CVector2D(node->position.x, node->position.y) : randomPoint();
        wanted = headingTowards(target);
        const float toNodeX = target.x - at.x;
        const float toNodeY = target.y - at.y;
        const float toSeekX = m_vecSeekPoint.x - at.x;
        const float toSeekY = m_vecSeekPoint.y - at.y;
        // A negative dot product means the two directions are more than 90 degrees apart. An
        // offset of (2, 0) to the node and (-3, 1) to the seek point gives -6, so the ped does not
        // take the detour.
        if (toNodeX * toSeekX + toNodeY * toSeekY < 0.0f) {
            // The way off the wall leads away from where the ped goes: it keeps to its heading.
            m_fHeading = m_fWantedHeading;
            return false;
        }
    } else if (m_nPedState == PED_WANDER_PATH) {
        // May store null when no node was found. The caller leaves this pointer alone for a
        // wandering ped, so the choice made here survives its step 5.
        m_pNextPathNode = node;
        wanted = headingTowards(node ? CVector2D(node->position.x, node->position.y) : randomPoint());
    } else {
        // A node with an x or y of exactly zero is treated as no node, and a random point is used
        // instead.
        const bool onNode = node && node->position.x != 0.0f && node->position.y != 0.0f;
        wanted = headingTowards(onNode ? CVector2D(node->position.x, node->position.y) : randomPoint());
        if (m_nPedState != PED_FOLLOW_GRID_PATH)
            m_nStateTimer = CTimer::timeInMilliseconds + 500;
    }

    const float before = WrapAngleRadians(m_fWantedHeading);
    m_fWantedHeading = WrapAngleRadians(wanted);
    // The wrapped heading is shifted by a full turn where needed, so that the ped turns the short
    // way. With a heading of 3.0 and a wanted heading of -3.0, the difference of -6 becomes 0.283.
    if (m_fWantedHeading - m_fHeading > kPi)
        m_fWantedHeading -= kTwoPi;
    else if (m_fWantedHeading - m_fHeading < -kPi)
        m_fWantedHeading += kTwoPi;
    // The branches that have just moved m_nStateTimer into the future fail this test, so the extra
    // quarter turn is left to the seeking, wandering and grid path states.
    if (m_fWantedHeading == before && HasPassed(m_nStateTimer)) {
        // The same way off the wall as last time: a quarter turn further.
        m_nStateTimer = CTimer::timeInMilliseconds + 200;
        m_fWantedHeading += kPi / 2.0f;
    }
    return true;
}

// ---- vehicles ------------------------------------------------------------------------------------

void CPed::ReactToVehicle(CVehicle* vehicle)
{
    if (vehicle == m_pVehicle)
        SetPedFlag(PEDFLAG_H5);

    // Up to this speed the contact is handled as an obstacle and the function returns at the end
    // of the block, before any damage. Faster vehicles go on to the hit handling.
    if (vehicle->moveSpeed.MagnitudeSqr() <= kSlowVehicleSpeedSqr) {
        const bool playerOnItsWay =
            IsPlayer() && (m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || m_nObjective == OBJ_GO_TO_POINT_ON_FOOT ||
                           m_nObjective == OBJ_RUN_TO_POINT);
        if ((!IsPlayer() && IsInControl()) || playerOnItsWay) {
            if (TestPedFlag(PEDFLAG_B7))
                return;
            if (vehicle->status == 0) {
                // The player's car: peds give way, and while others run from it they run too.
                CPlayerState& player = gPlayers[FocusPlayerIndex];
                // Mission peds never take this branch, and a ped whose own state timer still runs
                // walks round the car instead.
                if (m_nCreator != PED_CREATOR_MISSION && CTimer::timeInMilliseconds < player.pedsFleeCarTime &&
                    HasPassed(m_nStateTimer)) {
                    // A ped already fleeing from this very vehicle is left as it is, so repeated
                    // contact does not restart its 4 seconds.
                    if (m_nPedState != PED_FLEE_ENTITY || m_pFleeEntity != vehicle) {
                        SetFleeFromEntity(vehicle, 4000);
                        ClearPedFlag(PEDFLAG_D5);
                        m_nGait = GAIT_WALK;
                    }
                } else {
                    WalkAroundObstacle(vehicle);
                    // The timer is read after the call and opens the window for the others: if it
                    // stands at 12000, a ped touching the car at 11000 with its own timer run out
                    // flees.
                    player.pedsFleeCarTime = m_nStateTimer;
                }
            } else {
                WalkAroundObstacle(vehicle);
            }
        } else if (IsPlayer() && !TestPedFlag(PEDFLAG_B3)) {
            auto* player = dynamic_cast<CPlayerPed*>(this);
            // The longer look is for a player standing idle next to a car with a driver, with no
            // movement input and the look timer run out. Otherwise the player still looks, but for
            // 500 ms.
            const bool idleBeside = player && IsInControl() && player->m_fMoveMagnitude == 0.0f &&
                                    !TestPedFlag(PEDFLAG_A4) && HasPassed(m_nLookTimer) && vehicle->m_pDriver;
            if (idleBeside) {
                player->StepPersonalityByte(false);
                if (HoldsGestureWeapon(*this))
                    SetPedFlag(PEDFLAG_I0);
            }
            SetLookAtEntity(vehicle, true);
            HoldGazeFor(idleBeside ? 1300 : 500);
        }
        return;
    }

    sLinks.QueueAudioEvent(vehicle->audioEntity, kEventVehicleHitsPed, maxImpulse);
    if (!IsPlayer()) {
        HitByVehicle(vehicle, maxImpulse);
        return;
    }

    // The player: hit from ahead or behind the car, or from its side.
    const CVector& at = matrix.GetPosition();
    const CVector& carAt = vehicle->matrix.GetPosition();
    const CVector& forward = vehicle->matrix.GetForward();
    const CVector& right = vehicle->matrix.GetRight();
    // Heading 0 points along +y and grows towards -x: a forward vector of (-1, 0) gives pi / 2.
    const float carHeading = std::atan2(-forward.x, forward.y);
    const CModelInfo* info = vehicle->GetModelInfo();
    const CColModel* col = info ? info->colModel : nullptr;
    CVector boxCentre;
    float diagonal = 0.0f;
    if (col) {
        const CCollisionBox& box = col->boundingBox;
        boxCentre = (box.min + box.max) * 0.5f;
        // The angle from the car's long axis to its corner, which separates the ends from the
        // sides. A box 2 wide and 5 long gives 0.38 radians, about 22 degrees. Without a collision
        // model it stays 0, which leaves no front or rear sector.
        diagonal = std::atan2(box.max.x - box.min.x, box.max.y - box.min.y);
    }
    const CVector centre = vehicle->matrix * boxCentre;
    // Compares the car's heading with the direction from the player to the box centre. It is near
    // 0 for a player behind the car, near pi either way for one ahead, and -pi / 2 for one level
    // with the right side.
    const float a = WrapAngleRadians(carHeading - AngleBetweenPointsRad(centre.x, centre.y, at.x, at.y));
    CVector toPlayer = at - carAt;
    toPlayer.Normalise();
    const float speedTowardsPlayer = DotProduct(vehicle->moveSpeed, toPlayer);
    const bool aheadOrBehind = std::fabs(a) < diagonal || std::fabs(a) > kPi - diagonal;
    const bool onRight = a <= 0.0f;
    // The speed that counts is the part directed at the player: along the line between them at the
    // ends, and straight out of the touched side otherwise, so a car sliding past does not count
    // with its full speed.
    float speed = speedTowardsPlayer;
    if (!aheadOrBehind)
        speed = onRight ? DotProduct(vehicle->moveSpeed, right) : -DotProduct(vehicle->moveSpeed, right);

    if (!aheadOrBehind && maxImpulse > 0.01f && speed < 0.1f) {
        // On the right side the player faces the car when looking against its right vector, hence
        // a negative product there and a positive one on the left.
        const float facing = DotProduct(matrix.GetForward(), right);
        const bool facesCar = onRight ? facing < 0.0f : facing > 0.0f;
        if (facesCar && speedTowardsPlayer > 0.0f)
            SetEvasiveStep(vehicle, 1);
    }
    // Too slow to knock the player down: there is just a look at the car, and not even that during
    // a fist fight.
    if (speed <= 0.1f) {
        if (m_nPedState != PED_FIST_FIGHT) {
            SetLookAtEntity(vehicle, true);
            HoldGazeFor(700);
        }
        return;
    }
    ClearPedFlag(PEDFLAG_A0);
    // The blow comes from the direction opposite to the car's movement, so the velocity is
    // negated.
    const int32_t side = GetLocalDirection(-vehicle->moveSpeed.x, -vehicle->moveSpeed.y);
    // The sum relies on the knock-down clip ids following CLIP_KO_SKID_FRONT in the order of the
    // sides 0..3. The fall is started before InflictDamage, which picks its clip by the ped's
    // state.
    StartFall(1000, CLIP_KO_SKID_FRONT + side, false);
    float damage = vehicle->modelIndex == kHeavyVehicleModel ? 50.0f : 20.0f;
    if (vehicle->m_pDriver && vehicle->m_pDriver->IsPlayer())
        damage = maxImpulse * 1000.0f;
    // InflictDamage scales this by the player's resistance of 0.33 before armour: 20 becomes 6.6
    // and 50 becomes 16.5.
    InflictDamage(vehicle, kDamageVehicleHit, damage, PED_BODY_ROOT, side);
    SpeakComment(98);
}

// ---- peds ----------------------------------------------------------------------------------------

void CPed::ReactToPedBump(CPed* other)
{
    ReactToPedCollision(other);
    if (!other->IsPlayer())
        return;
    // Continued contact does not repeat the line at once: SpeakComment holds back the last spoken
    // id for 5 seconds and up to 3 more.
    SpeakComment(133);
    auto* player = dynamic_cast<CPlayerPed*>(other);
    // The player looks back only if this ped was moving and the player is in control, not at full
    // movement input and past the look timer.
    if (!player || m_nGait <= GAIT_STILL || !player->IsInControl() || !(player->m_fMoveMagnitude < 1.0f) ||
        player->TestPedFlag(PEDFLAG_A4) || !HasPassed(player->m_nLookTimer))
        return;
    player->StepPersonalityByte(false);
    player->SetLookAtEntity(this, true);
    player->HoldGazeFor(1300);
    if (HoldsGestureWeapon(*player))
        player->SetPedFlag(PEDFLAG_I0);
}
