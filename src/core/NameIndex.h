// CNameIndex: the places of a list of names, found by a name without regard to case by halving a
// sorted copy of the list. Made once for the many look-ups a loader makes against a list that
// does not change meanwhile; it keeps pointers to the names, which must outlive it.
#pragma once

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
        const char* name;
        int32_t place;
    };
    std::vector<Entry> mEntries;  // by name without regard to case, one entry a name
};
