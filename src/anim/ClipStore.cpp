#include "anim/ClipStore.h"

#include <iterator>

namespace {

// The names of the clip groups, by group number.
constexpr const char* kGroupNames[] = {
    "man",         "player",     "playerrocket", "player1armed", "player2armed", "playerBBBat", "shuffle",
    "oldman",      "gang1",      "gang2",        "fatman",       "oldfatman",    "woman",       "shopping",
    "busywoman",   "sexywoman",  "oldwoman",     "fatwoman",     "panicchunky",  "playerback",  "playerleft",
    "playerright", "rocketback", "rocketleft",   "rocketright",
};
static_assert(std::size(kGroupNames) == CClipStore::kNumClipGroups);

}  // namespace

// No clips are read yet.
void CClipStore::Init()
{}

void CClipStore::LoadClipGroups()
{}

void CClipStore::Shutdown()
{}

const char* CClipStore::GetGroupName(int32_t group)
{
    if (group < 0 || group >= kNumClipGroups)
        return nullptr;
    return kGroupNames[group];
}
