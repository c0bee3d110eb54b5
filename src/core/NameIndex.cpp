/*
 * Builds an open-addressed hash table over a list of names, then answers look-ups with the same
 * probe that placed them.
 */
#include "core/NameIndex.h"

#include <strings.h>

#include <cctype>

namespace {

// The hash of the name as the comparison without regard to case sees it.
uint32_t CaselessHash(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c)
        hash = (hash ^ static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(*c)))) * 16777619u;
    return hash;
}

}  // namespace

CNameIndex::CNameIndex(const char* const* names, int32_t count, Keep keep)
{
    // At least half the slots stay empty, so the probe in SlotOf always meets a stop: 5 names get
    // 16 slots.
    size_t size = 8;
    while (names && size < 2 * static_cast<size_t>(count > 0 ? count : 0))
        size *= 2;
    mEntries.resize(size);
    for (int32_t place = 0; names && place < count; place++) {
        if (!names[place])
            continue;
        Entry& entry = mEntries[SlotOf(names[place])];
        // A repeated name lands on its own earlier entry, which Keep::First leaves alone.
        if (entry.place < 0 || keep == Keep::Last)
            entry = Entry{names[place], place};
    }
}

size_t CNameIndex::SlotOf(const char* name) const
{
    const size_t mask = mEntries.size() - 1;
    for (size_t at = CaselessHash(name);; ++at) {
        const Entry& entry = mEntries[at & mask];
        if (entry.place < 0 || ::strcasecmp(entry.name, name) == 0)
            return at & mask;
    }
}

int32_t CNameIndex::Find(const char* name) const
{
    // A default-made index has no slots, and the mask in SlotOf needs at least one.
    return name && !mEntries.empty() ? mEntries[SlotOf(name)].place : -1;
}
