#include "save/SaveGame.h"

#include <cstdio>

bool gSavedGameJustLoaded = false;

namespace {

char gSavePrefix[300];

}  // namespace

void SetSaveFolderPrefix(const char* folder)
{
    std::snprintf(gSavePrefix, sizeof(gSavePrefix), "%s\\%s", folder ? folder : "", "KRV3sf");
}

const char* GetSaveFolderPrefix()
{
    return gSavePrefix;
}

// No save file is read yet: every load fails and the game goes on without it.
bool ReadSlotLevelAndCamera()
{
    return false;
}

bool ReadSaveGame()
{
    return false;
}
