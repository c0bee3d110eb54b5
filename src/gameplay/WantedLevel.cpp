#include "gameplay/WantedLevel.h"

int32_t CWantedLevel::MaximumWantedLevel = 6;
int32_t CWantedLevel::MaximumChaos = 6400;
