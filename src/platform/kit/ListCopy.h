// A walk over a copy of one of the kit's object lists, for walks whose callbacks may take objects
// out of the list: the copy of a list of up to `kOnStack` objects stays on the stack, so the walk
// allocates nothing. Private to src/platform/kit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kit {

// walk(objects, count) over the copy.
template <std::size_t kOnStack, class T, class Walk> void WalkCopyOf(const std::vector<T*>& list, Walk&& walk)
{
    const std::size_t count = list.size();
    if (count <= kOnStack) {
        T* copy[kOnStack];
        std::copy(list.begin(), list.end(), copy);
        walk(static_cast<T* const*>(copy), count);
    } else {
        const std::vector<T*> copy = list;
        walk(copy.data(), count);
    }
}

}  // namespace kit
