// Writes the gangs' save block ("GNG") field by field: the tag bytes and their zero, the length
// of what follows (uint32), then nine records of 16 bytes: the car model (int32), the ped model
// override (int8), the spare byte, the spare half-word (int16) and the two weapons (int32 each).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace test {

struct GangRecordFields
{
    int32_t vehicleModel = -1;
    int8_t pedModelOverride = -1;
    uint8_t spareByte = 0;
    int16_t spareHalf = 0;
    int32_t weapon1 = 0;
    int32_t weapon2 = 0;
};

struct GangBlockFields
{
    std::array<char, 3> tag{'G', 'N', 'G'};
    uint32_t length = 144;  // of the records after the length word
    std::array<GangRecordFields, 9> gangs{};
};

std::vector<uint8_t> WriteGangBlock(const GangBlockFields& fields);

}  // namespace test
