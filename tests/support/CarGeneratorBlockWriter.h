// Writes the car generators' save block field by field: the tag "CGN" and a zero byte, the bytes
// after the length field, the counters' size (12), the count, the active count, the visit index,
// the forced countdown, two zero bytes, the records' size, then 160 records of 72 bytes (model,
// x, y, z, heading, two colours, the spare byte, the alarm and lock chances, a zero byte, the two
// delays, the next time, the vehicle handle, the remaining count, the player-took-it byte, a zero
// byte, the box's minimum and maximum and the radius). Every size and the tag can be given wrong.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Vector.h"

namespace test {

struct CarGeneratorRecordFields
{
    int32_t model = -1;
    CVector position;
    float heading = 0.0f;
    int16_t colour1 = -1, colour2 = -1;
    uint8_t spareByte = 0, alarmChance = 0, lockChance = 0;
    int16_t minDelay = 0, maxDelay = 0;
    uint32_t nextTime = 0;
    int32_t vehicleHandle = -1;
    int16_t remaining = 0;
    uint8_t playerTookIt = 0;
    CVector boxMin, boxMax;
    float radius = 0.0f;
};

struct CarGeneratorBlockFields
{
    std::array<char, 4> tag = {'C', 'G', 'N', 0};
    uint32_t length = 11540;  // the bytes after the length field
    uint32_t countersSize = 12;
    int32_t count = 0;
    int32_t activeCount = 0;
    uint8_t visitIndex = 0;
    uint8_t forcedCountdown = 0;
    uint32_t recordsSize = 11520;
    std::vector<CarGeneratorRecordFields> records;  // the first 160 are written, the rest default
    size_t recordCount = 160;                       // records written
};

std::vector<uint8_t> WriteCarGeneratorBlock(const CarGeneratorBlockFields& fields);

}  // namespace test
