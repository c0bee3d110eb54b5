// CGangs: the nine gangs: their vehicles, weapons and peds.
#pragma once

#include <cstdint>

// One gang's record; gang g (0..8) belongs to ped type 7 + g, and its two ped models are the
// fixed ids 10 + 2g and 11 + 2g.
struct CGangInfo
{
    int32_t vehicleModel = 121;  // model id of the gang's car; -1 none
};

class CGangs
{
public:
    static constexpr int32_t kNumGangs = 9;

    static CGangInfo gangs[kNumGangs];

    // Gives every gang its default vehicle model (the last two none); level load and
    // re-initialise.
    static void Initialise();
    // Every gang back to the record the program starts with.
    static void Shutdown();
    // The gang's vehicle model; -1 for a gang outside 0..8.
    static int32_t GetVehicleModel(int32_t gang);
};
