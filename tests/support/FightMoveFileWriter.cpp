/*
 * Gathers lines in the order of the calls and joins them in Text, which can be called repeatedly
 * as it changes nothing. The order is the caller's to keep: End belongs after the last move.
 */
#include "support/FightMoveFileWriter.h"

namespace test {

std::string FightMoveLine(const FightMoveColumns& c, const std::string& separator)
{
    return JoinedTokens({c.label, NumberText(c.strikeStart), NumberText(c.strikeEnd), NumberText(c.chainTime),
                         NumberText(c.reach), c.height, c.clip, std::to_string(c.damage), std::to_string(c.spare)},
                        separator);
}

void FightMoveFileWriter::Comment(const std::string& text, const std::string& indent)
{
    mLines.push_back(indent + "#" + text);
}

void FightMoveFileWriter::Move(const FightMoveColumns& columns)
{
    mLines.push_back(FightMoveLine(columns));
}

void FightMoveFileWriter::Raw(const std::string& line)
{
    mLines.push_back(line);
}

void FightMoveFileWriter::End()
{
    // This just adds a line; anything added later still follows it in the text.
    mLines.push_back("ENDWEAPONDATA");
}

std::string FightMoveFileWriter::Text(LineEnd end) const
{
    return TextLines(mLines, end);
}

}  // namespace test
