// The view frustum: the sphere test against the near and far clip distances and the four side
// planes, the camera heading and the forward direction on the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFixture.h"

namespace {

using test::CameraWorld;

constexpr float kPi = 3.1415927f;

class CameraFrustum : public CameraWorld
{
protected:
    // The camera at the origin looking along +y (z up), the frustum worked out for the field of view.
    static void LookAlongY(float fov)
    {
        SetFieldOfView(fov);
        TheCamera.matrix.SetIdentity();
        TheCamera.matrix.GetRight() = CVector(-1.0f, 0.0f, 0.0f);  // up x forward
        TheCamera.CalculateViewFrustum();
        frustumNearClip = 0.9f;
        frustumFarClip = 2000.0f;
    }
};

TEST_F(CameraFrustum, SpheresAgainstTheClipDistancesAndTheSidePlanes)
{
    LookAlongY(45.0f);
    struct Case
    {
        CVector centre;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {{0.0f, 10.0f, 0.0f}, 0.0f, true},
        {{0.0f, 0.5f, 0.0f}, 0.5f, true},   // straddles the near plane
        {{0.0f, 0.3f, 0.0f}, 0.5f, false},  // wholly in front of it
        {{0.0f, -5.0f, 0.0f}, 1.0f, false},
        {{0.0f, 2000.4f, 0.0f}, 0.5f, true},
        {{0.0f, 2000.6f, 0.0f}, 0.5f, false},
        {{4.2f, 10.0f, 0.0f}, 0.0f, false},  // beyond tan 22.5 x 10 = 4.14 to either side
        {{-4.2f, 10.0f, 0.0f}, 0.0f, false},
        {{4.1f, 10.0f, 0.0f}, 0.0f, true},
        {{4.2f, 10.0f, 0.0f}, 0.1f, true},  // a sphere reaching back in
        {{0.0f, 10.0f, 4.1f}, 0.0f, true},  // the vertical planes use the horizontal angle:
        {{0.0f, 10.0f, 3.5f}, 0.0f, true},  // above the top of a 4:3 screen, still visible
        {{0.0f, 10.0f, -4.2f}, 0.0f, false},
        {{0.0f, 10.0f, 4.2f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << ", " << c.centre.y << ", " << c.centre.z << " r " << c.radius);
        EXPECT_EQ(TheCamera.IsSphereVisible(c.centre, c.radius), c.visible);
        EXPECT_EQ(TheCamera.IsSphereVisible(c.centre, c.radius, TheCamera.GetInverseMatrix()), c.visible);
    }
}

TEST_F(CameraFrustum, TheTestFollowsTheCameraWhereverItIs)
{
    // From (100, 50, 10) looking along -x: a point ahead along -x is seen, the same offset along +y is not.
    SetFieldOfView(70.0f);
    TheCamera.matrix.GetForward() = CVector(-1.0f, 0.0f, 0.0f);
    TheCamera.matrix.GetUp() = CVector(0.0f, 0.0f, 1.0f);
    TheCamera.matrix.GetRight() = CrossProduct(TheCamera.matrix.GetUp(), TheCamera.matrix.GetForward());
    TheCamera.matrix.GetPosition() = CVector(100.0f, 50.0f, 10.0f);
    TheCamera.CalculateViewFrustum();
    frustumNearClip = 0.9f;
    frustumFarClip = 2000.0f;
    EXPECT_TRUE(TheCamera.IsSphereVisible(CVector(80.0f, 50.0f, 10.0f), 1.0f));
    EXPECT_FALSE(TheCamera.IsSphereVisible(CVector(100.0f, 70.0f, 10.0f), 1.0f));
    EXPECT_FALSE(TheCamera.IsSphereVisible(CVector(120.0f, 50.0f, 10.0f), 1.0f));
    EXPECT_FLOAT_EQ(TheCamera.cameraHeading, -kPi / 2.0f);
    EXPECT_FLOAT_EQ(TheCamera.forward2D.x, -1.0f);
    EXPECT_FLOAT_EQ(TheCamera.forward2D.y, 0.0f);
}

TEST_F(CameraFrustum, HeadingAndGroundForward)
{
    SetFieldOfView(70.0f);
    TheCamera.matrix.SetIdentity();
    TheCamera.matrix.GetForward() = CVector(3.0f, 3.0f, -2.0f);
    TheCamera.CalculateViewFrustum();
    EXPECT_FLOAT_EQ(TheCamera.cameraHeading, kPi / 4.0f);
    EXPECT_FLOAT_EQ(TheCamera.forward2D.x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(TheCamera.forward2D.y, std::sqrt(0.5f));

    // Straight down the heading stays as it was.
    TheCamera.matrix.GetForward() = CVector(0.0f, 0.0f, -1.0f);
    TheCamera.CalculateViewFrustum();
    EXPECT_FLOAT_EQ(TheCamera.cameraHeading, kPi / 4.0f);
    EXPECT_FLOAT_EQ(TheCamera.matrix.GetForward().x, 0.0001f);
    EXPECT_FLOAT_EQ(TheCamera.forward2D.x, 1.0f);
    EXPECT_FLOAT_EQ(TheCamera.forward2D.y, 0.0f);
}

TEST_F(CameraFrustum, TheSidePlanesFollowTheFieldOfViewAndTheScreenShape)
{
    LookAlongY(90.0f);
    const float s = std::sqrt(0.5f);
    const float q = 448.0f / 640.0f;
    EXPECT_NEAR(TheCamera.frustumNormals[0].x, s, 1e-6f);
    EXPECT_NEAR(TheCamera.frustumNormals[0].y, -s, 1e-6f);
    EXPECT_NEAR(TheCamera.frustumNormals[1].x, -s, 1e-6f);
    EXPECT_NEAR(TheCamera.frustumNormals[2].y, -q * s, 1e-6f);
    EXPECT_NEAR(TheCamera.frustumNormals[2].z, -q * s, 1e-6f);
    EXPECT_NEAR(TheCamera.frustumNormals[3].z, q * s, 1e-6f);
    EXPECT_TRUE(TheCamera.IsSphereVisible(CVector(9.9f, 10.0f, 0.0f), 0.0f));
    EXPECT_FALSE(TheCamera.IsSphereVisible(CVector(10.1f, 10.0f, 0.0f), 0.0f));
}

// Each frame the camera works the frustum out itself from the matrix it builds.
TEST_F(CameraFrustum, TheFrameWorksOutTheFrustumOfItsOwnMatrix)
{
    PlaceView(CVector(0.0f, 0.0f, 0.0f), CVector(0.0f, 10.0f, 0.0f), 45.0f);
    SetFieldOfView(45.0f);
    FrameAt(0);
    EXPECT_TRUE(TheCamera.IsSphereVisible(CVector(4.1f, 10.0f, 0.0f), 0.0f));
    EXPECT_FALSE(TheCamera.IsSphereVisible(CVector(4.2f, 10.0f, 0.0f), 0.0f));
    EXPECT_FALSE(TheCamera.IsSphereVisible(CVector(0.0f, -10.0f, 0.0f), 0.0f));
    EXPECT_FLOAT_EQ(TheCamera.cameraHeading, 0.0f);
}

}  // namespace
