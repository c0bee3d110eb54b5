/*
 * Writes the block in one pass, 4 + 4 + 9 * 16 = 152 bytes; the length word goes out as given, not
 * counted from the records, so it can disagree with them.
 */
#include "support/GangBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::vector<uint8_t> WriteGangBlock(const GangBlockFields& fields)
{
    std::vector<uint8_t> bytes;
    CBoundedWriter out(bytes);
    for (char c : fields.tag)
        out.U8(static_cast<uint8_t>(c));
    out.U8(0);
    out.U32(fields.length);
    for (const GangRecordFields& gang : fields.gangs) {
        out.I32(gang.vehicleModel);
        out.I8(gang.pedModelOverride);
        out.U8(gang.spareByte);
        out.I16(gang.spareHalf);
        out.I32(gang.weapon1);
        out.I32(gang.weapon2);
    }
    return bytes;
}

}  // namespace test
