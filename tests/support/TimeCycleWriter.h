// Writes time-cycle files ("TIMECYC.DAT"): 96 data lines of 40 values, the 24 hours of weather 0,
// then of weathers 1, 2 and 3, each value in the column's own form (a whole number, or a number
// with a point for the sun size, the light factors, the far clip and fog distances, the glow and
// the blur colour). Comment lines begin with "/". Values are written as given, so a fixture can
// hold values the game must take as they come; a line can be replaced by any text, and the file
// can stop early.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "support/TextFile.h"

namespace test {

constexpr int kTimeCycleHours = 24;
constexpr int kTimeCycleWeathers = 4;
constexpr int kTimeCycleColumns = 40;

// Columns 1..40 of one line, in file order (index 0 is column 1).
using TimeCycleLine = std::array<float, kTimeCycleColumns>;

struct TimeCycleFile
{
    std::array<std::array<TimeCycleLine, kTimeCycleHours>, kTimeCycleWeathers> lines{};  // [weather][hour]
    bool commentBeforeEachLine = false;                       // a "/" line before every data line
    int linesWritten = kTimeCycleHours * kTimeCycleWeathers;  // data lines written, weather-major
    std::map<int, std::string> replacedLines;  // data line number (weather * 24 + hour) -> text written instead
};

// Whether column (1..40) is written as a number with a point.
bool IsTimeCycleFloatColumn(int column);

// A table in which every value tells its hour and weather apart, and its column from the other
// columns of its line: column c (1..40) of hour h and weather w holds (h * 4 + w + c * 100) mod
// 256, a colour the game takes (whole numbers), or that number / 8 in the columns with a point.
TimeCycleFile DistinctTimeCycle();

// A day of one light in every weather: the sky one colour (top and bottom), far clip 2000, fog
// only from 1000 on, every other value 0.
TimeCycleFile PlainSkyTimeCycle(const std::array<uint8_t, 3>& sky);

// The file's text, ending each line as asked; starts with a comment line.
std::string WriteTimeCycle(const TimeCycleFile& file, LineEnd end = LineEnd::CrLf);

}  // namespace test
