#include "world/SurfaceAdhesion.h"

// The table is not read yet.
void CSurfaceAdhesion::Load(const char*)
{}
