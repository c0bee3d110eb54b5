// Walking around what a ped bumps into: the obstacle is taken as its collision box grown by a
// margin, and the ped steers to the corner of that box on the side it should pass, for a time that
// grows with the distance to the corner. Before a vehicle it looks at the four corners for other
// things in the way and keeps its choice of side for a while, so that it does not dither.
#include "peds/Ped.h"

#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Matrix.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PedDoorCodes.h"
#include "peds/PlayerPed.h"
#include "vehicles/Vehicle.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;

constexpr float kBoxMargin = 0.35f;
constexpr float kProbeShare = 0.1f;  // of the box's length
constexpr float kProbeMinRadius = 0.5f;
constexpr float kProbeInset = 0.7f;  // of the radius, inside the grown corner
constexpr float kProbeRise = 0.6f;   // above the box centre
constexpr float kPoleProbeRadius = 0.4f;
constexpr float kPoleStandingUpZ = 0.57f;
constexpr float kPoleCentreInset = 0.25f;
constexpr float kFallenPoleScale = 1.2f;

constexpr uint32_t kBoothFleeTime = 5000;
constexpr uint32_t kChoiceHold = 512;
constexpr float kTimerPerUnit = 280.0f;
constexpr float kTimerMinDistance = 0.5f;
constexpr float kTimerMaxDistance = 8.0f;
constexpr float kTimerMaxDistancePole = 0.75f;

// What a corner probe touched.
enum : int32_t
{
    PROBE_FREE = 0,
    PROBE_BUILDING = 1,
    PROBE_VEHICLE = 2,
    PROBE_OTHER = 3,
};

// The probes by corner: front-left, front-right, rear-right, rear-left.
enum : int32_t
{
    CORNER_A,
    CORNER_B,
    CORNER_C,
    CORNER_D,
};

bool IsPole(int32_t model)
{
    return model >= 0 &&
           (model == CWellKnownModels::Get(WKM_TRAFFICLIGHT1) || model == CWellKnownModels::Get(WKM_LAMPPOST1) ||
            model == CWellKnownModels::Get(WKM_LAMPPOST2));
}

int32_t ProbeKind(const CVector& at, float radius, CEntity* obstacle)
{
    // Peds are left out: the ped walking round would find itself at the corner it stands by.
    const CEntity* hit =
        CWorld::FirstEntityTouchingSphere(at.x, at.y, at.z, radius, obstacle, true, true, false, true, false, false);
    if (!hit)
        return PROBE_FREE;
    if (hit->type == ENTITY_TYPE_BUILDING)
        return PROBE_BUILDING;
    return hit->type == ENTITY_TYPE_VEHICLE ? PROBE_VEHICLE : PROBE_OTHER;
}

// The corner (1..4) chosen for the face the ped stands at (0 none), by the probes and the side the
// ped wants to pass.
struct CornerRules
{
    const int32_t* kinds;
    bool Free(int32_t corner) const { return kinds[corner] == PROBE_FREE; }
    bool Building(int32_t corner) const { return kinds[corner] == PROBE_BUILDING; }
    // Blocked by a building, or by anything while the two others are free.
    bool Closed(int32_t corner, int32_t free1, int32_t free2) const
    {
        return Building(corner) || (!Free(corner) && Free(free1) && Free(free2));
    }
};

}  // namespace

void CPed::WalkAroundObstacle(CEntity* obstacle)
{
    // 1. Standing peds go nowhere.
    if (!obstacle || m_nGait == GAIT_NONE || m_nGait == GAIT_STILL)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    const int32_t model = obstacle->modelIndex;

    // 2. A phone booth is not walked round: the ped runs from it.
    if (m_nCreator != PED_CREATOR_MISSION && model >= 0 && model == CWellKnownModels::Get(WKM_PHONEBOOTH1)) {
        const bool wasRunning = m_nGait == GAIT_RUN || m_nGait == GAIT_SPRINT;
        SetFleeFromEntity(obstacle, kBoothFleeTime);
        if (m_nPedState == PED_FLEE_ENTITY && m_pFleeEntity == obstacle)
            m_nGait = wasRunning ? GAIT_RUN : GAIT_WALK;
        SetPedFlag(PEDFLAG_D5);
        m_pNextPathNode = nullptr;
        return;
    }

    // An obstacle without a collision model has no box to walk round.
    const CModelInfo* info = obstacle->GetModelInfo();
    const CColModel* col = info ? info->colModel : nullptr;
    if (!col)
        return;

    // 3. The grown box, in the obstacle's frame.
    CVector boxMin = col->boundingBox.min;
    CVector boxMax = col->boundingBox.max;
    CMatrix frame;
    frame.CopyOnlyMatrix(obstacle->matrix);
    bool overturned = frame.GetUp().z < 0.0f;
    float r = (boxMax.y - boxMin.y) * kProbeShare;
    bool standingPole = false;

    // 4. Poles: a standing one is a short box at its right side; a fallen one a square laid the
    // way it fell.
    if (IsPole(model)) {
        r = kPoleProbeRadius;
        overturned = false;
        if (frame.GetUp().z > kPoleStandingUpZ) {
            standingPole = true;
        } else {
            const CVector up = frame.GetUp();
            const float side = kFallenPoleScale * std::max(boxMax.x - boxMin.x, boxMax.y - boxMin.y);
            const CVector at = frame.GetPosition();
            frame.SetRotateZ(std::atan2(-up.x, up.y));
            frame.GetPosition() = at;
            boxMin = CVector(-side, -side, boxMin.z);
            boxMax = CVector(side, side, boxMax.z);
        }
    }
    const float x0 = boxMin.x - kBoxMargin;
    const float x1 = boxMax.x + kBoxMargin;
    const float y0 = boxMin.y - kBoxMargin;
    const float y1 = boxMax.y + kBoxMargin;
    if (!IsPole(model))
        r = std::min({std::max(r, kProbeMinRadius), 0.5f * (boxMax.z - boxMin.z), 0.5f * (x1 - x0)});
    CVector localCentre = (boxMin + boxMax) * 0.5f;
    if (standingPole)
        localCentre.x = x1 - kPoleCentreInset;
    const CVector centre = frame * localCentre;
    const float h = std::atan2(-frame.GetForward().x, frame.GetForward().y);

    // 5. Where the ped stands against the box, and the side it already wants to pass.
    const CVector& at = matrix.GetPosition();
    const float dir = AngleBetweenPointsRad(centre.x, centre.y, at.x, at.y);
    const float a = WrapAngleRadians(h - dir);
    const float d = std::atan2(x1 - x0, y1 - y0);
    const float s = WrapAngleRadians(m_fWantedHeading - dir);

    // 6. How long the detour is held per unit of distance.
    float f = 0.0f;
    if (!IsPlayer()) {
        if (m_nGait == GAIT_WALK)
            f = 2.0f;
        else if (m_nGait == GAIT_RUN || m_nGait == GAIT_SPRINT)
            f = 0.5f;
    } else if (const auto* player = dynamic_cast<const CPlayerPed*>(this)) {
        f = player->m_fMoveMagnitude > 0.0f ? 2.0f / player->m_fMoveMagnitude : 0.0f;
    }

    // 7. The vehicle the ped goes to get into: it heads for its door. A door code that is no side
    // door leaves the ped with the rules of a ped without a door.
    const bool isVehicle = obstacle->type == ENTITY_TYPE_VEHICLE;
    const int16_t door = m_nVehicleDoor;
    const bool sideDoor = door == peddoors::kDoorFrontLeft || door == peddoors::kDoorRearLeft ||
                          door == peddoors::kDoorFrontRight || door == peddoors::kDoorRearRight;
    const bool target = isVehicle && sideDoor && obstacle == m_pSeekEntity &&
                        (m_nObjective == OBJ_ENTER_VEHICLE_AS_PASSENGER ||
                         m_nObjective == OBJ_ENTER_VEHICLE_AS_DRIVER || m_nObjective == OBJ_SOLICIT);
    const bool vanFlag = target && static_cast<const CVehicle*>(obstacle)->m_bHandlingFlag20;
    if (target && IsPlayer())
        f = 0.0f;
    const bool leftDoor = target && peddoors::LeftDoor(door);
    const bool rightDoor = target && !peddoors::LeftDoor(door);
    const bool vanRearDoor = vanFlag && peddoors::RearDoor(door);

    // 8. The corner, chosen afresh for another obstacle or once the last choice has run out.
    int32_t kinds[4] = {PROBE_FREE, PROBE_FREE, PROBE_FREE, PROBE_FREE};
    const CornerRules rules{kinds};
    if (now > m_nObstacleTime || m_pObstacleEntity != obstacle) {
        int16_t corner = 0;
        if (isVehicle && !overturned) {
            const float inset = kProbeInset * r;
            const CVector probes[4] = {
                CVector(x0 + inset, y1 - inset, localCentre.z), CVector(x1 - inset, y1 - inset, localCentre.z),
                CVector(x1 - inset, y0 + inset, localCentre.z), CVector(x0 + inset, y0 + inset, localCentre.z)};
            for (int32_t i = 0; i < 4; i++) {
                CVector probe = frame * probes[i];
                probe.z = centre.z + kProbeRise;
                kinds[i] = ProbeKind(probe, r, obstacle);
            }
            if (kinds[0] != PROBE_FREE && kinds[1] != PROBE_FREE && kinds[2] != PROBE_FREE && kinds[3] != PROBE_FREE)
                std::fill(std::begin(kinds), std::end(kinds), PROBE_FREE);

            if (std::fabs(a) < d) {
                // The rear face.
                if (leftDoor || s > 0.0f)
                    corner = rules.Closed(CORNER_D, CORNER_B, CORNER_C) ? 2 : 0;
                else
                    corner = rules.Closed(CORNER_C, CORNER_A, CORNER_D) ? 1 : 0;
            } else if (std::fabs(a) > kPi - d) {
                // The front face.
                if (!leftDoor && s >= 0.0f)
                    corner = rules.Closed(CORNER_B, CORNER_A, CORNER_D) ? 4 : 0;
                else
                    corner = rules.Closed(CORNER_A, CORNER_B, CORNER_C) ? 3 : 0;
            } else if (a > 0.0f) {
                // The left side.
                if (leftDoor)
                    corner = 0;
                else if (s <= 0.0f)
                    corner = rules.Closed(CORNER_D, CORNER_A, CORNER_B) || rules.Closed(CORNER_C, CORNER_A, CORNER_B)
                                 ? 2
                                 : 0;
                else
                    corner = rules.Closed(CORNER_A, CORNER_C, CORNER_D) || rules.Closed(CORNER_B, CORNER_C, CORNER_D)
                                 ? 3
                                 : 0;
            } else {
                // The right side.
                if (rightDoor)
                    corner = 0;
                else if (s < 0.0f)
                    corner = rules.Closed(CORNER_B, CORNER_C, CORNER_D) || rules.Closed(CORNER_A, CORNER_C, CORNER_D)
                                 ? 4
                                 : 0;
                else
                    corner = rules.Closed(CORNER_C, CORNER_A, CORNER_B) || rules.Closed(CORNER_D, CORNER_A, CORNER_B)
                                 ? 1
                                 : 0;
            }
        }
        m_nDetourCorner = corner;
        Watch(m_pObstacleEntity, obstacle);
        m_nObstacleTime = now + kChoiceHold + static_cast<uint32_t>(GetRandomNumber() & 255);
    }

    // 9. The corner to walk to, by the face, the door and the corner chosen.
    const int16_t corner = m_nDetourCorner;
    float wanted = 0.0f;
    CVector point;
    if (std::fabs(a) < d) {
        if (target) {
            if (vanRearDoor)
                return;
            if (leftDoor || (!rules.Free(CORNER_C) && rules.Free(CORNER_D))) {
                wanted = h + kHalfPi;
                point = CVector(x0, y0, 0.0f);
            } else {
                wanted = h - kHalfPi;
                point = CVector(x1, y0, 0.0f);
            }
        } else if (corner == 1 || corner == 4 || (corner == 0 && s > 0.0f)) {
            wanted = h + kHalfPi;
            point = CVector(x0, y0, 0.0f);
        } else {
            wanted = h - kHalfPi;
            point = CVector(x1, y0, 0.0f);
        }
    } else if (std::fabs(a) > kPi - d) {
        if (target && !vanRearDoor) {
            if (leftDoor || (!rules.Free(CORNER_B) && rules.Free(CORNER_A))) {
                wanted = h + kHalfPi;
                point = CVector(x0, y1, 0.0f);
            } else {
                wanted = h - kHalfPi;
                point = CVector(x1, y1, 0.0f);
            }
        } else if (corner == 1 || corner == 4 || (corner == 0 && s <= 0.0f)) {
            wanted = h + kHalfPi;
            point = CVector(x0, y1, 0.0f);
        } else {
            wanted = h - kHalfPi;
            point = CVector(x1, y1, 0.0f);
        }
    } else if (a > 0.0f) {
        if (vanRearDoor) {
            wanted = h + kPi;
            point = CVector(x0, y0, 0.0f);
        } else if (target && (door == peddoors::kDoorFrontLeft || door == peddoors::kDoorRearLeft)) {
            return;  // at the door's own side
        } else if (corner == 1 || corner == 2 || (corner == 0 && s > 0.0f)) {
            wanted = h;
            point = CVector(x0, y1, 0.0f);
        } else {
            wanted = h + kPi;
            point = CVector(x0, y0, 0.0f);
        }
    } else {
        if (vanRearDoor) {
            wanted = h + kPi;
            point = CVector(x1, y0, 0.0f);
        } else if (target && (door == peddoors::kDoorFrontRight || door == peddoors::kDoorRearRight)) {
            return;  // at the door's own side
        } else if (corner == 3 || corner == 4 || (corner == 0 && s > 0.0f)) {
            wanted = h + kPi;
            point = CVector(x1, y0, 0.0f);
        } else {
            wanted = h;
            point = CVector(x1, y1, 0.0f);
        }
    }

    // 10. Into the world; a ped that already faces the corner while stuck against a wall turns
    // the way of the face instead.
    if (overturned)
        point.x = -point.x;
    const CVector world = frame * point;
    m_vecDetourPoint = CVector2D(world.x, world.y);
    wanted = WrapAngleRadians(wanted);
    m_fWantedHeading = WrapAngleRadians(AngleBetweenPointsRad(world.x, world.y, at.x, at.y));
    if (m_fWantedHeading == m_fHeading && TestPedFlag(PEDFLAG_B6))
        m_fWantedHeading = wanted == m_fHeading ? WrapAngleRadians(h + kPi) : wanted;

    // 11. The detour lasts by the distance and the gait.
    const float dx = world.x - at.x;
    const float dy = world.y - at.y;
    const float distance = std::clamp(std::sqrt(dx * dx + dy * dy), kTimerMinDistance,
                                      standingPole ? kTimerMaxDistancePole : kTimerMaxDistance);
    m_nStateTimer = now + static_cast<uint32_t>(kTimerPerUnit * distance * f);
}
