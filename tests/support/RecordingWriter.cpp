/*
 * Packs each frame into a record of its own and joins the records end to end, with no header
 * before them or trailer after.
 */
#include "support/RecordingWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::string WriteRecordedFrame(const RecordedFrame& frame)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    out.F32(frame.step);
    out.U32(frame.time);
    out.U8(frame.endMark ? 255 : static_cast<uint8_t>(frame.pad0.size()));
    out.U8(static_cast<uint8_t>(frame.pad1.size()));
    out.U16(frame.checksum);
    size_t changes = 0;
    for (const std::vector<RecordedChange>* pad : {&frame.pad0, &frame.pad1}) {
        if (frame.endMark)
            break;
        for (const RecordedChange& change : *pad) {
            out.U8(change.field);
            out.U8(change.value);
            ++changes;
        }
    }
    // The head takes 12 bytes and a change 2, so three changes need the filler to end on a 4-byte
    // boundary: 12 + 6 + 2 = 20. The count covers both pads, so one change on each needs none.
    if (changes % 2 != 0)
        out.Zeros(2);
    return bytes;
}

std::string WriteRecording(const std::vector<RecordedFrame>& frames)
{
    std::string bytes;
    for (const RecordedFrame& frame : frames)
        bytes += WriteRecordedFrame(frame);
    return bytes;
}

}  // namespace test
