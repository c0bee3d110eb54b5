/*
 * Turns levels of detail into a clump and then into file text, and supplies the number format the
 * data files share. AtomicModelBytes chains AtomicModelClump, the kit's clump writer and AsText.
 */
#include "sampledata/ModelFiles.h"

#include <cstdio>

namespace sample {

std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(value));
    std::string number = text;
    // Only zeros after the point go, as the point itself stops the loop: 2.500 becomes 2.5,
    // 100.000 becomes "100." and then 100.
    while (number.size() > 1 && number.back() == '0')
        number.pop_back();
    if (number.back() == '.')
        number.pop_back();
    // Small negatives such as -0.0004 round to "-0.000" and trim to this.
    if (number == "-0")
        number = "0";
    return number;
}

test::FixtureClump AtomicModelClump(const std::string& name, const std::vector<test::FixtureGeometry>& levels)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    for (size_t level = 0; level < levels.size(); ++level) {
        const std::string frameName = levels.size() == 1 ? name : name + "_L" + std::to_string(level);
        clump.frames.push_back(NamedFrame(frameName, level == 0 ? -1 : 0, 0.0f, 0.0f, 0.0f));
        clump.geometries.push_back(levels[level]);
        // One frame and one geometry are added per level, so the level number indexes both.
        clump.atomics.push_back(test::FixtureAtomic{int(level), int(level), 0x05, false});
    }
    return clump;
}

std::string AtomicModelBytes(const std::string& name, const std::vector<test::FixtureGeometry>& levels)
{
    return AsText(test::WriteClump(AtomicModelClump(name, levels)));
}

}  // namespace sample
