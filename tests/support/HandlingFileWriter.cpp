/*
 * Turns vehicle columns into text lines and gathers them, in the order of the calls, until Text
 * joins them into the file. HandlingLine does the formatting and holds the column order; the
 * writer's methods each append one line to mLines. Nothing is sorted or checked, so End has to be
 * called last for its line to close the file.
 */
#include "support/HandlingFileWriter.h"

#include <cstdio>

#include "support/TextFile.h"

namespace test {

std::string HandlingLine(const HandlingColumns& c, const std::string& separator)
{
    char flags[16];
    // Hexadecimal without a prefix: flags of 0x1F give "1f". A 32-bit value needs at most 8 digits
    // and the terminator, so 16 bytes are enough.
    std::snprintf(flags, sizeof flags, "%x", c.modelFlags);
    const std::string tokens[] = {c.identifier,
                                  NumberText(c.mass),
                                  NumberText(c.width),
                                  NumberText(c.length),
                                  NumberText(c.height),
                                  NumberText(c.centreOfMassX),
                                  NumberText(c.centreOfMassY),
                                  NumberText(c.centreOfMassZ),
                                  std::to_string(c.percentSubmerged),
                                  NumberText(c.tractionMultiplier),
                                  NumberText(c.tractionLoss),
                                  NumberText(c.tractionBias),
                                  std::to_string(c.numberOfGears),
                                  NumberText(c.maxVelocity),
                                  NumberText(c.engineAcceleration),
                                  c.driveType,
                                  c.secondType,
                                  NumberText(c.brakeDeceleration),
                                  NumberText(c.column18),
                                  std::to_string(c.column19),
                                  NumberText(c.steeringLock),
                                  NumberText(c.suspensionForceLevel),
                                  NumberText(c.suspensionDamping),
                                  NumberText(c.seatOffsetDistance),
                                  NumberText(c.collisionDamageMultiplier),
                                  std::to_string(c.monetaryValue),
                                  NumberText(c.suspensionUpperLimit),
                                  NumberText(c.suspensionLowerLimit),
                                  NumberText(c.suspensionBias),
                                  flags,
                                  std::to_string(c.frontLights),
                                  std::to_string(c.rearLights)};
    std::string line;
    // The array holds exactly 32 tokens, so a larger count is cut to 32; zero or a negative count
    // gives an empty line. The members column18 and column19 are named by their index here,
    // counted from 0.
    const int count = c.columnsWritten < 32 ? c.columnsWritten : 32;
    for (int i = 0; i < count; i++) {
        // The separator stands only between tokens, so a line cut to 3 columns has two of them and
        // none at its end.
        if (i > 0)
            line += separator;
        line += tokens[i];
    }
    return line;
}

void HandlingFileWriter::Comment(const std::string& text)
{
    mLines.push_back(";" + text);
}

void HandlingFileWriter::Vehicle(const HandlingColumns& columns, const std::string& separator)
{
    mLines.push_back(HandlingLine(columns, separator));
}

void HandlingFileWriter::Raw(const std::string& line)
{
    mLines.push_back(line);
}

void HandlingFileWriter::End()
{
    mLines.push_back(";the end");
}

// Leaves the gathered lines as they are, so it can be called again, with the other line end or
// after more lines.
std::string HandlingFileWriter::Text(bool crlf) const
{
    return TextLines(mLines, crlf ? LineEnd::CrLf : LineEnd::Lf);
}

}  // namespace test
