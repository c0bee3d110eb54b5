// CPedStats: the personality table of the peds ("PEDSTATS.DAT").
#pragma once

#include <cstdint>

class CPedStats
{
public:
    static constexpr int32_t kNoPedStats = 35;

    // Reads the table; core set-up.
    static void Initialise();
    // Frees the table; core shutdown.
    static void Shutdown();

    // The index of the entry named exactly `name`; kNoPedStats when none is.
    static int32_t FindByName(const char* name);
};
