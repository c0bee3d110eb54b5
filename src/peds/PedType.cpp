/*
 * Keeps a table of records indexed by ped type, filled from a text file and copied to and from a
 * fixed-size save block. One name table drives the parsing: it turns the first word of a line into
 * a record index and the words of a list into mask bits. LoadPedData carries the current record
 * from a type line to the list lines after it, so the order of lines in the file matters. Save and
 * Load walk the same table in the same field order and have to be changed together.
 */
#include "peds/PedType.h"

#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "peds/PedDataFile.h"

CPedType CPedType::sPedTypes[kNumPedTypes];

namespace {

// A row serves two lookups, by type and by flag. The flag is stored rather than computed from the
// type, because the two do not always agree.
struct PedFlagName
{
    const char* name;
    int32_t type;  // kUnknownPedType for the names that are no type
    uint32_t flag;
};

// Types 19 and 22 have no name.
constexpr PedFlagName kFlagNames[] = {
    {"PLAYER1", PEDTYPE_PLAYER1, 1u << 0},
    {"PLAYER2", PEDTYPE_PLAYER2, 1u << 1},
    {"PLAYER3", PEDTYPE_PLAYER3, 1u << 2},
    {"PLAYER4", PEDTYPE_PLAYER4, 1u << 3},
    {"CIVMALE", PEDTYPE_CIVMALE, 1u << 4},
    {"CIVFEMALE", PEDTYPE_CIVFEMALE, 1u << 5},
    {"COP", PEDTYPE_COP, 1u << 6},
    {"GANG1", PEDTYPE_GANG1, 1u << 7},
    {"GANG2", PEDTYPE_GANG2, 1u << 8},
    {"GANG3", PEDTYPE_GANG3, 1u << 9},
    {"GANG4", PEDTYPE_GANG4, 1u << 10},
    {"GANG5", PEDTYPE_GANG5, 1u << 11},
    {"GANG6", PEDTYPE_GANG6, 1u << 12},
    {"GANG7", PEDTYPE_GANG7, 1u << 13},
    {"GANG8", PEDTYPE_GANG8, 1u << 14},
    {"GANG9", PEDTYPE_GANG9, 1u << 15},
    {"EMERGENCY", PEDTYPE_EMERGENCY, 1u << 16},
    {"FIREMAN", PEDTYPE_FIREMAN, 1u << 24},
    {"CRIMINAL", PEDTYPE_CRIMINAL, 1u << 18},
    {"PROSTITUTE", PEDTYPE_PROSTITUTE, 1u << 17},
    {"SPECIAL", PEDTYPE_SPECIAL, 1u << 19},
    {"GUN", CPedType::kUnknownPedType, CPedType::kFlagGun},
    {"COP_CAR", CPedType::kUnknownPedType, CPedType::kFlagCopCar},
    {"FAST_CAR", CPedType::kUnknownPedType, CPedType::kFlagFastCar},
    {"EXPLOSION", CPedType::kUnknownPedType, CPedType::kFlagExplosion},
    {"DEADPEDS", CPedType::kUnknownPedType, CPedType::kFlagDeadPeds},
};

// A word of a line: longer than any name, so that a cut word is never taken for one.
constexpr size_t kWordField = 32;
// A 3.0 in the file is stored as 0.06.
constexpr float kNumberScale = 0.02f;
constexpr char kTag[4] = {'P', 'T', 'P', '\0'};

// The flag is set to 0 explicitly because the member's default is 1, which is the bit of PLAYER1.
constexpr CPedType kZeroRecord{.flag = 0};

// The flags of the words up to the end of the line, or-ed.
uint32_t ReadFlagList(const char* at)
{
    uint32_t mask = 0;
    char word[kWordField];
    // A word that is not in the table adds 0 and the reading goes on. "GANG1 GUN" gives 0x80 |
    // 0x100000 = 0x100080.
    while (CPedDataFile::ReadWord(at, word, sizeof word))
        mask |= CPedType::FindPedFlag(word);
    return mask;
}

}  // namespace

void CPedType::Initialise()
{
    TraceMessage("Initialising CPedType...");
    for (CPedType& record : sPedTypes)
        record = CPedType();
    LoadPedData();
    TraceMessage("CPedType ready");
}

void CPedType::LoadPedData()
{
    CPedDataFile file("PED.DAT");
    // The record that list lines apply to. It is null until the first type line, so lists before
    // that are skipped.
    CPedType* current = nullptr;
    while (const char* line = file.NextLine()) {
        const char* at = line;
        char word[kWordField];
        CPedDataFile::ReadWord(at, word, sizeof word);
        if (std::strcmp(word, "Threat") == 0) {
            if (current)
                current->threatMask = ReadFlagList(at);
            continue;
        }
        if (std::strcmp(word, "Avoid") == 0) {
            if (current)
                current->avoidMask = ReadFlagList(at);
            continue;
        }
        // A type line. After a name that is no type there is no current type, so the lists
        // under it change nothing.
        current = GetPedTypeToChange(FindPedType(word));
        if (!current)
            continue;
        // Reading stops at the first missing number and the rest stay 0. Those zeros are then
        // stored too, replacing what the record held.
        float values[5] = {};
        for (float& value : values) {
            if (!CPedDataFile::ReadFloat(at, value))
                break;
        }
        // The word has already matched a type row, so this is never 0. For FIREMAN the record is
        // 17 and the flag is bit 24.
        current->flag = FindPedFlag(word);
        for (int32_t i = 0; i < 3; i++)
            current->scaledNumbers[i] = values[i] * kNumberScale;
        current->numbers[0] = values[3];
        current->numbers[1] = values[4];
    }
}

void CPedType::Shutdown()
{
    TraceMessage("Shutting down CPedType...");
    for (CPedType& record : sPedTypes)
        record = CPedType();
    TraceMessage("CPedType shut down");
}

int32_t CPedType::FindPedType(const char* name)
{
    for (const PedFlagName& entry : kFlagNames) {
        // The type test makes words such as "GUN", which are in the table only for their flag, end
        // in the error report like an unknown name.
        if (entry.type != kUnknownPedType && std::strcmp(entry.name, name) == 0)
            return entry.type;
    }
    ReportError("Unknown ped type, Pedtype");
    return kUnknownPedType;
}

uint32_t CPedType::FindPedFlag(const char* name)
{
    for (const PedFlagName& entry : kFlagNames) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.flag;
    }
    // No report here, unlike FindPedType: a misspelt word in a list just leaves its bit out.
    return 0;
}

const CPedType& CPedType::GetPedType(int32_t type)
{
    return type >= 0 && type < kNumPedTypes ? sPedTypes[type] : kZeroRecord;
}

CPedType* CPedType::GetPedTypeToChange(int32_t type)
{
    return type >= 0 && type < kNumPedTypes ? &sPedTypes[type] : nullptr;
}

bool CPedType::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    // Bounded by the block size and not by the capacity, so a larger buffer is not touched past
    // the block.
    CBoundedWriter out(buffer, kSaveBlockSize);
    out.Bytes(kTag, sizeof kTag);
    out.U32(kSaveBlockSize - 8);
    // No type number is written: a record's place in the block is its type. The unnamed types 19
    // and 22 are therefore written as well, to keep the later ones in place.
    for (const CPedType& record : sPedTypes) {
        out.U32(record.flag);
        for (float number : record.scaledNumbers)
            out.F32(number);
        for (float number : record.numbers)
            out.F32(number);
        out.U32(record.threatMask);
        out.U32(record.avoidMask);
    }
    // Catches a field added or removed without adjusting kSaveBlockSize. The caller's length is
    // set only after this test.
    if (out.Failed() || out.Position() != kSaveBlockSize)
        return false;
    length = kSaveBlockSize;
    return true;
}

bool CPedType::Load(const uint8_t* buffer, uint32_t length)
{
    if (!buffer || length < kSaveBlockSize) {
        TraceMessage("The ped type block has %u bytes, not %u; the ped types are kept", buffer ? length : 0,
                     kSaveBlockSize);
        return false;
    }
    CBoundedReader in(buffer, kSaveBlockSize);
    in.Skip(8);  // the tag and the length, which are not checked
    // The fields go straight into the live table, in the order Save wrote them. The length test
    // above ensures that all 23 records of 32 bytes are there before the first is overwritten.
    for (CPedType& record : sPedTypes) {
        record.flag = in.U32();
        for (float& number : record.scaledNumbers)
            number = in.F32();
        for (float& number : record.numbers)
            number = in.F32();
        record.threatMask = in.U32();
        record.avoidMask = in.U32();
    }
    return !in.Failed();
}
