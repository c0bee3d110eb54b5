// Reading a car's drawn frame back: how far two pixels lie apart, and where a world point shows on
// the 640 x 448 frame through the render camera's view.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "core/Vector.h"
#include "game/Game.h"
#include "platform/kit/Camera.h"
#include "support/ShownFrame.h"

namespace test {

inline int Difference(const kit::Rgba& a, const kit::Rgba& b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

inline bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * 640.0f);
    y = static_cast<int>(p.y / p.z * 448.0f);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

}  // namespace test
