#include "core/General.h"

#include <cmath>
#include <cstdlib>

#include "core/Random.h"
#include "core/Rect.h"
#include "core/Vector2D.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// Beyond this many degrees the angle is brought within a turn before the wrapping steps.
constexpr float kManyTurnsDegrees = 360.0f * 64.0f;

}  // namespace

float AngleBetweenPointsRad(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    float dy = y2 - y1;
    if (dy == 0.0f)
        dy = 0.0001f;
    const float a = std::atan(dx / dy);
    if (dy <= 0.0f)
        return -a;
    if (dx > 0.0f)
        return kPi - a;
    return -kPi - a;
}

float AngleBetweenPointsDeg(float x1, float y1, float x2, float y2)
{
    return AngleBetweenPointsRad(x1, y1, x2, y2) * 57.295776f;
}

float LimitAngleDegrees(float angle)
{
    // Far beyond a turn, taking 360 away at a time takes for ever, and once the float's step
    // exceeds 360 it changes nothing: the exact remainder comes first (an infinity gives NaN).
    if (std::fabs(angle) >= kManyTurnsDegrees)
        angle = std::fmod(angle, 360.0f);
    while (angle >= 180.0f)
        angle -= 360.0f;
    while (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

float WrapAngleRadians(float angle)
{
    angle = std::fmin(std::fmax(angle, -25.0f), 25.0f);
    while (angle >= kPi)
        angle -= kTwoPi;
    while (angle < -kPi)
        angle += kTwoPi;
    return angle;
}

float ArcTangentXY(float x, float y)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    if (std::fabs(x) >= std::fabs(y)) {
        if (y <= 0.0f)
            return x <= 0.0f ? kPi + std::atan(y / x) : kTwoPi - std::atan(-y / x);
        return x <= 0.0f ? kPi - std::atan(y / -x) : std::atan(y / x);
    }
    if (y <= 0.0f)
        return x <= 0.0f ? 3.0f * kHalfPi - std::atan(x / y) : 3.0f * kHalfPi + std::atan(x / -y);
    return x <= 0.0f ? kHalfPi + std::atan(-x / y) : kHalfPi - std::atan(x / y);
}

int CompassIndex(float x, float y)
{
    float h = AngleBetweenPointsRad(x, y, 0.0f, 0.0f);
    if (h < 0.0f)
        h += kTwoPi;
    float f = kPi / 8.0f + (kTwoPi - h);
    if (f >= kTwoPi)
        f -= kTwoPi;
    return static_cast<int>(std::floor(f / kTwoPi * 8.0f));
}

void RandomPointInRect(const CRect& rect, CVector2D& point)
{
    // Draw from the smaller y (top, by the rectangle's own convention), so the point lies inside the
    // rectangle whichever way round its y edges were stored. A rectangle narrower than one unit
    // gives its edge in that direction.
    const int width = static_cast<int>(std::fabs(rect.right - rect.left));
    const int height = static_cast<int>(std::fabs(rect.top - rect.bottom));
    const int randomX = GetRandomNumber();
    const int randomY = GetRandomNumber();
    point.x = rect.left + static_cast<float>(width > 0 ? randomX % width : 0);
    point.y = std::fmin(rect.top, rect.bottom) + static_cast<float>(height > 0 ? randomY % height : 0);
}

void NoOpHookOneArg(bool)
{}

void NoOpHookTwoArgs(bool, bool)
{}
