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
    const char* names[] = {"box", "wall", "tree", "house", "lamppost"};
    for (int32_t i = 0; i < 5; i++)
        CModelInfoStore::AddAtomicModel(100 + i)->SetName(names[i]);
    CModelInfoStore::AddVehicleModel(90)->SetName("car");
    CDataFileLoader::LoadCollisionFile("MODELS\\COLL\\FUZZ.COL");
    return 0;
}
