// Writes the text of a cutscene's camera paths (the "%s.DAT" entry of the cutscene archive): four
// paths in the order field of view, roll, position, look-at, each its key count and then every
// field of every key, the values separated by "," and each path ended by ";", the whole text
// ended by a byte 0. A scalar key is its time in seconds, its value and its control values toward
// the previous and the next key; a vector key the same with points of three values.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct CutsceneScalarKey
{
    float time = 0.0f;
    float value = 0.0f;
    float towardPrevious = 0.0f;
    float towardNext = 0.0f;
};

struct CutsceneVectorKey
{
    float time = 0.0f;
    std::array<float, 3> point{};
    std::array<float, 3> towardPrevious{};
    std::array<float, 3> towardNext{};
};

// A key whose control values equal its value (the path stands still at it).
CutsceneScalarKey ScalarKey(float time, float value);
CutsceneVectorKey VectorKey(float time, float x, float y, float z);

struct CutscenePathsFixture
{
    std::vector<CutsceneScalarKey> fov;
    std::vector<CutsceneScalarKey> roll;
    std::vector<CutsceneVectorKey> position;
    std::vector<CutsceneVectorKey> lookAt;
    // Written in place of each path's real key count (fov, roll, position, look-at).
    std::array<std::optional<float>, 4> keyCounts;
};

// The text, numbers in their shortest exact form; with `terminate` a byte 0 follows the last ";".
std::string WriteCutscenePathText(const CutscenePathsFixture& paths, bool terminate = true);

// Paths that hold the camera still: from `position` looking at `lookAt` with the field of view,
// no roll, for `seconds` (two keys each, at 0 and at the end).
CutscenePathsFixture StillCutscenePaths(const std::array<float, 3>& position, const std::array<float, 3>& lookAt,
                                        float fov, float seconds);

}  // namespace test
