// A scene file (IPL) placing instances, zones, cull zones and pickups among models of the sample
// city's kinds, and the same bytes read as a map-zone file.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"

namespace {

void DeclareModels()
{
    const uint16_t flags[] = {0, 0, 0, 0, 0, CAtomicModelInfo::kBigBuilding, CAtomicModelInfo::kHideable};
    const uint16_t* flag = flags;
    fuzz::DeclareModels(CModelInfoStore::AddAtomicModel, 1000,
                        {"house", "road", "pavement", "crate", "glassfx1", "citylod", "shutter"},
                        [&flag](CAtomicModelInfo& model) {
                            model.numAtomics = 1;
                            model.drawDistances[0] = 100.0f;
                            model.flags = *flag++;
                        });
    fuzz::DeclareModels(CModelInfoStore::AddHierarchyModel, 1010, {"statue"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/MAPS/FUZZ.IPL", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    DeclareModels();
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\FUZZ.IPL");
    CDataFileLoader::LoadMapZones("DATA\\MAPS\\FUZZ.IPL");
    return 0;
}
