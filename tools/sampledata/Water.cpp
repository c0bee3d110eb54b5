// The water: the sea at level 0 all round the island, in both maps of "DATA/waterpro.dat", every
// cell whose middle lies off the island's coast; nothing on the island itself.
#include <cmath>

#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "support/WaterLevelsWriter.h"

namespace sample {

namespace {

void WriteWater(SampleFolder& folder)
{
    test::WaterLevelsWriter file;
    file.numHeights = 1;
    file.heights[0] = 0.0f;  // the sea
    file.rectangles[0] = {-2048.0f, -2048.0f, 2048.0f, 2048.0f};
    file.Fill(-2048.0f, -2048.0f, 2048.0f, 2048.0f, 0);
    // The island stays dry: every cell whose middle lies on it.
    const auto dry = [](float x, float y) { return std::fabs(x) < kIslandHalf && std::fabs(y) < kIslandHalf; };
    for (int ix = 0; ix < test::WaterLevelsWriter::kCoarseSide; ++ix)
        for (int iy = 0; iy < test::WaterLevelsWriter::kCoarseSide; ++iy)
            if (dry(ix * 64.0f - 2048.0f + 32.0f, iy * 64.0f - 2048.0f + 32.0f))
                file.SetCoarse(ix, iy, test::WaterLevelsWriter::kDry);
    for (int ix = 0; ix < test::WaterLevelsWriter::kFineSide; ++ix)
        for (int iy = 0; iy < test::WaterLevelsWriter::kFineSide; ++iy)
            if (dry(ix * 32.0f - 2048.0f + 16.0f, iy * 32.0f - 2048.0f + 16.0f))
                file.SetFine(ix, iy, test::WaterLevelsWriter::kDry);
    folder.Write("DATA/waterpro.dat", file.Bytes());
}

const SampleFamily gWater("water", 100, WriteWater);

}  // namespace

}  // namespace sample
