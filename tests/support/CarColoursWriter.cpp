/*
 * Turns a description of car colours into the text of a colour file, appending the two sections in
 * order to one string without checking any value.
 */
#include "support/CarColoursWriter.h"

namespace test {

std::string WriteCarColours(const CarColoursFile& file, bool crlf)
{
    const std::string end = crlf ? "\r\n" : "\n";
    std::string text = "# car colours" + end + end + "col" + end;
    for (const auto& colour : file.colours)
        text += std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[2]) + end;
    // Extra lines go in before the section's "end", so a reader meets them as part of the section.
    for (const std::string& line : file.extraColourLines)
        text += line + end;
    text += "end" + end + end + "car" + end;
    for (const CarColourModel& model : file.models) {
        text += model.name;
        // The pairs {1, 2} and {3, 4} add "\t1,2\t3,4"; without pairs the line is the bare name.
        for (const auto& pair : model.pairs)
            text += "\t" + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
        text += end;
    }
    for (const std::string& line : file.extraModelLines)
        text += line + end;
    text += "end" + end;
    return text;
}

}  // namespace test
