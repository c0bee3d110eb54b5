// CStats: the game statistics.
#pragma once

class CStats
{
public:
    // Clears the statistics; level load and re-initialise.
    static void Init();
};
