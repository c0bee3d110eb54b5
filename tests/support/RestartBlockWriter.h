// Writes the restart points' save block "RST" field by field: the tag and the length of the rest
// (284), 8 hospital and 8 police entries (x, y, z, heading), the two counts (uint16), the
// override (on, 3 zeros, point, heading), the two fade-in bytes and the two level bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace test {

struct RestartPointFields
{
    float x = 0.0f, y = 0.0f, z = 0.0f, heading = 0.0f;
};

struct RestartBlockFields
{
    std::array<char, 4> tag{'R', 'S', 'T', '\0'};
    uint32_t length = 284;
    std::array<RestartPointFields, 8> hospitals{};
    std::array<RestartPointFields, 8> police{};
    uint16_t hospitalCount = 0;
    uint16_t policeCount = 0;
    uint8_t overrideOn = 0;
    RestartPointFields overridePoint;
    uint8_t fadeInAfterDeath = 1;
    uint8_t fadeInAfterArrest = 1;
    uint8_t hospitalLevel = 0;
    uint8_t policeLevel = 0;
};

std::vector<uint8_t> WriteRestartBlock(const RestartBlockFields& fields);

}  // namespace test
