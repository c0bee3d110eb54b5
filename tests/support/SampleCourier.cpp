/*
 * Shortcuts through the courier run for tests: they read the script's globals out of the script
 * space, turn the stored handle into a vehicle, and move the player or vehicle directly. They work
 * on the game's global state, so the given script has to be the one loaded there.
 */
#include "support/SampleCourier.h"

#include "core/Pools.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/World.h"

namespace test {

int32_t SampleGlobal(const AssembledScript& script, const char* name)
{
    return CScriptThread::ReadCell(CTheScripts::scriptSpace + script.Global(name));
}

CVehicle* CourierTaxi(const AssembledScript& script)
{
    // The run sets the global after it has made the car; 0 before its first pass.
    if (!CTheScripts::missionLoaded)
        return nullptr;
    const int32_t handle = SampleGlobal(script, "courierCar");
    CVehicle* vehicle = handle <= 0 ? nullptr : CPools::GetVehicle(static_cast<PoolHandle>(handle));
    // The model check turns a handle to some other vehicle into null.
    return vehicle && vehicle->modelIndex == kCourierTaxiModel ? vehicle : nullptr;
}

void StepIntoCourierContact()
{
    CPlayerPed* player = gPlayers[0].ped;
    if (!player)
        return;
    const float ground = CWorld::GroundHeightAt(kCourierContact.x, kCourierContact.y);
    player->MoveTo(kCourierContact.x, kCourierContact.y, ground + player->GetCentreHeight());
}

void SeatPlayerAtWheel(CVehicle* vehicle)
{
    if (CPlayerPed* player = gPlayers[0].ped; player && vehicle)
        player->WarpIntoVehicle(vehicle);
}

void ParkVehicleAt(CVehicle* vehicle, float x, float y)
{
    if (!vehicle)
        return;
    const CVector at = vehicle->matrix.GetPosition();
    const float ground = CWorld::GroundHeightAt(at.x, at.y);
    // Keeps the vehicle's height over the ground: at z 1.6 over ground 1.0, it goes to 3.6 where
    // the ground is 3.0.
    vehicle->MoveTo(x, y, CWorld::GroundHeightAt(x, y) + (at.z - ground));
    // Without this the vehicle would keep its old speeds at the new place.
    vehicle->moveSpeed = CVector();
    vehicle->turnSpeed = CVector();
}

}  // namespace test
