// Builds "DATA\CAPS.DAT": the four raster formats a video card chose when the texture archive was
// last rebuilt, each a little-endian int32, in the order 8888, 888, 1555 and the 8-bit palette;
// 16 bytes, no header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace test {

// What our kit's device chooses for the four formats asked about, whichever device runs.
constexpr std::array<int32_t, 4> kOurCardsFormats = {0x0500, 0x0600, 0x0100, 0x0500};

std::string VideoCapsBytes(const std::array<int32_t, 4>& formats);

}  // namespace test
