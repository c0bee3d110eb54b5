// A collision file: named collision models for the models the object types declared, read into
// their records as the level list's COLFILE line reads it.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("MODELS/COLL/FUZZ.COL", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    fuzz::DeclareModels(CModelInfoStore::AddAtomicModel, 100, {"box", "wall", "tree", "house", "lamppost"});
    fuzz::DeclareModels(CModelInfoStore::AddVehicleModel, 90, {"car"});
    CDataFileLoader::LoadCollisionFile("MODELS\\COLL\\FUZZ.COL");
    return 0;
}
