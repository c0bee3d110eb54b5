// Builds the scene editor's "DATA\movie.dat": 20 records of 36 bytes (an int32 command, three
// floats of position, three of camera offset, then int16 actor slot, second actor slot, vehicle
// slot and model or weapon), little-endian, the records past those given as reset (all 0 with the
// three slots -1), then the int16 count: 722 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct MovieRecord
{
    int32_t command = 0;
    float position[3] = {0, 0, 0};
    float cameraOffset[3] = {0, 0, 0};
    int16_t actor = -1;
    int16_t secondActor = -1;
    int16_t vehicle = -1;
    int16_t model = 0;
};

inline constexpr size_t kMovieFileSize = 722;
inline constexpr size_t kMovieRecordSize = 36;
inline constexpr size_t kMovieCountOffset = 720;

// The file of the records (at most 20 are written) with the count; the count defaults to the
// number of records.
std::string WriteMovieFile(const std::vector<MovieRecord>& records, int count = -1);

}  // namespace test
