// The save slots: eight files "<user files folder>\KRV3sf<n>.b" (n = 1..8), each a sequence of
// length-prefixed blocks, padding blocks and a 32-bit byte sum. This much serves the menu: the
// slot scan with each slot's name and date, the check of a slot before it is loaded, and delete.
// Writing a save and reading one back come with the blocks of the systems they hold.
#pragma once

#include <cstdint>

// The outcome of the last save-layer operation: 0 no error; 1 to 3 opening, writing and closing
// failed while saving; 4 to 6 opening, reading and closing failed while loading; 7 the slot file
// failed its check. Save, delete and the check set it to 0 first.
extern int32_t SaveResult;

constexpr int32_t kNumSaveSlots = 8;
constexpr int32_t kSlotNameLength = 260;  // units of a slot's name, the terminator included
constexpr int32_t kSlotDateLength = 70;
constexpr int32_t kSlotFileNameSize = 320;

enum SaveSlotStatus : int32_t
{
    SLOT_VALID = 0,
    SLOT_EMPTY = 1,
    SLOT_DAMAGED = 2,
};

// The slot files are named "<folder>\KRV3sf<slot>.b".
void SetSaveFolderPrefix(const char* folder);
const char* GetSaveFolderPrefix();
// The file name of slot 0..7 in a path buffer the next call overwrites.
const char* MakeSlotFileName(int32_t slot);

// ---- the menu's slot table ------------------------------------------------------------------------
// Finds every slot's state: empty (no file, or one marked "THIS FILE IS NOT VALID YET"), damaged
// (its blocks or sum do not check; the name tells which slot) or valid, with the save's name and
// its date as "dd MON yyyy hh:mm:ss".
void ScanSaveSlots();
// A slot outside 0..7 counts as empty; its name and date are empty texts.
int32_t GetSlotStatus(int32_t slot);
const char16_t* GetSlotName(int32_t slot);
const char16_t* GetSlotDateText(int32_t slot);

// ---- slot operations ------------------------------------------------------------------------------
// Saving is not built yet: every save fails as its file could not be opened (result 1).
bool SaveToSlot(int32_t slot);
// Removes the slot's file; a slot without a file deletes well. False only when the file is there
// and could not be removed. The slot's date text is cleared either way.
bool DeleteSaveSlot(int32_t slot);
// Checks the slot's file before a load: its blocks are read within their bounds and their bytes
// summed against the sum stored at the end. True when it checks (the sectors' render objects are
// then dropped for the load, and the slot's file name stays for the load to open); false with
// result 7 otherwise.
bool CheckSlotForLoad(int32_t slot);
// The check itself; the slot's file name goes to `fileName` (kSlotFileNameSize bytes).
bool CheckSaveSlotFile(int32_t slot, char* fileName);

// Reads the current level and the camera position from the header of the slot file chosen for
// loading, and brings the level's big buildings in. False when the file cannot be read.
bool ReadSlotLevelAndCamera();
// Reads the whole save file back block by block. False on any failure.
bool ReadSaveGame();

// Set when a saved game has just been loaded: the next music fade-out ends at once (the camera's
// music fade takes it back).
extern bool gSavedGameJustLoaded;
