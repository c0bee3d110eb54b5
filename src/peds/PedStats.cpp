#include "peds/PedStats.h"

// The table is not read yet, so no name has an entry.
void CPedStats::Initialise()
{}

void CPedStats::Shutdown()
{}

int32_t CPedStats::FindByName(const char*)
{
    return kNoPedStats;
}
