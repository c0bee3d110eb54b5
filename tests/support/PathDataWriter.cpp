/*
 * Gathers finished lines in mLines as groups are added and joins them only in Text(), so groups
 * and raw lines come out in call order. Both group methods write one header line and then exactly
 * kEntriesPerGroup entry lines.
 */
#include "support/PathDataWriter.h"

#include <cstdio>

namespace test {

namespace {

constexpr size_t kEntriesPerGroup = 12;

// Nine significant digits: the reader gets back the very float, which it truncates.
std::string Sixteenths(float units)
{
    char text[32];
    // 1.5 units is written as 24 and -0.25 as -4. Multiplying by 16 changes only the float's
    // exponent, so the step adds no rounding.
    std::snprintf(text, sizeof(text), "%.9g", units * 16.0f);
    return text;
}

std::string Position(const CVector& p)
{
    return Sixteenths(p.x) + " " + Sixteenths(p.y) + " " + Sixteenths(p.z);
}

}  // namespace

void PathDataWriter::CarGroup(int id, const std::string& name, const std::vector<CarEntry>& entries)
{
    mLines.push_back("car " + std::to_string(id) + " " + name);
    for (size_t i = 0; i < kEntriesPerGroup; i++) {
        // Past the given entries a default one is used: two entries give their two lines and ten
        // empty ones. Entries after the twelfth are dropped.
        const CarEntry entry = i < entries.size() ? entries[i] : CarEntry{};
        mLines.push_back(std::to_string(entry.type) + " " + std::to_string(entry.next) + " 0 " +
                         Position(entry.position) + " 0 " + std::to_string(entry.lanesA) + " " +
                         std::to_string(entry.lanesB));
    }
}

void PathDataWriter::PedGroup(int id, const std::string& name, const std::vector<PedEntry>& entries)
{
    mLines.push_back("ped " + std::to_string(id) + " " + name);
    for (size_t i = 0; i < kEntriesPerGroup; i++) {
        const PedEntry entry = i < entries.size() ? entries[i] : PedEntry{};
        mLines.push_back(std::to_string(entry.type) + " " + std::to_string(entry.next) + " " +
                         (entry.crossing ? "1 " : "0 ") + Position(entry.position) + " 0");
    }
}

void PathDataWriter::Line(const std::string& text)
{
    mLines.push_back(text);
}

std::string PathDataWriter::Text() const
{
    std::string text = "path\n";
    for (const std::string& line : mLines)
        text += line + "\n";
    return text + "end\n";
}

}  // namespace test
