#include "gameplay/Stats.h"

// Nothing of it is built yet but what the weather, the lifting bridge and the sign boards read.
int32_t CStats::mmRain = 0;
int32_t CStats::progressMade = 0;
int32_t CStats::mapProgressFlagA = 0;
int32_t CStats::mapProgressFlagB = 0;

void CStats::Init()
{
    mmRain = 0;
    progressMade = 0;
    mapProgressFlagA = 0;
    mapProgressFlagB = 0;
}
