// Writes save slot files "KRV3sf<n>.b" field by field: block 1 (the 188-byte header, the script
// state's length and bytes), blocks 2 to 20 (each an outer length, the owner's length and its
// bytes, padded to 4), the padding blocks up to 201725 bytes of block data, then the 32-bit sum of
// every byte before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct SaveFileFields
{
    std::u16string name = u"A saved game";  // at most 24 units, zero-terminated at 23
    // The local time: year, month, day of the week, day, hour, minute, second, millisecond.
    uint16_t time[8] = {2026, 3, 2, 14, 9, 5, 7, 0};
    uint32_t level = 1;
    std::vector<uint8_t> scriptState;             // block 1's script bytes
    std::vector<std::vector<uint8_t>> blocks;     // blocks 2..20; missing ones are empty
};

std::string WriteSaveFile(const SaveFileFields& fields);

}  // namespace test
