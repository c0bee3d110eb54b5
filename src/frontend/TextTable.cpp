#include "frontend/TextTable.h"

#include <iterator>

const char16_t* CTextTable::Get(const char* key)
{
    static char16_t missing[64];
    const char* suffix = " missing";
    int length = 0;
    for (const char* c = key != nullptr ? key : ""; *c != 0 && length < int(std::size(missing)) - 9; ++c) {
        missing[length++] = char16_t(uint8_t(*c));
    }
    for (const char* c = suffix; *c != 0; ++c) {
        missing[length++] = char16_t(*c);
    }
    missing[length] = 0;
    return missing;
}

void CTextTable::Load()
{}

void CTextTable::Unload()
{}

// Folding follows the language letter of the loaded table; with no table there is none, and the
// text stays as it is.
char16_t* CTextTable::UpperCase(char16_t* text)
{
    return text;
}
