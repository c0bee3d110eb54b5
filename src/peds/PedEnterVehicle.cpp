// Entering vehicles and jacking. Getting in plays clips on doors and seats that the vehicles do not
// have yet; until they do, these steps have nothing to move.
#include "peds/Ped.h"

void CPed::AbortVehicleEntry()
{}

void CPed::OpenVehicleDoorStep()
{}

void CPed::StartBeingJacked()
{}

void CPed::SeekBoat()
{}
