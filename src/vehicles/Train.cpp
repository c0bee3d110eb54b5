#include "vehicles/Train.h"

#include "vehicles/HandlingTable.h"

CTrain::CTrain(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    m_nVehicleKind = VEHICLE_KIND_TRAIN;
    modelIndex = static_cast<int16_t>(model);
}

// No tracks are read yet, so no train runs.
void CTrain::InitTrains()
{}

void CTrain::FreeTracks()
{}

void CTrain::UpdateTrackDistances()
{}
