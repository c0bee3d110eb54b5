// Wandering along the footpath graph (state 5): the start of a wander walk and the choice of the
// next node at every node reached, with the random turns, the stops at crossings and the turn at a
// dead end; the short grid path of the player (state 11); roaming inside a rectangle (state 4);
// and the sidestep of a walking ped for the ped in its way.
#include "peds/Ped.h"

#include <cmath>

#include "core/Debug.h"
#include "core/General.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "core/Timer.h"
#include "core/Vector2D.h"
#include "gameplay/PayPhones.h"
#include "peds/PedPath.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "vehicles/PathGraph.h"
#include "world/World.h"

namespace {

constexpr int32_t kDirections = 8;
// The ambient actions a wander walk starts: waiting for the lights, stopping to look before a
// crossing, scratching the head before turning back.
constexpr int32_t kAmbientWaitForLights = 1;
constexpr int32_t kAmbientStopAndLook = 2;
constexpr int32_t kAmbientTurnBack = 8;
constexpr int16_t kCommentTurnBack = 130;
// The next node is sought this far above the node, where a standing ped's position is.
constexpr float kNodeSeekHeight = 1.0f;
// The wander query starts at the node it is given only while the ped is this near (squared).
constexpr float kQueryNodeReachSqr = 7.0f;
constexpr int16_t kGridPathPoints = 7;  // asked of the grid search for the player's walk
constexpr float kPathWalkMinDistance = 2.0f;
constexpr float kRoamSeekRadius = 2.5f;
constexpr uint8_t kAttractorPayPhone = 1;
constexpr float kNudgeScanRadius = 10.0f;
constexpr int16_t kNudgeScanMaximum = 16;
constexpr float kNudge = 0.392699f;      // pi / 8
constexpr float kSidestepTurn = 0.785398f;  // pi / 4
constexpr float kSidestepAhead = 1.25f;

bool HasPassed(uint32_t time)
{
    return CTimer::timeInMilliseconds > time;
}

// A direction as scripts and saves may give it, brought into 0..7.
int32_t NormalDirection(int32_t direction)
{
    return ((direction % kDirections) + kDirections) % kDirections;
}

float GroundDistanceSqr(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- per-ped pseudo-random values -------------------------------------------------------------------

int32_t CPed::FrameRandom(int32_t range) const
{
    return static_cast<int32_t>((CTimer::frameCounter * 3u + randomSeed) % static_cast<uint32_t>(range));
}

// ---- the wander query -------------------------------------------------------------------------------

CPathNode* CPed::FindWanderNode(int32_t direction, uint8_t& found)
{
    const CVector& at = matrix.GetPosition();
    CPathNode* next = nullptr;
    found = 0;
    CPathGraph::FindNextWanderNode(GRAPH_PED, at.x, at.y, at.z, &m_pPreviousPathNode, &next,
                                   static_cast<uint8_t>(NormalDirection(direction)), &found);
    // Boxed in, the query gives back the node it started from: the node the ped stands at, when it
    // was near enough to start there. That is no way on.
    if (next && next == m_pPreviousPathNode && (next->position - at).MagnitudeSqr() <= kQueryNodeReachSqr)
        return nullptr;
    return next;
}

// ---- wandering --------------------------------------------------------------------------------------

bool CPed::StartWanderPath(int32_t direction)
{
    const int32_t d = NormalDirection(direction);
    if (!IsInControl()) {
        // The logic step starts the walk once the ped is back in control.
        m_nWanderDirection = static_cast<int8_t>(d);
        SetPedFlag(PEDFLAG_G3);
        return false;
    }
    if (TestPedFlag(PEDFLAG_E0)) {
        GoIdle();
        return false;
    }
    m_nWanderDirection = static_cast<int8_t>(d);
    // From direction 0 the search gives up before a random direction 1..6; from any other it tries
    // all eight.
    const int32_t stop = d == 0 ? 1 + GetRandomNumber() * 6 / 32768 : d;
    uint8_t found = 0;
    CPathNode* next = FindWanderNode(m_nWanderDirection, found);
    while (!next) {
        m_nWanderDirection = static_cast<int8_t>((m_nWanderDirection + 1) % kDirections);
        if (m_nWanderDirection == stop) {
            ClearAll();
            GoIdle();
            return false;
        }
        next = FindWanderNode(m_nWanderDirection, found);
    }
    m_pNextPathNode = next;
    m_nWanderDirection = static_cast<int8_t>(found);
    m_nPedState = PED_WANDER_PATH;
    m_nGait = GAIT_WALK;
    ClearPedFlag(PEDFLAG_B5);
    return true;
}

void CPed::SetWanderPath()
{
    // 1.
    if (!m_pNextPathNode) {
        DebugOutput("THIS SHOULDN@T HAPPEN TOO OFTEN\n");
        GoIdle();
        return;
    }
    // 2, 3. On to the next node.
    if (m_nAmbientAction == 0 && (m_nGait == GAIT_STILL || m_nGait == GAIT_NONE))
        m_nGait = GAIT_WALK;
    m_vecSeekPoint = m_pNextPathNode->position + CVector(0.0f, 0.0f, kNodeSeekHeight);
    if (!Seek())
        return;

    // 4. Arrived: now and then a turn to the left or the right.
    const int32_t direction = NormalDirection(m_nWanderDirection);
    const int32_t back = (direction + 4) % kDirections;
    const int32_t r = FrameRandom(100);
    int32_t wanted = direction;
    if (r > 90)
        wanted = (direction + kDirections - 2) % kDirections;
    else if (r > 80)
        wanted = (direction + 2) % kDirections;
    m_nWanderDirection = static_cast<int8_t>(wanted);

    // 5. The next node, the way back only when there is no other.
    CPathNode* const left = m_pPreviousPathNode;
    m_pPreviousPathNode = m_pNextPathNode;
    uint8_t found = 0;
    CPathNode* next = nullptr;
    CPathNode* fallback = nullptr;
    for (int32_t attempt = 0; attempt < kDirections; attempt++) {
        if (attempt > 0)
            m_nWanderDirection = static_cast<int8_t>((m_nWanderDirection + 1) % kDirections);
        next = FindWanderNode(m_nWanderDirection, found);
        if (next && found == back) {
            fallback = next;
            next = nullptr;
        }
        if (next)
            break;
    }
    if (!next) {
        if (!fallback) {
            ClearAll();
            GoIdle();
            ReportError("Can't find valid path node, SetWanderPath, Ped");
            return;
        }
        next = fallback;
        found = static_cast<uint8_t>(back);
    }

    // 6, 7. The new direction, and what the ped does at the node.
    m_nWanderDirection = static_cast<int8_t>(found);
    m_pNextPathNode = next;
    if (m_pPreviousPathNode == m_pNextPathNode) {
        m_pNextPathNode = left;
        SetAmbientAction(kAmbientTurnBack);
        SpeakComment(kCommentTurnBack);
    } else if (CPathGraph::TestLinkBit1(m_pPreviousPathNode, m_pNextPathNode)) {
        SetAmbientAction(kAmbientWaitForLights);
    } else if (CPathGraph::TestLinkBit0(m_pPreviousPathNode, m_pNextPathNode)) {
        SetAmbientAction(kAmbientStopAndLook);
    } else if (m_pNextPathNode == left) {
        SetAmbientAction(kAmbientTurnBack);
        SpeakComment(kCommentTurnBack);
    }
}

// ---- the player's grid path ----------------------------------------------------------------------------

bool CPed::HasGridPathPoints() const
{
    return m_nPathPointIndex <= m_nPathPointCount && m_nPathPointCount != 0;
}

bool CPed::StartPathWalk(const CVector& point)
{
    if (!IsPlayer() || m_nPedState == PED_FOLLOW_GRID_PATH)
        return false;
    const CVector& at = matrix.GetPosition();
    if ((point - at).Magnitude() <= kPathWalkMinDistance)
        return false;
    CVector points[kGridPathPoints];
    int16_t count = 0;
    CPedPath::FindPath(false, at, point, points, &count, kGridPathPoints);
    if (count <= 0)
        return false;
    if (count > kGridPathPoints)
        count = kGridPathPoints;
    for (int16_t i = 0; i < count; i++)
        m_aPathPoints[i] = CVector2D(points[i].x, points[i].y);
    m_nPathPointIndex = 0;
    m_nPathPointCount = count;
    StorePreviousState();
    m_nPedState = PED_FOLLOW_GRID_PATH;
    m_nGait = GAIT_WALK;
    return true;
}

void CPed::StepPathWalk()
{
    // The points filled are the first m_nPathPointCount, at most the array; an index at or past them
    // (a saved one among them) ends the walk.
    const int16_t filled = m_nPathPointCount < kPathPoints ? m_nPathPointCount : int16_t(kPathPoints);
    if (m_nPathPointIndex < 0 || m_nPathPointIndex >= filled) {
        ReturnToStoredState();
        return;
    }
    const CVector2D& target = m_aPathPoints[m_nPathPointIndex];
    m_vecSeekPoint = CVector(target.x, target.y, matrix.GetPosition().z);
    if (!Seek())
        return;
    // The seek step has moved the index on once already on arrival.
    m_nPathPointIndex++;
    if (m_nPathPointIndex >= m_nPathPointCount)
        ReturnToStoredState();
}

// ---- roaming --------------------------------------------------------------------------------------------

void CPed::StepRoam()
{
    if (!Seek())
        return;
    StepIdle();
    // A ped given no rectangle keeps the point it has.
    if (FrameRandom(1000) > 997 && m_pRoamArea) {
        CVector2D point;
        RandomPointInRect(*m_pRoamArea, point);
        SetSeekPosition(CVector(point.x, point.y, matrix.GetPosition().z), kRoamSeekRadius);
    }
}

void CPed::NudgeAwayFromObstacles()
{
    if (!HasPassed(m_nStateTimer))
        return;
    CVector centre;
    GetSphereCentre(centre);
    CEntity* near[kNudgeScanMaximum];
    int16_t count = 0;
    CWorld::GatherNear(centre, kNudgeScanRadius, true, count, kNudgeScanMaximum, near, false, true, false, true, false);
    for (int16_t i = 0; i < count; i++) {
        CEntity* entity = near[i];
        if (m_nAttractorKind == kAttractorPayPhone && CPayPhones::IsPhoneAtPosition(entity->matrix.GetPosition()))
            break;
        float radius = entity->GetSphereRadius();
        if (radius > 4.5f || radius < 1.0f)
            radius = 1.0f;
        CVector other;
        entity->GetSphereCentre(other);
        const float reach = 1.0f + radius;
        if (GroundDistanceSqr(centre, other) < reach * reach)
            m_fWantedHeading += kNudge;
    }
}

// ---- stepping aside ---------------------------------------------------------------------------------------

void CPed::SidestepPedAhead()
{
    // 1. A ped whose temper wins over its fear keeps its way.
    const CPedStats& stats = m_pStats ? *m_pStats : *CPedStats::GetPedStats(CPedStats::kNoPedStats);
    if (stats.temper > stats.fear && stats.temper > 50)
        return;
    // 2.
    if (!HasPassed(m_nStateTimer) || m_nGait == GAIT_NONE || m_nGait == GAIT_STILL)
        return;
    CPed* other = m_apNearbyPeds[0];
    if (!other || other->m_nPedState == PED_DEAD || other == m_pSeekEntity || other == m_pObjectiveEntity)
        return;
    if (!(CPedType::GetPedType(other->m_nPedType).flag & CPedType::GetPedType(m_nPedType).avoidMask))
        return;
    // 3.
    const CVector& at = matrix.GetPosition();
    const CVector ahead(at.x - std::sin(m_fHeading) * kSidestepAhead, at.y + std::cos(m_fHeading) * kSidestepAhead,
                        at.z);
    if (!(GroundDistanceSqr(other->matrix.GetPosition(), ahead) < 1.0f) || !CanSeePed(other))
        return;
    m_nStateTimer = CTimer::timeInMilliseconds + 500 + static_cast<uint32_t>(FrameRandom(1000) / 5);
    m_fWantedHeading += kSidestepTurn;
    if (!TestPedFlag(PEDFLAG_A4)) {
        SetLookAtEntity(other, false);
        HoldGazeFor(500 + static_cast<uint32_t>(GetRandomNumber() * 300 / 32768));
    }
}
