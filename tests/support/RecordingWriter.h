// Writes input recordings ("record.dat", "playback.dat") field by field: one record a frame, the
// step, the game time, the change counts of pad 0 and pad 1, the sync checksum, the changes (a
// field index and a byte each) and 2 filler bytes after an odd number of changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct RecordedChange
{
    uint8_t field = 0;  // 0..19 in a recording the game made
    uint8_t value = 0;  // the low byte of the new value
};

struct RecordedFrame
{
    float step = 1.0f;  // fiftieths of a second
    uint32_t time = 0;  // ms
    uint16_t checksum = 0;
    std::vector<RecordedChange> pad0;
    std::vector<RecordedChange> pad1;
    bool endMark = false;  // an m byte of 255 (and no changes) in place of pad 0's count
};

std::string WriteRecordedFrame(const RecordedFrame& frame);
std::string WriteRecording(const std::vector<RecordedFrame>& frames);

}  // namespace test
