/*
 * Writes the four formats in the order given, without checking or sorting them.
 */
#include "support/VideoCapsWriter.h"

#include "core/BoundedBytes.h"

namespace test {

std::string VideoCapsBytes(const std::array<int32_t, 4>& formats)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    for (int32_t format : formats)
        out.I32(format);
    return bytes;
}

}  // namespace test
