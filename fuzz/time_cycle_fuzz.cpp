// The time-of-day and weather table "DATA\TIMECYC.DAT", read by the core set-up.
#include "FuzzFolder.h"
#include "render/TimeCycle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/TIMECYC.DAT", data, size);
    CTimeCycle::Initialise();
    CTimeCycle::Shutdown();
    return 0;
}
