// The sample city's courier run, as the tests play it through quickly: where its contact's marker
// and its drop point stand, and the taxi it names, by the script's own globals.
#pragma once

#include "core/Vector.h"
#include "support/ScriptAssembler.h"

class CVehicle;

namespace test {

// The contact's marker on the west pavement, and the drop point up the road, as the script has them.
inline const CVector kCourierContact(-58.0f, -205.0f, 1.19f);
inline const CVector kCourierDrop(-47.5f, -110.0f, 0.0f);
constexpr int32_t kCourierTaxiModel = 110;

// The value of the script's global.
int32_t SampleGlobal(const AssembledScript& script, const char* name);
// The taxi the running courier run named (its handle in the script's global); null while no run
// is loaded or before it has made its taxi.
CVehicle* CourierTaxi(const AssembledScript& script);
// The player's ped moved into the contact's marker, on foot, where the main thread starts the run.
void StepIntoCourierContact();
// The player put at the wheel of the vehicle at once.
void SeatPlayerAtWheel(CVehicle* vehicle);
// The vehicle stood still on the road at (x, y), facing north.
void ParkVehicleAt(CVehicle* vehicle, float x, float y);

}  // namespace test
