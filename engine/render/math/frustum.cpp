/*
 * Builds a view volume from frustum extents, from a box or from a pair of matrices, and tests
 * boxes and other volumes against it. Each builder fills the same planes, origin and corners, and
 * one of them has to run before the tests mean anything. Plane normals point outwards, so a
 * positive distance means outside, and both cull tests look for a single plane that has the whole
 * object beyond it.
 */
#include "engine/render/math/frustum.h"

#include <cmath>

void Frustum::buildViewFrustum(const Matrix4& transform, float left, float right, float bottom, float top,
                               float nearDist, float farDist)
{
    // The extents are given on the near plane and grow in proportion to distance: with near 1 and
    // far 100, a left of -0.5 becomes -50 on the far plane. nearDist must not be zero.
    const float f = farDist / nearDist;
    const Vec3 local[8] = {
        Vec3(left, bottom, -nearDist),        Vec3(right, bottom, -nearDist),
        Vec3(right, top, -nearDist),          Vec3(left, top, -nearDist),
        Vec3(left * f, bottom * f, -farDist), Vec3(right * f, bottom * f, -farDist),
        Vec3(right * f, top * f, -farDist),   Vec3(left * f, top * f, -farDist),
    };
    origin_ = transform * Vec3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        corners_[i] = transform * local[i];

    const Vec3* c = corners_;
    // The side planes all pass through the eye, so two corners complete each. The order of the
    // points sets the side the normal faces; near and far are wound opposite ways to face apart.
    planes_[PlaneLeft] = Plane(origin_, c[3], c[0]);
    planes_[PlaneRight] = Plane(origin_, c[1], c[2]);
    planes_[PlaneBottom] = Plane(origin_, c[0], c[1]);
    planes_[PlaneTop] = Plane(origin_, c[2], c[3]);
    planes_[PlaneNear] = Plane(c[0], c[1], c[2]);
    planes_[PlaneFar] = Plane(c[5], c[4], c[7]);
}

void Frustum::buildViewFrustum(const Matrix4& transform, float fov, float aspect, float nearDist,
                               float farDist)
{
    // Half the angle, in radians.
    const float top = nearDist * std::tan(fov * 0.008726646f);
    // An fov of 90 with nearDist 0.5 and aspect 2 gives top 0.5 and right 1.
    const float right = top * aspect;
    buildViewFrustum(transform, -right, right, -top, top, nearDist, farDist);
}

void Frustum::buildBoxFrustum(const Matrix4& transform, float left, float right, float bottom, float top,
                              float front, float back)
{
    // front and back are z coordinates, not distances, and are used without negation: a box ahead
    // of the eye takes values such as -1 and -100.
    const Vec3 local[8] = {
        Vec3(left, bottom, front), Vec3(right, bottom, front), Vec3(right, top, front),
        Vec3(left, top, front),    Vec3(left, bottom, back),   Vec3(right, bottom, back),
        Vec3(right, top, back),    Vec3(left, top, back),
    };
    origin_ = transform * Vec3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        corners_[i] = transform * local[i];

    const Vec3* c = corners_;
    // The sides are parallel and do not meet at the origin, so each plane is made from three
    // corners.
    planes_[PlaneLeft] = Plane(c[0], c[3], c[7]);
    planes_[PlaneRight] = Plane(c[2], c[1], c[6]);
    planes_[PlaneBottom] = Plane(c[0], c[4], c[5]);
    planes_[PlaneTop] = Plane(c[3], c[2], c[6]);
    planes_[PlaneNear] = Plane(c[0], c[1], c[2]);
    planes_[PlaneFar] = Plane(c[4], c[7], c[6]);
}

void Frustum::buildFromMatrices(const Matrix4& view, const Matrix4& projection)
{
    // m takes world space to clip space, where a point is inside while x, y and z each lie between
    // -w and w. Each limit, such as w + x >= 0, is a sum or difference of two rows of m, negated
    // here so that outside is positive. The cull tests use only the sign of a distance, so the
    // scale of these planes does not affect them.
    const Matrix4 m = projection * view;
    // Matrices are stored by columns, so the entries of a row lie four apart.
    auto row = [&m](int i) { return Vec4(m.m[i], m.m[4 + i], m.m[8 + i], m.m[12 + i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto negatedSum = [](const Vec4& a, const Vec4& b, float sign)
    { return Plane(-(a.x + sign * b.x), -(a.y + sign * b.y), -(a.z + sign * b.z), -(a.w + sign * b.w)); };
    planes_[PlaneLeft] = negatedSum(r3, r0, 1.0f);
    planes_[PlaneRight] = negatedSum(r3, r0, -1.0f);
    planes_[PlaneBottom] = negatedSum(r3, r1, 1.0f);
    planes_[PlaneTop] = negatedSum(r3, r1, -1.0f);
    planes_[PlaneNear] = negatedSum(r3, r2, 1.0f);
    planes_[PlaneFar] = negatedSum(r3, r2, -1.0f);

    // view takes world space to eye space, so the translation of its inverse is the eye's position
    // in the world.
    origin_ = view.inverted().getTranslation();

    const Matrix4 inverse = m.inverted();
    const Vec4 device[8] = {
        Vec4(-1, -1, 1, 1),  Vec4(1, -1, 1, 1),  Vec4(1, 1, 1, 1),  Vec4(-1, 1, 1, 1),
        Vec4(-1, -1, -1, 1), Vec4(1, -1, -1, 1), Vec4(1, 1, -1, 1), Vec4(-1, 1, -1, 1),
    };
    for (int i = 0; i < 8; ++i)
    {
        // Undoing a perspective projection leaves w different from 1, so the division is needed to
        // get the world position. m must be invertible.
        const Vec4 p = inverse * device[i];
        corners_[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

void Frustum::calcBoundingBox(Vec3& min, Vec3& max) const
{
    // The limits start inverted at the largest float, so the first corner replaces both. That is
    // why the tests below are separate and not chained with else.
    const float big = 3.4028235e38f;
    min = Vec3(big, big, big);
    max = Vec3(-big, -big, -big);
    for (const Vec3& c : corners_)
    {
        if (c.x < min.x)
            min.x = c.x;
        if (c.y < min.y)
            min.y = c.y;
        if (c.z < min.z)
            min.z = c.z;
        if (c.x > max.x)
            max.x = c.x;
        if (c.y > max.y)
            max.y = c.y;
        if (c.z > max.z)
            max.z = c.z;
    }
}

bool Frustum::cullBox(const BoundingBox& box) const
{
    for (const Plane& plane : planes_)
    {
        // The corner nearest to the inner side.
        const Vec3 nearest(plane.normal.x > 0.0f ? box.min.x : box.max.x,
                           plane.normal.y > 0.0f ? box.min.y : box.max.y,
                           plane.normal.z > 0.0f ? box.min.z : box.max.z);
        // If even this corner is outside, the whole box is. A box beyond an edge of the volume,
        // but not wholly beyond one plane, is kept.
        if (plane.distance(nearest) > 0.0f)
            return true;
    }
    return false;
}

bool Frustum::cullFrustum(const Frustum& other) const
{
    for (const Plane& plane : planes_)
    {
        bool allOutside = true;
        for (const Vec3& c : other.corners_)
        {
            // A corner exactly on the plane does not count as inside, so a volume that only
            // touches from outside is culled, unlike a touching box in cullBox.
            if (plane.distance(c) < 0.0f)
            {
                allOutside = false;
                break;
            }
        }
        if (allOutside)
            return true;
    }
    // Only this volume's planes were tried, so false does not prove that the two overlap.
    return false;
}
