// The looping and open point paths that the aircraft fly and the trains run along: the text file
// they are read from, the clock-driven speed profile that says how far along its path a vehicle is
// at a time, and the walk from a distance along a path to the point there.
//
// A path file is plain text: the first line holds the point count ("%d"), every further line one
// point ("%f %f %f": x, y, z). The whole file is read, whatever its length. A point's distance is
// the sum of the horizontal lengths of the segments before it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector.h"

// CSpeedStage: one stage of a clock-driven speed profile: from its start time on the vehicle is at
// start distance + speed x t' + half acceleration x t'^2, t' the time since the stage began.
struct CSpeedStage
{
    static constexpr uint8_t kHold = 0;
    static constexpr uint8_t kConstantSpeed = 1;
    static constexpr uint8_t kConstantAcceleration = 2;

    uint8_t kind = kHold;
    float startTime = 0.0f;  // profile time units
    float startDistance = 0.0f;
    float speed = 0.0f;
    float halfAcceleration = 0.0f;
};

namespace pathpoints {

// Coordinates of a point must lie within this of the origin; a file with one beyond it (or one
// that is not a number) is refused.
constexpr float kMaxCoordinate = 10000.0f;

// Reads a path file into `points`. Refused (false, `points` empty, traced with the file's name):
// a file that cannot be opened, a first line without a count, a count below 2 or above `maxCount`,
// fewer point lines than the count, or a point beyond kMaxCoordinate. Numbers missing from a
// point line read as 0.
bool ReadFile(const char* name, int32_t maxCount, std::vector<CVector>& points);

// The distance wrapped into 0 .. total (0 for a total that is not above 0).
float Wrap(float distance, float total);

// Where the profile has the vehicle at time t: the stage is the first whose successor starts at or
// after t (the last stage's successor is the end marker at index count - 1); `scale` turns the
// profile's speed into the speed value the vehicle reports. A hold reports speed 0.
void Evaluate(const CSpeedStage* stages, int32_t count, float t, float scale, float& distance, float& speed);

// The segment that holds the distance (0 .. total): searched from `start` onwards, wrapping, at
// most once round the path; the segment after the last point ends at the total. A distance no
// segment holds (it never lies outside 0 .. total once wrapped) leaves `start`.
template <class Point> int16_t FindSegment(const Point* points, int32_t count, float total, float distance, int16_t start)
{
    if (count <= 0)
        return 0;
    int32_t segment = start >= 0 && start < count ? start : 0;
    for (int32_t tried = 0; tried < count; tried++) {
        const float from = points[segment].distance;
        const float to = segment + 1 < count ? points[segment + 1].distance : total;
        if (distance >= from && distance <= to)
            return static_cast<int16_t>(segment);
        segment = segment + 1 < count ? segment + 1 : 0;
    }
    return static_cast<int16_t>(start >= 0 && start < count ? start : 0);
}

// The point at the distance within the segment, interpolated between its ends (a segment of no
// length gives its start).
template <class Point> CVector PointAt(const Point* points, int32_t count, float total, int16_t segment, float distance)
{
    const Point& a = points[segment];
    const Point& b = points[segment + 1 < count ? segment + 1 : 0];
    const float to = segment + 1 < count ? b.distance : total;
    const float length = to - a.distance;
    const float f = length > 0.0f ? (distance - a.distance) / length : 0.0f;
    return CVector(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

// The point at the distance along the path, its segment searched from `segment` (which the search
// moves on when `keep` is set).
template <class Point>
CVector PointAlong(const Point* points, int32_t count, float total, float distance, int16_t& segment, bool keep)
{
    const int16_t found = FindSegment(points, count, total, distance, segment);
    if (keep)
        segment = found;
    return PointAt(points, count, total, found, distance);
}

}  // namespace pathpoints
