// The density settings file "krv3.ini" in the game folder, read as a level load reads it, then
// the limits and factors put back.
#include "FuzzFolder.h"
#include "peds/DensitySettings.h"
#include "peds/Population.h"
#include "vehicles/Traffic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("krv3.ini", data, size);
    LoadDensitySettings();
    if (CPopulation::maximumPeds < 12 || CPopulation::maximumPeds > 75 || CTraffic::maximumCars < 6 ||
        CTraffic::maximumCars > 36)
        __builtin_trap();  // the factors are held within 0.5..3.0
    CPopulation::Shutdown();
    CTraffic::Shutdown();
    return 0;
}
