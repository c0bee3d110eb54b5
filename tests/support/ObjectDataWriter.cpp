/*
 * Keeps finished lines in call order and adds line ends only in Text, so one writer can give both
 * forms.
 */
#include "support/ObjectDataWriter.h"

#include "support/TextFile.h"

namespace test {

void ObjectDataWriter::Comment(const std::string& text)
{
    mLines.push_back(";" + text);
}

// Columns are told apart by position alone: the name, seven floats, then three integers. The
// separator goes in front of each value, so none trails the line.
void ObjectDataWriter::Object(const ObjectDataColumns& c, const std::string& separator)
{
    std::string line = c.name;
    for (const float value : {c.mass, c.turnMass, c.airResistance, c.elasticity, c.percentSubmerged, c.uprootLimit,
                              c.damageMultiplier})
        line += separator + NumberText(value);
    for (const int value : {c.damageEffect, c.collisionKind, c.queryFlag})
        line += separator + std::to_string(value);
    mLines.push_back(line);
}

void ObjectDataWriter::Raw(const std::string& line)
{
    mLines.push_back(line);
}

void ObjectDataWriter::End()
{
    mLines.push_back("*");
}

std::string ObjectDataWriter::Text(bool crlf) const
{
    return TextLines(mLines, crlf ? LineEnd::CrLf : LineEnd::Lf);
}

}  // namespace test
