#include "core/NameIndex.h"

#include <strings.h>

#include <algorithm>

CNameIndex::CNameIndex(const char* const* names, int32_t count, Keep keep)
{
    for (int32_t place = 0; names && place < count; place++)
        if (names[place])
            mEntries.push_back({names[place], place});
    // Equal names end up side by side in the order of their places; the one kept stands first.
    std::stable_sort(mEntries.begin(), mEntries.end(), [keep](const Entry& a, const Entry& b) {
        const int order = ::strcasecmp(a.name, b.name);
        if (order != 0)
            return order < 0;
        return keep == Keep::First ? a.place < b.place : a.place > b.place;
    });
    mEntries.erase(std::unique(mEntries.begin(), mEntries.end(),
                               [](const Entry& a, const Entry& b) { return ::strcasecmp(a.name, b.name) == 0; }),
                   mEntries.end());
}

int32_t CNameIndex::Find(const char* name) const
{
    if (!name)
        return -1;
    const auto at = std::lower_bound(mEntries.begin(), mEntries.end(), name,
                                     [](const Entry& entry, const char* wanted) { return ::strcasecmp(entry.name, wanted) < 0; });
    return at != mEntries.end() && ::strcasecmp(at->name, name) == 0 ? at->place : -1;
}
