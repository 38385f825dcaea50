/*
 * Builds planes with a unit normal, from four coefficients or three points, so that distance()
 * measures in true lengths.
 */
#include "engine/render/math/plane.h"

Plane::Plane(float a, float b, float c, float d_) : d(0.0f)
{
    const float len = Vec3(a, b, c).length();
    if (len == 0.0f)
        return;
    normal = Vec3(a / len, b / len, c / len);
    d = d_ / len;
}

Plane::Plane(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    normal = (p1 - p0).cross(p2 - p0).normalized();
    d = -normal.dot(p0);
}
