#include "vehicles/Traffic.h"

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "world/ZoneSet.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"

int16_t CTraffic::classModels[kNumClasses][kClassCapacity] = {};
int32_t CTraffic::classCounts[kNumClasses] = {};
int32_t CTraffic::classCursors[kNumClasses] = {};
int32_t CTraffic::trafficCount = 0;
int32_t CTraffic::lawCount = 0;
int32_t CTraffic::missionCount = 0;
int32_t CTraffic::parkedCount = 0;
int32_t CTraffic::systemCount = 0;
int32_t CTraffic::ambulancesOnDuty = 0;
int32_t CTraffic::fireEnginesOnDuty = 0;
float CTraffic::carDensityFactor = 1.0f;
int32_t CTraffic::maximumCars = CTraffic::kDefaultMaximumCars;
CVehicle* CTraffic::keptVehicles[2] = {};
uint32_t CTraffic::keptTimes[2] = {};
float CTraffic::densityMultiplier = 1.0f;

namespace {

void ClearKeptVehicles()
{
    for (int32_t i = 0; i < 2; i++) {
        CTraffic::keptVehicles[i] = nullptr;
        CTraffic::keptTimes[i] = 0;
    }
}

void ClearCounts()
{
    CTraffic::trafficCount = 0;
    CTraffic::lawCount = 0;
    CTraffic::missionCount = 0;
    CTraffic::parkedCount = 0;
    CTraffic::systemCount = 0;
    CTraffic::ambulancesOnDuty = 0;
    CTraffic::fireEnginesOnDuty = 0;
    CTraffic::densityMultiplier = 1.0f;
}

}  // namespace

void CTraffic::Init()
{
    ClearCounts();
    ClearKeptVehicles();
    CPlayerState::cameraIsCentreOfWorld = false;
    for (int32_t& count : classCounts)
        count = 0;
    for (int32_t& cursor : classCursors)
        cursor = 0;
}

void CTraffic::Shutdown()
{
    for (auto& models : classModels)
        for (int16_t& model : models)
            model = 0;
    Init();
    carDensityFactor = 1.0f;
    maximumCars = kDefaultMaximumCars;
}

// No traffic is made yet: only the picks start again from the front of each class list.
void CTraffic::ReInit()
{
    ClearCounts();
    ClearKeptVehicles();
    for (int32_t& cursor : classCursors)
        cursor = 0;
}

void CTraffic::UpdateCarCounts(const CVehicle* vehicle, bool removing)
{
    const int32_t step = removing ? -1 : 1;
    switch (vehicle->m_nCreationType) {
    case VEHICLE_CREATION_TRAFFIC:
        trafficCount += step;
        if (vehicle->m_bLawOfficerAboard)
            lawCount += step;
        break;
    case VEHICLE_CREATION_MISSION:
        missionCount += step;
        break;
    case VEHICLE_CREATION_PARKED:
        parkedCount += step;
        break;
    case VEHICLE_CREATION_SYSTEM:
        systemCount += step;
        break;
    default:
        break;
    }
}

void CTraffic::AddModelToClass(int32_t modelId, int32_t vehicleClass)
{
    if (vehicleClass < 0 || vehicleClass >= kNumClasses)
        return;
    int32_t& count = classCounts[vehicleClass];
    if (count >= kClassCapacity) {
        TraceMessage("Vehicle class %d is full; model %d not added", vehicleClass, modelId);
        return;
    }
    classModels[vehicleClass][count++] = static_cast<int16_t>(modelId);
}

int32_t CTraffic::ChooseCarModel(int32_t vehicleClass)
{
    if (vehicleClass < 0 || vehicleClass >= kNumClasses)
        return -1;
    const int32_t size = classCounts[vehicleClass];
    if (size <= 0) {
        DebugOutput("ChooseCarModel : No cars of type %d have been declared", static_cast<int>(vehicleClass));
        return -1;
    }
    int32_t& cursor = classCursors[vehicleClass];
    if (cursor < 0 || cursor >= size)
        cursor = 0;
    const int32_t model = classModels[vehicleClass][cursor];
    cursor += static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * static_cast<float>(size - 1)) + 1;
    while (cursor >= size)
        cursor -= size;
    return model;
}

int32_t CTraffic::ChooseModelByZone(const CZoneDensity& densities, int32_t& classCode)
{
    constexpr int32_t kLawClass = 17;
    constexpr int32_t kFirstGangClass = 8;
    constexpr int32_t kChoices = 16;  // tries before giving up on the zone
    for (int32_t attempt = 0; attempt < kChoices; attempt++) {
        const int32_t v = GetRandomNumber() * 1000 / 32768;
        int32_t model = -1;
        if (v < densities.values[6]) {
            int32_t carClass = 0;
            while (v >= densities.values[1 + carClass])
                carClass++;
            classCode = carClass;
            model = ChooseCarModel(carClass);
        } else if (v < densities.values[7]) {
            classCode = kLawClass;
        } else if (v < densities.values[16]) {
            int32_t gang = 0;
            while (v >= densities.values[8 + gang])
                gang++;
            classCode = kFirstGangClass + gang;
        } else {
            classCode = 6;
            model = ChooseCarModel(6);
        }
        if (model >= 0 && CModelStreamer::GetLoadState(model) == STREAMSTATE_LOADED)
            return model;
    }
    return -1;
}

void CTraffic::SpawnTraffic()
{}

void CTraffic::RemoveDistantVehicles()
{}

void CTraffic::RemoveVehicleIfUnneeded(CVehicle*)
{}

void CTraffic::KeepVehicle(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    int32_t slot = -1;
    for (int32_t i = 0; i < 2 && slot < 0; i++)
        if (keptVehicles[i] == vehicle)
            slot = i;
    for (int32_t i = 0; i < 2 && slot < 0; i++)
        if (!keptVehicles[i])
            slot = i;
    if (slot < 0)
        slot = keptTimes[1] < keptTimes[0] ? 1 : 0;
    keptVehicles[slot] = vehicle;
    keptTimes[slot] = CTimer::timeInMilliseconds;
    vehicle->WatchPointer(reinterpret_cast<CEntity**>(&keptVehicles[slot]));
}

bool CTraffic::IsKeptVehicle(const CVehicle* vehicle)
{
    return vehicle && (keptVehicles[0] == vehicle || keptVehicles[1] == vehicle);
}

void CTraffic::ForgetKeptVehicle(CVehicle* vehicle)
{
    for (int32_t i = 0; i < 2; i++) {
        if (keptVehicles[i] == vehicle) {
            keptVehicles[i] = nullptr;
            keptTimes[i] = 0;
        }
    }
}

bool CTraffic::IsInFixedRectangle(float x, float y)
{
    return x >= -342.0f && x < -219.0f && y >= -677.0f && y < -580.0f;
}
