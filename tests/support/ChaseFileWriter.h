// Writes chase path files ("data\paths\chase<slot>.dat") field by field: 28-byte records, the
// move speed as int16 x 16383.5, the right and forward axes as int8 x 127, the steering angle as
// int8 x 20, throttle and brake as int8 x 100, the handbrake byte and the position as three
// floats. The game keeps only the even records; the writer puts the frames there and fills each
// odd record with a frame far away, so that a reader that keeps the wrong ones is seen to.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test {

struct ChaseFrameRecord
{
    float velocity[3] = {0.0f, 0.0f, 0.0f};  // units per step unit, within +-2
    float right[3] = {1.0f, 0.0f, 0.0f};
    float forward[3] = {0.0f, 1.0f, 0.0f};
    float steer = 0.0f;  // radians, within +-6.35
    float gas = 0.0f;    // -1..1
    float brake = 0.0f;  // 0..1
    bool handbrake = false;
    float position[3] = {0.0f, 0.0f, 0.0f};
};

// Where the odd records stand.
constexpr float kChaseFillerPosition = 5000.0f;

std::string WriteChaseRecord(const ChaseFrameRecord& record);
// The records back to back, as a recording of every record (2400 for a whole file) has them,
// cut to `size` bytes when given.
std::string WriteChaseRecords(const std::vector<ChaseFrameRecord>& records, size_t size = std::string::npos);
// The frames as records 0, 2, 4, ..., each followed by a filler record (none after the last),
// then cut to `size` bytes when given (a short file).
std::string WriteChaseFile(const std::vector<ChaseFrameRecord>& frames, size_t size = std::string::npos);
// 1200 frames along a straight line from (x, y, z), `step` further along (dx, dy) each frame
// (1/15 s), facing that way, the move speed to match, a little throttle.
std::vector<ChaseFrameRecord> StraightChasePath(float x, float y, float z, float dx, float dy);

}  // namespace test
