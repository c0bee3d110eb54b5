/*
 * Works out the layout first, then fills a zeroed buffer of exactly that size with headers,
 * palette and pixel rows. Bytes that are not written, such as row padding and the tail of a longer
 * header, therefore stay zero. The field functions patch a copy of a finished file and leave its
 * size unchanged.
 */
#include "support/BmpWriter.h"

#include <vector>

#include "core/BoundedBytes.h"

namespace test {

std::string WriteBmp(const BmpPicture& picture)
{
    const int bytesPerPixel = picture.depth / 8;
    // Rounds the row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const size_t stride = (size_t(picture.width) * size_t(picture.depth) + 31) / 32 * 4;
    const size_t colours = picture.depth == 8 ? 256 : 0;
    // With a 40-byte header this is 54 at 24 bits and 14 + 40 + 1024 = 1078 at 8 bits.
    const size_t pixelOffset = 14 + picture.headerSize + colours * 4;
    const size_t fileSize = pixelOffset + stride * size_t(picture.height);

    std::vector<uint8_t> bytes(fileSize, 0);
    CBoundedWriter out(bytes.data(), bytes.size());
    out.U8('B');
    out.U8('M');
    out.U32(static_cast<uint32_t>(fileSize));
    out.U32(0);
    out.U32(static_cast<uint32_t>(pixelOffset));
    out.U32(picture.headerSize);
    out.I32(picture.width);
    out.I32(picture.topDown ? -picture.height : picture.height);
    out.U16(1);
    out.U16(static_cast<uint16_t>(picture.depth));
    out.U32(0);  // no compression
    out.U32(static_cast<uint32_t>(stride * size_t(picture.height)));
    out.I32(2835);  // 72 dots an inch
    out.I32(2835);
    out.U32(picture.depth == 8 && !picture.palette.empty() ? 256 : 0);
    out.U32(0);
    if (picture.depth == 8) {
        // Needs its own writer because the palette follows the full headerSize, while the one
        // above stops after 40 bytes of it.
        CBoundedWriter palette(bytes.data() + 14 + picture.headerSize, colours * 4);
        for (size_t i = 0; i < colours; ++i) {
            const std::array<uint8_t, 3> c = i < picture.palette.size() ? picture.palette[i] : std::array<uint8_t, 3>{};
            // Colours are stored blue first; entries past the given palette are black.
            palette.U8(c[2]);
            palette.U8(c[1]);
            palette.U8(c[0]);
            palette.U8(0);
        }
    }
    for (int row = 0; row < picture.height; ++row) {
        // Stored bottom row first unless the picture is top-down.
        const int y = picture.topDown ? row : picture.height - 1 - row;
        uint8_t* line = bytes.data() + pixelOffset + size_t(row) * stride;
        for (int x = 0; x < picture.width; ++x) {
            // Pixels past the end of a short list become index 0 or zero bytes.
            const size_t at = size_t(y) * size_t(picture.width) + size_t(x);
            if (picture.depth == 8) {
                line[x] = at < picture.indices.size() ? picture.indices[at] : 0;
                continue;
            }
            const std::array<uint8_t, 4> c = at < picture.pixels.size() ? picture.pixels[at] : std::array<uint8_t, 4>{};
            uint8_t* pixel = line + size_t(x) * size_t(bytesPerPixel);
            pixel[0] = c[2];
            pixel[1] = c[1];
            pixel[2] = c[0];
            if (bytesPerPixel == 4)
                pixel[3] = c[3];
        }
    }
    return std::string(bytes.begin(), bytes.end());
}

BmpPicture SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b, int depth)
{
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.depth = depth;
    if (depth == 8) {
        picture.palette = {{r, g, b}};
        picture.indices.assign(size_t(width) * size_t(height), 0);
    } else {
        picture.pixels.assign(size_t(width) * size_t(height), {r, g, b, 255});
    }
    return picture;
}

std::string WithBmpField16(std::string bytes, size_t offset, uint16_t value)
{
    // Writes both bytes or neither.
    if (offset + 2 <= bytes.size()) {
        bytes[offset] = static_cast<char>(value & 0xFF);
        bytes[offset + 1] = static_cast<char>(value >> 8);
    }
    return bytes;
}

std::string WithBmpField32(std::string bytes, size_t offset, uint32_t value)
{
    // Lowest byte first, stopping at the end of the file, so a field that straddles the end is
    // changed in part.
    for (int i = 0; i < 4 && offset + size_t(i) < bytes.size(); ++i)
        bytes[offset + size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace test
