/*
 * Serialises the records field by field into a string, so neither struct padding nor the host's
 * byte order reaches the result.
 */
#include "support/MovieFileWriter.h"

#include <bit>

namespace test {

namespace {

// Appends the low `bytes` bytes of the value, lowest first: 722 in two bytes gives D2 02.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WriteMovieFile(const std::vector<MovieRecord>& records, int count)
{
    std::string out;
    for (size_t i = 0; i < 20; i++) {
        const MovieRecord record = i < records.size() ? records[i] : MovieRecord();
        Put(out, static_cast<uint32_t>(record.command), 4);
        for (float f : record.position)
            Put(out, std::bit_cast<uint32_t>(f), 4);
        for (float f : record.cameraOffset)
            Put(out, std::bit_cast<uint32_t>(f), 4);
        for (int16_t field : {record.actor, record.secondActor, record.vehicle, record.model})
            Put(out, static_cast<uint16_t>(field), 2);
    }
    // A negative count means records.size(), which is not capped as the loop is: 25 records give
    // 20 written and a count of 25.
    Put(out, static_cast<uint16_t>(count < 0 ? static_cast<int>(records.size()) : count), 2);
    return out;
}

}  // namespace test
