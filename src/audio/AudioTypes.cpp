/*
 * Looks up the priority of a sound event in a table indexed by the event's number, so the table's
 * order and the event numbering have to change together.
 */
#include "audio/AudioTypes.h"

namespace {

// One priority per sound event, in event order.
constexpr uint8_t kSoundEventPriorities[kSoundEventCount] = {
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 5, 5, 5, 3, 5, 2, 2, 1, 1, 3, 1, 3, 3, 1, 1, 1, 4, 4, 3,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 1, 3, 2, 2, 2, 2, 0, 0, 6, 6, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0,
    0, 3, 1, 1, 1, 9, 2, 2, 0, 0, 0, 0, 3, 3, 5, 1, 1, 1, 1, 3, 4, 7, 6, 6, 6, 6, 1, 3, 4, 3, 4, 2,
    1, 3, 5, 4, 6, 6, 1, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0,
};

static_assert(sizeof(kSoundEventPriorities) == kSoundEventCount);

}  // namespace

uint8_t GetSoundEventPriority(int32_t event)
{
    // An event outside the table gets 0, which is also a normal entry, so the caller cannot tell
    // the two apart.
    if (event < 0 || event >= kSoundEventCount)
        return 0;
    return kSoundEventPriorities[event];
}
