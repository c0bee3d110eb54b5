// CVector: a point or direction in the world (right-handed, z up), and the free vector functions.
#pragma once

#include <cmath>

// Holds three floats that are copied and compared as a plain value. The compound assignments and
// Normalise change the vector in place, while the free functions below return a new one and leave
// their arguments alone. The binary operators forward to those functions, so each formula stands
// in one place.
class CVector
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr CVector() = default;
    constexpr CVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // x² + y² + z².
    constexpr float MagnitudeSqr() const { return x * x + y * y + z * z; }
    // The square root of MagnitudeSqr, in single precision.
    float Magnitude() const { return std::sqrt(MagnitudeSqr()); }
    // Scales to unit length in place; the zero vector becomes (1, 0, 0) (x set to 1, y and z kept).
    void Normalise()
    {
        const float q = MagnitudeSqr();
        // The test keeps zero out of the division. For (3, 0, 4) q is 25 and inverse 0.2, which
        // gives (0.6, 0, 0.8).
        if (q > 0.0f) {
            const float inverse = 1.0f / std::sqrt(q);
            x *= inverse;
            y *= inverse;
            z *= inverse;
        } else {
            x = 1.0f;
        }
    }

    constexpr CVector& operator+=(const CVector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr CVector& operator-=(const CVector& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr CVector& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Compares exactly, without a tolerance, so two results that differ by rounding are unequal.
    constexpr bool operator==(const CVector&) const = default;
};

static_assert(sizeof(CVector) == 12);

constexpr CVector VectorAdd(const CVector& a, const CVector& b)
{
    return CVector(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr CVector VectorSubtract(const CVector& a, const CVector& b)
{
    return CVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr CVector VectorScale(float s, const CVector& v)
{
    return CVector(s * v.x, s * v.y, s * v.z);
}
// The order matters: x cross y gives z, and swapping the arguments flips the sign. Parallel
// vectors give zero, up to rounding.
constexpr CVector CrossProduct(const CVector& a, const CVector& b)
{
    return CVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Zero for perpendicular vectors and negative when they point apart; (1, 2, 3) with (4, 5, 6)
// gives 4 + 10 + 18 = 32.
constexpr float DotProduct(const CVector& a, const CVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr CVector operator+(const CVector& a, const CVector& b)
{
    return VectorAdd(a, b);
}
constexpr CVector operator-(const CVector& a, const CVector& b)
{
    return VectorSubtract(a, b);
}
constexpr CVector operator-(const CVector& v)
{
    return CVector(-v.x, -v.y, -v.z);
}
constexpr CVector operator*(float s, const CVector& v)
{
    return VectorScale(s, v);
}
constexpr CVector operator*(const CVector& v, float s)
{
    return VectorScale(s, v);
}
