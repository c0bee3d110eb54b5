// The check shared by the tests of turned car frames: a frame's local matrix is the turn about one
// axis by an angle, at a position.
#pragma once

#include <gtest/gtest.h>

#include "core/Matrix.h"
#include "platform/kit/Frame.h"

namespace test {

// The frame's rotation is the turn about the axis (one of x, y, z) by the angle (radians), and
// its position is `at`.
inline void ExpectFrameTurned(kit::Frame* frame, const CVector& axis, float angle, const CVector& at)
{
    ASSERT_NE(frame, nullptr);
    CMatrix expected;
    if (axis.x != 0.0f)
        expected.SetRotateX(angle);
    else if (axis.y != 0.0f)
        expected.SetRotateY(angle);
    else
        expected.SetRotateZ(angle);
    const kit::Matrix& m = *kit::FrameGetMatrix(frame);
    EXPECT_NEAR(m.right.x, expected.right.x, 1e-5f);
    EXPECT_NEAR(m.right.y, expected.right.y, 1e-5f);
    EXPECT_NEAR(m.right.z, expected.right.z, 1e-5f);
    EXPECT_NEAR(m.up.x, expected.forward.x, 1e-5f);
    EXPECT_NEAR(m.up.y, expected.forward.y, 1e-5f);
    EXPECT_NEAR(m.up.z, expected.forward.z, 1e-5f);
    EXPECT_NEAR(m.at.x, expected.up.x, 1e-5f);
    EXPECT_NEAR(m.at.y, expected.up.y, 1e-5f);
    EXPECT_NEAR(m.at.z, expected.up.z, 1e-5f);
    EXPECT_NEAR(m.pos.x, at.x, 1e-6f);
    EXPECT_NEAR(m.pos.y, at.y, 1e-6f);
    EXPECT_NEAR(m.pos.z, at.z, 1e-6f);
}

}  // namespace test
