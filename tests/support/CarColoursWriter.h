// Writes car colour files ("CARCOLS.DAT"): a comment, the colour section ("col" ... "end") with one
// "r,g,b" line per colour and the pair section ("car" ... "end") with one line per model, the
// model's name followed by its pairs as "primary,secondary". Values are written as given, so a
// fixture can hold values the game must refuse; extra lines can be put into either section.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace test {

struct CarColourModel
{
    std::string name;
    std::vector<std::array<int, 2>> pairs;  // primary and secondary colour numbers
};

struct CarColoursFile
{
    std::vector<std::array<int, 3>> colours;  // red, green, blue
    std::vector<CarColourModel> models;
    std::vector<std::string> extraColourLines;  // written after the colours, as they stand
    std::vector<std::string> extraModelLines;   // written after the models, as they stand
};

// The file's text, lines ended by "\r\n" when `crlf`, else by "\n".
std::string WriteCarColours(const CarColoursFile& file, bool crlf = false);

}  // namespace test
