/*
 * Keeps the books of random traffic and picks its car models. Vehicles are counted by creation
 * type as they come and go, and those counts add up to the number that limits traffic. Class
 * lists, filled after a reset has emptied them, are walked by one cursor per class; a zone's
 * density shares decide whether such a list, the police or a gang supplies the model, and the draw
 * is repeated while the model is not loaded. Two slots hold recently used vehicles, and a watch
 * empties a slot when its vehicle is deleted.
 */
#include "vehicles/Traffic.h"

#include "core/Debug.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "loading/ModelStreamer.h"
#include "peds/Gangs.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/ZoneSet.h"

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
int8_t CTraffic::initialFillCountdown = CTraffic::kInitialFillFrames;
uint32_t CTraffic::lastPoliceCarTime = 0;
uint32_t CTraffic::lastAmbulanceTime = 0;
uint32_t CTraffic::lastFireEngineTime = 0;
CTrafficLinks CTraffic::sLinks;

namespace {

// A negative model counts as not loaded, so the -1 the choosers return can be passed in unchecked.
bool IsLoaded(int32_t model)
{
    return model >= 0 && CModelStreamer::GetLoadState(model) == STREAMSTATE_LOADED;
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
    CTraffic::initialFillCountdown = CTraffic::kInitialFillFrames;
}

}  // namespace

void CTraffic::SetLinks(const CTrafficLinks& links)
{
    sLinks = links;
}

void CTraffic::Init()
{
    ClearCounts();
    ClearKeptVehicles();
    CPlayerState::cameraIsCentreOfWorld = false;
    // A count of 0 is what empties a list; the old ids stay in the array and are overwritten as
    // models are added again.
    for (int32_t& count : classCounts)
        count = 0;
    for (int32_t& cursor : classCursors)
        cursor = 0;
    lastPoliceCarTime = 0;
    lastAmbulanceTime = 0;
    lastFireEngineTime = 0;
}

void CTraffic::Shutdown()
{
    for (auto& models : classModels)
        for (int16_t& model : models)
            model = 0;
    // Init leaves the density factor and the car maximum alone, so they are put back separately
    // below.
    Init();
    carDensityFactor = 1.0f;
    maximumCars = kDefaultMaximumCars;
}

// The class lists stay; their picks start again from the front.
void CTraffic::ReInit()
{
    ClearCounts();
    ClearKeptVehicles();
    for (int32_t& cursor : classCursors)
        cursor = 0;
}

// A count never goes below 0: a vehicle whose type was changed behind the counts' back (a script
// handing one over, a loaded game) would otherwise leave a count that no longer limits anything.
void CTraffic::UpdateCarCounts(const CVehicle* vehicle, bool removing)
{
    auto step = [removing](int32_t& count) {
        if (!removing)
            count++;
        else if (count > 0)
            count--;
    };
    // Removal must find the creation type and the law officer flag that were counted, or it takes
    // one off a different count.
    switch (vehicle->m_nCreationType) {
    case VEHICLE_CREATION_TRAFFIC:
        step(trafficCount);
        if (vehicle->m_bLawOfficerAboard)
            step(lawCount);
        break;
    case VEHICLE_CREATION_MISSION:
        step(missionCount);
        break;
    case VEHICLE_CREATION_PARKED:
        step(parkedCount);
        break;
    case VEHICLE_CREATION_SYSTEM:
        step(systemCount);
        break;
    default:
        break;
    }
}

int32_t CTraffic::CountedVehicles()
{
    // systemCount is left out; ambulances and fire engines enter through their duty counts. With
    // 10 random cars, 2 of them with an officer aboard, the sum is 12, already the default
    // maximum.
    return trafficCount + lawCount + missionCount + parkedCount + ambulancesOnDuty + fireEnginesOnDuty;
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
    // Ids are stored in 16 bits, so a model id must fit in an int16_t.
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
    // Guards the read below against a cursor that lies outside the list's present size.
    if (cursor < 0 || cursor >= size)
        cursor = 0;
    const int32_t model = classModels[vehicleClass][cursor];
    // The step is 1 to size - 1, so the same entry is not picked twice running: with 5 models a
    // draw of 16384 gives 0.5 x 4 + 1 = 3, and cursor 4 moves to 7, wrapped to 2. With a single
    // model the step is 1 and wraps back to it.
    cursor += static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * static_cast<float>(size - 1)) + 1;
    while (cursor >= size)
        cursor -= size;
    return model;
}

int32_t CTraffic::ChooseModelByZone(const CZoneDensity& densities, int32_t& classCode)
{
    constexpr int32_t kChoices = 16;  // tries before giving up on the zone
    for (int32_t attempt = 0; attempt < kChoices; attempt++) {
        // A draw below 32768 becomes 0..999, to be compared with the cumulative shares.
        const int32_t v = GetRandomNumber() * 1000 / 32768;
        int32_t model = -1;
        if (v < densities.values[6]) {
            int32_t carClass = 0;
            // Ends by class 5 at the latest, since v is below values[6]. With shares 200 and 350
            // in values[1] and values[2], v = 250 gives class 1.
            while (v >= densities.values[1 + carClass])
                carClass++;
            classCode = carClass;
            model = ChooseCarModel(carClass);
        } else if (v < densities.values[7]) {
            classCode = kLawClass;
            model = ChooseLawModel();
        } else if (v < densities.values[16]) {
            int32_t gang = 0;
            // Bounded in the same way: gang 8 compares with values[16], which v is known to be
            // below.
            while (v >= densities.values[8 + gang])
                gang++;
            classCode = kFirstGangClass + gang;
            model = ChooseGangModel(gang);
        } else {
            classCode = 6;
            model = ChooseCarModel(6);
        }
        // classCode is already written here, so after a -1 it holds the code of the last failed
        // try and must not be used.
        if (IsLoaded(model))
            return model;
    }
    return -1;
}

int32_t CTraffic::ChooseLawModel()
{
    const CPlayerPed* player = GetPlayerPed();
    if (!player)
        return 116;
    const CWantedLevel& wanted = player->m_Wanted;
    // The tests run from level 4 upwards and the first that passes decides; a level whose models
    // are not all loaded falls through to the next, and finally to 116.
    if (wanted.NeedsLevel4Units() && IsLoaded(117) && IsLoaded(2))
        return (GetRandomNumber() & 15) == 0 ? 117 : 116;
    if (wanted.NeedsLevel5Units() && IsLoaded(107) && IsLoaded(3))
        return 107;
    if (wanted.NeedsLevel6Units() && IsLoaded(122) && IsLoaded(123) && IsLoaded(4))
        return GetRandomNumber() < 0x3fff ? 123 : 122;
    return 116;
}

int32_t CTraffic::ChooseGangModel(int32_t gang)
{
    if (gang < 0 || gang >= CGangs::kNumGangs)
        return -1;
    // Gang 3, for example, needs models 16 and 17. The -1 makes ChooseModelByZone draw again.
    if (!IsLoaded(10 + 2 * gang) || !IsLoaded(11 + 2 * gang))
        return -1;
    return CGangs::GetVehicleModel(gang);
}

int32_t CTraffic::CountVehiclesOfModel(int32_t modelId)
{
    int32_t count = 0;
    if (CPools::CVehiclePool* vehicles = CPools::GetVehiclePool()) {
        for (int32_t i = 0; i < vehicles->GetSize(); i++) {
            const CVehicle* vehicle = vehicles->GetSlot(i);
            if (vehicle && vehicle->modelIndex == modelId)
                count++;
        }
    }
    return count;
}

void CTraffic::KeepVehicle(CVehicle* vehicle)
{
    if (!vehicle)
        return;
    int32_t slot = -1;
    // Looking for the vehicle itself comes before looking for a free slot, so that one vehicle
    // cannot fill both.
    for (int32_t i = 0; i < 2 && slot < 0; i++)
        if (keptVehicles[i] == vehicle)
            slot = i;
    for (int32_t i = 0; i < 2 && slot < 0; i++)
        if (!keptVehicles[i])
            slot = i;
    // Slot 1 is replaced only when its time is strictly the earlier: times 5000 and 4000 give slot
    // 1, equal times slot 0.
    if (slot < 0)
        slot = keptTimes[1] < keptTimes[0] ? 1 : 0;
    keptVehicles[slot] = vehicle;
    keptTimes[slot] = CTimer::timeInMilliseconds;
    // Watched: a deleted vehicle leaves its slot, so that a new vehicle built at its address is
    // never taken for it. A slot that went to another vehicle is no longer cleared by the old one.
    vehicle->WatchPointer(reinterpret_cast<CEntity**>(&keptVehicles[slot]));
}

void CTraffic::ClearKeptVehicles()
{
    for (int32_t i = 0; i < 2; i++) {
        keptVehicles[i] = nullptr;
        keptTimes[i] = 0;
    }
}

bool CTraffic::IsKeptVehicle(const CVehicle* vehicle)
{
    // The null test is needed because an empty slot is null too and would match.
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
    // The lower bounds belong to the rectangle and the upper ones do not: x = -342 is inside, x =
    // -219 outside.
    return x >= -342.0f && x < -219.0f && y >= -677.0f && y < -580.0f;
}
