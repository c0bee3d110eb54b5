// CCar's doors. Nothing yet of the automatic doors: they come with the car's doors.
#include "vehicles/Car.h"

void CCar::ProcessAutoDoors()
{}
