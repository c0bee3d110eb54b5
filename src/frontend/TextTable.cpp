#include "frontend/TextTable.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Messages.h"

TextKeyEntry* CTextTable::sKeys = nullptr;
int32_t CTextTable::sKeyCount = 0;
char16_t* CTextTable::sData = nullptr;
int32_t CTextTable::sDataCount = 0;
char CTextTable::sLanguageLetter = 'e';

// A table as it is read, before it takes the place of the present one.
struct CTextTable::Table
{
    TextKeyEntry* keys = nullptr;
    int32_t keyCount = 0;
    std::vector<uint32_t> offsets;  // each key's byte offset in the "TDAT" payload
    char16_t* data = nullptr;
    int32_t dataCount = 0;

    Table() = default;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table()
    {
        delete[] keys;
        delete[] data;
    }
};

namespace {

constexpr const char* kFileNames[CTextTable::kNumLanguages] = {
    "ENGLISH.LNG", "FRENCH.LNG", "GERMAN.LNG", "ITALIAN.LNG", "SPANISH.LNG",
};

constexpr int kChunkHeaderSize = 8;     // four tag characters and the int32 payload size
constexpr int kMissingFormatSize = 28;  // the key, " missing" and the terminator
char16_t gMissingText[CTextTable::kMissingTextSize];

// The table goes with the program.
struct TableRelease
{
    ~TableRelease()
    {
        CTextTable::FreeKeys();
        CTextTable::FreeData();
    }
} gTableRelease;

// ---- upper case ------------------------------------------------------------------------------------

constexpr char16_t kFirstAccented = 0x80;

// The accented letters 0x80..0xFF: the lower-case ones 0x97..0xAC fold to the capitals 0x80..0x95
// and 0xAE to 0xAD; the French table drops the capitals' accents to the plain vowels, except for
// 0x84 and 0x85.
constexpr std::array<char16_t, 128> MakeUpperTable(bool french)
{
    std::array<char16_t, 128> table{};
    for (int i = 0; i < 128; ++i)
        table[i] = char16_t(kFirstAccented + i);
    for (char16_t c = 0x97; c <= 0xAC; ++c)
        table[c - kFirstAccented] = char16_t(c - 0x17);
    table[0xAE - kFirstAccented] = 0xAD;
    if (french) {
        const char16_t vowels[][3] = {
            {0x97, 0x9A, u'A'}, {0x9D, 0xA0, u'E'}, {0xA1, 0xA4, u'I'}, {0xA5, 0xA8, u'O'}, {0xA9, 0xAC, u'U'}};
        for (const auto& run : vowels) {
            for (char16_t c = run[0]; c <= run[1]; ++c)
                table[c - kFirstAccented] = run[2];
        }
    }
    return table;
}

constexpr std::array<char16_t, 128> kCommonUpper = MakeUpperTable(false);
constexpr std::array<char16_t, 128> kFrenchUpper = MakeUpperTable(true);

// ---- look-up --------------------------------------------------------------------------------------

// An unsigned byte-wise compare of a NUL-terminated key with a key field of at most 8 bytes.
int CompareKey(const char* key, const char (&field)[TextKeyEntry::kKeySize])
{
    for (int i = 0; i < TextKeyEntry::kKeySize; ++i) {
        const uint8_t a = static_cast<uint8_t>(key[i]);
        const uint8_t b = static_cast<uint8_t>(field[i]);
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
    return key[TextKeyEntry::kKeySize] == 0 ? 0 : 1;
}

// The binary search between low and high; null when the key is not there.
const TextKeyEntry* Search(const TextKeyEntry* keys, const char* key, int32_t low, int32_t high)
{
    if (high < low)
        return nullptr;
    const int32_t middle = low + (high - low) / 2;
    const int order = CompareKey(key, keys[middle].key);
    if (order == 0)
        return &keys[middle];
    if (order < 0)
        return Search(keys, key, low, middle - 1);
    return Search(keys, key, middle + 1, high);
}

// The bytes of the file, read whole into memory sized from the file; false when it cannot be
// opened or read.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes)
{
    os::File* file = CFileAccess::OpenFile(name, "rb");
    if (!file)
        return false;
    const int64_t size = CFileAccess::GetFileSize(file);
    bool read = size >= 0 && static_cast<uint64_t>(size) <= UINT32_MAX;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = CFileAccess::Read(file, bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size) &&
               !CFileAccess::GetFileError(file);
    }
    CFileAccess::CloseFile(file);
    return read;
}

}  // namespace

// ---- loading ----------------------------------------------------------------------------------------

const char* CTextTable::GetFileName(int32_t language)
{
    return kFileNames[language >= 0 && language < kNumLanguages ? language : 0];
}

void CTextTable::Load()
{
    const char* name = GetFileName(CFrontendMenu::GetLanguage());
    CFileAccess::SetDir("TEXT");
    std::vector<uint8_t> bytes;
    const bool opened = ReadWholeFile(name, bytes);
    CFileAccess::SetDir("");
    if (!opened) {
        Unload();
        return;
    }

    // The chunks in any order until the end of the file; empty ones have only their header.
    Table table;
    CBoundedReader file(bytes.data(), bytes.size());
    const char* refusal = nullptr;
    while (!refusal && file.Remaining() > 0) {
        char tag[4] = {};
        if (file.Remaining() < kChunkHeaderSize || !file.Bytes(tag, sizeof tag)) {
            refusal = "a chunk header is cut short";
            break;
        }
        const int32_t size = file.I32();
        if (size == 0)
            continue;
        if (size < 0 || static_cast<size_t>(size) > file.Remaining()) {
            refusal = "a chunk runs past the end of the file";
            break;
        }
        CBoundedReader payload = file.Sub(static_cast<uint64_t>(size));
        if (std::memcmp(tag, "TKEY", 4) == 0 && !ReadKeys(payload, table))
            refusal = "the key chunk is not a whole number of keys";
        else if (std::memcmp(tag, "TDAT", 4) == 0 && !ReadData(payload, table))
            refusal = "the text chunk is not a whole number of units";
    }
    if (!refusal && !RelocateKeys(table))
        refusal = "a key's text lies outside the texts";
    if (refusal) {
        TraceMessage("Text table %s refused: %s\n", name, refusal);
        return;
    }

    Unload();
    sKeys = table.keys;
    sKeyCount = table.keyCount;
    sData = table.data;
    sDataCount = table.dataCount;
    table.keys = nullptr;
    table.data = nullptr;
}

void CTextTable::Unload()
{
    CMessages::ResetAfterTextReload();
    FreeKeys();
    FreeData();
}

void CTextTable::FreeKeys()
{
    delete[] sKeys;
    sKeys = nullptr;
    sKeyCount = 0;
}

void CTextTable::FreeData()
{
    delete[] sData;
    sData = nullptr;
    sDataCount = 0;
}

// A second key chunk takes the place of the first.
bool CTextTable::ReadKeys(CBoundedReader& payload, Table& table)
{
    if (payload.Size() % TextKeyEntry::kFileSize != 0)
        return false;
    const size_t count = payload.Size() / TextKeyEntry::kFileSize;
    delete[] table.keys;
    table.keys = new TextKeyEntry[count];
    table.keyCount = static_cast<int32_t>(count);
    table.offsets.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        table.offsets[i] = payload.U32();
        payload.Bytes(table.keys[i].key, TextKeyEntry::kKeySize);
    }
    return !payload.Failed();
}

// A second text chunk takes the place of the first.
bool CTextTable::ReadData(CBoundedReader& payload, Table& table)
{
    if (payload.Size() % 2 != 0)
        return false;
    const size_t count = payload.Size() / 2;
    delete[] table.data;
    table.data = new char16_t[count];
    table.dataCount = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i)
        table.data[i] = static_cast<char16_t>(payload.U16());
    return !payload.Failed();
}

// Every key's offset becomes a pointer into the texts; each must fall on a unit of the texts
// with a 0 unit at or after it.
bool CTextTable::RelocateKeys(Table& table)
{
    int64_t lastTerminator = -1;
    for (int32_t i = table.dataCount - 1; i >= 0; --i) {
        if (table.data[i] == 0) {
            lastTerminator = i;
            break;
        }
    }
    for (int32_t i = 0; i < table.keyCount; ++i) {
        const uint32_t offset = table.offsets[i];
        if (offset % 2 != 0 || static_cast<int64_t>(offset / 2) > lastTerminator)
            return false;
        table.keys[i].text = table.data + offset / 2;
    }
    return true;
}

// ---- look-up ----------------------------------------------------------------------------------------

const char16_t* CTextTable::Get(const char* key)
{
    if (!key)
        key = "";
    if (const TextKeyEntry* entry = sKeys ? Search(sKeys, key, 0, sKeyCount - 1) : nullptr)
        return entry->text;
    char missing[kMissingFormatSize];
    std::snprintf(missing, sizeof missing, "%s missing", key);
    int length = 0;
    for (; missing[length] != 0 && length < kMissingTextSize - 1; ++length)
        gMissingText[length] = static_cast<char16_t>(static_cast<uint8_t>(missing[length]));
    gMissingText[length] = 0;
    return gMissingText;
}

// ---- upper case -------------------------------------------------------------------------------------

char16_t CTextTable::UpperCaseCharFor(char letter, char16_t c)
{
    switch (letter) {
    case 'e':
    case 'f':
    case 'g':
    case 'i':
    case 's':
        break;
    default:
        return c;
    }
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - (u'a' - u'A'));
    if (letter == 'e' || c < kFirstAccented || c > 0xFF)
        return c;
    return (letter == 'f' ? kFrenchUpper : kCommonUpper)[c - kFirstAccented];
}

char16_t CTextTable::UpperCaseChar(char16_t c)
{
    return UpperCaseCharFor(sLanguageLetter, c);
}

char16_t* CTextTable::UpperCase(char16_t* text)
{
    for (char16_t* c = text; c && *c != 0; ++c)
        *c = UpperCaseChar(*c);
    return text;
}

// ---- 16-bit string helpers --------------------------------------------------------------------------

namespace {

constexpr int kNarrowBufferSize = 256;

// At most 255 units narrowed into the buffer: each below `limit` as that byte, others as '#'.
const char* Narrow(const char16_t* text, char (&buffer)[kNarrowBufferSize], char16_t limit)
{
    int length = 0;
    for (; text && text[length] != 0 && length < kNarrowBufferSize - 1; ++length)
        buffer[length] = text[length] < limit ? static_cast<char>(text[length]) : '#';
    buffer[length] = 0;
    return buffer;
}

}  // namespace

void AsciiToWide(const char* source, char16_t* destination)
{
    while (*source != 0)
        *destination++ = static_cast<char16_t>(static_cast<uint8_t>(*source++));
    *destination = 0;
}

char16_t* WideStringCopyRet(char16_t* destination, const char16_t* source)
{
    WideStringCopy(destination, source);
    return destination;
}

void WideStringCopy(char16_t* destination, const char16_t* source)
{
    while ((*destination++ = *source++) != 0) {
    }
}

int32_t WideStringLength(const char16_t* text)
{
    int32_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

const char* WideToAscii(const char16_t* text)
{
    static char buffer[kNarrowBufferSize];
    return Narrow(text, buffer, 128);
}

const char* WideToLatin(const char16_t* text)
{
    static char buffer[kNarrowBufferSize];
    return Narrow(text, buffer, 256);
}
