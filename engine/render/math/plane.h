#pragma once

// A plane normal . p + d = 0; positive distances lie on the outer side.

#include "engine/render/math/vec3.h"

struct Plane
{
    Vec3 normal;
    float d;

    Plane() : d(0.0f) {}
    // (a, b, c, d) normalised by |(a, b, c)|; a zero normal leaves the plane all zero.
    Plane(float a, float b, float c, float d_);
    // normal = normalised (p1 - p0) x (p2 - p0), d = -(normal . p0).
    Plane(const Vec3& p0, const Vec3& p1, const Vec3& p2);

    float distance(const Vec3& p) const { return normal.dot(p) + d; }
};
