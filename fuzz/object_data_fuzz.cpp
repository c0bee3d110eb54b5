// The object data file "DATA\OBJECT.DAT": the physical constants of the dynamic objects, given to
// the models the object types declared, as the level list's object data line reads it.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ObjectData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/OBJECT.DAT", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    fuzz::DeclareModels(CModelInfoStore::AddAtomicModel, 300, {"crate", "anvil", "bucket", "bodycast", "lamppost"});
    CObjectData::Load("DATA\\OBJECT.DAT");
    return 0;
}
