// Text data files for tests: lines joined with the line end of either system, the tokens of a
// line joined by a separator, and numbers as the text tables print them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test {

enum class LineEnd
{
    Lf,
    CrLf,
};

// Every line followed by the line end.
std::string TextLines(std::initializer_list<std::string_view> lines, LineEnd end = LineEnd::Lf);
std::string TextLines(const std::vector<std::string>& lines, LineEnd end = LineEnd::Lf);
// The tokens with the separator between each two.
std::string JoinedTokens(std::initializer_list<std::string_view> tokens, std::string_view separator = " ");
// A float in the shortest of at most six significant digits ("%g").
std::string NumberText(float value);

}  // namespace test
