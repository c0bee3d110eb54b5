// The emergency dispatch: an ambulance for the injured peds and a fire engine for the fires near
// the player, created out of sight on the road graph and sent on their way with the siren on.
#include <cmath>

#include "core/Debug.h"
#include "core/Timer.h"
#include "core/Vector2D.h"
#include "gameplay/Fires.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/InjuredPeds.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kAmbulanceModel = 106;
constexpr int32_t kMedicModel = 5;
constexpr int32_t kFireEngineModel = 97;
constexpr int32_t kFiremanModel = 6;
constexpr int32_t kHighestDispatchLevel = 3;  // a wanted level above it calls no one
constexpr float kCallReach = 30.0f;           // from the player to the injured ped or the fire
constexpr int32_t kMaxOfModel = 2;
constexpr uint32_t kAmbulanceInterval = 30000;
constexpr uint32_t kFireEngineInterval = 35000;
constexpr int32_t kMinInjured = 2;
constexpr int32_t kMinFires = 3;
// The place the vehicle starts from: a road crossing the circle of 120 round the centre of the
// world, with nothing within 10 of it; four searches are used, a fifth made but not taken.
constexpr int32_t kPlaceSearches = 5;
constexpr int32_t kUsedSearches = 4;
constexpr float kPlaceRadius = 120.0f;
constexpr float kPlaceRoom = 10.0f;
constexpr int8_t kCruiseSpeed = 25;

// One kind of emergency: the vehicle, its crew's model, how often it may come.
struct Service
{
    int32_t vehicleModel;
    int32_t crewModel;
    uint32_t interval;
    uint32_t& lastTime;
};

// The streaming requests of the service's vehicle and crew; true once both are loaded.
bool RequestModels(const Service& service)
{
    CModelStreamer::QueueModelLoad(service.vehicleModel, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::QueueModelLoad(service.crewModel, STREAMFLAGS_GAME_KEEP);
    return CModelStreamer::IsLoaded(service.vehicleModel) && CModelStreamer::IsLoaded(service.crewModel);
}

// Too few calls: the crew model's keep is released while the vehicle is not loaded.
void ReleaseCrew(const Service& service)
{
    if (!CModelStreamer::IsLoaded(service.vehicleModel))
        CModelStreamer::ReleaseModelKeep(service.crewModel);
}

// Sends the service to the target when the time since its last one and its vehicles allow.
void Send(const Service& service, const CVector& target)
{
    if (CTraffic::CountVehiclesOfModel(service.vehicleModel) >= kMaxOfModel ||
        !(CTimer::timeInMilliseconds - service.lastTime > service.interval))
        return;
    if (RequestModels(service) && CTraffic::CreateEmergencyVehicle(service.vehicleModel, target.x, target.y, target.z))
        service.lastTime = CTimer::timeInMilliseconds;
}

bool IsPointFree(const CVector& point)
{
    int16_t count = 0;
    CWorld::GatherTouchingSphere(point, kPlaceRoom, true, count, 2, nullptr, false, true, true, false, false);
    return count == 0;
}

}  // namespace

void CTraffic::DispatchEmergencyServices()
{
    const CPlayerPed* player = GetPlayerPed();
    if (!player || player->m_Wanted.level > kHighestDispatchLevel || maximumCars < CountedVehicles())
        return;
    CVector at;
    GetPlayerCoords(at);

    if (ambulancesOnDuty == 0) {
        const Service ambulance{kAmbulanceModel, kMedicModel, kAmbulanceInterval, lastAmbulanceTime};
        if (CInjuredPeds::Count() < kMinInjured) {
            ReleaseCrew(ambulance);
        } else {
            float distance = CInjuredPeds::kNoBody;
            const CInjuredPedEntry* entry = CInjuredPeds::FindNearest(at.x, at.y, at.z, distance);
            if (entry && entry->m_pPed && distance < kCallReach)
                Send(ambulance, entry->m_pPed->matrix.position);
        }
    }

    if (fireEnginesOnDuty == 0) {
        const Service fireEngine{kFireEngineModel, kFiremanModel, kFireEngineInterval, lastFireEngineTime};
        if (CFires::count < kMinFires) {
            ReleaseCrew(fireEngine);
        } else {
            float distance = 0.0f;
            const CFire* fire = CFires::FindNearestFire(at.x, at.y, distance);
            if (fire && distance < kCallReach)
                Send(fireEngine, fire->position);
        }
    }
}

bool CTraffic::CreateEmergencyVehicle(int32_t model, float targetX, float targetY, float targetZ)
{
    // 1. Where it starts.
    const CVector centre = *GetCentreOfWorldForPlayer(FocusPlayerIndex);
    CVector point;
    int32_t nodeA = 0, nodeB = 0;
    float fraction = 0.0f;
    int32_t found = -1;
    for (int32_t search = 0; search < kPlaceSearches && found < 0; search++) {
        if (CPathGraph::FindRandomCarNodeInBand(centre.x, centre.y, 0.707f, 0.707f, kPlaceRadius, -1.0f, true, &point,
                                                &nodeA, &nodeB, &fraction, false) &&
            IsPointFree(point))
            found = search;
    }
    if (found < 0 || found >= kUsedSearches)
        return false;

    // 3. Facing the target, and 4. on the ground the probes find nearest the road's height.
    CVector2D forward(targetX - point.x, targetY - point.y);
    if (forward.x == 0.0f && forward.y == 0.0f)
        forward = CVector2D(1.0f, 0.0f);
    forward.Normalise();
    float ground = 0.0f;
    bool onGround = false;
    for (const float end : {1000.0f, -1000.0f}) {
        CCollisionPoint hit;
        CEntity* entity = nullptr;
        if (CWorld::CastDown(point, end, hit, entity, true, false, false, false, false, false, nullptr) &&
            (!onGround || std::fabs(hit.point.z - point.z) < std::fabs(ground - point.z))) {
            ground = hit.point.z;
            onGround = true;
        }
    }
    if (!onGround)
        return false;

    // 2. The vehicle and its way there.
    auto* car = new CCar(model, VEHICLE_CREATION_TRAFFIC);
    if (!car)
        return false;
    car->matrix.forward = CVector(forward.x, forward.y, 0.0f);
    car->matrix.right = CVector(forward.y, -forward.x, 0.0f);
    car->matrix.up = CVector(0.0f, 0.0f, 1.0f);
    car->matrix.position = CVector(point.x, point.y, ground + car->GetCentreHeight());
    CAutoDriver& driver = car->m_autoDriver;
    driver.m_nMission = SetCarTargetAndRoute(car, targetX, targetY, targetZ) ? MISSION_GOTO_DIRECT : MISSION_GOTO_ROUTE;
    driver.m_nCruiseSpeed = kCruiseSpeed;
    driver.m_fRailSpeed = float(kCruiseSpeed);
    driver.m_nTempAction = TEMPACT_NONE;
    driver.m_nDriveStyle = DRIVESTYLE_AVOID_TRAFFIC;

    // 5. Under physics, at rest; 6. on duty with its crew; 7. into the world with its siren.
    car->moveSpeed = CVector();
    car->status = STATUS_PHYSICS;
    if (model == kFireEngineModel) {
        car->m_bFireTruckOnDuty = true;
        fireEnginesOnDuty++;
        CVehicleAI::SetUpCrewDriverAndSeat0(car);
    } else if (model == kAmbulanceModel) {
        car->m_bAmbulanceOnDuty = true;
        ambulancesOnDuty++;
        CVehicleAI::SetUpCrewDriverAndSeat1(car);
    }
    car->m_bSirenOrAlarm = 1;
    CWorld::AddEntity(car);
    TraceMessage("CREATED EMERGENCY VEHICLE\n");
    return true;
}
