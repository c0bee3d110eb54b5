// The personality file "DATA\PEDSTATS.DAT", read as the core set-up reads it, then looked up by
// the names the city's ped models give and by every record's own name.
#include "FuzzFolder.h"
#include "peds/PedStats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/PEDSTATS.DAT", data, size);
    CPedStats::Initialise();
    volatile int32_t found = 0;
    for (const char* name : {"PLAYER", "COP", "TOWNMALE", "TOWNFEMALE", ""})
        found = found + CPedStats::FindByName(name);
    for (int32_t i = 0; i <= CPedStats::kNumPedStats; i++)
        found = found + CPedStats::FindByName(CPedStats::GetPedStats(i)->name);
    CPedStats::Shutdown();
    return 0;
}
