/*
 * Holds the water tables in memory, starting with both maps dry, and writes them out in file
 * order. Filling marks map cells only; the heights and their count are set by the caller.
 */
#include "support/WaterLevelsWriter.h"

#include "core/BoundedBytes.h"

namespace test {

WaterLevelsWriter::WaterLevelsWriter()
{
    coarse.fill(kDry);
    fine.fill(kDry);
}

void WaterLevelsWriter::Fill(float minX, float minY, float maxX, float maxY, uint8_t entry)
{
    const auto inside = [&](float x, float y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
    // A cell counts by its middle, edges included: coarse ix 32 has its middle at 32 * 64 - 2048 +
    // 32 = 32.
    for (int ix = 0; ix < kCoarseSide; ++ix)
        for (int iy = 0; iy < kCoarseSide; ++iy)
            if (inside(ix * 64.0f - 2048.0f + 32.0f, iy * 64.0f - 2048.0f + 32.0f))
                SetCoarse(ix, iy, entry);
    for (int ix = 0; ix < kFineSide; ++ix)
        for (int iy = 0; iy < kFineSide; ++iy)
            if (inside(ix * 32.0f - 2048.0f + 16.0f, iy * 32.0f - 2048.0f + 16.0f))
                SetFine(ix, iy, entry);
}

std::string WaterLevelsWriter::Bytes() const
{
    std::string bytes;
    CBoundedWriter out(bytes);
    // The sizes add up as 4 + 192 + 768 + 4096 + 16384 = 21444 bytes.
    out.I32(numHeights);
    for (const float height : heights)
        out.F32(height);
    for (const auto& rectangle : rectangles)
        for (const float value : rectangle)
            out.F32(value);
    for (const uint8_t entry : coarse)
        out.U8(entry);
    for (const uint8_t entry : fine)
        out.U8(entry);
    return bytes;
}

}  // namespace test
