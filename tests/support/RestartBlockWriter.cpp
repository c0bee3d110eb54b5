/*
 * Writes the fields in a fixed order into a growing byte vector. Tag, length and counts go out as
 * given, so a test can make a block whose head disagrees with its contents.
 */
#include "support/RestartBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::vector<uint8_t> WriteRestartBlock(const RestartBlockFields& fields)
{
    std::vector<uint8_t> bytes;
    CBoundedWriter out(bytes);
    out.Bytes(fields.tag.data(), fields.tag.size());
    out.U32(fields.length);
    // All eight entries of both lists are written whatever the counts say: 256 bytes, which with
    // the 28 after them make 284.
    for (const auto* list : {&fields.hospitals, &fields.police}) {
        for (const RestartPointFields& point : *list) {
            out.F32(point.x);
            out.F32(point.y);
            out.F32(point.z);
            out.F32(point.heading);
        }
    }
    out.U16(fields.hospitalCount);
    out.U16(fields.policeCount);
    out.U8(fields.overrideOn);
    out.Zeros(3);
    out.F32(fields.overridePoint.x);
    out.F32(fields.overridePoint.y);
    out.F32(fields.overridePoint.z);
    out.F32(fields.overridePoint.heading);
    out.U8(fields.fadeInAfterDeath);
    out.U8(fields.fadeInAfterArrest);
    out.U8(fields.hospitalLevel);
    out.U8(fields.policeLevel);
    return bytes;
}

}  // namespace test
