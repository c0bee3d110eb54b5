#include "save/SaveGame.h"

#include <cstdio>
#include <cstring>

#include "core/BoundedBytes.h"
#include "core/FileAccess.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "loading/ModelStreamer.h"

bool gSavedGameJustLoaded = false;
int32_t SaveResult = 0;

namespace {

constexpr uint32_t kSaveDataSize = 201729;      // block data the check expects before the sum, plus 4
constexpr uint32_t kWorkBufferSize = 55000;     // one block at a time
constexpr uint32_t kLargestBlock = 54996;       // a length word beyond the work buffer is taken as this
constexpr int32_t kMostBlocks = 40;
constexpr int32_t kSlotHeadSize = 4 + 48 + 16;  // the first length word, the name, the time
constexpr int32_t kSaveNameLength = 24;
constexpr char kNotValidYet[] = "THIS FILE IS NOT VALID YET";

char gSavePrefix[300];
char gSlotPath[320];  // the prefix, a slot number and ".b"
uint8_t gWorkBuffer[kWorkBufferSize];

struct SlotRecord
{
    int32_t status = SLOT_EMPTY;
    char16_t name[kSlotNameLength] = {};
    char16_t date[kSlotDateLength] = {};
};
SlotRecord gSlots[kNumSaveSlots];

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kNumSaveSlots;
}

// The date of a save as the slot list shows it, with the month's name from the text table.
void FormatSlotDate(const uint8_t (&time)[16], char16_t (&out)[kSlotDateLength])
{
    CBoundedReader in(time, sizeof time);
    const uint16_t year = in.U16();
    const uint16_t month = in.U16();
    in.U16();  // day of the week
    const uint16_t day = in.U16();
    const uint16_t hour = in.U16();
    const uint16_t minute = in.U16();
    const uint16_t second = in.U16();
    static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month outside 1..12 has no name; the date shows question marks in its place.
    const char* monthName = month >= 1 && month <= 12 ? WideToAscii(CTextTable::Get(kMonths[month - 1])) : "???";
    char text[kSlotDateLength];
    std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d:%02d", day, monthName, year, hour, minute, second);
    AsciiToWide(text, out);
}

}  // namespace

void SetSaveFolderPrefix(const char* folder)
{
    std::snprintf(gSavePrefix, sizeof(gSavePrefix), "%s\\%s", folder ? folder : "", "KRV3sf");
}

const char* GetSaveFolderPrefix()
{
    return gSavePrefix;
}

const char* MakeSlotFileName(int32_t slot)
{
    std::snprintf(gSlotPath, sizeof gSlotPath, "%s%i.b", gSavePrefix, slot + 1);
    return gSlotPath;
}

// ---- the slot table ---------------------------------------------------------------------------------------

void ScanSaveSlots()
{
    for (SlotRecord& record : gSlots)
        record = SlotRecord();
    for (int32_t slot = 0; slot < kNumSaveSlots; ++slot) {
        SlotRecord& record = gSlots[slot];
        uint8_t head[kSlotHeadSize] = {};
        os::File* file = CFileAccess::OpenFile(MakeSlotFileName(slot), "rb");
        if (!file)
            continue;
        CFileAccess::Read(file, head, sizeof head);
        CFileAccess::CloseFile(file);
        if (std::memcmp(head, kNotValidYet, sizeof kNotValidYet - 1) == 0)
            continue;
        record.status = SLOT_VALID;
        CBoundedReader name(head + 4, 48);
        for (int32_t i = 0; i < kSaveNameLength; ++i)
            record.name[i] = name.U16();
        record.name[kSaveNameLength] = 0;

        char fileName[kSlotFileNameSize];
        if (!CheckSaveSlotFile(slot, fileName)) {
            record.status = SLOT_DAMAGED;
            CMessages::InsertNumbers(CTextTable::Get("FEC_SLC"), slot + 1, -1, -1, -1, -1, -1, gSlots[slot].name);
            continue;
        }
        uint8_t time[16];
        std::memcpy(time, head + 4 + 48, sizeof time);
        FormatSlotDate(time, record.date);
    }
}

int32_t GetSlotStatus(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].status : SLOT_EMPTY;
}

const char16_t* GetSlotName(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].name : u"";
}

const char16_t* GetSlotDateText(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].date : u"";
}

// ---- slot operations ----------------------------------------------------------------------------------------

bool SaveToSlot(int32_t)
{
    SaveResult = 1;
    return false;
}

bool DeleteSaveSlot(int32_t slot)
{
    SaveResult = 0;
    if (!ValidSlot(slot))
        return true;
    const char* path = MakeSlotFileName(slot);
    bool deleted = true;
    if (os::File* file = CFileAccess::OpenFile(path, "rb")) {
        CFileAccess::CloseFile(file);
        deleted = CFileAccess::RemoveFile(path);
    }
    gSlots[slot].date[0] = 0;
    return deleted;
}

bool CheckSaveSlotFile(int32_t slot, char* fileName)
{
    if (!ValidSlot(slot))
        return false;
    const char* path = MakeSlotFileName(slot);
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file)
        return false;
    if (fileName)
        std::snprintf(fileName, kSlotFileNameSize, "%s", path);

    uint32_t sum = 0;
    uint32_t count = 0;
    auto add = [&sum](const uint8_t* bytes, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i)
            sum += bytes[i];
    };
    for (int32_t block = 0; count + 4 < kSaveDataSize && block < kMostBlocks; ++block) {
        uint8_t word[4];
        if (CFileAccess::Read(file, word, 4) != 4) {
            CFileAccess::CloseFile(file);
            return false;
        }
        add(word, 4);
        uint32_t length = CBoundedReader(word, 4).U32();
        if (length > kWorkBufferSize)
            length = kLargestBlock;  // the work buffer is never overrun; the sum then fails
        const uint32_t rounded = (length + 3) & ~3u;
        if (CFileAccess::Read(file, gWorkBuffer, rounded) != rounded) {
            CFileAccess::CloseFile(file);
            return false;
        }
        add(gWorkBuffer, rounded);
        count += rounded;
    }
    uint8_t stored[4];
    const bool read = CFileAccess::Read(file, stored, 4) == 4;
    const bool closed = CFileAccess::CloseFile(file) == 0;
    return read && closed && CBoundedReader(stored, 4).U32() == sum;
}

bool CheckSlotForLoad(int32_t slot)
{
    SaveResult = 0;
    char fileName[kSlotFileNameSize];
    if (CheckSaveSlotFile(slot, fileName)) {
        // The load opens the file the check left in the path buffer.
        MakeSlotFileName(slot);
        CModelStreamer::DeleteAllSectorRenderObjects();
        return true;
    }
    SaveResult = 7;
    return false;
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
