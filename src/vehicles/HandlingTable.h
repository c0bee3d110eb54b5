// CHandlingTable: the handling data of the vehicles ("HANDLING.CFG").
#pragma once

#include <cstdint>

// The handling record of one identifier; so far only its model flags are kept.
struct CHandlingEntry
{
    int32_t m_nIdentifier = 0;   // record index of the identifier
    uint32_t m_nModelFlags = 0;  // 0x20: read by the vehicle parts and the ped code
};

class CHandlingTable
{
public:
    static constexpr int32_t kNumHandlingEntries = 57;

    // Reads the handling table; core set-up. No file is read yet: every record is cleared.
    static void Init();
    // Every record back to the one the program starts with.
    static void Shutdown();
    // The record of a handling index; null outside 0..56.
    static CHandlingEntry* GetEntry(int32_t index);

    // The index of the entry whose identifier equals `name` (14 characters compared);
    // kNumHandlingEntries when none does.
    static int32_t FindHandlingIndex(const char* name);

private:
    static CHandlingEntry sEntries[kNumHandlingEntries];
};
