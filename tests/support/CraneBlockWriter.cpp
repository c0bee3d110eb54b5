/*
 * Writes a cranes' save block of fixed size: a count, a mask and eight record slots, filled from
 * the records given.
 */
#include "support/CraneBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::vector<uint8_t> WriteCraneBlock(int32_t count, uint32_t mask, const std::vector<CraneBlockRecord>& records)
{
    constexpr size_t kRecordBytes = 128;
    // The buffer starts as zeros, so unused slots stay zero. It has 8 + 8 * 128 = 1032 bytes,
    // whatever `count` says.
    std::vector<uint8_t> bytes(8 + 8 * kRecordBytes, 0);
    CBoundedWriter out(bytes.data(), bytes.size());
    out.I32(count);
    out.U32(mask);
    for (size_t i = 0; i < records.size() && i < 8; i++) {
        const CraneBlockRecord& r = records[i];
        // A writer of its own ties a record to its slot: record 2 starts at 264. Records past the
        // eighth are left out.
        CBoundedWriter record(bytes.data() + 8 + i * kRecordBytes, kRecordBytes);
        record.U32(r.building);
        record.U32(r.hook);
        record.I32(r.audioEntity);
        for (float value : r.zone)
            record.F32(value);
        for (float value : r.drop)
            record.F32(value);
        for (float value : {r.dropHeading, r.pickupAngle, r.dropAngle, r.pickupDistance, r.dropDistance,
                            r.pickupHeight, r.dropHeight, r.armAngle, r.hookDistance, r.hookHeight})
            record.F32(value);
        for (float value : r.hookTarget)
            record.F32(value);
        for (float value : r.hookPosition)
            record.F32(value);
        for (float value : r.swing)
            record.F32(value);
        record.U32(r.vehicle);  // offset 112
        record.U32(r.timer);
        for (uint8_t value : {r.activity, r.status, r.delivered, r.crusher, r.military, r.wasMilitary, r.type})
            record.U8(value);
        // From offset 112, two words, seven bytes and this zero bring the record to 128.
        record.U8(0);
    }
    return bytes;
}

}  // namespace test
