// CCar's collision damage. Nothing yet: the damage of collisions comes with the car's collisions.
#include "vehicles/Car.h"

void CCar::ApplyCollisionDamage(float, int32_t)
{}
