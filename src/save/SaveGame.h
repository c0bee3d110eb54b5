// The save slots.
#pragma once

// The slot files are named "<folder>\KRV3sf<slot>.b".
void SetSaveFolderPrefix(const char* folder);
const char* GetSaveFolderPrefix();

// Reads the current level and the camera position from the header of the slot file chosen for
// loading, and brings the level's big buildings in. False when the file cannot be read.
bool ReadSlotLevelAndCamera();
// Reads the whole save file back block by block. False on any failure.
bool ReadSaveGame();

// Set when a saved game has just been loaded: the next music fade-out ends at once (the camera's
// music fade takes it back).
extern bool gSavedGameJustLoaded;
