#pragma once

// Rotations as unit quaternions; w is the scalar part.

struct Quaternion
{
    float x;
    float y;
    float z;
    float w;

    Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Hamilton product this * other.
    Quaternion operator*(const Quaternion& other) const;

    // Angles in radians; the result is (qy * qx) * qz, so a vector turns about z first, then x, then y.
    static Quaternion fromEuler(float rx, float ry, float rz);

    // Spherical interpolation along the shorter arc; near-equal inputs blend linearly. Not normalised.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);

    // The conjugate over the squared norm; a zero quaternion gives (0, 0, 0, 0).
    Quaternion inverted() const;
};
