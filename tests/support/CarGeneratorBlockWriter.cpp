/*
 * Serialises the car generators' save block in one pass, copying sizes and counts from the fields
 * as given rather than working them out. The defaults agree with the layout: 4 + 12 + 4 + 11520
 * gives the length 11540.
 */
#include "support/CarGeneratorBlockWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::vector<uint8_t> WriteCarGeneratorBlock(const CarGeneratorBlockFields& fields)
{
    std::vector<uint8_t> bytes;
    CBoundedWriter out(bytes);
    out.Bytes(fields.tag.data(), 4);
    out.U32(fields.length);
    out.U32(fields.countersSize);
    out.I32(fields.count);
    out.I32(fields.activeCount);
    out.U8(fields.visitIndex);
    out.U8(fields.forcedCountdown);
    out.Zeros(2);
    out.U32(fields.recordsSize);
    // `recordCount` alone decides how many records are written: with 2 records and a count of 160,
    // 158 default ones follow, while a count of 1 drops the second.
    for (size_t i = 0; i < fields.recordCount; i++) {
        const CarGeneratorRecordFields r = i < fields.records.size() ? fields.records[i] : CarGeneratorRecordFields();
        out.I32(r.model);
        out.Vector(r.position);
        out.F32(r.heading);
        out.I16(r.colour1);
        out.I16(r.colour2);
        out.U8(r.spareByte);
        out.U8(r.alarmChance);
        out.U8(r.lockChance);
        out.U8(0);
        out.I16(r.minDelay);
        out.I16(r.maxDelay);
        out.U32(r.nextTime);
        out.I32(r.vehicleHandle);
        out.I16(r.remaining);
        out.U8(r.playerTookIt);
        out.U8(0);
        out.Vector(r.boxMin);
        out.Vector(r.boxMax);
        out.F32(r.radius);
    }
    return bytes;
}

}  // namespace test
