#include "vehicles/Train.h"

#include "peds/Ped.h"
#include "vehicles/HandlingTable.h"

CTrain::CTrain(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    m_nVehicleKind = VEHICLE_KIND_TRAIN;
    modelIndex = static_cast<int16_t>(model);
    m_aDoors[0].m_fMaxPosition = 0.8f;
    m_aDoors[0].m_nFlags = 1;
    m_aDoors[1].m_fMinPosition = -0.8f;
}

bool CTrain::AddPassenger(CPed* ped)
{
    constexpr int32_t kSeats = 5;
    int32_t seat = ped->m_nVehicleDoor;
    if (seat < 2 || seat > 4 || m_apPassengers[seat]) {
        seat = 0;
        while (seat < kSeats && m_apPassengers[seat])
            seat++;
        if (seat == kSeats)
            return false;
    }
    m_apPassengers[seat] = ped;
    m_nPassengerCount++;
    return true;
}

// No tracks are read yet, so no train runs.
void CTrain::InitTrains()
{}

void CTrain::FreeTracks()
{}

void CTrain::UpdateTrackDistances()
{}
