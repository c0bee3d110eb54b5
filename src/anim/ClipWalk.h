// CClipWalk: a walk over clip instances during which handlers may run. A finish or delete
// handler may start or delete clips on the clump being walked; deleting an instance tells every
// walk in progress, which then steps over it (its next link), forgets it in the list it gathered,
// and notes that a watched instance is gone. Walks nest; each lives on the stack of the function
// that walks.
#pragma once

#include <cstdint>

struct CClipLink;
class CClipInstance;

class CClipWalk
{
public:
    CClipWalk();
    ~CClipWalk();
    CClipWalk(const CClipWalk&) = delete;
    CClipWalk& operator=(const CClipWalk&) = delete;

    // Called by an instance about to leave its list: every walk in progress lets go of it.
    static void Forget(const CClipInstance* instance);

    CClipLink* next = nullptr;            // the link this walk visits next
    CClipInstance* watched = nullptr;     // set to null when this instance is deleted
    CClipInstance** listed = nullptr;     // instances gathered by the walk; a deleted one becomes null
    int32_t listedCount = 0;

private:
    CClipWalk* mOuter;
    static CClipWalk* sInnermost;
};
