// CPedStats: the personality table of the peds ("PEDSTATS.DAT").
#pragma once

class CPedStats
{
public:
    // Reads the table; core set-up.
    static void Initialise();
    // Frees the table; core shutdown.
    static void Shutdown();
};
