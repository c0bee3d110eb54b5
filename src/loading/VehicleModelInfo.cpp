#include "loading/VehicleModelInfo.h"

// No vehicle textures or colours are read yet.
void CVehicleModelInfo::LoadVehicleTextures()
{}

void CVehicleModelInfo::DeleteVehicleColours()
{}

void CVehicleModelInfo::ShutdownVehicleTextures()
{}
