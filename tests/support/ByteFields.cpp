/*
 * Wraps a vector's bytes in a bounded reader or writer and moves it to the offset before returning
 * it.
 */
#include "support/ByteFields.h"

namespace test {

CBoundedReader ReadAt(const std::vector<uint8_t>& bytes, size_t at)
{
    CBoundedReader reader(bytes.data(), bytes.size());
    reader.Seek(at);
    return reader;
}

CBoundedWriter WriteAt(std::vector<uint8_t>& bytes, size_t at)
{
    CBoundedWriter writer(bytes.data(), bytes.size());
    writer.Seek(at);
    return writer;
}

}  // namespace test
