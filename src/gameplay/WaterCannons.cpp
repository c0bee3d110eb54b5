#include "gameplay/WaterCannons.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CWaterCannons::Init()
{}

void CWaterCannons::Shutdown()
{}

void CWaterCannons::Update()
{}

void CWaterCannons::Render()
{}

void CWaterCannons::AimFromVehicle(CVehicle*)
{}
