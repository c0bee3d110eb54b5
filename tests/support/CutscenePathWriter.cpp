/*
 * Builds the path text by appending to one string. Value writes a number and a comma, Point three
 * of them, and EndPath turns the last comma into the path's end mark. WriteCutscenePathText runs
 * the four paths through one shared lambda that takes the key writer as an argument, and
 * StillCutscenePaths makes fixtures to feed it.
 */
#include "support/CutscenePathWriter.h"

#include <charconv>

namespace test {

namespace {

void Value(std::string& text, float value)
{
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // whatever the locale; 32 characters hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text.append(buffer, result.ptr);
    text += ',';
}

// The last "," of a path becomes its ";".
void EndPath(std::string& text)
{
    if (!text.empty() && text.back() == ',')
        text.back() = ';';
    else
        text += ';';
}

void Point(std::string& text, const std::array<float, 3>& point)
{
    for (float value : point)
        Value(text, value);
}

}  // namespace

CutsceneScalarKey ScalarKey(float time, float value)
{
    return CutsceneScalarKey{time, value, value, value};
}

CutsceneVectorKey VectorKey(float time, float x, float y, float z)
{
    return CutsceneVectorKey{time, {x, y, z}, {x, y, z}, {x, y, z}};
}

std::string WriteCutscenePathText(const CutscenePathsFixture& paths, bool terminate)
{
    std::string text;
    const auto path = [&text](const auto& keys, const std::optional<float>& count, auto writeKey) {
        // The count comes first even for a path without keys, which becomes "0;" unless another
        // count is set.
        Value(text, count.value_or(static_cast<float>(keys.size())));
        for (const auto& key : keys)
            writeKey(key);
        EndPath(text);
        text += '\n';
    };
    const auto scalar = [&text](const CutsceneScalarKey& key) {
        for (float value : {key.time, key.value, key.towardPrevious, key.towardNext})
            Value(text, value);
    };
    // Ten values a key: the time, then three points of three.
    const auto vector = [&text](const CutsceneVectorKey& key) {
        Value(text, key.time);
        for (const std::array<float, 3>* point : {&key.point, &key.towardPrevious, &key.towardNext})
            Point(text, *point);
    };
    // The order of these calls is the order in the file, and each index into keyCounts must match
    // it.
    path(paths.fov, paths.keyCounts[0], scalar);
    path(paths.roll, paths.keyCounts[1], scalar);
    path(paths.position, paths.keyCounts[2], vector);
    path(paths.lookAt, paths.keyCounts[3], vector);
    if (terminate)
        text += '\0';
    // A final byte 0 counts in the string's size, so write the text by its size, not as a C
    // string.
    return text;
}

CutscenePathsFixture StillCutscenePaths(const std::array<float, 3>& position, const std::array<float, 3>& lookAt,
                                        float fov, float seconds)
{
    CutscenePathsFixture paths;
    // A view of 70 held for 5 seconds is written as "2,0,70,70,70,5,70,70,70;".
    paths.fov = {ScalarKey(0.0f, fov), ScalarKey(seconds, fov)};
    paths.roll = {ScalarKey(0.0f, 0.0f), ScalarKey(seconds, 0.0f)};
    paths.position = {VectorKey(0.0f, position[0], position[1], position[2]),
                      VectorKey(seconds, position[0], position[1], position[2])};
    paths.lookAt = {VectorKey(0.0f, lookAt[0], lookAt[1], lookAt[2]), VectorKey(seconds, lookAt[0], lookAt[1], lookAt[2])};
    return paths;
}

}  // namespace test
