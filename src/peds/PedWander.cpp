// Wandering along the footpath graph, grid paths and roaming. Not built yet: no wander path
// starts, and the states' steps do nothing.
#include "peds/Ped.h"

bool CPed::StartWanderPath(int32_t)
{
    return false;
}

void CPed::SetWanderPath()
{}

void CPed::StepPathWalk()
{}

void CPed::StepRoam()
{}

void CPed::NudgeAwayFromObstacles()
{}
