// Vehicle objectives and the walk to a vehicle door. Not built yet.
#include "peds/Ped.h"

void CPed::StepSeekCar()
{}
