/*
 * Turns camera nodes into text, one line per node, with the numbers in the shortest form that
 * reads back as the same float.
 */
#include "support/TrainNodesWriter.h"

#include <charconv>

namespace test {

std::string WriteTrainNodeText(const std::vector<TrainNodeFixture>& nodes)
{
    std::string text;
    const auto value = [&text](float v, char end) {
        char buffer[32];
        // to_chars ignores the locale and writes no closing zero, so result.ptr marks where the
        // text ends.
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
        text.append(buffer, result.ptr);
        text += end;
    };
    for (const TrainNodeFixture& node : nodes) {
        for (const std::array<float, 3>* point : {&node.source, &node.lookAt, &node.corner1, &node.corner2})
            for (float v : *point)
                value(v, ',');
        value(node.unused, ',');
        value(node.nearClip, ';');
        text += '\n';
    }
    return text;
}

}  // namespace test
