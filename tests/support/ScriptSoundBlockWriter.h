// Writes the script sound objects' save block ("AUD") field by field: the tag, the size of what
// follows it, the count, then 24 bytes per record (its pool handle, sound, a zero int16, position
// and audio entity). The size and the count follow from the records unless they are given, so that
// a test can write a block that lies about them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct ScriptSoundRecordFields
{
    uint32_t handle = 0;  // slot << 8 | the slot's counter
    int16_t sound = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t audioEntity = -5;
};

struct ScriptSoundBlockFields
{
    std::string tag = std::string("AUD\0", 4);  // its first 4 bytes, zero-padded
    std::optional<uint32_t> size;               // 24 x the records + 4 unless given
    std::optional<int32_t> count;               // the records unless given
    std::vector<ScriptSoundRecordFields> records;
};

std::vector<uint8_t> WriteScriptSoundBlock(const ScriptSoundBlockFields& fields);

}  // namespace test
