#include "support/TextFile.h"

namespace test {

std::string TextLines(std::initializer_list<std::string_view> lines, LineEnd end)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += end == LineEnd::CrLf ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace test
