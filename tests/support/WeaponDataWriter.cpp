/*
 * Gathers the lines of a weapon table in the order of the calls and joins them into one text at
 * the end. Lines are stored without line ends, which are chosen only when the text is asked for,
 * so one writer can give both forms.
 */
#include "support/WeaponDataWriter.h"

#include "support/TextFile.h"

namespace test {

std::string WeaponDataLine(const WeaponDataColumns& c, const std::string& separator)
{
    // The tokens are positional, so their order here is the file's column order. Floats go through
    // NumberText and integers through std::to_string; the clip times are written as they stand,
    // still in frames.
    return JoinedTokens({c.name,
                         c.fireType,
                         NumberText(c.range),
                         std::to_string(c.firingRate),
                         std::to_string(c.reloadTime),
                         std::to_string(c.clipSize),
                         std::to_string(c.damage),
                         NumberText(c.speed),
                         NumberText(c.radius),
                         NumberText(c.lifeSpan),
                         NumberText(c.spread),
                         NumberText(c.fireOffsetX),
                         NumberText(c.fireOffsetY),
                         NumberText(c.fireOffsetZ),
                         c.clip,
                         c.secondClip,
                         NumberText(c.clipFrames[0]),
                         NumberText(c.clipFrames[1]),
                         NumberText(c.clipFrames[2]),
                         NumberText(c.clipFrames[3]),
                         std::to_string(c.modelId),
                         std::to_string(c.flags)},
                        separator);
}

void WeaponDataWriter::Comment(const std::string& text, const std::string& indent)
{
    mLines.push_back(indent + "#" + text);
}

void WeaponDataWriter::Weapon(const WeaponDataColumns& columns)
{
    mLines.push_back(WeaponDataLine(columns));
}

// Stored without any check, so it can also carry a malformed line. The line end is added later and
// should not be part of it.
void WeaponDataWriter::Raw(const std::string& line)
{
    mLines.push_back(line);
}

// Not added by itself: a table without this call has no end line, and lines added afterwards
// follow it.
void WeaponDataWriter::End()
{
    mLines.push_back("ENDWEAPONDATA");
}

std::string WeaponDataWriter::Text(bool crlf) const
{
    return TextLines(mLines, crlf ? LineEnd::CrLf : LineEnd::Lf);
}

}  // namespace test
