#include "vehicles/HandlingTable.h"

// The table is not read yet, so no identifier has an entry.
void CHandlingTable::Init()
{}

int32_t CHandlingTable::FindHandlingIndex(const char*)
{
    return kNumHandlingEntries;
}
