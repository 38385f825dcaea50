#pragma once

// Axis-aligned box; min and max all zero means empty.

#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"

struct BoundingBox
{
    Vec3 min;
    Vec3 max;

    BoundingBox() = default;
    BoundingBox(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    void clear()
    {
        min = Vec3();
        max = Vec3();
    }

    // Replaces the box by the axis-aligned box that encloses it after m.
    void transform(const Matrix4& m);

    // Grows this box to enclose other; returns whether anything changed. A degenerate box (min equal to max
    // within 1e-6) takes a copy of other and reports a change; a degenerate other changes nothing.
    bool makeUnion(const BoundingBox& other);

    // Corners 0..3 on the max.z face, 4..7 on the min.z face, each face counter-clockwise from (min.x,
    // min.y); any other index gives (0, 0, 0).
    Vec3 corner(int index) const;
};

// Distance from p to the nearest point of the box (0 inside).
float nearestDistanceToBox(const Vec3& p, const Vec3& min, const Vec3& max);
