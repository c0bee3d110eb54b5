// CVector2D: a point or direction on the map or the screen.
#pragma once

class CVector2D
{
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr CVector2D() = default;
    constexpr CVector2D(float x_, float y_) : x(x_), y(y_) {}

    constexpr float MagnitudeSqr() const { return x * x + y * y; }
    float Magnitude() const;
    // Scales to unit length in place; the zero vector becomes (1, 0), as CVector's does.
    void Normalise();

    constexpr bool operator==(const CVector2D&) const = default;
};

static_assert(sizeof(CVector2D) == 8);

constexpr CVector2D operator+(const CVector2D& a, const CVector2D& b)
{
    return CVector2D(a.x + b.x, a.y + b.y);
}
constexpr CVector2D operator-(const CVector2D& a, const CVector2D& b)
{
    return CVector2D(a.x - b.x, a.y - b.y);
}
constexpr CVector2D operator*(float s, const CVector2D& v)
{
    return CVector2D(s * v.x, s * v.y);
}
constexpr float DotProduct2D(const CVector2D& a, const CVector2D& b)
{
    return a.x * b.x + a.y * b.y;
}
