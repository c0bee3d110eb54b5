// CVehicleAI's look at what lies around a car, in the world's sectors under a box about it: the
// speed a careful driver keeps for the cars and peds ahead, the peds' reactions to a car coming at
// them, and the heading an aggressive driver bends round cars, peds and street furniture.
#include <algorithm>
#include <cmath>

#include "core/General.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/WeaponInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "vehicles/VehicleAIGeometry.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSpeedScanReach = 11.0f;
constexpr float kCarHeightRange = 5.0f;
constexpr float kPedHeightRange = 4.0f;
constexpr float kSteerHeightRange = 4.0f;        // vehicles and peds round which a car steers
constexpr float kObjectHeightRange = 8.0f;
constexpr float kLeastObstacleDistance = 0.1f;   // nothing counts nearer, so no half width is infinite
constexpr int32_t kToyCarModel = 131;
constexpr float kBikeWidthFactor = 1.6f;
constexpr uint32_t kPedWaitTime = 3000;
constexpr uint32_t kStuckTime = 15000;
constexpr uint32_t kFleeTime = 2000;
constexpr uint32_t kNearMissGaze = 1500;

// The box of a scan: min x, min y, max x, max y.
struct CScanBox
{
    float box[4];

    CScanBox(const CVector& centre, float reach)
        : box{centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach}
    {}
};

bool InBox(const float box[4], float x, float y)
{
    return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// visit(sector) for every sector the box touches, row by row.
template <class Visit> void ForEachSector(const float box[4], Visit visit)
{
    const int32_t x0 = CWorld::GetSectorX(box[0]);
    const int32_t x1 = CWorld::GetSectorX(box[2]);
    const int32_t y0 = CWorld::GetSectorY(box[1]);
    const int32_t y1 = CWorld::GetSectorY(box[3]);
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++)
            visit(*CWorld::GetSector(x, y));
    }
}

// An entity of the list not handled yet by this scan (it is marked now) that collides.
template <class Handle> void ForEachNewCollider(const CPtrNodeList& list, Handle handle)
{
    const uint16_t mark = CWorld::sScanMark;
    for (CPtrNode* node = list.first; node; node = node->next) {
        CEntity* entity = node->entity;
        if (entity->visitMark == mark)
            continue;
        entity->visitMark = mark;
        if (entity->flags.usesCollision)
            handle(entity);
    }
}

// The player holds a weapon worth a gesture at a car: unarmed, a bat, a pistol or an Uzi.
bool HoldsGestureWeapon(const CPed& ped)
{
    const int32_t type = ped.m_aWeapons[ped.m_nCurrentWeaponSlot].type;
    return type >= WEAPONTYPE_UNARMED && type <= WEAPONTYPE_UZI;
}

// The player watches a car that passes close: the temper rises, the look holds for 1500 ms, and a
// light weapon in the hand makes the gesture. Only while the player looks at nothing else.
void WatchNearMiss(CPed* ped, CVehicle* vehicle)
{
    auto* player = dynamic_cast<CPlayerPed*>(ped);
    if (!player || !player->IsInControl() || player->TestPedFlag(PEDFLAG_A4) ||
        player->m_nLookTimer >= CTimer::timeInMilliseconds)
        return;
    player->StepPersonalityByte(false);
    player->SetLookAtEntity(vehicle, true);
    player->HoldGazeFor(kNearMissGaze);
    if (HoldsGestureWeapon(*player))
        player->SetPedFlag(PEDFLAG_I0);
}

// The ped reacts to the car coming at it: gap is the distance ahead of the car's front, s the
// car's forward speed a step, w and h the sideways distance and the half width of its path.
void ReactToCar(CPed* ped, CVehicle* vehicle, float ahead, float gap, float s, float w, float h, float front)
{
    if (ped->m_nPedState == PED_EVADE_STEP || ped->m_nPedState == PED_DIVE)
        return;
    const float q = 50.0f * s;
    if (gap < q) {
        if (vehicle->modelIndex == kToyCarModel) {
            if (gap < s * 0.5f * 50.0f)
                ped->SetEvasiveStep(vehicle, 0);
        } else if (s > 0.1f && s <= 0.3f) {
            if (w > h - 0.5f)
                ped->SetEvasiveStep(vehicle, 0);
            else
                ped->EvadeEntity(vehicle, 0);
        } else if (s > 0.3f) {
            if (w > h + 0.1f)
                ped->SetEvasiveStep(vehicle, 0);
            else
                ped->EvadeEntity(vehicle, 0);
        }
        return;
    }
    if (vehicle->status == STATUS_PLAYER && ped->m_nPedState != PED_FLEE_ENTITY &&
        ped->m_nCreator == PED_CREATOR_RANDOM) {
        const CVector& at = ped->matrix.position;
        const CVector& from = vehicle->matrix.position;
        const float towards = WrapAngleRadians(AngleBetweenPointsRad(at.x, at.y, from.x, from.y));
        const float facing = WrapAngleRadians(ped->m_fHeading);
        // Walking on ahead of a car coming from behind, or hearing its horn: the ped runs.
        if (std::fabs(WrapAngleRadians(towards - facing)) < kPi / 2.0f || vehicle->m_nHornFrames != 0) {
            ped->SetFleeFromEntity(vehicle, kFleeTime);
            ped->ClearPedFlag(PEDFLAG_D5);
            ped->SetGait(GAIT_RUN);
        }
        return;
    }
    if (ped->IsPlayer() && ahead < front + 3.0f)
        WatchNearMiss(ped, vehicle);
}

// One obstacle of the steering scan at direction o and angular half width u: each candidate
// heading that points into it is turned out past its edge.
void PassObstacle(float o, float u, float& left, float& right)
{
    if (std::fabs(WrapAngleRadians(o - left)) < u)
        left = WrapAngleRadians(o - u);
    if (std::fabs(WrapAngleRadians(o - right)) < u)
        right = WrapAngleRadians(o + u);
}

// The street furniture and trees a car steers round, with the point of each (along the object's
// right and forward axes) that stands in the way.
struct CFurniture
{
    eWellKnownModel model;
    float right, forward;
};
constexpr CFurniture kFurniture[] = {
    {WKM_TRAFFICLIGHT1, 2.957f, 0.147f},
    {WKM_LAMPPOST1, 0.744f, 0.0f},
    {WKM_LAMPPOST2, 0.043f, 0.0f},
    {WKM_LAMPPOST3, 1.143f, 0.145f},
    {WKM_DOUBLESTREETLGHT1, 0.0f, -0.048f},
    {WKM_STREETLAMP1, 0.0f, 0.0f},
    {WKM_STREETLAMP2, 0.0f, 0.0f},
    {WKM_VEG_TREE1, 0.0f, 0.0f},
    {WKM_VEG_TREE3, 0.0f, 0.0f},
    {WKM_VEG_TREEA1, 0.0f, 0.0f},
    {WKM_VEG_TREENEW01, 0.0f, 0.0f},
    {WKM_VEG_TREENEW05, 0.0f, 0.0f},
    {WKM_VEG_TREEB1, 0.0f, 0.0f},
    {WKM_VEG_TREENEW10, 0.0f, 0.0f},
    {WKM_VEG_TREEA3, 0.0f, 0.0f},
    {WKM_VEG_TREENEW09, 0.0f, 0.0f},
    {WKM_VEG_TREENEW08, 0.0f, 0.0f},
    {WKM_VEG_TREENEW03, 0.0f, 0.0f},
    {WKM_VEG_TREENEW16, 0.0f, 0.0f},
    {WKM_VEG_TREENEW17, 0.0f, 0.0f},
    {WKM_VEG_TREENEW06, 0.0f, 0.0f},
};

const CFurniture* FindFurniture(int32_t model)
{
    for (const CFurniture& furniture : kFurniture) {
        const int32_t id = CWellKnownModels::Get(furniture.model);
        if (id >= 0 && id == model)
            return &furniture;
    }
    return nullptr;
}

// What the steering scan needs of the car that steers.
struct CSteerer
{
    CVehicle* car;
    CEntity* ignored;
    const float* box;
    float z;
    float carWidth;  // 2.4 x the car's half width
    float& left;
    float& right;
};

float DistanceAtLeast(float dx, float dy)
{
    return std::max(std::sqrt(dx * dx + dy * dy), kLeastObstacleDistance);
}

void SteerRoundVehicle(CSteerer& s, CVehicle* other)
{
    if (other == s.car || other == s.ignored)
        return;
    CVector centre;
    other->GetSphereCentre(centre);
    if (!InBox(s.box, centre.x, centre.y) || std::fabs(centre.z - s.z) > kSteerHeightRange)
        return;
    const CAutoDriver& driver = s.car->m_autoDriver;
    if (driver.m_nMission == MISSION_PLAYER_SIDESWIPE_DIRECT && other == GetPlayerVehicle())
        return;
    if (driver.m_nMission == MISSION_TARGET_RAM_DIRECT && other == driver.m_pTarget)
        return;
    const CVector& at = s.car->matrix.position;
    const CVector offset = centre - at;
    const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (distance < 1.0f)
        return;
    // Only what the car closes on.
    const float closing = DotProduct(s.car->moveSpeed - other->moveSpeed, offset) * 110.0f - s.car->GetSphereRadius() -
                          other->GetSphereRadius();
    if (closing < distance)
        return;
    const float o = ArcTangentXY(offset.x, offset.y);
    const float p = o - vehicleai::Heading(other);
    const vehicleai::BoxExtent extent = vehicleai::GetBoxExtent(other);
    const float u =
        0.5f * (s.carWidth + 2.0f * (std::fabs(std::sin(p)) * extent.front + std::fabs(std::cos(p)) * extent.halfWidth)) /
        distance;
    PassObstacle(o, u, s.left, s.right);
}

void SteerRoundPed(CSteerer& s, CPed* ped)
{
    if (ped == s.ignored || ped->m_pLastGround == s.car)
        return;
    const CVector& position = ped->matrix.position;
    if (!InBox(s.box, position.x, position.y) || std::fabs(position.z - s.z) > kSteerHeightRange)
        return;
    if (s.car->m_autoDriver.m_nMission == MISSION_PLAYER_SIDESWIPE_DIRECT && ped == GetPlayerPed())
        return;
    const CVector& at = s.car->matrix.position;
    const float dx = position.x - at.x;
    const float dy = position.y - at.y;
    const float u = 0.5f * (s.carWidth + 0.8f) / DistanceAtLeast(dx, dy);
    PassObstacle(ArcTangentXY(dx, dy), u, s.left, s.right);
}

void SteerRoundObject(CSteerer& s, CEntity* object)
{
    if (object == s.ignored || object->matrix.up.z <= 0.9f)
        return;
    const CFurniture* furniture = FindFurniture(object->modelIndex);
    if (!furniture)
        return;
    const CMatrix& m = object->matrix;
    const CVector point = m.position + m.right * furniture->right + m.forward * furniture->forward;
    if (!InBox(s.box, point.x, point.y) || std::fabs(point.z - s.z) > kObjectHeightRange)
        return;
    const CVector& at = s.car->matrix.position;
    const float dx = point.x - at.x;
    const float dy = point.y - at.y;
    const float u = (s.carWidth + 0.3f) / DistanceAtLeast(dx, dy);
    PassObstacle(ArcTangentXY(dx, dy), u, s.left, s.right);
}

}  // namespace

// ---- the speed ahead -------------------------------------------------------------------------------

float CVehicleAI::GetObstacleSpeed(CVehicle* vehicle)
{
    const CAutoDriver& driver = vehicle->m_autoDriver;
    const float cruise = float(driver.m_nCruiseSpeed);
    if (driver.m_nDriveStyle == DRIVESTYLE_AVOID_TRAFFIC || driver.m_nDriveStyle == DRIVESTYLE_PLOUGH_THROUGH)
        return cruise;
    const CScanBox scan(vehicle->matrix.position, kSpeedScanReach);
    CWorld::AdvanceScanMark();
    float limit = cruise;
    ForEachSector(scan.box, [&](CWorldSector& sector) {
        ScanCarsInList(sector.lists[SECTOR_LIST_VEHICLES], vehicle, scan.box, limit, cruise);
        ScanCarsInList(sector.lists[SECTOR_LIST_VEHICLES_OVERLAP], vehicle, scan.box, limit, cruise);
        ScanPedsInList(sector.lists[SECTOR_LIST_PEDS], vehicle, scan.box, limit, cruise);
        ScanPedsInList(sector.lists[SECTOR_LIST_PEDS_OVERLAP], vehicle, scan.box, limit, cruise);
    });
    vehicle->m_bAvoidanceSeen = true;
    if (driver.m_nDriveStyle == DRIVESTYLE_SLOW_FOR_TRAFFIC)
        return (cruise + limit) * 0.5f;
    return limit;
}

void CVehicleAI::WarnPedsAhead(CVehicle* vehicle)
{
    CAutoDriver& driver = vehicle->m_autoDriver;
    const uint8_t slowedForPed = driver.m_nAiFlags & CAutoDriver::kSlowedForPed;
    const float cruise = float(driver.m_nCruiseSpeed);
    const CScanBox scan(vehicle->matrix.position, kSpeedScanReach);
    CWorld::AdvanceScanMark();
    float limit = cruise;
    ForEachSector(scan.box, [&](CWorldSector& sector) {
        ScanPedsInList(sector.lists[SECTOR_LIST_PEDS], vehicle, scan.box, limit, cruise);
        ScanPedsInList(sector.lists[SECTOR_LIST_PEDS_OVERLAP], vehicle, scan.box, limit, cruise);
    });
    driver.m_nAiFlags = uint8_t((driver.m_nAiFlags & ~CAutoDriver::kSlowedForPed) | slowedForPed);
    vehicle->m_bAvoidanceSeen = true;
}

void CVehicleAI::ScanCarsInList(const CPtrNodeList& list, CVehicle* vehicle, const float box[4], float& limit,
                                float cruiseSpeed)
{
    const float z = vehicle->matrix.position.z;
    ForEachNewCollider(list, [&](CEntity* entity) {
        if (entity == vehicle || entity->type != ENTITY_TYPE_VEHICLE)
            return;
        CVector centre;
        entity->GetSphereCentre(centre);
        if (InBox(box, centre.x, centre.y) && std::fabs(centre.z - z) <= kCarHeightRange)
            ReactToCarAhead(static_cast<CVehicle*>(entity), vehicle, limit, cruiseSpeed);
    });
}

void CVehicleAI::ReactToCarAhead(CVehicle* other, CVehicle* vehicle, float& limit, float cruiseSpeed)
{
    // 1. Nothing behind the car.
    const CVector2D f = vehicleai::FlatForward(vehicle);
    const CVector& at = vehicle->matrix.position;
    const CVector& otherAt = other->matrix.position;
    if (DotProduct2D(CVector2D(otherAt.x - at.x, otherAt.y - at.y), f) < 0.0f)
        return;

    // 2, 3. The other's velocity against this car driving at its cruise speed, units a second.
    const CVector2D g = vehicleai::FlatForward(other);
    const CVector2D v = CVector2D(60.0f * other->moveSpeed.x, 60.0f * other->moveSpeed.y) - cruiseSpeed * f;
    const float t = std::min(TimeToOverlap(other, vehicle, v, g, f), TimeToOverlap(vehicle, other, -1.0f * v, f, g));
    if (t < 0.0f || t >= 1.0f)
        return;

    // 4.
    CAutoDriver& driver = vehicle->m_autoDriver;
    driver.m_nAiFlags |= CAutoDriver::kSlowedForCar;
    limit = std::min(limit, std::max(0.0f, (t - 0.2f) * 1.25f) * cruiseSpeed);

    // 5. Two cars stuck nose to nose: the one earlier in the pool drives round the other.
    const uint32_t now = CTimer::timeInMilliseconds;
    const auto* pool = CPools::GetVehiclePool();
    const auto stuck = [now](const CVehicle* car) {
        return int64_t(now) - int64_t(car->m_autoDriver.m_nLastMovedTime) > int64_t(kStuckTime);
    };
    if (t >= 0.5f || !stuck(vehicle) || !stuck(other) || DotProduct2D(g, f) >= -0.5f || other == GetPlayerVehicle() ||
        !pool || !pool->Holds(vehicle) || !pool->Holds(other) || pool->GetIndex(vehicle) >= pool->GetIndex(other))
        return;
    limit = std::max(limit, 0.2f * cruiseSpeed);
    if (vehicle->status == STATUS_SIMPLE) {
        vehicle->status = STATUS_PHYSICS;
        SetCruiseMission(vehicle);
    }
    driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
    driver.m_nTempActionEnd = now + 1000;
}

namespace {

// The window of times in 0..1 in which a point at p moving at u a second lies within lo..hi: all of
// it or none for a point that does not move along the axis.
bool AxisWindow(float p, float u, float lo, float hi, float& start, float& end)
{
    if (u == 0.0f) {
        start = 0.0f;
        end = 1.0f;
        return p >= lo && p <= hi;
    }
    const float t1 = (lo - p) / u;
    const float t2 = (hi - p) / u;
    start = std::max(std::min(t1, t2), 0.0f);
    end = std::min(std::max(t1, t2), 1.0f);
    return start <= end;
}

}  // namespace

float CVehicleAI::TimeToOverlap(const CVehicle* a, const CVehicle* b, const CVector2D& velocity,
                                const CVector2D& directionA, const CVector2D& directionB)
{
    const vehicleai::BoxExtent boxA = vehicleai::GetBoxExtent(a);
    const vehicleai::BoxExtent boxB = vehicleai::GetBoxExtent(b);
    const CVector2D rightA(directionA.y, -directionA.x);
    const CVector2D rightB(directionB.y, -directionB.x);
    const CVector2D origin(a->matrix.position.x - b->matrix.position.x, a->matrix.position.y - b->matrix.position.y);
    const float acrossSpeed = DotProduct2D(velocity, rightB);
    const float alongSpeed = DotProduct2D(velocity, directionB);
    float earliest = 1.0f;
    for (const float side : {-boxA.halfWidth, boxA.halfWidth}) {
        for (const float length : {boxA.back, boxA.front}) {
            const CVector2D corner = origin + side * rightA + length * directionA;
            float acrossStart, acrossEnd, alongStart, alongEnd;
            if (!AxisWindow(DotProduct2D(corner, rightB), acrossSpeed, -boxB.halfWidth, boxB.halfWidth, acrossStart,
                            acrossEnd) ||
                !AxisWindow(DotProduct2D(corner, directionB), alongSpeed, boxB.back, boxB.front, alongStart, alongEnd))
                continue;
            const float start = std::max(acrossStart, alongStart);
            if (start <= std::min(acrossEnd, alongEnd))
                earliest = std::min(earliest, start);
        }
    }
    return earliest;
}

void CVehicleAI::ScanPedsInList(const CPtrNodeList& list, CVehicle* vehicle, const float box[4], float& limit,
                                float cruiseSpeed)
{
    const CVector& at = vehicle->matrix.position;
    const CVector& forward = vehicle->matrix.forward;
    const vehicleai::BoxExtent extent = vehicleai::GetBoxExtent(vehicle);
    CAutoDriver& driver = vehicle->m_autoDriver;
    ForEachNewCollider(list, [&](CEntity* entity) {
        const CVector& position = entity->matrix.position;
        if (!InBox(box, position.x, position.y) || std::fabs(position.z - at.z) > kPedHeightRange)
            return;
        // 1. Ahead of the front, nearer than four times what the car covers in a second.
        const CVector d = position - at;
        const float ahead = DotProduct(d, forward);
        if (ahead <= extent.front)
            return;
        const float gap = ahead - extent.front;
        const float s = DotProduct(vehicle->moveSpeed, forward);
        if (!(gap < 4.0f * 50.0f * s))
            return;
        // 2. In the car's path.
        const float w = std::fabs(DotProduct(d, vehicle->matrix.right));
        const float h = extent.halfWidth * (vehicle->m_nVehicleKind == VEHICLE_KIND_BIKE ? kBikeWidthFactor : 1.0f);
        if (w > h + 0.5f)
            return;
        // 3.
        if (entity->type == ENTITY_TYPE_PED)
            ReactToCar(static_cast<CPed*>(entity), vehicle, ahead, gap, s, w, h, extent.front);
        // 4. A careful driver slows, and waits for a ped close in front.
        if ((driver.m_nDriveStyle == DRIVESTYLE_STOP_FOR_TRAFFIC || driver.m_nDriveStyle == DRIVESTYLE_SLOW_FOR_TRAFFIC) &&
            gap < 10.0f) {
            limit = std::min(limit, std::max(0.0f, gap - 1.0f) * 0.1f * cruiseSpeed);
            driver.m_nAiFlags |= CAutoDriver::kSlowedForPed;
            if (gap < 2.0f) {
                driver.m_nTempAction = TEMPACT_WAIT;
                driver.m_nTempActionEnd = CTimer::timeInMilliseconds + kPedWaitTime;
            }
        }
    });
}

// ---- the heading round obstacles -------------------------------------------------------------------

float CVehicleAI::SteerAroundObstacles(CVehicle* vehicle, CEntity* ignored, float wanted, float heading)
{
    const CVector& speed = vehicle->moveSpeed;
    const float reach = 12.0f * std::min(2.0f, 2.5f * std::sqrt(speed.x * speed.x + speed.y * speed.y) + 1.0f);
    const CScanBox scan(vehicle->matrix.position, reach);
    float left = WrapAngleRadians(wanted);
    float right = left;
    CSteerer steerer{vehicle,
                     ignored,
                     scan.box,
                     vehicle->matrix.position.z,
                     2.4f * vehicleai::GetBoxExtent(vehicle).halfWidth,
                     left,
                     right};
    CWorld::AdvanceScanMark();
    ForEachSector(scan.box, [&](CWorldSector& sector) {
        for (const int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_VEHICLES_OVERLAP}) {
            ForEachNewCollider(sector.lists[list], [&](CEntity* entity) {
                if (entity->type == ENTITY_TYPE_VEHICLE)
                    SteerRoundVehicle(steerer, static_cast<CVehicle*>(entity));
            });
        }
        for (const int32_t list : {SECTOR_LIST_PEDS, SECTOR_LIST_PEDS_OVERLAP}) {
            ForEachNewCollider(sector.lists[list], [&](CEntity* entity) {
                if (entity->type == ENTITY_TYPE_PED)
                    SteerRoundPed(steerer, static_cast<CPed*>(entity));
            });
        }
        for (const int32_t list : {SECTOR_LIST_OBJECTS, SECTOR_LIST_OBJECTS_OVERLAP})
            ForEachNewCollider(sector.lists[list], [&](CEntity* entity) { SteerRoundObject(steerer, entity); });
    });

    // 3, 4. The candidate nearer the heading half-way between the wanted and the current one.
    const float mid = WrapAngleRadians(wanted + 0.5f * WrapAngleRadians(heading - wanted));
    const float dLeft = std::fabs(WrapAngleRadians(left - mid));
    const float dRight = std::fabs(WrapAngleRadians(right - mid));
    if (dLeft > kPi / 2.0f && dRight > kPi / 2.0f)
        return mid;
    if (std::fabs(dLeft - dRight) < 0.08f)
        return right;
    return dLeft < dRight ? left : right;
}
