// A ped in water: lift, drowning and climbing out. Not built yet: no ped notices water.
#include "peds/Ped.h"

void CPed::ProcessWater()
{}
