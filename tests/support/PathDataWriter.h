// Builds the "path" section of an object-type file: a group header ("car" or "ped", model id,
// model name) and its 12 entry lines per model, in the order the groups were given. Positions are
// given in units and written in sixteenths of a unit, as the file keeps them; the entries a group
// does not give are written as empty ones (type 0, next -1).
#pragma once

#include <string>
#include <vector>

#include "core/Vector.h"

namespace test {

class PathDataWriter
{
public:
    struct CarEntry
    {
        int type = 0;  // 0 none, 1 external, 2 internal
        int next = -1;
        CVector position;  // in the model's frame, units
        int lanesA = 0;
        int lanesB = 0;
    };
    struct PedEntry
    {
        int type = 0;
        int next = -1;
        CVector position;
        bool crossing = false;
    };

    // A car line: type, next, an unused number, x, y, z, an unused real, the two lane counts.
    void CarGroup(int id, const std::string& name, const std::vector<CarEntry>& entries);
    // A ped line: type, next, the crossing (0 or 1), x, y, z, an unused real.
    void PedGroup(int id, const std::string& name, const std::vector<PedEntry>& entries);
    // Any line, as it stands.
    void Line(const std::string& text);

    // "path", the lines, "end".
    std::string Text() const;

private:
    std::vector<std::string> mLines;
};

}  // namespace test
