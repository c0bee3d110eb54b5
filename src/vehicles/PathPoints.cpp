/*
 * Reads point paths from text and turns a clock time into a distance along them. ReadFile loads
 * the text whole, then cuts it into lines in place, so the number parsers stop at each line's end;
 * on failure it leaves the caller's vector empty. Evaluate and Wrap keep no state: a caller gets a
 * distance from the first and brings offsets from it back into the path's range with the second.
 */
#include "vehicles/PathPoints.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/Debug.h"
#include "core/FileAccess.h"

namespace pathpoints {

namespace {

// The whole file, ended by a NUL; false when it cannot be opened.
bool ReadWhole(const char* name, std::vector<char>& text)
{
    os::File* file = CFileAccess::OpenFile(name, "r");
    if (!file)
        return false;
    char block[16384];
    for (;;) {
        const uint32_t read = CFileAccess::Read(file, block, sizeof(block));
        text.insert(text.end(), block, block + read);
        // A short read ends the loop, so a file of exactly 16384 bytes takes a second read, which
        // adds nothing.
        if (read < sizeof(block))
            break;
    }
    CFileAccess::CloseFile(file);
    text.push_back('\0');
    return true;
}

// The next line from `at` (which moves past its line feed): its start, its end at the NUL put in
// place of the line feed; null after the last.
char* NextLine(char*& at, const char* end)
{
    if (at >= end || *at == '\0')
        return nullptr;
    char* line = at;
    while (at < end && *at != '\n' && *at != '\0')
        at++;
    if (at < end && *at == '\n')
        *at++ = '\0';
    return line;
}

bool Refuse(const char* name, const char* why, std::vector<CVector>& points)
{
    TraceMessage("Path file %s refused: %s\n", name, why);
    points.clear();
    return false;
}

}  // namespace

bool ReadFile(const char* name, int32_t maxCount, std::vector<CVector>& points)
{
    points.clear();
    std::vector<char> text;
    if (!ReadWhole(name, text)) {
        TraceMessage("Failed to load %s\n", name);
        return false;
    }
    char* at = text.data();
    // Points at the closing NUL, which ReadWhole adds even to an empty file, so the size is at
    // least 1.
    const char* end = text.data() + text.size() - 1;

    const char* first = NextLine(at, end);
    if (!first)
        return Refuse(name, "no point count", points);
    char* afterCount = nullptr;
    errno = 0;
    const long count = std::strtol(first, &afterCount, 10);
    if (afterCount == first)
        return Refuse(name, "no point count", points);
    if (errno == ERANGE || count < 2 || count > maxCount)
        return Refuse(name, "a point count out of range", points);

    points.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; i++) {
        char* line = NextLine(at, end);
        if (!line)
            return Refuse(name, "fewer point lines than its count", points);
        float values[3] = {};
        char* from = line;
        for (float& value : values) {
            char* next = nullptr;
            const float read = std::strtof(from, &next);
            // Nothing more to parse leaves the remaining values at 0: "5 7" becomes (5, 7, 0).
            if (next == from)
                break;
            if (!std::isfinite(read) || std::fabs(read) > kMaxCoordinate)
                return Refuse(name, "a point beyond the world", points);
            value = read;
            from = next;
        }
        points.emplace_back(values[0], values[1], values[2]);
    }
    return true;
}

float Wrap(float distance, float total)
{
    if (!(total > 0.0f) || !std::isfinite(distance))
        return 0.0f;
    float wrapped = std::fmod(distance, total);
    // fmod keeps the sign of the distance, so -30 on a path of 1000 gives -30 and becomes 970.
    if (wrapped < 0.0f)
        wrapped += total;
    // A tiny negative remainder can round to exactly the total when the total is added; that
    // counts as 0.
    return wrapped < total ? wrapped : 0.0f;
}

void Evaluate(const CSpeedStage* stages, int32_t count, float t, float scale, float& distance, float& speed)
{
    int32_t k = 0;
    // The bound keeps k off the end marker: with six stages it stops at 4. A t equal to a stage's
    // start still belongs to the stage before.
    while (k + 2 < count && stages[k + 1].startTime < t)
        k++;
    const CSpeedStage& stage = stages[k];
    const float since = t - stage.startTime;
    switch (stage.kind) {
    case CSpeedStage::kConstantSpeed:
        distance = stage.startDistance + stage.speed * since;
        speed = stage.speed * scale;
        break;
    case CSpeedStage::kConstantAcceleration:
        distance = stage.startDistance + stage.speed * since + stage.halfAcceleration * since * since;
        speed = (stage.speed + 2.0f * stage.halfAcceleration * since) * scale;
        break;
    default:
        distance = stage.startDistance;
        speed = 0.0f;
        break;
    }
}

}  // namespace pathpoints
