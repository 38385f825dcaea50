/*
 * Moves axis-aligned boxes through a matrix, merges them, numbers their corners and measures how
 * far a point lies from one. The work is done on the min and max values axis by axis, without
 * building the eight corners.
 */
#include "engine/render/math/bounding_box.h"

#include <algorithm>
#include <cmath>

void BoundingBox::transform(const Matrix4& m)
{
    const float oldMin[3] = {min.x, min.y, min.z};
    const float oldMax[3] = {max.x, max.y, max.z};
    // Both limits start at the translation, and each matrix entry then adds its smaller product to
    // the minimum and its larger one to the maximum. With an x scale of -2, a translation of 5 and
    // a box from 1 to 3, the products are -2 and -6, giving -1 to 3. The bottom row of m is not
    // read, so m must be affine.
    float newMin[3] = {m.m[12], m.m[13], m.m[14]};
    float newMax[3] = {m.m[12], m.m[13], m.m[14]};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const float a = m.m[c * 4 + r] * oldMin[c];
            const float b = m.m[c * 4 + r] * oldMax[c];
            newMin[r] += std::min(a, b);
            newMax[r] += std::max(a, b);
        }
    }
    min = Vec3(newMin[0], newMin[1], newMin[2]);
    max = Vec3(newMax[0], newMax[1], newMax[2]);
}

bool BoundingBox::makeUnion(const BoundingBox& other)
{
    // Without this test an empty box would pull the origin into the union.
    if (nearlyEqual(min, max))
    {
        *this = other;
        return true;
    }
    if (nearlyEqual(other.min, other.max))
        return false;

    bool changed = false;
    float* const mins[3] = {&min.x, &min.y, &min.z};
    float* const maxs[3] = {&max.x, &max.y, &max.z};
    const float otherMins[3] = {other.min.x, other.min.y, other.min.z};
    const float otherMaxs[3] = {other.max.x, other.max.y, other.max.z};
    for (int i = 0; i < 3; ++i)
    {
        if (otherMins[i] < *mins[i])
        {
            *mins[i] = otherMins[i];
            changed = true;
        }
        if (otherMaxs[i] > *maxs[i])
        {
            *maxs[i] = otherMaxs[i];
            changed = true;
        }
    }
    return changed;
}

Vec3 BoundingBox::corner(int index) const
{
    switch (index)
    {
    case 0:
        return Vec3(min.x, min.y, max.z);
    case 1:
        return Vec3(max.x, min.y, max.z);
    case 2:
        return Vec3(max.x, max.y, max.z);
    case 3:
        return Vec3(min.x, max.y, max.z);
    case 4:
        return Vec3(min.x, min.y, min.z);
    case 5:
        return Vec3(max.x, min.y, min.z);
    case 6:
        return Vec3(max.x, max.y, min.z);
    case 7:
        return Vec3(min.x, max.y, min.z);
    default:
        return Vec3();
    }
}

namespace
{

float AxisGap(float p, float lo, float hi)
{
    const float center = (lo + hi) * 0.5f;
    const float half = (hi - lo) * 0.5f;
    // Negative inside the range, hence the clamp below. For p = 7 and the range 2 to 4, the center
    // is 3, the half width 1 and the gap 3.
    const float gap = std::fabs(p - center) - half;
    return gap < 0.0f ? 0.0f : gap;
}

} // namespace

float nearestDistanceToBox(const Vec3& p, const Vec3& min, const Vec3& max)
{
    // The gaps form the offset to the nearest point: gaps of 3, 4 and 0 give a distance of 5.
    return Vec3(AxisGap(p.x, min.x, max.x), AxisGap(p.y, min.y, max.y), AxisGap(p.z, min.z, max.z)).length();
}
