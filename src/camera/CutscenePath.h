// The cutscene camera's paths: four time-keyed cubic Bezier paths kept in the camera's
// cutsceneSplines, read from the cutscene's path text and flown by the cutscene path view (17).
//
// Each path is an array of 800 floats: element 0 holds the key count N, key k starts at element
// 1 + k x stride. A scalar key (field of view, roll; stride 4) is its time in seconds, its value,
// its control value toward the previous key and its control value toward the next key. A vector
// key (position, look-at; stride 10) is its time, its point, its control point toward the previous
// key and its control point toward the next key. Times rise along a path; two keys may share one.
//
// A key index names the element at which the key that ends the current segment begins; it always
// lies between the path's second key and its last, so that the segment's first key is a key too.
#pragma once

#include <cstdint>

class CVector;

enum : int32_t
{
    CUTSCENE_PATH_FOV = 0,
    CUTSCENE_PATH_ROLL = 1,
    CUTSCENE_PATH_POSITION = 2,
    CUTSCENE_PATH_LOOK_AT = 3,
    CUTSCENE_PATH_COUNT = 4,
};

constexpr int32_t kScalarKeyStride = 4;
constexpr int32_t kVectorKeyStride = 10;
constexpr int32_t kMaxScalarKeys = 199;  // as many as 800 floats hold
constexpr int32_t kMaxVectorKeys = 79;

// The key stride of path 0..3.
constexpr int32_t CutscenePathStride(int32_t path)
{
    return path == CUTSCENE_PATH_POSITION || path == CUTSCENE_PATH_LOOK_AT ? kVectorKeyStride : kScalarKeyStride;
}

// A time in seconds as whole milliseconds, rounded toward zero: 0 below 0 (and for no number),
// the largest count above what 32 bits hold.
uint32_t CutscenePathMs(float seconds);
// The path's key count: element 0 truncated, at least 2 and at most as many keys as the array
// holds for the stride (2 for no number).
int32_t CutscenePathKeyCount(const float* path, int32_t stride);
// The element of the path's last key, 1 + (N - 1) x stride.
int32_t CutscenePathLastKey(const float* path, int32_t stride);

// The value of a scalar path at t ms, from the segment that ends at the key index, which is moved
// on past segments of 75 ms or less (they make a cut) and written back.
void EvaluateScalarPath(float& value, const float* path, uint32_t t, int32_t& keyIndex);
// The same for a vector path, its point placed at the camera's cutsceneOrigin.
void EvaluateVectorPath(CVector& point, const float* path, uint32_t t, int32_t& keyIndex);
