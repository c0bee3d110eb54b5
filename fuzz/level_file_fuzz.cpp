// A level list file ("DATA\DEFAULT.DAT", the level file): its keyword lines, and whatever files
// of the game folder they name.
#include "FuzzFolder.h"
#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/FUZZ.DAT", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CDataFileLoader::LoadLevelFile("DATA\\FUZZ.DAT");
    return 0;
}
