/*
 * Collects scene lines as text, one list per section, and joins them on request. The adding
 * methods format their values and append to their section's list, so calls for different sections
 * can be mixed freely. Text only reads the lists, so it can be called again, with another line
 * ending or after more lines.
 */
#include "support/SceneFileWriter.h"

#include <cstdio>

namespace test {

namespace {

// Nine significant digits: a float written so reads back as the same float.
std::string Number(float value)
{
    // Room enough: the longest such float, like -1.23456789e-38, takes 15 characters and the zero.
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

std::string Vector(const CVector& v)
{
    return Number(v.x) + " " + Number(v.y) + " " + Number(v.z);
}

}  // namespace

void SceneFileWriter::Instance(int id, const std::string& name, const CVector& position, const CVector& axis, float w)
{
    mInst.push_back(std::to_string(id) + ", " + name + ", " + Vector(position) + ", 1 1 1, " + Vector(axis) + ", " +
                    Number(w));
}

void SceneFileWriter::Zone(const std::string& name, int type, const CVector& corner1, const CVector& corner2,
                           int level)
{
    mZone.push_back(name + ", " + std::to_string(type) + ", " + Vector(corner1) + ", " + Vector(corner2) + ", " +
                    std::to_string(level));
}

void SceneFileWriter::Cull(const CVector& point, const CVector& min, const CVector& max, int flags, int value)
{
    mCull.push_back(Vector(point) + ", " + Vector(min) + ", " + Vector(max) + ", " + std::to_string(flags) + ", " +
                    std::to_string(value));
}

void SceneFileWriter::Pickup(int kind, const CVector& position)
{
    mPick.push_back(std::to_string(kind) + ", " + Vector(position));
}

void SceneFileWriter::PathGroup(const std::string& kind, int id, const std::string& name)
{
    mPath.push_back(kind + ", " + std::to_string(id) + ", " + name);
    // The first two nodes name each other as their link: node 0 gives "1, 1, 0, 0, 0, 0, 1" and
    // node 1 gives "1, 0, 0, 16, 0, 0, 1", 16 units further along. The other ten are filler with
    // type 0 and link -1, which keep the group at 12 lines.
    for (int node = 0; node < 12; node++)
        mPath.push_back(node < 2 ? "1, " + std::to_string(1 - node) + ", 0, " + std::to_string(node * 16) + ", 0, 0, 1"
                                 : "0, -1, 0, 0, 0, 0, 0");
}

void SceneFileWriter::Line(const std::string& section, const std::string& text)
{
    // A name that matches none of the four compared here lands in the path section, so a misspelt
    // one raises no error.
    std::vector<std::string>* lines = section == "inst"   ? &mInst
                                      : section == "zone" ? &mZone
                                      : section == "cull" ? &mCull
                                      : section == "pick" ? &mPick
                                                          : &mPath;
    lines->push_back(text);
}

std::string SceneFileWriter::Text(LineEnd end) const
{
    const char* newline = end == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text;
    // This array alone fixes the order of the sections in the file, whatever order the lines were
    // added in.
    const std::pair<const char*, const std::vector<std::string>*> sections[] = {
        {"inst", &mInst}, {"zone", &mZone}, {"cull", &mCull}, {"pick", &mPick}, {"path", &mPath}};
    for (const auto& [name, lines] : sections) {
        // An empty section gets neither its name nor its "end", so a writer without lines gives an
        // empty string.
        if (lines->empty())
            continue;
        text += std::string(name) + newline;
        for (const std::string& line : *lines)
            text += line + newline;
        text += std::string("end") + newline;
    }
    return text;
}

}  // namespace test
