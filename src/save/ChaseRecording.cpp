#include "save/ChaseRecording.h"

#include "camera/Camera.h"
#include "core/Debug.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Car.h"
#include "world/World.h"

uint8_t CChaseRecording::state = 0;

// Nothing of it is built yet but its state, which stays off.
void CChaseRecording::Init()
{
    state = 0;
}

void CChaseRecording::Shutdown()
{
    Init();
}

void CChaseRecording::RecordUpdate()
{}

void CChaseRecording::PlaybackUpdate()
{}

void CChaseRecording::DriveRecordedCars()
{}

// ---- the remote-controlled car ---------------------------------------------------------------------

void CPlayerState::GiveRemoteControlledCar(float x, float y, float z, float heading, int32_t model)
{
    if (CModelStreamer::GetLoadState(model) != STREAMSTATE_LOADED) {
        TraceMessage("Model %d is not loaded: no remote-controlled car\n", model);
        return;
    }
    CCar* car = new CCar(model, VEHICLE_CREATION_MISSION);
    if (car == nullptr) {
        TraceMessage("The vehicle pool is full: no remote-controlled car\n");
        return;
    }
    bool found = false;
    const float ground = CWorld::GroundHeightBelow(x, y, z + 2.0f, &found);
    car->matrix.SetRotateZ(heading);
    car->matrix.position = CVector(x, y, ground + car->GetCentreHeight());
    car->status = STATUS_PLAYER_REMOTE;
    car->m_bRemoteControlled = true;
    CAutoDriver& driving = car->m_autoDriver;
    driving.m_nOnLinkDir = 0;
    driving.m_nOnLane = 0;
    driving.m_nDriveStyle = 0;
    driving.m_nMission = 0;
    driving.m_nTempAction = 0;
    driving.m_nCruiseSpeed = 9;
    car->m_bEngineOn = true;
    CWorld::AddEntity(car);
    if (ped != nullptr && ped->m_bInVehicle && ped->m_pVehicle)
        ped->m_pVehicle->status = STATUS_PLAYER_DISABLED;
    remoteVehicle = car;
    car->WatchPointer(reinterpret_cast<CEntity**>(&remoteVehicle));
    TheCamera.TakeControl(car, 3, 1, 1);
}
