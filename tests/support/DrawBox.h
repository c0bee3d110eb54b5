// The rectangle a 2D drawing of the null device covers: its smallest and largest x and y.
#pragma once

#include <algorithm>

#include "platform/kit/null/NullDevice.h"

namespace test {

struct DrawBox
{
    float left, top, right, bottom;
};

inline DrawBox BoxOf(const kit::NullDrawRecord& draw)
{
    DrawBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const kit::V3d& p : draw.positions) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

}  // namespace test
