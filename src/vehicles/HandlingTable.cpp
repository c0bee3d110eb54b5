#include "vehicles/HandlingTable.h"

CHandlingEntry CHandlingTable::sEntries[kNumHandlingEntries];

// The table is not read yet, so no identifier has an entry and every record stays cleared.
void CHandlingTable::Init()
{
    for (int32_t i = 0; i < kNumHandlingEntries; i++) {
        sEntries[i] = CHandlingEntry();
        sEntries[i].m_nIdentifier = i;
    }
}

void CHandlingTable::Shutdown()
{
    for (CHandlingEntry& entry : sEntries)
        entry = CHandlingEntry();
}

CHandlingEntry* CHandlingTable::GetEntry(int32_t index)
{
    return index >= 0 && index < kNumHandlingEntries ? &sEntries[index] : nullptr;
}

int32_t CHandlingTable::FindHandlingIndex(const char*)
{
    return kNumHandlingEntries;
}
