// Writes ped group files ("PEDGRP.DAT"): a line per row, its model names joined by the separator,
// each row after an optional comment line. A row may hold any number of names (the reader takes
// eight), and a raw line is written as given, for lines the rows cannot say.
#pragma once

#include <string>
#include <vector>

#include "support/TextFile.h"

namespace test {

struct PedGroupLine
{
    std::vector<std::string> names;
    std::string comment;  // written as "# <comment>" on a line before the names, when not empty
    std::string raw;      // when not empty, the line written in place of the names
};

struct PedGroupFile
{
    std::vector<PedGroupLine> lines;
    std::string separator = ", ";
};

// The file's text, each line ended as asked.
std::string WritePedGroupFile(const PedGroupFile& file, LineEnd end = LineEnd::CrLf);

}  // namespace test
