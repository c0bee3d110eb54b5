// Walking around the boxes of vehicles and objects in the way. Not built yet: the ped keeps its
// heading and timers.
#include "peds/Ped.h"

void CPed::WalkAroundObstacle(CEntity*)
{}
