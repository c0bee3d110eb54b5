// The vehicle colour file "DATA\CARCOLS.DAT": the colour table and each car model's pairs.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/CARCOLS.DAT", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    fuzz::DeclareModels(CModelInfoStore::AddVehicleModel, 90, {"car", "taxi", "police", "van", "boat"});
    CVehicleModelInfo::LoadVehicleColours();
    CVehicleModelInfo::DeleteVehicleColours();
    return 0;
}
