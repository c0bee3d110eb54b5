// Fist fights. Not built yet: no move table is read and a fight step does nothing.
#include "peds/Ped.h"

void CPed::LoadFightMoves()
{}

void CPed::StepFight()
{}
