// Seeking and fleeing: walking to a point or an entity (states 6 and 7) and running away from one
// (states 8 and 9, and a burning ped in state 32). The seek step carries every ped that walks to a
// point: the seek states, the wander walk, the grid path, cover, boats and the objectives.
#include "peds/Ped.h"

#include <cmath>

#include "core/General.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.57079633f;
constexpr float kTurnOnTheSpot = 2.35619f;  // 3 pi / 4
constexpr float kLedgeTurn = 1.963495f;     // 5 pi / 8
constexpr float kStandingHeight = 1.04f;    // the ped's position above its feet

// Beside a vehicle on the seek point: the probe's radius, and the arrival radius at a boat, or at
// any other vehicle this share of its length.
constexpr float kVehicleProbeRadius = 0.4f;
constexpr float kBoatArrivalRadius = 2.5f;
constexpr float kVehicleLengthShare = 0.55f;
constexpr float kDetourReached = 0.5f;

constexpr float kFleeExtendDistanceSqr = 900.0f;  // 30.0
constexpr uint32_t kFleeExtension = 5000;
constexpr uint32_t kFleeNodeHold = 2000;
constexpr uint32_t kLedgeHold = 2000;
constexpr float kLedgeAhead = 4.0f;
constexpr float kLedgeDepth = 100.0f;
constexpr float kLedgeStep = 1.0f;
constexpr float kObstacleBlendRate = 0.0008f;

constexpr int32_t kAmbientLookLeftAndRight = 3;
constexpr int32_t kAmbientCatchBreath = 20;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// The heading moved by whole turns to lie within pi of the reference.
float WithinHalfTurnOf(float heading, float reference)
{
    if (heading - reference > kPi)
        heading -= kTwoPi;
    else if (heading - reference < -kPi)
        heading += kTwoPi;
    return heading;
}

// The heading that faces from `from` towards `to`.
float HeadingTowards(const CVector& from, float toX, float toY)
{
    return AngleBetweenPointsRad(toX, toY, from.x, from.y);
}

// The heading away from the point, wrapped and brought within pi of the ped's heading.
float HeadingAwayFrom(const CPed& ped, float x, float y)
{
    const CVector& at = ped.matrix.GetPosition();
    return WithinHalfTurnOf(WrapAngleRadians(AngleBetweenPointsRad(at.x, at.y, x, y)), ped.m_fHeading);
}

bool IsSeatedPed(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED && static_cast<const CPed*>(entity)->m_bInVehicle;
}

}  // namespace

// ---- entering the states ----------------------------------------------------------------------------

void CPed::SetFleeFromPosition(const CVector2D& point, uint32_t ms)
{
    if (CTimer::timeInMilliseconds < m_nStateTimer || !IsInControl() || TestPedFlag(PEDFLAG_E0))
        return;
    if (m_nPedState != PED_FLEE_ENTITY) {
        StorePreviousState();
        m_nPedState = PED_FLEE_POS;
        m_nGait = GAIT_RUN;
        m_vecFleePoint = point;
    }
    SetPedFlag(PEDFLAG_D5);
    m_pNextPathNode = nullptr;
    m_nFleeEndTime = CTimer::timeInMilliseconds + ms;
    m_fWantedHeading = HeadingAwayFrom(*this, point.x, point.y);
}

void CPed::SetFleeFromEntity(CEntity* entity, uint32_t ms)
{
    if (!IsInControl() || TestPedFlag(PEDFLAG_E0) || !entity)
        return;
    StorePreviousState();
    m_nPedState = PED_FLEE_ENTITY;
    SetPedFlag(PEDFLAG_D5);
    m_nGait = GAIT_RUN;
    Watch(m_pFleeEntity, entity);
    m_nFleeEndTime = ms >= 1 ? CTimer::timeInMilliseconds + ms : 0;
    const CVector& from = entity->matrix.GetPosition();
    m_fWantedHeading = HeadingAwayFrom(*this, from.x, from.y);
}

void CPed::SetSeekPosition(const CVector& point, float radius)
{
    if (!IsInControl())
        return;
    if (m_nPedState == PED_SEEK_POS && m_vecSeekPoint.x == point.x && m_vecSeekPoint.y == point.y)
        return;
    // The heavy guns are not carried aimed while walking.
    const int32_t weapon = m_aWeapons[m_nCurrentWeaponSlot].type;
    if (weapon >= 4 && weapon <= 8)
        ClearAimWeapon();
    if (m_nPedState != PED_SEEK_POS)
        StorePreviousState();
    m_nPedState = PED_SEEK_POS;
    m_fSeekRadius = radius;
    m_vecSeekPoint = point;
}

void CPed::SetSeekEntity(CEntity* entity, float radius)
{
    if (!IsInControl() || !entity || (m_nPedState == PED_SEEK_ENTITY && m_pSeekEntity == entity))
        return;
    if (m_nPedState != PED_SEEK_ENTITY)
        StorePreviousState();
    m_nPedState = PED_SEEK_ENTITY;
    m_fSeekRadius = radius;
    Watch(m_pSeekEntity, entity);
    m_nGait = GAIT_STILL;  // the seek step sets the walking gait
}

void CPed::StopSeeking()
{
    GoIdle();
    m_nAttractorKind = 0;
}

// ---- the seek step ------------------------------------------------------------------------------------

bool CPed::Seek()
{
    // 1. One frame in eight, a vehicle standing on the point is reached from beside it.
    float radius = m_fSeekRadius;
    const bool vehicleFrame = ((randomSeed + CTimer::frameCounter + 17) & 7) == 0;
    const bool boarding = m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                          m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || m_nObjective == OBJ_SOLICIT ||
                          m_nPedState == PED_SEEK_BOAT || m_nPedState == PED_ENTER_TRAIN ||
                          m_nPedState == PED_EXIT_TRAIN || TestPedFlag(PEDFLAG_F7) || IsSeatedPed(m_pObjectiveEntity);
    if (vehicleFrame && !boarding) {
        CEntity* touched = CWorld::FirstEntityTouchingSphere(m_vecSeekPoint.x, m_vecSeekPoint.y, m_vecSeekPoint.z,
                                                             kVehicleProbeRadius, nullptr, false, true, false, false,
                                                             false, false);
        if (touched && touched->type == ENTITY_TYPE_VEHICLE) {
            radius = kBoatArrivalRadius;
            const CModelInfo* info = touched->GetModelInfo();
            const CColModel* col = info ? info->colModel : nullptr;
            if (static_cast<const CVehicle*>(touched)->m_nVehicleKind != VEHICLE_KIND_BOAT && col)
                radius = kVehicleLengthShare * (col->boundingBox.max.y - col->boundingBox.min.y);
        }
    }

    // 2. The entity sought is gone.
    if (m_nPedState == PED_SEEK_ENTITY && !m_pSeekEntity) {
        StopSeeking();
        return false;
    }

    // 3. The gait: by the distance, the objective and the leader.
    const CVector& at = matrix.GetPosition();
    const float dx = m_vecSeekPoint.x - at.x;
    const float dy = m_vecSeekPoint.y - at.y;
    const float h = std::sqrt(dx * dx + dy * dy);
    const bool leaderMoves = m_pLeader && m_pLeader->m_nGait != GAIT_STILL;
    eGait g = m_nGait;
    if (h < 2.0f || m_nObjective == OBJ_GO_TO_POINT_ON_FOOT) {
        if (m_nObjective != OBJ_FOLLOW_IN_FORMATION)
            g = GAIT_WALK;
        else if (leaderMoves)
            g = m_pLeader->m_nGait;
    } else if (m_nObjective == OBJ_FOLLOW_IN_FORMATION) {
        g = h <= 2.0f && leaderMoves ? m_pLeader->m_nGait : GAIT_RUN;
    } else {
        const bool runs = m_nObjective == OBJ_KILL_PED_ON_FOOT || m_nObjective == OBJ_KILL_PED_ANY_MEANS ||
                          m_nObjective == OBJ_RUN_TO_POINT || TestPedFlag(PEDFLAG_B5);
        g = runs ? GAIT_RUN : GAIT_WALK;
    }

    // 4. A ped sitting in a vehicle is reached from beside the vehicle.
    if (m_nPedState == PED_SEEK_ENTITY && IsSeatedPed(m_pSeekEntity))
        radius += 2.0f;

    // 5. Arrived.
    if (h < radius) {
        const bool inMovingFormation = m_nObjective == OBJ_FOLLOW_IN_FORMATION && leaderMoves;
        if (!inMovingFormation && m_nGait != GAIT_STILL) {
            m_nStateTimer = 0;
            m_vecDetourPoint = CVector2D();
        }
        if (m_nObjective == OBJ_GO_TO_POINT_ANY_MEANS || m_nObjective == OBJ_GO_TO_POINT_ON_FOOT ||
            m_nObjective == OBJ_RUN_TO_POINT) {
            if (!m_pNextPathNode)
                SetPedFlag(PEDFLAG_D7);  // the point itself
            else
                m_pNextPathNode = nullptr;  // only a node on the way to it
            SetPedFlag(PEDFLAG_D5);
        }
        if (HasGridPathPoints())
            m_nPathPointIndex++;
        return true;
    }

    // 6. On the way: the heading to the point, or to the corner of a detour while it runs. A turn
    // of more than a quarter is made walking, or standing when near or when nearly about.
    if (TestPedFlag(PEDFLAG_B5))
        g = GAIT_RUN;
    const auto turnTo = [&](float targetX, float targetY) {
        m_fWantedHeading = HeadingTowards(at, targetX, targetY);
        const float turn = std::fabs(WrapAngleRadians(m_fWantedHeading - m_fHeading));
        if (turn > kHalfPi) {
            if (h < 1.0f || turn > kTurnOnTheSpot)
                g = GAIT_STILL;
            else if (h < 2.0f)
                g = GAIT_WALK;
        }
    };
    if (HasPassed(m_nStateTimer)) {
        turnTo(m_vecSeekPoint.x, m_vecSeekPoint.y);
    } else if (m_vecDetourPoint.x != 0.0f && m_vecDetourPoint.y != 0.0f) {
        turnTo(m_vecDetourPoint.x, m_vecDetourPoint.y);
        if (g == GAIT_WALK && TestPedFlag(PEDFLAG_B5))
            g = GAIT_RUN;
        const float ex = m_vecDetourPoint.x - at.x;
        const float ey = m_vecDetourPoint.y - at.y;
        if (ex * ex + ey * ey < kDetourReached * kDetourReached) {
            m_nStateTimer = 0;
            m_vecDetourPoint = CVector2D();
        }
    }

    // 7. A fleeing ped only ever speeds up.
    if (m_nPedState == PED_FLEE_POS || m_nPedState == PED_FLEE_ENTITY) {
        if (g > m_nGait)
            m_nGait = g;
    } else if (m_nObjective != OBJ_GO_TO_PED && m_nAmbientAction == 0) {
        m_nGait = g;
    }
    SetMoveAnim();
    return false;
}

// ---- the flee step ------------------------------------------------------------------------------------

void CPed::EndFlee()
{
    const bool fromEntity = m_nPedState == PED_FLEE_ENTITY;
    ReturnToStoredState();
    // Going idle leaves a ped fleeing an entity in its state, which with no end time left would
    // flee for ever: the flee is over, so it stands idle.
    if (fromEntity && m_nPedState == PED_FLEE_ENTITY) {
        m_nPedState = PED_IDLE;
        m_nGait = GAIT_STILL;
    }
    ClearPedFlag(PEDFLAG_D5);
    m_nChatTime = 0;
    m_nFleeEndTime = 0;
}

void CPed::Flee()
{
    const CVector2D from = gFleeTarget;
    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector& at = matrix.GetPosition();

    // 1. The end of fleeing, put off while the entity fled from is still near.
    if (m_nFleeEndTime != 0 && HasPassed(m_nFleeEndTime)) {
        const float fx = at.x - from.x;
        const float fy = at.y - from.y;
        if (m_nPedState == PED_FLEE_ENTITY && fx * fx + fy * fy < kFleeExtendDistanceSqr) {
            m_nFleeEndTime = now + kFleeExtension;
        } else {
            const eGait gait = m_nGait;
            EndFlee();
            if (m_nObjective == OBJ_FLEE_PED || m_nObjective == OBJ_FLEE_PED_ALWAYS)
                RestorePreviousObjective();
            if ((m_nPedState == PED_IDLE || m_nPedState == PED_WANDER_PATH) && (GetRandomNumber() & 1) == 0)
                SetAmbientAction(gait == GAIT_RUN || gait == GAIT_SPRINT ? kAmbientCatchBreath : kAmbientLookLeftAndRight);
            return;
        }
    }

    // 2. Along the footpaths, node by node, away from the point.
    if (TestPedFlag(PEDFLAG_D5) && HasPassed(m_nStateTimer) && HasPassed(m_nObstacleTime)) {
        bool known = false;
        int32_t d = 0;
        if (m_pNextPathNode && HasPassed(m_nChatTime)) {
            d = CompassIndex(at.x - from.x, at.y - from.y);
            known = true;
            int32_t wander = m_nWanderDirection;
            if (wander < d)
                wander += 8;
            const int32_t towards = wander - d;
            if (towards >= 3 && towards <= 5) {
                // The node lies towards the danger.
                m_pPreviousPathNode = m_pNextPathNode;
                m_pNextPathNode = nullptr;
            }
        }
        if (m_pNextPathNode) {
            m_vecSeekPoint = m_pNextPathNode->position;
            const eGait gait = m_nGait;
            if (gait == GAIT_RUN)
                SetPedFlag(PEDFLAG_B5);
            if (Seek()) {
                m_pPreviousPathNode = m_pNextPathNode;
                m_pNextPathNode = nullptr;
            }
            ClearPedFlag(PEDFLAG_B5);
            m_nGait = gait;
            return;
        }
        if (!known)
            d = CompassIndex(at.x - from.x, at.y - from.y);
        uint8_t found = 0;
        CPathNode* next = nullptr;
        CPathGraph::FindNextWanderNode(GRAPH_PED, at.x, at.y, at.z, &m_pPreviousPathNode, &next,
                                       static_cast<uint8_t>(d), &found);
        if (found > d)
            d += 8;
        if (next && next != m_pPreviousPathNode && d - found != 4) {
            m_pNextPathNode = next;
            m_nWanderDirection = static_cast<int8_t>(found);
            m_nChatTime = now + kFleeNodeHold;
            return;
        }
        // No footpath leads away: the ped runs straight away from here on.
        ClearPedFlag(PEDFLAG_D5);
        m_nGait = GAIT_RUN;
    }

    // 3. Straight away from the point.
    if ((m_nPedState == PED_FLEE_ENTITY || m_nPedState == PED_ON_FIRE) && HasPassed(m_nStateTimer))
        m_fWantedHeading = HeadingAwayFrom(*this, from.x, from.y);

    // 4. Away from a drop ahead: no ground below the point 4.0 ahead, or ground more than a step
    // above or below the ground the ped stands on.
    if (now & 32) {
        const CVector ahead = at + matrix.GetForward() * kLedgeAhead;
        CCollisionPoint hit;
        CEntity* ground = nullptr;
        const bool found = CWorld::CastDown(ahead, ahead.z - kLedgeDepth, hit, ground, true, false, false, false, true,
                                            false, nullptr);
        if (!found || std::fabs(hit.point.z - (ahead.z - kStandingHeight)) > kLedgeStep) {
            m_fWantedHeading += kLedgeTurn;
            m_nStateTimer = now + kLedgeHold;
        }
    }

    // 5. Along an obstacle run into: the heading goes from between the way away from it and the
    // contact's normal, over the normal alone, back to the wanted heading as the time runs out.
    if (m_nObstacleTime > now && m_pObstacleEntity) {
        const float f = static_cast<float>(m_nObstacleTime - now) * kObstacleBlendRate;
        const CVector& obstacle = m_pObstacleEntity->matrix.GetPosition();
        const float away = WrapAngleRadians(AngleBetweenPointsRad(at.x, at.y, obstacle.x, obstacle.y));
        const float normal = WithinHalfTurnOf(
            WrapAngleRadians(AngleBetweenPointsRad(maxImpulseNormal.x, maxImpulseNormal.y, 0.0f, 0.0f)), away);
        if (f <= 1.0f) {
            const float middle = WithinHalfTurnOf((away + normal) * 0.5f, m_fWantedHeading);
            m_fWantedHeading = f * middle + (1.0f - f) * m_fWantedHeading;
        } else if (f <= 1.5f) {
            const float g = (f - 1.0f) * 2.0f;
            m_fWantedHeading = g * normal + (1.0f - g) * away;
        } else {
            m_fWantedHeading = normal;
        }
        m_fHeading = WrapAngleRadians(m_fHeading);
        m_fWantedHeading = WithinHalfTurnOf(m_fWantedHeading, m_fHeading);
    }
}
