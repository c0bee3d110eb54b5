// The text table: the 16-bit texts of the game, looked up by key. No table file is read yet, so
// every key is missing.
#pragma once

class CTextTable
{
public:
    // Load the table of the current language, and free it; no table file is read yet.
    static void Load();
    static void Unload();
    // The text of the key; a missing key gives a text made of the key and the word "missing",
    // never null. The text lives in a static buffer until the next call.
    static const char16_t* Get(const char* key);
    // Folds the text to upper case in place by the table's language, and returns it.
    static char16_t* UpperCase(char16_t* text);
};
