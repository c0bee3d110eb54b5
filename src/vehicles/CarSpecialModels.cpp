// The special car models: the toy car, the tank, the hydraulic suspension, the horn hop and the
// flying models. Nothing yet: they come with the special models; the toy car touches no wheel.
#include "vehicles/Car.h"

bool CCar::RcCarTouchesWheel()
{
    return false;
}

void CCar::ProcessTankTurret()
{}

void CCar::TankCrushCars()
{}

void CCar::ProcessHydraulics()
{}

void CCar::HornHop()
{}

void CCar::ProcessFlying()
{}
