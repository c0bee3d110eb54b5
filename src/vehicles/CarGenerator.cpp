#include "vehicles/CarGenerator.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CCarGenerator::InitAll()
{}

void CCarGenerator::ShutdownAll()
{}

void CCarGenerator::ProcessAll()
{}
