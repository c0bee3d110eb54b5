// CCar's engine smoke, burning and blow-up by fire. Nothing yet: they come with the car's
// destruction.
#include "vehicles/Car.h"

void CCar::ProcessBurning()
{}
