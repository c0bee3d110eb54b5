/*
 * Parses a text file into a fixed table of records and hands them out by index or by name.
 * Initialise resets the table and the spare default record before LoadPedStats runs, so whatever
 * the file leaves out falls back to the defaults. LoadPedStats builds each record in a local, with
 * ReadValues doing the numbers, and copies it into the next slot.
 */
#include "peds/PedStats.h"

#include <cstring>

#include "core/Debug.h"
#include "peds/PedDataFile.h"

CPedStats CPedStats::sPedStats[kNumPedStats];
CPedStats CPedStats::sDefaultRecord;

namespace {

// The values of a line after its name, in their order, as far as they are there.
void ReadValues(const char* at, CPedStats& record)
{
    // The whole numbers go through 32-bit locals seeded from the record, so one that is not read
    // writes its old value back.
    int32_t fear = record.fear, temper = record.temper, thirdByte = record.thirdByte;
    int32_t attractiveness = record.attractiveness, behaviourBits = record.behaviourBits;
    // The chain stops at the first value that cannot be read: after a name, "20.0 15.0 60" sets
    // fear to 60 and leaves temper and the rest at their defaults.
    const bool read = CPedDataFile::ReadFloat(at, record.firstNumber) &&
                      CPedDataFile::ReadFloat(at, record.headingChangeRate) && CPedDataFile::ReadInt(at, fear) &&
                      CPedDataFile::ReadInt(at, temper) && CPedDataFile::ReadInt(at, thirdByte) &&
                      CPedDataFile::ReadInt(at, attractiveness) &&
                      CPedDataFile::ReadFloat(at, record.attackStrength) &&
                      CPedDataFile::ReadFloat(at, record.defendStrength) && CPedDataFile::ReadInt(at, behaviourBits);
    static_cast<void>(read);
    // Each whole number is kept in its field's width.
    record.fear = static_cast<uint8_t>(fear);
    // The cast keeps the low 8 bits, so 300 would be stored as 44.
    record.temper = static_cast<uint8_t>(temper);
    record.thirdByte = static_cast<uint8_t>(thirdByte);
    record.attractiveness = static_cast<uint8_t>(attractiveness);
    record.behaviourBits = static_cast<uint16_t>(behaviourBits);
}

}  // namespace

void CPedStats::Initialise()
{
    TraceMessage("Initialising CPedStats...");
    for (CPedStats& record : sPedStats)
        record = CPedStats();
    sDefaultRecord = CPedStats();
    TraceMessage("Loading pedstats data...");
    LoadPedStats();
    TraceMessage("CPedStats ready");
}

void CPedStats::LoadPedStats()
{
    CPedDataFile file("PEDSTATS.DAT");
    int32_t count = 0;
    while (const char* line = file.NextLine()) {
        // Tested before the store, so a 36th data line ends the loop instead of writing past the
        // table.
        if (count == kNumPedStats)
            break;
        CPedStats record;
        record.index = count;
        CPedDataFile::ReadWord(line, record.name, sizeof record.name);
        ReadValues(line, record);
        sPedStats[count++] = record;
    }
}

void CPedStats::Shutdown()
{
    TraceMessage("Shutting down CPedStats...");
    for (CPedStats& record : sPedStats)
        record = CPedStats();
    sDefaultRecord = CPedStats();
    TraceMessage("CPedStats shut down");
}

int32_t CPedStats::FindByName(const char* name)
{
    for (int32_t i = 0; i < kNumPedStats; i++) {
        if (std::strcmp(sPedStats[i].name, name) == 0)
            return i;
    }
    return kNoPedStats;
}

CPedStats* CPedStats::GetPedStats(int32_t index)
{
    // kNoPedStats equals the table size, so a failed FindByName can be passed straight in. All bad
    // indices share one writable record: a change made through the pointer shows for each of them
    // until the next reset.
    return index >= 0 && index < kNumPedStats ? &sPedStats[index] : &sDefaultRecord;
}
