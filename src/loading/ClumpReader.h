// CClumpReader: reads one large clump in two steps, so that the streamer can spread the work of
// a big model over two updates. The first step reads the clump's counts, its frame list and the
// first half of its geometries; the second, on a stream over the same bytes, the other half and
// the atomics. One big clump is read at a time; its state is kept here between the steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {
class Stream;
struct ChunkHeader;
struct Clump;
}  // namespace kit

class CClumpReader
{
public:
    // Step 1, with the stream at the payload of the clump chunk `clump`. False when anything
    // cannot be read; nothing is kept then.
    static bool StartRead(kit::Stream& stream, const kit::ChunkHeader& clump);
    // Step 2, on a stream that starts where the step-1 stream started. The clump, or null when
    // anything cannot be read (or step 1 did not succeed). The state is released either way.
    static kit::Clump* FinishRead(kit::Stream& stream);
    // Releases what step 1 read (the streamer drops the model between the steps).
    static void Cancel();
};
