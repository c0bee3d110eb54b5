// CTraffic's making and removal of random cars: the per-frame spawn with its initial fill, one
// generation attempt on a road in a band around the player, and the removal of the vehicles the
// player has left far behind, that stand stuck out of sight, or that have long been wrecks.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Matrix.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cranes.h"
#include "gameplay/Garages.h"
#include "gameplay/RoadBlocks.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/kit/Clump.h"
#include "render/RenderPlugins.h"
#include "render/WorldRenderer.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Train.h"
#include "vehicles/Traffic.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleAI.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

constexpr float kFarBand = 120.0f;          // x k, ahead
constexpr float kNearBand = 40.0f;          // behind
constexpr float kLookingDown = -0.9f;       // the camera's forward z below it
constexpr float kSlowVehicle = 0.1f;        // horizontal move speed, units a step
constexpr float kFastVehicle = 0.4f;
constexpr float kWideCone = 0.707f;
constexpr float kNarrowCone = 0.85f;
constexpr float kClearAtPoint = 10.0f;
constexpr float kStandBack = 2.0f;          // from the curve point towards the first node
constexpr float kProbeReach = 1000.0f;
constexpr float kGroundTolerance = 7.0f;
constexpr float kUnseenReach = 50.0f;
constexpr float kSeenMin = 110.0f;          // x k
constexpr float kSeenMax = 130.0f;          // x k
constexpr float kSeenFromCamera = 90.0f;    // x k
constexpr float kNearSpace = 20.0f;         // plus the car's bounding radius
constexpr float kLongCarLength = 10.0f;
constexpr int32_t kBigClass = 5;

constexpr float kFarRemoval = 130.0f;       // x k
constexpr float kNearRemoval = 50.0f;
constexpr float kRoadBlockRemovalScale = 1.5f;
constexpr uint32_t kStuckTime = 5000;
constexpr float kStuckReach = 25.0f;
constexpr uint32_t kWreckAge = 60000;
constexpr float kWreckReach = 7.5f;
constexpr float kRoadBlockCopsReach = 51.0f;

constexpr int32_t kFireEngineModel = 97;
constexpr int32_t kAmbulanceModel = 106;
constexpr int32_t kEnforcerModel = 107;
constexpr int32_t kSirenModel = 113;

// Game ms since the time; a time still ahead counts as none.
uint32_t Since(uint32_t time)
{
    const int32_t elapsed = static_cast<int32_t>(CTimer::timeInMilliseconds - time);
    return elapsed > 0 ? static_cast<uint32_t>(elapsed) : 0;
}

float RandomScaled(float range)
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f * range;
}

float HorizontalDistance(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Something of the kinds touches the circle (in x and y) around the point.
bool AnythingTouches(const CVector& point, float radius, bool peds)
{
    int16_t count = 0;
    CWorld::GatherTouchingSphere(point, radius, true, count, 1, nullptr, false, true, peds, false, false);
    return count > 0;
}

// Where a band search looks: its direction, radius, cone and side, and whether the car made there
// must have room around it.
struct CBand
{
    CVector2D direction;
    float radius = 0.0f;
    float cosine = 0.0f;
    bool ahead = true;
    bool nearSpaceCheck = false;
};

CBand Far(const CVector2D& direction, float k, float cosine)
{
    return CBand{direction, kFarBand * k, cosine, true, false};
}

CBand Near(const CVector2D& direction, float cosine)
{
    return CBand{direction, kNearBand, cosine, false, false};
}

// The band of this frame: from the camera when the player stands or drives slowly, from the
// player's vehicle's course when it drives faster. A camera looking down looks over every side
// around the player, and its cars get the near-space check as those of a standing player do: a
// car made in plain sight of a camera above must not drop in beside another.
CBand ChooseBand(float k)
{
    const CTrafficLinks& links = CTraffic::GetLinks();
    const CVector forward = links.CameraForward();
    if (forward.z < kLookingDown)
        return CBand{CVector2D(0.707f, 0.707f), kNearBand, -1.0f, true, true};

    const uint32_t frame = CTimer::frameCounter;
    const CVehicle* vehicle = GetPlayerVehicle();
    const CVector2D velocity = vehicle ? CVector2D(vehicle->moveSpeed.x, vehicle->moveSpeed.y) : CVector2D();
    const float speed = velocity.Magnitude();
    if (!vehicle || speed <= kSlowVehicle) {
        // The forward axis in the ground plane, as a unit direction for the cone test.
        CVector2D direction(forward.x, forward.y);
        if (direction.MagnitudeSqr() > 0.0f)
            direction.Normalise();
        else
            direction = CVector2D(0.0f, 1.0f);
        CBand band = (frame & 1) == 0 ? Far(direction, k, kWideCone) : Near(direction, kWideCone);
        band.nearSpaceCheck = true;
        return band;
    }
    const CVector2D course = (1.0f / speed) * velocity;
    const uint32_t quarter = frame & 3;
    if (speed <= kFastVehicle) {
        if (quarter == 0)
            return Far(course, k, kNarrowCone);
        if (quarter == 1)
            return Far(course, k, kWideCone);
        return Near(course, kWideCone);
    }
    if (quarter <= 1)
        return Far(course, k, kNarrowCone);
    if (quarter == 2)
        return Far(course, k, kWideCone);
    return Near(course, kWideCone);
}

// The cruise speed (units a second) of a random car of the class code; not for the police.
int32_t CruiseSpeedOfClass(int32_t classCode, const CColModel* col)
{
    int32_t cruise;
    if (classCode == 2)
        cruise = static_cast<int32_t>(RandomScaled(6.0f) + 12.0f);
    else if (classCode == 0 || classCode == 4)
        cruise = static_cast<int32_t>(RandomScaled(3.0f) + 7.0f);
    else
        cruise = static_cast<int32_t>(RandomScaled(5.0f) + 9.0f);
    const float length = col ? col->boundingBox.max.y - col->boundingBox.min.y : 0.0f;
    if (length > kLongCarLength || classCode == kBigClass)
        cruise = cruise * 3 / 4;
    return cruise;
}

// The deleting destructor of a car never added to the world; nothing for one not built yet.
void Discard(CCar* car)
{
    delete car;
}

bool IsInCarStore(const CVehicle* vehicle)
{
    return CGarages::IsPointInCarStoreGarage(vehicle->matrix.position);
}

void DeleteVehicle(CVehicle* vehicle)
{
    CWorld::RemoveEntity(vehicle);
    delete vehicle;
}

// What keeps a vehicle from the far and the stuck removal.
bool MayBeRemoved(const CVehicle* vehicle)
{
    return !CTraffic::IsKeptVehicle(vehicle) && !vehicle->m_bRemovalExempt && vehicle->IsRemovable() &&
           !CCranes::IsCarHooked(vehicle);
}

// A vehicle without a render object has nothing left to fade.
int32_t RenderAlpha(const CVehicle* vehicle)
{
    const kit::Object* object = vehicle->renderObject;
    if (!object || object->type != kit::ObjectType::Clump)
        return 0;
    return CRenderPlugins::GetClumpAlpha(static_cast<const kit::Clump*>(object));
}

}  // namespace

// ---- the spawn --------------------------------------------------------------------------------------

void CTraffic::SpawnTraffic()
{
    if (sLinks.IsCutsceneRunning())
        return;
    if (trafficCount < kTrafficCeiling) {
        if (initialFillCountdown != 0) {
            if (--initialFillCountdown == 0) {
                for (int32_t i = 0; i < kInitialFillCars; i++)
                    GenerateOneCar();
                CCarGenerator::forcedCountdown = 20;
            }
        } else {
            GenerateOneCar();
        }
    }
    if ((CTimer::timeInMilliseconds & ~0xfffu) != (CTimer::previousTimeInMilliseconds & ~0xfffu))
        DispatchEmergencyServices();
}

void CTraffic::GenerateOneCar()
{
    // 1. Around whom.
    const CVector centre = *GetCentreOfWorldForPlayer(FocusPlayerIndex);
    const CVector playerSpeed = *GetPlayerSpeed();
    const uint32_t now = CTimer::timeInMilliseconds;

    // 2. Enough cars already.
    CZoneDensity densities;
    CZoneSet::CurrentDensities(centre, densities);
    CPlayerState& state = gPlayers[FocusPlayerIndex];
    state.carDensity = static_cast<uint16_t>(static_cast<float>(densities.values[0]) * state.roadDensity);
    if (static_cast<float>(state.carDensity) * densityMultiplier * carDensityFactor <= static_cast<float>(trafficCount))
        return;
    if (maximumCars <= CountedVehicles())
        return;

    // 3. The class: the police when the wanted player calls for them, else the zone's traffic.
    const CPlayerPed* player = GetPlayerPed();
    const int32_t level = player ? player->m_Wanted.level : 0;
    int32_t classCode = 0;
    int32_t model = -1;
    // Before the first police car of a game, any time counts as long since the last.
    const uint32_t sincePolice = lastPoliceCarTime == 0 ? UINT32_MAX : Since(lastPoliceCarTime);
    if (player && level >= 2 && lawCount < player->m_Wanted.maxCopCars &&
        CPopulation::copCount < player->m_Wanted.maxCops &&
        (level >= 4 || (level == 3 && sincePolice > 5000) || sincePolice > 8000)) {
        classCode = kLawClass;
        model = ChooseLawModel();
    } else {
        model = ChooseModelByZone(densities, classCode);
        if (classCode == kLawClass && level > 0)
            return;
    }
    // A model that is not in memory has no collision model to place a car with.
    if (model < 0 || CModelStreamer::GetLoadState(model) != STREAMSTATE_LOADED)
        return;
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info || info->kind != MODEL_KIND_VEHICLE || !info->colModel)
        return;
    const auto* vehicleInfo = static_cast<const CVehicleModelInfo*>(info);
    const CColModel* col = info->colModel;
    const bool police = classCode == kLawClass;

    // 4. A point where a road crosses this frame's band.
    const float k = sLinks.DistanceFactor();
    const CBand band = ChooseBand(k);
    CVector point;
    int32_t nodeA = 0, nodeB = 0;
    float fraction = 0.0f;
    if (!CPathGraph::FindRandomCarNodeInBand(centre.x, centre.y, band.direction.x, band.direction.y, band.radius,
                                             band.cosine, band.ahead, &point, &nodeA, &nodeB, &fraction,
                                             police && level > 0))
        return;

    // 5. Room at the point and a short way from it to the player.
    if (AnythingTouches(point, kClearAtPoint, true))
        return;
    if (!CPathGraph::IsRouteShort(centre.x, centre.y, centre.z, GRAPH_CAR, point.x, point.y, point.z))
        return;

    // 6. Traffic drives from A to B on this road, and no bikes.
    const int32_t nextLink = FindRoadLink(nodeA, nodeB);
    if (nextLink < 0)
        return;
    const int8_t lanes = LanesFromTo(nextLink, nodeB);
    if (lanes == 0 || vehicleInfo->vehicleKind == VEHICLE_KIND_BIKE)
        return;

    // 7, 8. The driving state, planned before any car is built: a car built only to fail the
    // tests below would cost its render object's allocations every frame. A police car that
    // chases takes its cruise speed from the car's own handling, so it is built first.
    const bool chasing = police && level > 0;
    CCar* car = nullptr;
    if (chasing && !(car = new CCar(model, VEHICLE_CREATION_TRAFFIC)))
        return;
    CAutoDriver plan(now);
    plan.m_nAtNode = nodeA;
    plan.m_nAheadNode = nodeB;
    plan.m_nFromNode = 0;
    plan.m_nTempAction = TEMPACT_NONE;
    if (chasing) {
        const int32_t cruise = CVehicleAI::GetLawCruiseSpeed(car);
        plan.m_nCruiseSpeed = static_cast<int8_t>(cruise);
        plan.m_fRailSpeed = static_cast<float>(cruise / 2);
        plan.m_nMission = CVehicleAI::ChooseChaseMission();
        plan.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
    } else {
        const int32_t cruise =
            police ? static_cast<int32_t>(RandomScaled(4.0f) + 12.0f) : CruiseSpeedOfClass(classCode, col);
        plan.m_nCruiseSpeed = static_cast<int8_t>(cruise);
        plan.m_fRailSpeed = static_cast<float>(cruise);
        plan.m_nMission = MISSION_CRUISE;
        plan.m_nDriveStyle = DRIVESTYLE_STOP_FOR_TRAFFIC;
    }
    plan.m_nAheadLink = nextLink;
    plan.m_nAheadLinkDir = nodeA < nodeB ? int8_t(-1) : int8_t(1);
    const int8_t lane = lanes > 0 ? static_cast<int8_t>(GetRandomNumber() % lanes) : int8_t(0);
    plan.m_nOnLane = plan.m_nAheadLane = lane;
    const CVector& a = CPathGraph::sNodes[nodeA].position;
    const CVector& b = CPathGraph::sNodes[nodeB].position;
    const float half = 0.5f * (col->boundingBox.max.y - col->boundingBox.min.y) + 1.0f;
    const float length = HorizontalDistance(a, b);
    float f = 0.5f;
    if (0.5f * length >= half)
        f = std::clamp(fraction, half / length, 1.0f - half / length);
    if (CPathGraph::sNodes[nodeA].linkCount <= 1) {
        Discard(car);
        return;
    }
    // The current link: another of A's roads, as if the car had come along it (a bounded pick).
    SetUpLinksAfterJump(plan);
    CVector2D forward(b.x - a.x, b.y - a.y);
    if (forward.MagnitudeSqr() > 0.0f)
        forward.Normalise();
    else
        forward = CVector2D(0.0f, 1.0f);
    CMatrix placement;
    placement.forward = CVector(forward.x, forward.y, 0.0f);
    placement.right = CVector(forward.y, -forward.x, 0.0f);
    placement.up = CVector(0.0f, 0.0f, 1.0f);

    // 9. Where along the curve the car is at this time, and on the ground below.
    const int32_t duration = CurveDuration(plan);
    plan.m_nCurveDuration = duration;
    plan.m_nCurveStartTime = static_cast<uint32_t>(static_cast<int64_t>(now) -
                                                   static_cast<int64_t>((0.5f + f) * static_cast<float>(duration)));
    CVector2D p0, p1, d0, d1;
    GetCurve(plan, p0, p1, d0, d1);
    CVector curvePoint, curveVelocity;
    CurvePoint(p0, p1, d0, d1, 0.5f + f, duration, curvePoint, curveVelocity);
    CVector at = curvePoint - CVector(forward.x, forward.y, 0.0f) * kStandBack;
    const float roadZ = (1.0f - f) * a.z + f * b.z;
    at.z = roadZ;
    CCollisionPoint hit;
    CEntity* ground = nullptr;
    float groundZ = 0.0f;
    bool found = false;
    for (const float endZ : {roadZ + kProbeReach, roadZ - kProbeReach}) {
        if (CWorld::CastDown(at, endZ, hit, ground, true, false, false, false, false, false, nullptr) &&
            (!found || std::fabs(hit.point.z - roadZ) < std::fabs(groundZ - roadZ))) {
            groundZ = hit.point.z;
            found = true;
        }
    }
    if (!found || std::fabs(groundZ - roadZ) > kGroundTolerance) {
        Discard(car);
        return;
    }
    const CVector moveSpeed = curveVelocity * (1.0f / 60.0f);
    const float radius = col->boundingSphere.radius;

    // 11..13 as seen from where the car would stand (the box's foot on the ground; the car's own
    // suspension puts it a little higher): out of sight near the player, or in sight at the far
    // edge of the view; room around it; coming towards the player rather than leaving.
    const auto passes = [&](const CVector& position, bool inView) {
        const float fromCentre = (position - centre).Magnitude();
        if (!inView) {
            if (fromCentre > kUnseenReach)
                return false;
        } else {
            const CVector camera = sLinks.CameraPosition(centre);
            if (fromCentre < kSeenMin * k || fromCentre > kSeenMax * k ||
                (position - camera).Magnitude() < kSeenFromCamera * k)
                return false;
        }
        if ((band.nearSpaceCheck && AnythingTouches(position, kNearSpace + radius, false)) ||
            AnythingTouches(position, radius, true))
            return false;
        const CVector closing = moveSpeed - playerSpeed;
        return closing.x * (curvePoint.x - centre.x) + closing.y * (curvePoint.y - centre.y) < 0.0f;
    };
    if (!car) {
        placement.position = CVector(at.x, at.y, groundZ - col->boundingBox.min.z);
        const CVector sphereAt = MultiplyMatrixVector(placement, col->boundingSphere.centre);
        if (!passes(placement.position, sLinks.IsSphereVisible(sphereAt, radius)))
            return;
        car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
        if (!car)
            return;
    }

    // The car itself, where it stands.
    car->m_autoDriver = plan;
    CAutoDriver& driver = car->m_autoDriver;
    if (police && model == kEnforcerModel)
        car->m_nPrimaryColour = car->m_nSecondaryColour = 0;
    if (model == kSirenModel)
        car->m_bSirenOrAlarm = 1;
    car->matrix.forward = placement.forward;
    car->matrix.right = placement.right;
    car->matrix.up = placement.up;
    at.z = groundZ + car->GetRideHeight();
    car->matrix.position = at;
    car->moveSpeed = moveSpeed;

    // 10. How it moves, and faded in.
    car->status = (police && driver.m_nMission != MISSION_CRUISE) ? STATUS_PHYSICS : STATUS_SIMPLE;
    if (police)
        car->SetLawOfficerAboard(true);
    if (car->renderObject && car->renderObject->type == kit::ObjectType::Clump)
        CRenderPlugins::SetClumpAlpha(static_cast<kit::Clump*>(car->renderObject), 0);

    // 11..13 for the car as built.
    if (!passes(at, car->InView())) {
        Discard(car);
        return;
    }

    // 14. Into the world with its people.
    CWorld::AddEntity(car);
    if (police)
        CVehicleAI::SetUpLawCrew(car);
    else
        car->SetUpDriver();
    if ((GetRandomNumber() & 63) == 0) {
        car->status = STATUS_PHYSICS;
        driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;
        driver.m_nCruiseSpeed = static_cast<int8_t>(std::min<int32_t>(driver.m_nCruiseSpeed + 10, 127));
    }
    if (police)
        lastPoliceCarTime = now;
}

// ---- the removal -----------------------------------------------------------------------------------

void CTraffic::RemoveDistantVehicles()
{
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    if (!vehicles)
        return;
    const CVector centre = *GetCentreOfWorldForPlayer(FocusPlayerIndex);
    for (int32_t i = vehicles->GetSize() - 1; i >= 0; i--) {
        CVehicle* vehicle = vehicles->GetSlot(i);
        if (!vehicle)
            continue;
        RemoveVehicleIfUnneeded(vehicle);
        if (vehicles->GetSlot(i) != vehicle)
            continue;  // removed
        if (vehicle->m_bRoadBlockCopsPending && (vehicle->matrix.position - centre).Magnitude() < kRoadBlockCopsReach) {
            CRoadBlocks::GenerateRoadBlockCops(vehicle, vehicle->m_nRoadBlockCops, vehicle->m_nRoadBlockData);
            vehicle->m_bRoadBlockCopsPending = false;
        }
    }
}

void CTraffic::RemoveVehicleIfUnneeded(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    const CVector centre = *GetCentreOfWorldForPlayer(FocusPlayerIndex);
    const CVector& at = vehicle->matrix.position;
    const bool inView = vehicle->InView();
    const bool removable = MayBeRemoved(vehicle);

    // 1. Far from the player.
    if (removable) {
        if (vehicle->m_bFadingOut && RenderAlpha(vehicle) == 0) {
            DeleteVehicle(vehicle);
            return;
        }
        const int32_t model = vehicle->modelIndex;
        const bool mayBeSeen = inView || sLinks.IsCameraLookingAround() ||
                               sLinks.CameraLookDirection() == CTrafficLinks::kLookBehind;
        float reach = kNearRemoval;
        if (mayBeSeen || vehicle->m_nCreationType == VEHICLE_CREATION_PARKED || model == kAmbulanceModel ||
            model == kFireEngineModel || vehicle->m_bLawOfficerAboard || vehicle->m_bLongRemovalRange)
            reach = kFarRemoval * sLinks.DistanceFactor();
        if (vehicle->m_bRoadBlockCar)
            reach *= kRoadBlockRemovalScale;
        if (HorizontalDistance(at, centre) > reach && !IsInCarStore(vehicle)) {
            if (!inView || !CWorldRenderer::TestEntityVisibility(vehicle)) {
                DeleteVehicle(vehicle);
                return;
            }
            vehicle->m_bFadingOut = true;
        }
    }

    // 2. Stuck where nobody sees it.
    const bool stuckKind = vehicle->status == STATUS_SIMPLE ||
                           (vehicle->status == STATUS_PHYSICS &&
                            vehicle->m_autoDriver.m_nDriveStyle == DRIVESTYLE_STOP_FOR_TRAFFIC);
    if (stuckKind && Since(vehicle->m_autoDriver.m_nLastMovedTime) > kStuckTime && !inView &&
        (at - centre).Magnitude() > kStuckReach && removable && !IsInCarStore(vehicle)) {
        DeleteVehicle(vehicle);
        return;
    }

    // 3. A wreck, long after.
    if (vehicle->status == STATUS_WRECKED && vehicle->m_nTimeOfDeath != 0 && Since(vehicle->m_nTimeOfDeath) > kWreckAge &&
        (!inView || !CWorldRenderer::TestEntityVisibility(vehicle)) && (at - centre).Magnitude() > kWreckReach &&
        !IsInCarStore(vehicle)) {
        DeleteVehicle(vehicle);
    }
}
