#include "peds/PedStats.h"

// The table is not read yet.
void CPedStats::Initialise()
{}

void CPedStats::Shutdown()
{}
