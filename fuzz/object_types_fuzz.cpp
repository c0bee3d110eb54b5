// An object-type file (IDE): model definitions by section, read as the level list's IDE line
// reads it, then read again as a reload does.
#include "FuzzFolder.h"
#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/MAPS/FUZZ.IDE", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::DataFiles);
    CDataFileLoader::LoadObjectTypes("DATA\\MAPS\\FUZZ.IDE");
    CDataFileLoader::ReloadObjectTypes("DATA\\MAPS\\FUZZ.IDE");
    CDataFileLoader::ReloadPaths("DATA\\MAPS\\FUZZ.IDE");
    return 0;
}
