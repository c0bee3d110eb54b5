/*
 * Formats all nine values of a record first and then appends as many as the record asks for, which
 * lets a line stop after any value.
 */
#include "support/PedStatsFileWriter.h"

#include <cstdio>

namespace test {

std::string WritePedStatsFile(const PedStatsFile& file, LineEnd end)
{
    const char* lineEnd = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text = std::string("# name, 2 rates, fear, temper, third, attractiveness, attack, defend, bits") + lineEnd;
    for (const PedStatsEntry& record : file.records) {
        char values[9][32];
        // %g drops trailing zeros and keeps six significant digits, so 20.0f is written as 20.
        std::snprintf(values[0], sizeof values[0], "%g", static_cast<double>(record.firstNumber));
        std::snprintf(values[1], sizeof values[1], "%g", static_cast<double>(record.headingChangeRate));
        std::snprintf(values[2], sizeof values[2], "%d", record.fear);
        std::snprintf(values[3], sizeof values[3], "%d", record.temper);
        std::snprintf(values[4], sizeof values[4], "%d", record.thirdByte);
        std::snprintf(values[5], sizeof values[5], "%d", record.attractiveness);
        std::snprintf(values[6], sizeof values[6], "%g", static_cast<double>(record.attackStrength));
        std::snprintf(values[7], sizeof values[7], "%g", static_cast<double>(record.defendStrength));
        std::snprintf(values[8], sizeof values[8], "%d", record.behaviourBits);
        text += record.name;
        // A valuesWritten of 3 stops after fear, 0 leaves the name alone, and more than 9 still
        // writes nine. The separator comes before each value, so a cut line has none at its end.
        for (int i = 0; i < record.valuesWritten && i < 9; i++)
            text += file.separator + values[i];
        text += lineEnd;
    }
    return text;
}

}  // namespace test
