// Weapon attacks, aiming and ducking. Not built yet.
#include "peds/Ped.h"

void CPed::StepAttack()
{}

void CPed::HoldAimFrame()
{}

void CPed::UpdateDucking()
{}
