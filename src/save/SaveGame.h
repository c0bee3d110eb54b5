// The save slots: eight files "<user files folder>\KRV3sf<n>.b" (n = 1..8), each a sequence of
// length-prefixed blocks, padding blocks and a 32-bit byte sum. Block 1 holds a 188-byte header
// (the save's name and date, the level, the camera, the clock, the timer and the weather) and the
// scripts' state; blocks 2 to 20 hold one system's state each, written and read by that system.
//
// A save goes to a temporary file beside the slot, which replaces the slot only when it is whole;
// a load reads the file into memory once and checks it whole before any system reads its part.
#pragma once

#include <cstdint>

namespace os {
struct File;
}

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
// Saves the game in the slot: the time passes on (PrepareForSave), the file is written whole to a
// temporary file, flushed and closed, then renamed over the slot's. False with the result set when
// anything fails (1 open, 2 write or a state that does not fit the format, 3 close or rename); the
// temporary file is removed and the slot's old file kept.
bool SaveToSlot(int32_t slot);
// What a save does to the game first: 360 game minutes pass and the player's stamina is whole.
void PrepareForSave();
// Writes the whole save to an open file: the header and scripts, blocks 2 to 20, the padding up
// to the format's size, and the sum. False (result 2) when a block cannot be written or the
// systems' state does not fit the format.
bool WriteSaveGame(os::File* file);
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

// Reads the slot file chosen for loading into memory and checks it whole; then takes the current
// level and the camera position from its header, and brings the level's big buildings in. False,
// changing nothing, when the file cannot be read (result 4, 5 or 6) or fails the check (7).
bool ReadSlotLevelAndCamera();
// Reads the whole save back block by block, from the file ReadSlotLevelAndCamera read (read and
// checked again when it has not). False when the file cannot be read or fails its check (changing
// nothing), or when a system refuses its block (the game is then partly loaded).
bool ReadSaveGame();

// ---- the format ------------------------------------------------------------------------------------
constexpr uint32_t kSaveHeaderSize = 188;
constexpr uint32_t kSaveWorkBufferSize = 55000;  // one block at a time
constexpr uint32_t kSaveDataTarget = 201725;     // block data the padding brings a save up to
constexpr int32_t kSaveBlockCount = 20;
// The three floats of the header that a new game sets to 1.0 and a load restores, with no other use.
extern float gSaveSpareFloats[3];
// Checks a whole save file in memory: the block lengths within the work buffer and the file, the
// owners' lengths within their blocks, the scripts' length within block 1, the sum, the level (1
// to 3) and the weather types. Used by the slot check and the load.
bool CheckSaveImage(const uint8_t* bytes, uint32_t size);
// The padding blocks after blocks of `total` bytes of data: up to 201725 in blocks of at most the
// work buffer, a block of 4 even for a total 4 short of it; none from 201725 on. Returns how many.
int32_t SavePaddingSizes(uint32_t total, uint32_t (&sizes)[4]);
// The save's name: the text of the last mission passed, cut to 18 characters and "..." when it is
// longer than 22; the 24th unit is always 0.
void MakeSaveName(char16_t (&name)[24]);

// Set when a saved game has just been loaded: the next music fade-out ends at once (the camera's
// music fade takes it back).
extern bool gSavedGameJustLoaded;
