#include "gameplay/WantedLevel.h"

int32_t CWantedLevel::maximumWantedLevel = 6;
int32_t CWantedLevel::maximumChaos = 6400;
