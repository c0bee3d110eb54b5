// Vehicle door points, lining up with a door and free spots near vehicles. Not built yet: there
// are no door clip offsets to work out.
#include "peds/Ped.h"

void CPed::InitDoorOffsets()
{}
