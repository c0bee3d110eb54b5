/*
 * Serialises the fields through a bounded writer into a byte vector whose size depends only on
 * withKeys: 8 + 50 * 52 = 2608 bytes without the keys, 5008 with them.
 */
#include "support/PayPhoneBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

namespace {

constexpr size_t kRecords = 50;
constexpr size_t kKeySize = 8;

}  // namespace

std::vector<uint8_t> WritePayPhoneBlock(const PayPhoneBlockFields& fields)
{
    std::vector<uint8_t> bytes;
    CBoundedWriter out(bytes);
    // Both counts are written as given, without a look at how many records there are.
    out.I32(fields.phoneCount);
    out.I32(fields.scriptPhoneCount);
    for (size_t i = 0; i < kRecords; i++) {
        const PayPhoneRecordFields record = i < fields.records.size() ? fields.records[i] : PayPhoneRecordFields();
        out.F32(record.x);
        out.F32(record.y);
        out.F32(record.z);
        for (uint32_t field : record.messageFields)
            out.U32(field);
        out.U32(record.repeatedMessageTime);
        out.U32(record.building);
        out.I32(record.state);
        out.U8(record.near);
        // Fills the record up after its single near byte: 12 + 24 + 4 + 4 + 4 + 1 + 3 = 52.
        out.Zeros(3);
    }
    if (fields.withKeys) {
        for (size_t i = 0; i < kRecords; i++) {
            const PayPhoneRecordFields record = i < fields.records.size() ? fields.records[i] : PayPhoneRecordFields();
            for (const std::string& key : record.keys)
                out.Name(key.c_str(), kKeySize);
        }
    }
    return bytes;
}

}  // namespace test
