/*
 * Checks axis-aligned boxes, small vectors and planes against results worked out by hand. The
 * table-driven tests build an input per row, apply the one operation under test and compare the
 * outcome with the row's expected value. A tolerance of 0.0f asks for exact equality, and
 * elsewhere small rounding errors are accepted. The tests share no mutable state, so they can run
 * in any order.
 */
#include "engine/render/math/bounding_box.h"
#include "engine/render/math/plane.h"
#include "math_expect.h"

#include <gtest/gtest.h>

namespace
{

const float kPi = 3.14159265358979f;

TEST(BoundingBox, TransformEnclosesTheTurnedBox)
{
    struct Case
    {
        const char* what;
        Matrix4 m;
        BoundingBox expected;
    };
    // The result is the axis-aligned box around the turned box, so it can be larger than the
    // original. In the first row the turn sends (x, y) to (-y, x): x spans [-2, 1] and becomes [8,
    // 11] after the move, while y spans [-1, 1]. Mirroring swaps the roles of min and max in x,
    // and the result must still have min below max.
    const Case cases[] = {
        {"turned 90 degrees about z and moved", MakeTranslation(10, 0, 0) * Matrix4::rotation(0, 0, kPi / 2),
         BoundingBox(Vec3(8, -1, -1), Vec3(11, 1, 3))},
        {"mirrored in x", Matrix4::scaling(-2, 1, 1), BoundingBox(Vec3(-2, -1, -1), Vec3(2, 2, 3))},
        {"identity", Matrix4::identity(), BoundingBox(Vec3(-1, -1, -1), Vec3(1, 2, 3))},
        // 45 degrees about y: x' = (x + z) / sqrt2 and z' = (z - x) / sqrt2 both span [-2, 4] / sqrt2.
        {"turned 45 degrees about y", Matrix4::rotation(0, kPi / 4, 0),
         BoundingBox(Vec3(-2 * 0.70710678f, -1, -2 * 0.70710678f),
                     Vec3(4 * 0.70710678f, 2, 4 * 0.70710678f))},
    };
    for (const Case& c : cases)
    {
        // The comparison helper reports failures at its own lines, so the trace is what names the
        // failing row.
        SCOPED_TRACE(c.what);
        BoundingBox box(Vec3(-1, -1, -1), Vec3(1, 2, 3));
        box.transform(c.m);
        ExpectVec3Near(box.min, c.expected.min);
        ExpectVec3Near(box.max, c.expected.max);
    }
}

TEST(BoundingBox, MakeUnion)
{
    const BoundingBox empty;
    const BoundingBox unit(Vec3(0, 0, 0), Vec3(1, 1, 1));
    struct Case
    {
        const char* what;
        BoundingBox into, other;
        bool changed;
        BoundingBox expected;
    };
    // A box whose min equals its max holds nothing to keep: the union replaces it, which is why
    // the point at (5, 5, 5) does not stretch the result. A box flat in one axis only still
    // counts, as the last row shows with z fixed at 0.5. The return value tells whether the target
    // was written, not whether its bounds moved, hence true for empty into empty.
    const Case cases[] = {
        {"into an empty box: a copy", empty, unit, true, unit},
        {"an empty box into a real one", unit, empty, false, unit},
        {"empty into empty still counts as a change", empty, empty, true, empty},
        {"a point box is degenerate too", BoundingBox(Vec3(5, 5, 5), Vec3(5, 5, 5)), unit, true, unit},
        {"a box already inside", unit, BoundingBox(Vec3(0.2f, 0.2f, 0.2f), Vec3(0.5f, 0.5f, 0.5f)), false,
         unit},
        {"an overlapping box", unit, BoundingBox(Vec3(-1, 0.5f, 0.5f), Vec3(0.5f, 3, 0.5f)), true,
         BoundingBox(Vec3(-1, 0, 0), Vec3(1, 3, 1))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoundingBox box = c.into;
        EXPECT_EQ(box.makeUnion(c.other), c.changed);
        ExpectVec3Near(box.min, c.expected.min, 0.0f);
        ExpectVec3Near(box.max, c.expected.max, 0.0f);
    }
}

TEST(BoundingBox, ClearAndCorners)
{
    BoundingBox box(Vec3(1, 2, 3), Vec3(4, 5, 6));
    // Corners 0 to 3 lie on the max z face and 4 to 7 on the min z face, each face starting at min
    // x, min y and going round through max x, min y.
    const Vec3 expected[8] = {Vec3(1, 2, 6), Vec3(4, 2, 6), Vec3(4, 5, 6), Vec3(1, 5, 6),
                              Vec3(1, 2, 3), Vec3(4, 2, 3), Vec3(4, 5, 3), Vec3(1, 5, 3)};
    for (int i = 0; i < 8; ++i)
        ExpectVec3Near(box.corner(i), expected[i], 0.0f);
    // An index outside 0 to 7 yields a default Vec3.
    ExpectVec3Near(box.corner(8), Vec3(), 0.0f);
    ExpectVec3Near(box.corner(-1), Vec3(), 0.0f);

    box.clear();
    ExpectVec3Near(box.min, Vec3(), 0.0f);
    ExpectVec3Near(box.max, Vec3(), 0.0f);
}

TEST(BoundingBox, NearestDistance)
{
    const Vec3 lo(-1, -1, -1), hi(1, 1, 1);
    struct Case
    {
        Vec3 p;
        float expected;
    };
    // Each axis contributes only the amount by which the point lies beyond the box, so points
    // inside or on the surface give 0. For (4, 5, 0) the excesses are 3, 4 and 0.
    const Case cases[] = {
        {Vec3(0, 0, 0), 0.0f},
        {Vec3(0.5f, -0.9f, 0.9f), 0.0f},
        {Vec3(1, 0, 0), 0.0f},
        {Vec3(3, 0, 0), 2.0f},
        {Vec3(0, -5, 0), 4.0f},
        {Vec3(4, 5, 0), 5.0f}, // 3-4-5 off the edge
        {Vec3(2, 2, 2), std::sqrt(3.0f)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(nearestDistanceToBox(c.p, lo, hi), c.expected);
}

TEST(Vec3, LengthSumAndTolerance)
{
    Vec3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v += Vec3(1, 1, 12);
    ExpectVec3Near(v, Vec3(4, 5, 12), 0.0f);
    ExpectVec3Near(Vec3(3, 0, 4).normalized(), Vec3(0.6f, 0, 0.8f));
    // A zero vector has no direction and stays zero instead of being divided by its length.
    ExpectVec3Near(Vec3().normalized(), Vec3(), 0.0f);

    // These two lines bracket the tolerance: a difference of about 5e-7 passes and one of about
    // 1e-5 does not.
    EXPECT_TRUE(nearlyEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.0000005f)));
    EXPECT_FALSE(nearlyEqual(Vec3(1, 2, 3), Vec3(1, 2.00001f, 3)));
    const Vec4 scaled = Vec4(1, -2, 3, 0.5f) * 2.0f;
    EXPECT_EQ(scaled.y, -4.0f);
    EXPECT_EQ(scaled.w, 1.0f);
}

TEST(Plane, FromCoefficientsAndFromPoints)
{
    const Plane p(0, 0, 2, 4);
    // The coefficients are divided by the normal's length, here 2, so d goes from 4 to 2. The
    // signed distance is dot(normal, point) + d, which gives 1 + 2 = 3 below.
    ExpectVec3Near(p.normal, Vec3(0, 0, 1), 0.0f);
    EXPECT_EQ(p.d, 2.0f);
    EXPECT_EQ(p.distance(Vec3(7, 8, 1)), 3.0f);

    const Plane tilted(3, 0, 4, 10);
    ExpectVec3Near(tilted.normal, Vec3(0.6f, 0, 0.8f));
    EXPECT_FLOAT_EQ(tilted.d, 2.0f);

    // Counter-clockwise seen from +z: the normal points up, the outer side.
    const Plane up(Vec3(0, 0, 5), Vec3(1, 0, 5), Vec3(0, 1, 5));
    ExpectVec3Near(up.normal, Vec3(0, 0, 1), 0.0f);
    // d is minus the dot product of the normal with a point on the plane: -(0 + 0 + 5).
    EXPECT_EQ(up.d, -5.0f);
    EXPECT_GT(up.distance(Vec3(0, 0, 6)), 0.0f);
    EXPECT_LT(up.distance(Vec3(3, 3, 4)), 0.0f);
    // Swapping two points turns it round.
    ExpectVec3Near(Plane(Vec3(0, 0, 5), Vec3(0, 1, 5), Vec3(1, 0, 5)).normal, Vec3(0, 0, -1), 0.0f);
}

TEST(Plane, DegenerateInputGivesAZeroPlaneInsteadOfNaN)
{
    const Plane collinear(Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2));
    ExpectVec3Near(collinear.normal, Vec3(), 0.0f);
    EXPECT_EQ(collinear.d, 0.0f);
    // Without a usable normal d is dropped as well, so the 5 does not survive.
    const Plane zero(0, 0, 0, 5);
    ExpectVec3Near(zero.normal, Vec3(), 0.0f);
    EXPECT_EQ(zero.d, 0.0f);
}

} // namespace
