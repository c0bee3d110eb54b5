#include "peds/Gangs.h"

CGangInfo CGangs::gangs[kNumGangs];

namespace {

constexpr int32_t kDefaultVehicleModels[CGangs::kNumGangs] = {134, 132, 137, 136, 135, 138, 139, -1, -1};

}  // namespace

// Only the vehicle models are reset; what else a gang keeps stays as it was.
void CGangs::Initialise()
{
    for (int32_t gang = 0; gang < kNumGangs; gang++)
        gangs[gang].vehicleModel = kDefaultVehicleModels[gang];
}

void CGangs::Shutdown()
{
    for (CGangInfo& gang : gangs)
        gang = CGangInfo();
}

int32_t CGangs::GetVehicleModel(int32_t gang)
{
    return gang >= 0 && gang < kNumGangs ? gangs[gang].vehicleModel : -1;
}
