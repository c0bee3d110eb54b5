/*
 * Checks the free maths helpers for headings, angle wrapping, compass octants, random numbers and
 * random points against values worked out by hand or by the standard library. The tests share no
 * fixture; those that draw random numbers seed the global generator first, which makes their
 * results repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/General.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "core/Vector2D.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

TEST(AngleBetweenPoints, HeadingFacesTheFirstPoint)
{
    EXPECT_FLOAT_EQ(AngleBetweenPointsRad(0, 0, 0, -5), 0.0f);
    // Slightly more than kPi / 2, which is 1.5707964. The comparison is tight enough to pin the
    // helper's own approximation.
    EXPECT_FLOAT_EQ(AngleBetweenPointsRad(0, 0, 5, 0), 1.5708164f);
    EXPECT_FLOAT_EQ(AngleBetweenPointsRad(0, 0, -5, 0), -1.5708164f);
    // The half turn comes out as -kPi, not +kPi.
    EXPECT_FLOAT_EQ(AngleBetweenPointsRad(0, 0, 0, 5), -kPi);
    EXPECT_FLOAT_EQ(AngleBetweenPointsDeg(0, 0, 0, -5), 0.0f);
    EXPECT_NEAR(AngleBetweenPointsDeg(0, 0, 5, 0), 90.0f, 0.01f);

    // Standing at (x2, y2) with that heading, the forward axis (-sin h, cos h) points at (x1, y1).
    const float h = AngleBetweenPointsRad(3, 4, 10, -2);
    CVector2D facing(-std::sin(h), std::cos(h));
    CVector2D toFirst(3 - 10, 4 + 2);
    toFirst.Normalise();
    EXPECT_NEAR(facing.x, toFirst.x, 1e-4f);
    EXPECT_NEAR(facing.y, toFirst.y, 1e-4f);
}

TEST(AngleWrap, DegreesAndRadians)
{
    struct Case
    {
        // The result lies in [-180, 180): 540 loses one turn to become 180, which then wraps to
        // -180.
        float in;
        float out;
    } degrees[] = {{540, -180}, {-181, 179}, {180, -180}, {-180, -180}, {45, 45}, {-720, 0}};
    for (const Case& c : degrees)
        EXPECT_FLOAT_EQ(LimitAngleDegrees(c.in), c.out) << c.in;

    // Far beyond a turn (where taking 360 away no longer changes the float) the answer is still
    // the same angle in [-180, 180).
    for (float huge : {1e10f, -1e10f, 3.7e12f, 1e20f, -3.4e38f, 3.4e38f, 16777217.0f * 360.0f}) {
        // fmod is exact and keeps the sign of its input, so its result lies within one turn of
        // zero and a single correction is enough.
        double expected = std::fmod(static_cast<double>(huge), 360.0);
        if (expected >= 180.0)
            expected -= 360.0;
        else if (expected < -180.0)
            expected += 360.0;
        const float limited = LimitAngleDegrees(huge);
        EXPECT_FLOAT_EQ(limited, static_cast<float>(expected)) << huge;
        EXPECT_GE(limited, -180.0f) << huge;
        EXPECT_LT(limited, 180.0f) << huge;
    }
    EXPECT_TRUE(std::isnan(LimitAngleDegrees(INFINITY))) << "no angle, but an answer";

    // An input of 100 answers as 25 would: 25 less four turns is about -0.133, while 100 itself
    // would wrap to about -0.531.
    EXPECT_NEAR(WrapAngleRadians(100.0f), 25.0f - 4 * kTwoPi, 1e-4f);
    EXPECT_NEAR(WrapAngleRadians(-100.0f), -25.0f + 4 * kTwoPi, 1e-4f);
    EXPECT_FLOAT_EQ(WrapAngleRadians(kPi), kPi - kTwoPi);
    EXPECT_FLOAT_EQ(WrapAngleRadians(-kPi), -kPi);
    EXPECT_FLOAT_EQ(WrapAngleRadians(1.0f), 1.0f);
}

TEST(ArcTangentXY, FullCircleWithYZeroCountingAsBelow)
{
    struct Case
    {
        // The angle runs anticlockwise from +x. A zero y belongs to the lower half, so (1, 0)
        // gives a full turn instead of 0, while the origin gives 0.
        float x, y, angle;
    } cases[] = {
        {1, 0, kTwoPi},
        {0, 1, kPi / 2},
        {-1, 0, kPi},
        {0, -1, 3 * kPi / 2},
        {0, 0, 0},
        {1, 1, kPi / 4},
        {-1, 1, 3 * kPi / 4},
        {-1, -1, 5 * kPi / 4},
        {1, -1, 7 * kPi / 4},
        {2, 1, std::atan(0.5f)},
        {1, 2, kPi / 2 - std::atan(0.5f)},
        {-2, -1, kPi + std::atan(0.5f)},
        {1, -2, 3 * kPi / 2 + std::atan(0.5f)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ArcTangentXY(c.x, c.y), c.angle, 1e-5f) << c.x << "," << c.y;
}

TEST(CompassIndex, OctantsClockwiseFromPlusY)
{
    struct Case
    {
        // Each octant is centred on its direction: (0.3, 1) lies about 16.7 degrees from +y and
        // stays in 0, while (0.5, 1) lies about 26.6 degrees away and falls in 1.
        float x, y;
        int octant;
    } cases[] = {
        {0, 1, 0},    {1, 1, 1},  {1, 0, 2},  {1, -1, 3},   {0, -1, 4},
        {-1, -1, 5},  {-1, 0, 6}, {-1, 1, 7}, {0.3f, 1, 0},  // within 22.5 degrees of +y
        {0.5f, 1, 1},                                        // past it
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompassIndex(c.x, c.y), c.octant) << c.x << "," << c.y;
}

TEST(Random, ClassicSequenceFromSeed)
{
    // Pins the generator's exact sequence, on which any result from a fixed seed depends.
    SeedRandomNumber(1);
    EXPECT_EQ(GetRandomNumber(), 41);
    EXPECT_EQ(GetRandomNumber(), 18467);
    EXPECT_EQ(GetRandomNumber(), 6334);
}

TEST(RandomPointInRect, PointLiesInsideTheRectangle)
{
    SeedRandomNumber(12345);
    const CRect screenRect(10.0f, 20.0f, 60.0f, 50.0f);  // left, top, right, bottom
    CRect flipped = screenRect;                          // y edges stored the other way round
    // Both forms must give y from 20 up to 50, so the helper can't rely on top being the smaller
    // edge.
    std::swap(flipped.top, flipped.bottom);
    for (const CRect& r : {screenRect, flipped}) {
        for (int i = 0; i < 200; ++i) {
            CVector2D p;
            RandomPointInRect(r, p);
            EXPECT_GE(p.x, 10.0f);
            EXPECT_LT(p.x, 60.0f);
            EXPECT_GE(p.y, 20.0f);
            EXPECT_LT(p.y, 50.0f);
        }
    }

    // x is drawn before y.
    SeedRandomNumber(7);
    const int first = GetRandomNumber();
    const int second = GetRandomNumber();
    // Seeding again replays the same two numbers, so the point can be predicted: whole steps from
    // the low edges, modulo the width of 50 and the height of 30.
    SeedRandomNumber(7);
    CVector2D p;
    RandomPointInRect(screenRect, p);
    EXPECT_EQ(p.x, 10.0f + first % 50);
    EXPECT_EQ(p.y, 20.0f + second % 30);

    // A rectangle narrower than one unit gives its edge instead of dividing by zero.
    RandomPointInRect(CRect(5.0f, 5.0f, 5.5f, 5.2f), p);
    // The sides of about 0.5 and 0.2 hold no whole unit, so there is no step to draw.
    EXPECT_EQ(p, CVector2D(5.0f, 5.0f));
}
