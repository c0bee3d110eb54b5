// Writes a flight path or train track file ("data\paths\flight.dat" .. "flight4.dat",
// "data\paths\tracks.dat", "tracks2.dat"): a first line with the point count, then one line
// "x y z" per point, every line ended by a line feed.
#pragma once

#include <string>
#include <vector>

#include "core/Vector.h"

namespace test {

// The file of the points, its count line saying how many there are.
std::string WritePathFileText(const std::vector<CVector>& points);
// The same with any count line (for files whose count does not match their lines).
std::string WritePathFileText(const std::string& countLine, const std::vector<CVector>& points);

// A closed loop of `count` points evenly round a circle of the radius about (x, y) at height z,
// anticlockwise seen from above, starting due east.
std::vector<CVector> CirclePath(float x, float y, float z, float radius, int count);

}  // namespace test
