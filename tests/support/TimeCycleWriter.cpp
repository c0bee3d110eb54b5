/*
 * Makes time-cycle tables and turns them into text. Columns are numbered from 1 while the arrays
 * start at 0, so column c is stored at index c - 1. IsTimeCycleFloatColumn decides the form of a
 * column both when DistinctTimeCycle fills it and when WriteTimeCycle prints it.
 */
#include "support/TimeCycleWriter.h"

#include <cstdio>

namespace test {

bool IsTimeCycleFloatColumn(int column)
{
    return (column >= 19 && column <= 21) || (column >= 25 && column <= 27) || column >= 37;
}

TimeCycleFile DistinctTimeCycle()
{
    TimeCycleFile file;
    for (int weather = 0; weather < kTimeCycleWeathers; ++weather) {
        for (int hour = 0; hour < kTimeCycleHours; ++hour) {
            for (int column = 1; column <= kTimeCycleColumns; ++column) {
                // Hour 5 of weather 2 gives 22; column 3 adds 300, and 322 mod 256 is 66. Hour and
                // weather together span 0 to 95, so they never collide within a column.
                const float value = static_cast<float>((hour * 4 + weather + column * 100) % 256);
                // An eighth needs at most three decimals, so the four printed keep it exactly: 130
                // becomes 16.2500.
                file.lines[weather][hour][column - 1] = IsTimeCycleFloatColumn(column) ? value / 8.0f : value;
            }
        }
    }
    return file;
}

TimeCycleFile PlainSkyTimeCycle(const std::array<uint8_t, 3>& sky)
{
    TimeCycleFile file;
    for (auto& weather : file.lines) {
        for (TimeCycleLine& line : weather) {
            for (int c = 0; c < 3; c++) {
                // Indices 6 to 8 are columns 7 to 9, and 9 to 11 are columns 10 to 12.
                line[size_t(6 + c)] = sky[size_t(c)];  // sky top
                line[size_t(9 + c)] = sky[size_t(c)];  // sky bottom
            }
            line[24] = 2000.0f;
            line[25] = 1000.0f;
        }
    }
    return file;
}

std::string WriteTimeCycle(const TimeCycleFile& file, LineEnd end)
{
    const char* const lineEnd = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text = std::string("/ time cycle: 24 hours of each of the four weathers") + lineEnd;
    for (int line = 0; line < file.linesWritten && line < kTimeCycleHours * kTimeCycleWeathers; ++line) {
        const int weather = line / kTimeCycleHours;
        const int hour = line % kTimeCycleHours;
        if (file.commentBeforeEachLine)
            text += "/ weather " + std::to_string(weather) + ", hour " + std::to_string(hour) + lineEnd;
        // A replaced line still counts towards linesWritten and still gets its comment line; only
        // its values are skipped.
        const auto replaced = file.replacedLines.find(line);
        if (replaced != file.replacedLines.end()) {
            text += replaced->second + lineEnd;
            continue;
        }
        const TimeCycleLine& values = file.lines[weather][hour];
        for (int column = 1; column <= kTimeCycleColumns; ++column) {
            char value[32];
            // In whole-number columns the cast drops any fraction, so 12.7 is written as 12.
            if (IsTimeCycleFloatColumn(column))
                std::snprintf(value, sizeof(value), "%.4f", static_cast<double>(values[column - 1]));
            else
                std::snprintf(value, sizeof(value), "%d", static_cast<int>(values[column - 1]));
            if (column > 1)
                text += ' ';
            text += value;
        }
        text += lineEnd;
    }
    return text;
}

}  // namespace test
