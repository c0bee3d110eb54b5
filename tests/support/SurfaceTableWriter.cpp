/*
 * Builds the table as text, row by row, under a heading comment that is written even when no rows
 * are.
 */
#include "support/SurfaceTableWriter.h"

#include <cstdio>

namespace test {

std::string WriteSurfaceTable(const SurfaceTableFile& file, LineEnd end)
{
    const char* lineEnd = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text = std::string("; surface adhesion, one row per group") + lineEnd;
    // A rowsWritten above 5 is capped, and zero or less writes no rows.
    for (int i = 0; i < file.rowsWritten && i < kSurfaceGroups; i++) {
        if (!file.commentBeforeEachRow.empty())
            text += ";" + file.commentBeforeEachRow + lineEnd;
        text += file.names[i];
        // The separator goes before each value, so none trails. Row 2 gets three values, for
        // groups 0 to 2.
        for (int j = 0; j <= i; j++) {
            text += file.separator;
            if (file.dashes[i][j]) {
                text += "-";
            } else {
                char value[32];
                std::snprintf(value, sizeof value, "%g", static_cast<double>(file.values[i][j]));
                text += value;
            }
        }
        text += lineEnd;
    }
    return text;
}

}  // namespace test
