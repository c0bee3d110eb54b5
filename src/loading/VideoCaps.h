// CVideoCaps: the raster formats the video card chooses for the texture archive. The rebuilt
// texture archive holds dictionaries converted for those formats; "DATA\CAPS.DAT" keeps what the
// card chose when it was last rebuilt, so a card that now chooses otherwise has it rebuilt.
//
// "DATA\CAPS.DAT" is 16 bytes, four little-endian int32 and no header: the format chosen for a
// texture raster asked for as 0x0500 (8 bits each of alpha, red, green, blue), 0x0600 (8 bits each
// of red, green, blue), 0x0100 (1 alpha bit, 5 bits each of red, green, blue) and 0x2500 (an 8-bit
// palette of 8888 colours), in that order.
#pragma once

#include <cstdint>

class CVideoCaps
{
public:
    static constexpr int32_t kNumFormats = 4;
    static constexpr const char* kFileName = "DATA\\CAPS.DAT";
    // The formats asked about, in the file's order.
    static const uint32_t kAskedFormats[kNumFormats];

    // The four stored values; -1 for each that the file does not hold (all four when it cannot
    // be opened).
    static void Read(int32_t& a, int32_t& b, int32_t& c, int32_t& d);
    // The card's answer for each asked format now.
    static void GetCurrent(int32_t (&formats)[kNumFormats]);
    // True when any answer differs from the stored value.
    static bool HaveChanged();
    // Stores the four answers: written to a temporary file that then takes the file's place, so
    // the old file stays whole when the write fails. True when the file was replaced.
    static bool Write();
};
