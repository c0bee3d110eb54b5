#include "gameplay/Stats.h"

// Nothing of it is built yet but the rain the weather counts.
int32_t CStats::mmRain = 0;

void CStats::Init()
{
    mmRain = 0;
}
