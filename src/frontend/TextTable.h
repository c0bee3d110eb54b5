// The text table: every word the game shows, a 16-bit text looked up by an 8-character key, read
// whole from the language's file in the folder "TEXT"; and the 16-bit string helpers the text
// code, the fonts and the message queues share.
//
// Texts are unsigned 16-bit units ended by a 0 unit: codes below 128 are ASCII, codes from 128 the
// fonts' own accented letters.
#pragma once

#include <cstdint>

class CBoundedReader;

// One key of the table: its text (in the table's data) and its key, NUL-padded to 8 bytes.
struct TextKeyEntry
{
    static constexpr int kKeySize = 8;
    static constexpr int kFileSize = 12;  // uint32 text offset in the "TDAT" payload, then the key

    const char16_t* text = nullptr;
    char key[kKeySize] = {};
};

class CTextTable
{
public:
    static constexpr int kMissingTextSize = 25;  // units of the missing-key text, its terminator included
    static constexpr int kNumLanguages = 5;      // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish

    // ---- loading ------------------------------------------------------------------------------
    // Unloads, then reads "TEXT\<LANGUAGE>.LNG" of the menu's language (English for a setting
    // outside 0..4). A file that cannot be opened leaves the table empty. A file whose chunks,
    // key offsets or texts do not fit it is refused with a trace, and the table read before stays.
    static void Load();
    // Clears every message queue that may point into the texts, then frees the table.
    static void Unload();
    // Free the keys (none, count 0) and the texts; Unload and the end of the program.
    static void FreeKeys();
    static void FreeData();
    // The file name of a language (English for one outside 0..4).
    static const char* GetFileName(int32_t language);

    // ---- look-up ------------------------------------------------------------------------------
    // The text of the key (compared as a string of at most 8 bytes), never null: a key not in
    // the table gives the key, a blank and "missing", cut to the missing text's buffer, which
    // the next missing key overwrites. A table's texts stay until the next Unload.
    static const char16_t* Get(const char* key);
    static int32_t GetKeyCount() { return sKeyCount; }

    // ---- upper case ---------------------------------------------------------------------------
    // The unit folded to upper case by the table's language letter ('e': only 'a'..'z'; 'f' also
    // the accented letters by the French table, 'g', 'i', 's' by the common one).
    static char16_t UpperCaseChar(char16_t c);
    static char16_t UpperCaseCharFor(char letter, char16_t c);
    // Folds the text in place and returns it.
    static char16_t* UpperCase(char16_t* text);
    static char GetLanguageLetter() { return sLanguageLetter; }

private:
    struct Table;

    // The steps of a load, on a table being read before it replaces the present one.
    static bool ReadKeys(CBoundedReader& payload, Table& table);
    static bool ReadData(CBoundedReader& payload, Table& table);
    static bool RelocateKeys(Table& table);

    static TextKeyEntry* sKeys;  // owned, sorted by key
    static int32_t sKeyCount;
    static char16_t* sData;  // owned, the texts of the keys
    static int32_t sDataCount;
    static char sLanguageLetter;  // 'e'; nothing changes it
};

// ---- 16-bit string helpers (no allocation) --------------------------------------------------------

// Widens each byte (as unsigned) into one unit, then a 0 unit.
void AsciiToWide(const char* source, char16_t* destination);
// Copies including the 0 unit; the first returns the destination.
char16_t* WideStringCopyRet(char16_t* destination, const char16_t* source);
void WideStringCopy(char16_t* destination, const char16_t* source);
// Units before the 0 unit.
int32_t WideStringLength(const char16_t* text);
// At most 255 units into a static 256-byte buffer, NUL-terminated, overwritten by the next call:
// units below 128 as themselves, others as '#'. A null text gives "".
const char* WideToAscii(const char16_t* text);
// The same into a second buffer, keeping every unit below 256.
const char* WideToLatin(const char16_t* text);
