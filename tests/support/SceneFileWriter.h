// Builds scene files and map-zone files: the lines of each section in the order they were given,
// each section opened by its name and closed by "end", with the sections in the order inst, zone,
// cull, pick, path (a section without lines is left out). Numbers are written so that they read
// back exactly.
#pragma once

#include <string>
#include <vector>

#include "core/Vector.h"
#include "support/TextFile.h"

namespace test {

class SceneFileWriter
{
public:
    // "inst": model id, name, position, scale (1, 1, 1), rotation axis and w.
    void Instance(int id, const std::string& name, const CVector& position, const CVector& axis = CVector(0, 0, 1),
                  float w = 1.0f);
    // "zone": name, type, two corners, level.
    void Zone(const std::string& name, int type, const CVector& corner1, const CVector& corner2, int level);
    // "cull": the reference point, the box's smaller and larger corner, flags and value.
    void Cull(const CVector& point, const CVector& min, const CVector& max, int flags, int value);
    // "pick": kind and position.
    void Pickup(int kind, const CVector& position);
    // "path": a group header ("ped" or "car", model id, model name) and its 12 node lines.
    void PathGroup(const std::string& kind, int id, const std::string& name);
    // Any line, as it stands, into a section ("inst", "zone", "cull", "pick" or "path").
    void Line(const std::string& section, const std::string& text);

    std::string Text(LineEnd end = LineEnd::Lf) const;

private:
    std::vector<std::string> mInst, mZone, mCull, mPick, mPath;
};

}  // namespace test
