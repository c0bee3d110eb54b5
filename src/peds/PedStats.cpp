#include "peds/PedStats.h"

#include <array>
#include <cstring>

namespace {

using PedStatsTable = std::array<CPedStats, CPedStats::kNumPedStats>;

constexpr PedStatsTable DefaultRecords()
{
    PedStatsTable table{};
    for (int32_t i = 0; i < CPedStats::kNumPedStats; i++)
        table[i].index = i;
    return table;
}

PedStatsTable gPedStats = DefaultRecords();

void ResetRecords()
{
    gPedStats = DefaultRecords();
}

}  // namespace

// The personality file is not read yet: every record keeps its defaults.
void CPedStats::Initialise()
{
    ResetRecords();
}

void CPedStats::Shutdown()
{
    ResetRecords();
}

int32_t CPedStats::FindByName(const char* text)
{
    for (int32_t i = 0; i < kNumPedStats; i++) {
        if (gPedStats[i].name[0] != '\0' && std::strcmp(gPedStats[i].name, text) == 0)
            return i;
    }
    return kNoPedStats;
}

CPedStats* CPedStats::GetPedStats(int32_t index)
{
    return index >= 0 && index < kNumPedStats ? &gPedStats[index] : nullptr;
}
