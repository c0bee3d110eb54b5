// Text data files for tests: lines joined with the line end of either system.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace test {

enum class LineEnd
{
    Lf,
    CrLf,
};

// Every line followed by the line end.
std::string TextLines(std::initializer_list<std::string_view> lines, LineEnd end = LineEnd::Lf);

}  // namespace test
