// Where an entry lies in the image archives. Archives are cut into 2048-byte sectors, and every
// entry is addressed by one 32-bit position code: the archive number in the top 8 bits and the
// sector within that archive in the low 24 bits.
#pragma once

#include <cstdint>

constexpr uint32_t kImageSectorSize = 2048;      // bytes per archive sector
constexpr uint32_t kImageSectorMask = 0xFFFFFF;  // the sector bits of a position code
constexpr int32_t kImageSectorBits = 24;
constexpr int32_t kMaxImages = 8;  // archives that can be open at once

inline uint32_t GetImageOfPosition(uint32_t position)
{
    return position >> kImageSectorBits;
}

inline uint32_t GetSectorOfPosition(uint32_t position)
{
    return position & kImageSectorMask;
}

// image << 24 | sector. False (outPosition unchanged) when the sector does not fit in 24 bits
// or the image is not a possible archive number, so that neither spills into the other.
inline bool MakeImagePosition(int32_t image, uint32_t sector, uint32_t& outPosition)
{
    if (image < 0 || image >= kMaxImages || sector > kImageSectorMask)
        return false;
    outPosition = static_cast<uint32_t>(image) << kImageSectorBits | sector;
    return true;
}
