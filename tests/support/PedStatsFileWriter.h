// Writes personality files ("PEDSTATS.DAT"): a comment, then a line per record in record order,
// its name and its nine values. Names are written as given (a fixture may hold one longer than
// the game keeps), and a line may stop after any number of its values.
#pragma once

#include <string>
#include <vector>

#include "support/TextFile.h"

namespace test {

struct PedStatsEntry
{
    std::string name;
    float firstNumber = 20.0f;
    float headingChangeRate = 15.0f;
    int fear = 50;
    int temper = 50;
    int thirdByte = 50;
    int attractiveness = 50;
    float attackStrength = 1.0f;
    float defendStrength = 1.0f;
    int behaviourBits = 0;
    int valuesWritten = 9;  // how many of the nine values follow the name
};

struct PedStatsFile
{
    std::vector<PedStatsEntry> records;
    std::string separator = "\t";  // after the name and between the values
};

// The file's text, each line ended as asked.
std::string WritePedStatsFile(const PedStatsFile& file, LineEnd end = LineEnd::CrLf);

}  // namespace test
