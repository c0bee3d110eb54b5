// The table of the 25 clip groups, fixed in the program: each group's name, the bank its clips
// come from, the model whose skeleton its templates are bound to, and its clips by id (a clip's
// id is its place in the group) with the flags their templates start with.
#pragma once

#include <cstdint>

struct CClipGroupEntry
{
    const char* clipName;
    uint32_t flags;  // CClipInstance flags ORed into the template's own
};

struct CClipGroupRow
{
    const char* name;
    const char* bankName;
    int32_t modelId;  // the reference skeleton
    int32_t clipCount;
    const CClipGroupEntry* clips;
};

constexpr int32_t kClipGroupTableSize = 25;
extern const CClipGroupRow kClipGroupTable[kClipGroupTableSize];
