/*
 * Writes a whole save slot into one string: the first block from a separately built header and the
 * script bytes, then 19 length-prefixed blocks, padding and a byte sum. The running total of block
 * data decides how much padding follows, so every block must be counted before that loop.
 */
#include "support/SaveFileWriter.h"

#include "core/BoundedBytes.h"

namespace test {

namespace {

constexpr uint32_t kDataTarget = 201725;
constexpr uint32_t kLargestPadding = 55000;

uint32_t RoundUp4(uint32_t value)
{
    return (value + 3) & ~3u;
}

}  // namespace

std::string WriteSaveFile(const SaveFileFields& fields)
{
    std::string file;
    CBoundedWriter out(file);
    uint32_t total = 0;  // block data written, length words not counted

    // Block 1: the header, then the script state.
    std::string header;
    CBoundedWriter head(header);
    for (size_t i = 0; i < 24; ++i)
        head.U16(i < 23 && i < fields.name.size() ? fields.name[i] : 0);
    for (uint16_t value : fields.time)
        head.U16(value);
    head.U32(201729);
    head.U32(fields.level);
    // The name (48), time (16) and two words (8) fill the first 72 of the header's 188 bytes.
    head.Zeros(188 - 72);  // the rest of the header: the clock, timer, weather and camera values
    const uint32_t script = static_cast<uint32_t>(fields.scriptState.size());
    const uint32_t first = 188 + 4 + RoundUp4(script);
    out.U32(first);
    out.Bytes(header.data(), header.size());
    out.U32(script);
    out.Bytes(fields.scriptState.data(), script);
    out.Zeros(RoundUp4(script) - script);
    total += first;

    for (size_t block = 0; block < 19; ++block) {
        const std::vector<uint8_t> empty;
        const std::vector<uint8_t>& data = block < fields.blocks.size() ? fields.blocks[block] : empty;
        const uint32_t length = static_cast<uint32_t>(data.size());
        // The outer length covers the inner length word and the padded data, while the inner one
        // is the unpadded size: 5 bytes of data give 12 and 5.
        out.U32(4 + RoundUp4(length));
        out.U32(length);
        out.Bytes(data.data(), length);
        out.Zeros(RoundUp4(length) - length);
        total += 4 + RoundUp4(length);
    }
    for (int pad = 0; pad < 4; ++pad) {
        // With all fields empty the total is 192 + 19 * 4 = 268, so three paddings of 55000 and
        // one of 36460 follow, ending at 201728. Rounding up to 4 is what carries it past the
        // target.
        uint32_t size = total < kDataTarget ? RoundUp4(kDataTarget - total) : 0;
        if (size > kLargestPadding)
            size = kLargestPadding;
        if (size == 0)
            break;
        out.U32(size);
        out.Zeros(size);
        total += size;
    }
    uint32_t sum = 0;
    // Unsigned, so that bytes from 128 up add their value instead of subtracting. The length words
    // are summed too.
    for (unsigned char byte : file)
        sum += byte;
    out.U32(sum);
    return file;
}

}  // namespace test
