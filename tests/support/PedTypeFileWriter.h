// Writes ped type files ("PED.DAT"): a comment, then for each type its line (the name and its
// numbers) with its "Threat" and "Avoid" lines of flag names under it. Names and numbers are
// written as given, so a fixture can hold what the game must refuse: unknown names, missing
// numbers, an empty list, lists before the first type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/TextFile.h"

namespace test {

struct PedTypeEntry
{
    std::string name;  // the type line's name; empty for no type line (only the lists)
    std::vector<float> numbers = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // as many as are written
    // A "Threat" or "Avoid" line when set; an empty list writes the keyword alone.
    std::optional<std::vector<std::string>> threats;
    std::optional<std::vector<std::string>> avoids;
};

struct PedTypeFile
{
    std::vector<PedTypeEntry> types;
    std::string fieldSeparator = " ";    // after the type's name and between its numbers
    std::string listSeparator = " ";     // after "Threat" or "Avoid" and between the flag names
    std::string listIndent;              // before "Threat" and "Avoid"
    bool commentBeforeEachType = false;  // a "#" line before every type line
};

// The file's text, each line ended as asked.
std::string WritePedTypeFile(const PedTypeFile& file, LineEnd end = LineEnd::CrLf);

}  // namespace test
