/*
 * Builds the text row by row, putting the separator before every name but the first so that none
 * trails.
 */
#include "support/PedGroupFileWriter.h"

namespace test {

std::string WritePedGroupFile(const PedGroupFile& file, LineEnd end)
{
    const char* lineEnd = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text;
    for (const PedGroupLine& line : file.lines) {
        if (!line.comment.empty())
            text += "# " + line.comment + lineEnd;
        if (!line.raw.empty()) {
            text += line.raw + lineEnd;
            continue;
        }
        for (size_t i = 0; i < line.names.size(); i++) {
            if (i > 0)
                text += file.separator;
            text += line.names[i];
        }
        // A row with neither names nor raw text also gets here and comes out as a blank line.
        text += lineEnd;
    }
    return text;
}

}  // namespace test
