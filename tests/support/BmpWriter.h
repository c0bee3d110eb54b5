// Writes BMP picture files for tests and the sample city: uncompressed pictures of 8 bits a pixel
// (palette indices), 24 or 32 bits a pixel, bottom row first as the format stores them (or top row
// first when asked), each row padded to a multiple of 4 bytes. The offsets of the header fields
// let a test damage one field of a good picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Offsets of the header fields in a written picture.
enum : size_t
{
    BMP_FILE_SIZE = 2,
    BMP_PIXEL_OFFSET = 10,
    BMP_HEADER_SIZE = 14,
    BMP_WIDTH = 18,
    BMP_HEIGHT = 22,
    BMP_PLANES = 26,
    BMP_DEPTH = 28,
    BMP_COMPRESSION = 30,
    BMP_COLOURS_USED = 46,
    BMP_HEADERS_END = 54,  // with the 40-byte information header the writer uses by default
};

struct BmpPicture
{
    int width = 2;
    int height = 2;
    int depth = 24;  // 8, 24 or 32
    // 24 and 32 bits: one colour a pixel (R, G, B, A; the alpha is written at 32 bits only), top
    // row first, width x height of them.
    std::vector<std::array<uint8_t, 4>> pixels;
    // 8 bits: one palette index a pixel, top row first, and the palette (R, G, B) written after
    // the headers; an empty palette writes 256 black colours and 0 as the count used.
    std::vector<uint8_t> indices;
    std::vector<std::array<uint8_t, 3>> palette;
    bool topDown = false;        // a negative height and the top row first
    uint32_t headerSize = 40;    // the information header's size; past 40 bytes it is zeros
};

// The whole file.
std::string WriteBmp(const BmpPicture& picture);
// A picture of one colour.
BmpPicture SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b, int depth = 24);
// The picture file with the 16- or 32-bit little-endian field at `offset` replaced.
std::string WithBmpField16(std::string bytes, size_t offset, uint16_t value);
std::string WithBmpField32(std::string bytes, size_t offset, uint32_t value);

}  // namespace test
