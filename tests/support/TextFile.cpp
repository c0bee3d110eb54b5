/*
 * Assembles text for data files. Both TextLines overloads go through one template, which works for
 * any list whose elements convert to string_view.
 */
#include "support/TextFile.h"

#include <cstdio>

namespace test {

namespace {

template <class Lines> std::string Joined(const Lines& lines, LineEnd end)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += end == LineEnd::CrLf ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace

std::string TextLines(std::initializer_list<std::string_view> lines, LineEnd end)
{
    return Joined(lines, end);
}

std::string TextLines(const std::vector<std::string>& lines, LineEnd end)
{
    return Joined(lines, end);
}

std::string JoinedTokens(std::initializer_list<std::string_view> tokens, std::string_view separator)
{
    std::string line;
    // A flag, not a test for an empty line, marks the first token, so an empty first token still
    // gets its separator: "" and "a" give " a".
    bool first = true;
    for (std::string_view token : tokens) {
        if (!first)
            line += separator;
        line += token;
        first = false;
    }
    return line;
}

std::string NumberText(float value)
{
    char text[32];
    // For example, 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

}  // namespace test
