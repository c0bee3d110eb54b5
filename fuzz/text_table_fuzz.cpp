// A language's text table ("TEXT\ENGLISH.LNG"): its key and text chunks, then every key looked up.
#include "FuzzFolder.h"
#include "frontend/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("TEXT/ENGLISH.LNG", data, size);
    CTextTable::Load();
    for (const char* key : {"WELCOME", "FEC_ORR", "", "ZZZZZZZZ"})
        CTextTable::Get(key);
    CTextTable::Unload();
    return 0;
}
