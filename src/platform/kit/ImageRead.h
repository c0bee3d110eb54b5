// Reading pictures into kit images: BMP files of 8 bits a pixel (with their palette), 24 and 32
// bits a pixel, uncompressed, within the kit's raster sizes. An 8-bit picture becomes an 8-bit
// image with a palette of 256 colours; the others become 32-bit images (bytes R, G, B, A; a
// 24-bit picture is opaque, and so is a 32-bit one whose alpha bytes are all 0).
//
// Before a picture is decoded its headers are checked against the bytes there are: the "BM" mark,
// the size of the information header (40, 52, 56, 108 or 124 bytes), one plane, the depth, no
// compression, a palette of at most 256 colours that ends before the pixels, and every row of
// pixels inside the file. Anything else gives no image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

struct Image;

// The reason ImageReadBmp gives for a file it cannot open (a missing one among them), which a
// caller may tell apart from a picture refused by comparing the pointer.
inline constexpr char kImageFileNotOpened[] = "the file cannot be opened";

// The picture of the file (opened through the os file layer, so "\" in the path reads as "/"
// and each part of it is found without regard to case); null when the file cannot be read or
// is not such a picture, and then `why` (when given) says which, for the caller's trace.
Image* ImageReadBmp(const char* path, const char** why = nullptr);
// The same over the bytes of a picture file in memory.
Image* ImageReadBmpBytes(const uint8_t* data, size_t size, const char** why = nullptr);

}  // namespace kit
