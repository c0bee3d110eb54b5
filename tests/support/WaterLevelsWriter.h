// Builds "DATA\waterpro.dat": the count of heights in use, 48 heights, 48 rectangles of four floats,
// the 64 x 64 coarse map (cells of 64 units) and the 128 x 128 fine map (cells of 32 units), each
// map addressed [ix * side + iy] from the world's corner at (-2048, -2048); written field by field
// in little-endian order, 21444 bytes. Every cell starts dry (0x80); the helpers mark cells with a
// height's index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace test {

class WaterLevelsWriter
{
public:
    static constexpr int kHeights = 48;
    static constexpr int kCoarseSide = 64;
    static constexpr int kFineSide = 128;
    static constexpr uint8_t kDry = 0x80;

    int32_t numHeights = 0;
    std::array<float, kHeights> heights{};
    std::array<std::array<float, 4>, kHeights> rectangles{};
    std::array<uint8_t, kCoarseSide * kCoarseSide> coarse;
    std::array<uint8_t, kFineSide * kFineSide> fine;

    WaterLevelsWriter();

    // The cell of a world coordinate in a map of cells of `size` units.
    static int CellOf(float coordinate, float size) { return static_cast<int>((coordinate + 2048.0f) / size); }
    void SetCoarse(int ix, int iy, uint8_t entry) { coarse[size_t(ix * kCoarseSide + iy)] = entry; }
    void SetFine(int ix, int iy, uint8_t entry) { fine[size_t(ix * kFineSide + iy)] = entry; }
    // Both maps' cells whose middles lie in the rectangle get `entry`.
    void Fill(float minX, float minY, float maxX, float maxY, uint8_t entry);

    // The whole file, 21444 bytes.
    std::string Bytes() const;
};

}  // namespace test
