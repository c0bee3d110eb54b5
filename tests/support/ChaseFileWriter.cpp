/*
 * Makes chase path files for tests, from a single packed record up to a whole file.
 * StraightChasePath supplies frames, WriteChaseFile sets fillers between them, and
 * WriteChaseRecords packs the result through WriteChaseRecord and applies the size.
 */
#include "support/ChaseFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/BoundedBytes.h"

namespace test {

namespace {

constexpr int kUsedFrames = 1200;
constexpr float kStepsPerFrame = 50.0f / 15.0f;  // step units (1/50 s) in a frame (1/15 s)

// A value times its scale, truncated toward zero and held within the field.
template <typename T> T Scaled(float value, float scale)
{
    // The clamp has to come before the cast, because converting a float outside the integer's
    // range is undefined. As int16 with scale 16383.5, 2 gives 32767 exactly, and 3 gives 49150
    // after truncation, then 32767.
    const float scaled = std::trunc(value * scale);
    return static_cast<T>(std::clamp(scaled, static_cast<float>(std::numeric_limits<T>::min()),
                                     static_cast<float>(std::numeric_limits<T>::max())));
}

}  // namespace

std::string WriteChaseRecord(const ChaseFrameRecord& record)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    for (float v : record.velocity)
        out.I16(Scaled<int16_t>(v, 16383.5f));
    for (float v : record.right)
        out.I8(Scaled<int8_t>(v, 127.0f));
    for (float v : record.forward)
        out.I8(Scaled<int8_t>(v, 127.0f));
    out.I8(Scaled<int8_t>(record.steer, 20.0f));
    out.I8(Scaled<int8_t>(record.gas, 100.0f));
    out.I8(Scaled<int8_t>(record.brake, 100.0f));
    out.U8(record.handbrake ? 1 : 0);
    for (float v : record.position)
        out.F32(v);
    return bytes;
}

std::string WriteChaseRecords(const std::vector<ChaseFrameRecord>& records, size_t size)
{
    std::string bytes;
    for (const ChaseFrameRecord& record : records)
        bytes += WriteChaseRecord(record);
    // Resizing can cut in the middle of a record; a size beyond the records pads the end with zero
    // bytes.
    if (size != std::string::npos)
        bytes.resize(size);
    return bytes;
}

std::string WriteChaseFile(const std::vector<ChaseFrameRecord>& frames, size_t size)
{
    ChaseFrameRecord filler;
    filler.position[0] = filler.position[1] = kChaseFillerPosition;
    filler.gas = -1.0f;
    filler.handbrake = true;
    std::vector<ChaseFrameRecord> records;
    for (size_t i = 0; i < frames.size(); i++) {
        records.push_back(frames[i]);
        // With no filler after the last frame, n frames make 2n - 1 records: 1200 frames give
        // 2399, or 67172 bytes.
        if (i + 1 < frames.size())
            records.push_back(filler);
    }
    return WriteChaseRecords(records, size);
}

std::vector<ChaseFrameRecord> StraightChasePath(float x, float y, float z, float dx, float dy)
{
    // A zero step would divide by zero, so a standing car faces +y, the record's default forward
    // axis.
    const float length = std::sqrt(dx * dx + dy * dy);
    const float fx = length > 0.0f ? dx / length : 0.0f;
    const float fy = length > 0.0f ? dy / length : 1.0f;
    std::vector<ChaseFrameRecord> frames(kUsedFrames);
    for (int i = 0; i < kUsedFrames; i++) {
        ChaseFrameRecord& frame = frames[i];
        // The step per frame becomes a speed per step unit: dx = 1 gives 0.3.
        frame.velocity[0] = dx / kStepsPerFrame;
        frame.velocity[1] = dy / kStepsPerFrame;
        frame.forward[0] = fx;
        frame.forward[1] = fy;
        frame.right[0] = fy;  // the right of a heading is the forward turned a quarter clockwise
        frame.right[1] = -fx;
        frame.gas = 0.3f;
        // Worked out from the index rather than added up, so rounding errors do not build up over
        // the path.
        frame.position[0] = x + dx * static_cast<float>(i);
        frame.position[1] = y + dy * static_cast<float>(i);
        frame.position[2] = z;
    }
    return frames;
}

}  // namespace test
