// Writes surface adhesion tables ("SURFACE.DAT"): five rows, each a group name followed by its
// values against groups 0 up to its own (a lower triangle). A value may be written as "-" (read as
// 0); values are separated as asked; comment lines begin with ";"; the file can stop after any
// number of rows.
#pragma once

#include <array>
#include <string>

#include "support/TextFile.h"

namespace test {

constexpr int kSurfaceGroups = 5;

struct SurfaceTableFile
{
    std::array<const char*, kSurfaceGroups> names = {"group0", "group1", "group2", "group3", "group4"};
    // values[i][j] for j <= i; the rest is not written.
    std::array<std::array<float, kSurfaceGroups>, kSurfaceGroups> values{};
    // dashes[i][j]: write "-" in place of values[i][j].
    std::array<std::array<bool, kSurfaceGroups>, kSurfaceGroups> dashes{};
    std::string separator = " ";           // between the name and the values and between values
    std::string commentBeforeEachRow;      // a ";" line written before every row when not empty
    int rowsWritten = kSurfaceGroups;
};

// The file's text, each line ended as asked; starts with a comment line.
std::string WriteSurfaceTable(const SurfaceTableFile& file, LineEnd end = LineEnd::CrLf);

}  // namespace test
