/*
 * Small vectors are passed and returned by value, so expressions chain freely; normalised is built
 * from dot and the scaling operator.
 */
#pragma once

// The few vector operations the content maker's geometry needs.

#include <cmath>

namespace demo_content
{

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 normalised(Vec3 a)
{
    const float length = std::sqrt(dot(a, a));
    // A zero vector comes back unchanged instead of dividing by zero; (3, 4, 0) becomes (0.6, 0.8,
    // 0).
    return length > 0.0f ? a * (1.0f / length) : a;
}

} // namespace demo_content
