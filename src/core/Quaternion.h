// CQuaternion: the rotation of an animation key.
#pragma once

class CMatrix;

class CQuaternion
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr CQuaternion() = default;
    constexpr CQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Writes only the rotation rows of `destination`; its position and attachment stay.
    void GetMatrix(CMatrix& destination) const;
    // Interpolates from q1 (t = 0) to q2 (t = 1) into this quaternion. `theta` is the angle between
    // the two (the arc cosine of their dot product) and `invSinTheta` is 1 / sin(theta); an angle
    // above pi/2 takes the shorter arc.
    void Slerp(const CQuaternion& q1, const CQuaternion& q2, float theta, float invSinTheta, float t);

    constexpr bool operator==(const CQuaternion&) const = default;
};
