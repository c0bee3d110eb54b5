// CHandlingTable: the handling data of the vehicles ("HANDLING.CFG").
#pragma once

#include <cstdint>

class CHandlingTable
{
public:
    static constexpr int32_t kNumHandlingEntries = 57;

    // Reads the handling table; core set-up.
    static void Init();

    // The index of the entry whose identifier equals `name` (14 characters compared);
    // kNumHandlingEntries when none does.
    static int32_t FindHandlingIndex(const char* name);
};
