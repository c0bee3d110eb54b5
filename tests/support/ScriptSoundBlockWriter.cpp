/*
 * Fills a zeroed buffer sized from the records alone, in one pass of fixed-width writes; a size or
 * count that is given changes only its own header field.
 */
#include "support/ScriptSoundBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::vector<uint8_t> WriteScriptSoundBlock(const ScriptSoundBlockFields& fields)
{
    constexpr size_t kRecordBytes = 24;
    std::vector<uint8_t> bytes(12 + fields.records.size() * kRecordBytes, 0);
    CBoundedWriter out(bytes.data(), bytes.size());
    for (size_t i = 0; i < 4; ++i)
        out.U8(i < fields.tag.size() ? uint8_t(fields.tag[i]) : 0);
    // Two records give 2 x 24 + 4 = 52, the 4 being the count field behind it.
    out.U32(fields.size.value_or(uint32_t(fields.records.size() * kRecordBytes + 4)));
    out.I32(fields.count.value_or(int32_t(fields.records.size())));
    for (const ScriptSoundRecordFields& record : fields.records) {
        out.U32(record.handle);
        out.I16(record.sound);
        out.I16(0);
        out.F32(record.x);
        out.F32(record.y);
        out.F32(record.z);
        out.I32(record.audioEntity);
    }
    return bytes;
}

}  // namespace test
