// "DATA\fistfite.dat" for tests and the sample city: one line per fight move with its nine
// columns in the file's order (the three times in frames of 1/30 s), '#' comment lines, raw lines
// and the "ENDWEAPONDATA" line that ends the table.
#pragma once

#include <string>
#include <vector>

#include "support/TextFile.h"

namespace test {

// The columns of one move line, in order.
struct FightMoveColumns
{
    std::string label = "PUNCH";
    float strikeStart = 6.0f;  // frames
    float strikeEnd = 8.0f;
    float chainTime = 0.0f;
    float reach = 0.3f;
    std::string height = "H";  // G, L, M, H or N
    std::string clip = "punchR";
    int damage = 1;
    int spare = 0;
};

// The nine tokens of the columns, separated by `separator`.
std::string FightMoveLine(const FightMoveColumns& columns, const std::string& separator = " ");

class FightMoveFileWriter
{
public:
    // A comment line: `indent`, '#' and the text.
    void Comment(const std::string& text, const std::string& indent = "");
    void Move(const FightMoveColumns& columns);
    // A line exactly as given.
    void Raw(const std::string& line);
    // The line "ENDWEAPONDATA".
    void End();
    // Every line followed by the line end.
    std::string Text(LineEnd end = LineEnd::CrLf) const;

private:
    std::vector<std::string> mLines;
};

}  // namespace test
