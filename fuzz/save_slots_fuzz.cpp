// A save slot file "KRV3sf1.b" in the user files folder: the slot list's scan of its name, date and
// sum, the check before a load, and the whole load of a file that checks.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "save/SaveGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("user/KRV3sf1.b", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    SetSaveFolderPrefix(folder.Path("user").c_str());
    ScanSaveSlots();
    GetSlotDateText(0);
    if (CheckSlotForLoad(0))
        ReadSaveGame();
    SetSaveFolderPrefix("");
    ScanSaveSlots();
    return 0;
}
