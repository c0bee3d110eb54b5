// CWantedLevel: the player's wanted record and the two global caps on it.
#pragma once

#include <cstdint>

class CWantedLevel
{
public:
    static int32_t maximumWantedLevel;  // 6 at start
    static int32_t maximumChaos;        // 6400 at start
};
