#pragma once

// Three floats: positions, directions, scales and colours of the render core.

#include <cmath>

struct Vec3
{
    float x;
    float y;
    float z;

    Vec3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vec3& operator+=(const Vec3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    Vec3 operator+(const Vec3& other) const { return Vec3(x + other.x, y + other.y, z + other.z); }
    Vec3 operator-(const Vec3& other) const { return Vec3(x - other.x, y - other.y, z - other.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float f) const { return Vec3(x * f, y * f, z * f); }

    float dot(const Vec3& other) const { return x * other.x + y * other.y + z * other.z; }
    Vec3 cross(const Vec3& other) const
    {
        return Vec3(y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x);
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // A zero vector stays zero instead of turning into NaNs.
    Vec3 normalized() const
    {
        const float len = length();
        if (len == 0.0f)
            return Vec3();
        const float inv = 1.0f / len;
        return Vec3(x * inv, y * inv, z * inv);
    }
};

// b - 1e-6 < a < b + 1e-6: the tolerance of the box merge and the scene update.
inline bool nearlyEqual(float a, float b)
{
    return b - 1e-6f < a && a < b + 1e-6f;
}

// No component of one lies more than 1e-6 above or below the same component of the other.
inline bool nearlyEqual(const Vec3& a, const Vec3& b)
{
    return nearlyEqual(a.x, b.x) && nearlyEqual(a.y, b.y) && nearlyEqual(a.z, b.z);
}
