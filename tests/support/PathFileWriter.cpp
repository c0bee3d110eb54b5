/*
 * Turns points into path file text and makes circular paths to write; the overload without a count
 * line derives it from the points and calls the other.
 */
#include "support/PathFileWriter.h"

#include <charconv>
#include <cmath>

namespace test {

namespace {

void AppendNumber(std::string& text, float value)
{
    char buffer[32];
    // Without a precision, to_chars gives the fewest digits that read back as the same float, and
    // the fixed format keeps exponents out.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    text.append(buffer, result.ptr);
}

}  // namespace

std::string WritePathFileText(const std::string& countLine, const std::vector<CVector>& points)
{
    std::string text = countLine + "\n";
    for (const CVector& point : points) {
        AppendNumber(text, point.x);
        text += ' ';
        AppendNumber(text, point.y);
        text += ' ';
        AppendNumber(text, point.z);
        text += '\n';
    }
    return text;
}

std::string WritePathFileText(const std::vector<CVector>& points)
{
    return WritePathFileText(std::to_string(points.size()), points);
}

std::vector<CVector> CirclePath(float x, float y, float z, float radius, int count)
{
    std::vector<CVector> points;
    for (int i = 0; i < count; i++) {
        // With a count of 4 the points lie east, north, west and south; the first is not repeated
        // at the end.
        const double a = 2.0 * 3.14159265358979 * i / count;
        points.emplace_back(x + radius * static_cast<float>(std::cos(a)), y + radius * static_cast<float>(std::sin(a)),
                            z);
    }
    return points;
}

}  // namespace test
