// One field of a written fixture or block, in place: where a test checks what a writer put at an
// offset or damages one field of a good file. The reader or writer returned stands at `at`; one
// outside the bytes is failed and reads zero or writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/BoundedBytes.h"

namespace test {

CBoundedReader ReadAt(const std::vector<uint8_t>& bytes, size_t at);
CBoundedWriter WriteAt(std::vector<uint8_t>& bytes, size_t at);

}  // namespace test
