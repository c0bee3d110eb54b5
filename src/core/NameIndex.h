// CNameIndex: the places of a list of names, found by a name without regard to case through a
// table hashed by the name. Made once for the many look-ups a loader makes against a list that
// does not change meanwhile; it keeps pointers to the names, which must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CNameIndex
{
public:
    // The place a name answers with when several places have it.
    enum class Keep
    {
        First,
        Last,
    };

    CNameIndex() = default;
    // names[i] is the name of place i; a null name is never found.
    CNameIndex(const char* const* names, int32_t count, Keep keep);

    // The place whose name equals `name` without regard to case (the first or the last of them,
    // as the index was made); -1 when none has it or `name` is null.
    int32_t Find(const char* name) const;

private:
    struct Entry
    {
        const char* name = nullptr;
        int32_t place = -1;  // -1: an empty entry
    };
    // The place in mEntries of the entry of `name`, or of the empty one where it would go.
    size_t SlotOf(const char* name) const;

    std::vector<Entry> mEntries;  // a power of two of them, at least twice the names, one a name
};
