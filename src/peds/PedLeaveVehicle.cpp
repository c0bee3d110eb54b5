// Leaving vehicles, and boarding and leaving trains. Getting out plays clips on doors that the
// vehicles do not have yet; until they do these steps have nothing to move.
#include "peds/Ped.h"

void CPed::LineUpWithTrainDoor()
{}

void CPed::UpdateVehicleDoorFromAnim()
{}
