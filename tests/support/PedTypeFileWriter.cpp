/*
 * Writes each entry as a type line, a Threat line and an Avoid line, each of which can be left out
 * on its own; AddList builds both kinds of list line.
 */
#include "support/PedTypeFileWriter.h"

#include <cstdio>

namespace test {

namespace {

void AddList(std::string& text, const PedTypeFile& file, const char* keyword, const std::vector<std::string>& names,
             const char* lineEnd)
{
    text += file.listIndent + keyword;
    for (const std::string& name : names)
        text += file.listSeparator + name;
    text += lineEnd;
}

}  // namespace

std::string WritePedTypeFile(const PedTypeFile& file, LineEnd end)
{
    const char* lineEnd = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text = std::string("# ped types: name, five numbers, then what threatens it and what it avoids") + lineEnd;
    for (const PedTypeEntry& type : file.types) {
        // Without a name the numbers and the comment are skipped too, but the lists below are
        // still written.
        if (!type.name.empty()) {
            if (file.commentBeforeEachType)
                text += "# " + type.name + lineEnd;
            text += type.name;
            for (float number : type.numbers) {
                char value[32];
                std::snprintf(value, sizeof value, "%g", static_cast<double>(number));
                text += file.fieldSeparator + value;
            }
            text += lineEnd;
        }
        // Tests whether the list is set, not whether it has names: a set but empty one still gets
        // its line.
        if (type.threats)
            AddList(text, file, "Threat", *type.threats, lineEnd);
        if (type.avoids)
            AddList(text, file, "Avoid", *type.avoids, lineEnd);
        // A blank line closes every entry, even one that wrote nothing else.
        text += lineEnd;
    }
    return text;
}

}  // namespace test
