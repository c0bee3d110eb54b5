#include "vehicles/Traffic.h"

#include "core/Debug.h"

int16_t CTraffic::classModels[kNumClasses][kClassCapacity] = {};
int32_t CTraffic::classCounts[kNumClasses] = {};

void CTraffic::Init()
{
    for (int32_t& count : classCounts)
        count = 0;
}

// No traffic is made yet, so there is nothing else to reset.
void CTraffic::ReInit()
{}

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

void CTraffic::SpawnTraffic()
{}

void CTraffic::RemoveDistantVehicles()
{}

void CTraffic::ForgetKeptVehicle(CVehicle*)
{}
