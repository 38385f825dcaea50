#include "engine/world/ray_intersections.h"

#include <algorithm>
#include <cmath>

namespace
{

// The segment that stands for the ray in the cylinder and capsule tests: from o to o + kSegment d.
constexpr float kSegment = 99999.0f;
// Below this the segment runs along the axis.
constexpr float kParallel = 0.0001f;
// The reciprocal roots of the cone: 1/t below this lies too far away, above kSegment too close.
constexpr float kTiny = 1e-9f;

// An upright tube from base to base + (0, height, 0) against the segment from o to o + kSegment d, in the
// segment's parameter s (0 to 1). The quantities come from projecting the segment on the axis: md and
// md + nd are the heights of its ends over the base, times the height.
struct TubeTest
{
    float md, nd, dd, nn, mn, k, a, c;

    TubeTest(const Vec3& base, float radius, float height, const Vec3& o, const Vec3& d)
    {
        const Vec3 m = o - base;
        const Vec3 n = d * kSegment;
        const Vec3 axis(0.0f, height, 0.0f);
        md = m.dot(axis);
        nd = n.dot(axis);
        dd = height * height;
        nn = n.dot(n);
        mn = m.dot(n);
        k = m.dot(m) - radius * radius;
        a = dd * nn - nd * nd;
        c = dd * k - md * md;
    }

    // Both ends of the segment below the base, or both above the top.
    bool MissesTheSlab() const { return (md < 0.0f && md + nd < 0.0f) || (md > dd && md + nd > dd); }
    bool AlongTheAxis() const { return a < kParallel; }

    // The segment along the axis: where it enters through a cap, 0 when it starts inside; false when it
    // runs outside the tube.
    bool AxialHit(float& s) const
    {
        if (c > 0.0f)
            return false;
        if (md < 0.0f)
            s = -mn / nn;
        else if (md > dd)
            s = (nd - mn) / nn;
        else
            s = 0.0f;
        return true;
    }

    // The nearer root on the infinite tube's side; false when the line misses it.
    bool SideRoot(float& s) const
    {
        const float b = dd * mn - nd * md;
        const float discriminant = b * b - a * c;
        if (discriminant < 0.0f)
            return false;
        s = (-b - std::sqrt(discriminant)) / a;
        return true;
    }

    // Height of the point at s over the base, times the height.
    float HeightAt(float s) const { return md + s * nd; }

    bool LowerCapHit(float& s) const
    {
        if (nd <= 0.0f)
            return false;
        s = -md / nd;
        return k + 2.0f * s * (mn + s * nn) <= 0.0f;
    }

    bool UpperCapHit(float& s) const
    {
        if (nd >= 0.0f)
            return false;
        s = (dd - md) / nd;
        return k + dd - 2.0f * md + s * (2.0f * (mn - nd) + s * nn) <= 0.0f;
    }
};

float SegmentParameterToRay(float s)
{
    return s >= 0.0f && s <= 1.0f ? s * kSegment : kNoHit;
}

// The nearer root of the sphere; kNoHit when the line misses it.
float NearSphereRoot(const Vec3& centre, float radius, const Vec3& o, const Vec3& d, bool& originInside)
{
    const Vec3 l = o - centre;
    const float b = d.dot(l);
    const float c = l.dot(l) - radius * radius;
    const float discriminant = b * b - c;
    originInside = c <= 0.0f;
    if (discriminant < 0.0f)
        return kNoHit;
    return -b - std::sqrt(discriminant);
}

} // namespace

float IntersectRayBox(const Vec3& min, const Vec3& max, const Vec3& o, const Vec3& d)
{
    float nearT = -kNoHit;
    float farT = kNoHit;
    const float mins[3] = {min.x, min.y, min.z};
    const float maxs[3] = {max.x, max.y, max.z};
    const float origin[3] = {o.x, o.y, o.z};
    const float direction[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i)
    {
        if (direction[i] == 0.0f)
        {
            if (origin[i] < mins[i] || origin[i] > maxs[i])
                return kNoHit;
            continue;
        }
        const float t1 = (mins[i] - origin[i]) / direction[i];
        const float t2 = (maxs[i] - origin[i]) / direction[i];
        nearT = std::max(nearT, std::min(t1, t2));
        farT = std::min(farT, std::max(t1, t2));
    }
    if (nearT >= farT)
        return kNoHit;
    if (nearT > 0.0f)
        return nearT;
    return farT > 0.0f ? farT : kNoHit;
}

float IntersectRaySphere(const Vec3& centre, float radius, const Vec3& o, const Vec3& d)
{
    bool originInside = false;
    const float t = NearSphereRoot(centre, radius, o, d, originInside);
    // A sphere wholly behind the origin is no hit; one around the origin keeps its negative t.
    if (t == kNoHit || (t < 0.0f && !originInside))
        return kNoHit;
    return t;
}

float IntersectRayCylinder(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d)
{
    const TubeTest tube(centre - Vec3(0.0f, height / 2.0f, 0.0f), radius, height, o, d);
    if (tube.MissesTheSlab())
        return kNoHit;
    float s = 0.0f;
    if (tube.AlongTheAxis())
        return tube.AxialHit(s) ? SegmentParameterToRay(s) : kNoHit;
    if (!tube.SideRoot(s))
        return kNoHit;
    // The caps are tested before the side's range, so a ray that starts above the footprint and enters
    // through a cap (its side root lies behind it) still hits.
    if (tube.HeightAt(s) < 0.0f)
        return tube.LowerCapHit(s) ? SegmentParameterToRay(s) : kNoHit;
    if (tube.HeightAt(s) > tube.dd)
        return tube.UpperCapHit(s) ? SegmentParameterToRay(s) : kNoHit;
    return SegmentParameterToRay(s);
}

float IntersectRayCapsule(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d)
{
    // Both end spheres are always tested: the nearest hit in front of the origin wins.
    float best = kNoHit;
    for (const float side : {-1.0f, 1.0f})
    {
        bool originInside = false;
        const Vec3 end = centre + Vec3(0.0f, side * height / 2.0f, 0.0f);
        const float t = NearSphereRoot(end, radius, o, d, originInside);
        if (t >= 0.0f && t < best)
            best = t;
    }

    const TubeTest tube(centre - Vec3(0.0f, height / 4.0f, 0.0f), radius, height / 2.0f, o, d);
    if (tube.MissesTheSlab())
        return best;
    float s = 0.0f;
    float t = kNoHit;
    if (tube.AlongTheAxis())
    {
        if (tube.AxialHit(s))
            t = SegmentParameterToRay(s);
    }
    else if (tube.SideRoot(s) && tube.HeightAt(s) >= 0.0f && tube.HeightAt(s) <= tube.dd)
    {
        t = SegmentParameterToRay(s);
    }
    return std::min(best, t);
}

float IntersectRayCone(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d)
{
    const Vec3 local = o - centre;
    const float g = radius / height;
    const float gg = g * g;
    const float y = local.y - height / 2.0f;
    const float a = d.x * d.x + d.z * d.z - gg * d.y * d.y;
    const float b = 2.0f * (d.x * local.x + d.z * local.z - y * gg * d.y);
    const float c = local.x * local.x + local.z * local.z - gg * y * y;

    // The roots are the reciprocals s = 1/t of the ray parameters; the smallest t in front of the origin
    // whose point lies between base and apex wins.
    float roots[2];
    const int count = RootsOfQuadratic(a, b, c, roots);
    float best = kNoHit;
    for (int i = 0; i < count; ++i)
    {
        const float s = roots[i];
        if (s < kTiny || s > kSegment)
            continue;
        const float t = 1.0f / s;
        const float hitY = local.y + d.y * t;
        if (hitY >= -height / 2.0f && hitY <= height / 2.0f && t < best)
            best = t;
    }
    return best;
}

float IntersectRayTorus(const Vec3& centre, float ringRadius, float tubeRadius, const Vec3& o, const Vec3& d)
{
    const Vec3 local = o - centre;
    const float outer = ringRadius + tubeRadius;
    const float b = d.dot(local);
    const float discriminant = b * b - (local.dot(local) - outer * outer);
    if (discriminant < 0.0f)
        return kNoHit;
    // Where the ray crosses the bounding sphere: both above or both below the torus's slab misses.
    const float root = std::sqrt(discriminant);
    const float y1 = local.y + d.y * (-b - root);
    const float y2 = local.y + d.y * (-b + root);
    if ((y1 > tubeRadius && y2 > tubeRadius) || (y1 < -tubeRadius && y2 < -tubeRadius))
        return kNoHit;

    const float f = 1.0f - d.y * d.y;
    const float l = 2.0f * (local.x * d.x + local.z * d.z);
    const float s = local.x * local.x + local.z * local.z;
    const float g = f + d.y * d.y;
    const float q = 4.0f * ringRadius * ringRadius / (g * g);
    const float m = (l + 2.0f * d.y * local.y) / g;
    const float u = (s + local.y * local.y + ringRadius * ringRadius - tubeRadius * tubeRadius) / g;

    float roots[4];
    const int count =
        RootsOfQuartic(u * u - q * s, 2.0f * m * u - q * l, m * m + 2.0f * u - q * f, 2.0f * m, 1.0f, roots);
    float best = kNoHit;
    for (int i = 0; i < count; ++i)
    {
        if (roots[i] >= 0.0f && roots[i] < best)
            best = roots[i];
    }
    return best;
}
