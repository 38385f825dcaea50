/*
 * Exercises how a frustum is built from a view description, a box or a pair of matrices, and how
 * it then culls boxes and other frusta. The builders fill the same corners, planes and origin,
 * which the tests read back and compare with hand-worked values. Plane normals point outwards, so
 * a positive distance means outside. Planes are ordered left, right, bottom, top, near, far
 * whichever builder ran, but the corner order depends on the builder.
 */
#include "engine/render/math/frustum.h"
#include "math_expect.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

// fov 90, aspect 1, near 1, far 10, looking down -z from the origin.
Frustum StandardView(const Matrix4& transform = Matrix4::identity())
{
    // The field of view is given in degrees, while Matrix4::rotation takes radians. With 90
    // degrees and aspect 1, the half width and half height at any depth equal that depth: 1 at the
    // near plane and 10 at the far plane.
    Frustum f;
    f.buildViewFrustum(transform, 90.0f, 1.0f, 1.0f, 10.0f);
    return f;
}

// The OpenGL perspective matrix of the volume left..right, bottom..top, near..far.
Matrix4 Perspective(float l, float r, float b, float t, float n, float f)
{
    // Entries are column-major, and those not set below must be zero. The bounds of each pair must
    // differ, since their differences are divisors.
    Matrix4 p = Matrix4::zero();
    p.m[0] = 2 * n / (r - l);
    p.m[5] = 2 * n / (t - b);
    p.m[8] = (r + l) / (r - l);
    p.m[9] = (t + b) / (t - b);
    p.m[10] = -(f + n) / (f - n);
    // Elements 10, 11 and 14 together map depth to -1 at the near plane and +1 at the far plane.
    // For near 1 and far 10, z = -1 gives (11 - 20) / 9 = -1 with w = 1, and z = -10 gives (110 -
    // 20) / 9 = 10 with w = 10.
    p.m[11] = -1;
    p.m[14] = -2 * f * n / (f - n);
    return p;
}

TEST(Frustum, StartsAllZero)
{
    const Frustum f;
    for (int i = 0; i < 8; ++i)
        ExpectVec3Near(f.getCorner(i), Vec3(), 0.0f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.getPlane(i).d, 0.0f);
    Vec3 lo, hi;
    f.calcBoundingBox(lo, hi);
    ExpectVec3Near(lo, Vec3(), 0.0f);
    ExpectVec3Near(hi, Vec3(), 0.0f);
}

TEST(Frustum, ViewFrustumCornersAndPlanes)
{
    const Frustum f = StandardView();
    // Corners 0 to 3 are the near face and 4 to 7 the far face, each running from lower left
    // through lower right and upper right to upper left.
    const Vec3 expected[8] = {Vec3(-1, -1, -1),    Vec3(1, -1, -1),    Vec3(1, 1, -1),    Vec3(-1, 1, -1),
                              Vec3(-10, -10, -10), Vec3(10, -10, -10), Vec3(10, 10, -10), Vec3(-10, 10, -10)};
    for (int i = 0; i < 8; ++i)
        ExpectVec3Near(f.getCorner(i), expected[i]);
    ExpectVec3Near(f.getOrigin(), Vec3(), 0.0f);

    const float s = 0.70710678f;
    const Vec3 normals[6] = {Vec3(-s, 0, s), Vec3(s, 0, s), Vec3(0, -s, s),
                             Vec3(0, s, s),  Vec3(0, 0, 1), Vec3(0, 0, -1)};
    // The four side planes pass through the eye at the origin, so their d is 0. The near plane z =
    // -1 with normal +z has d = 1, and the far plane z = -10 with normal -z has d = -10.
    const float ds[6] = {0, 0, 0, 0, 1, -10};
    for (int i = 0; i < 6; ++i)
    {
        ExpectVec3Near(f.getPlane(i).normal, normals[i]);
        EXPECT_NEAR(f.getPlane(i).d, ds[i], 1e-5f) << "plane " << i;
    }

    Vec3 lo, hi;
    f.calcBoundingBox(lo, hi);
    ExpectVec3Near(lo, Vec3(-10, -10, -10));
    ExpectVec3Near(hi, Vec3(10, 10, -1));
}

TEST(Frustum, ViewFrustumFollowsItsTransform)
{
    // Moved to (0, 0, 5) and turned 90 degrees about y: it looks down -x.
    const Frustum f = StandardView(MakeTranslation(0, 0, 5) * Matrix4::rotation(0, 1.5707963f, 0));
    ExpectVec3Near(f.getOrigin(), Vec3(0, 0, 5));
    // The turn sends (x, y, z) to (z, y, -x). Near corner (-1, -1, -1) becomes (-1, -1, 1) and
    // then moves by 5 in z to (-1, -1, 6).
    ExpectVec3Near(f.getCorner(0), Vec3(-1, -1, 6));
    ExpectVec3Near(f.getCorner(6), Vec3(-10, 10, -5));
    EXPECT_FALSE(f.cullBox(BoundingBox(Vec3(-6, -1, 4), Vec3(-5, 1, 6))));
    EXPECT_TRUE(f.cullBox(BoundingBox(Vec3(5, -1, 4), Vec3(6, 1, 6))));
}

TEST(Frustum, CullBoxInsideOutsideStraddlingTouching)
{
    const Frustum f = StandardView();
    struct Case
    {
        const char* what;
        BoundingBox box;
        bool culled;
    };
    // A box is culled when it lies entirely on the outer side of some plane; a distance of exactly
    // 0 still keeps it. In the row left of the volume, the side plane is at x = -5 for z = -5
    // while the box reaches only x = -6, so it goes.
    const Case cases[] = {
        {"inside", BoundingBox(Vec3(-0.5f, -0.5f, -5), Vec3(0.5f, 0.5f, -4)), false},
        {"enclosing the whole volume", BoundingBox(Vec3(-100, -100, -100), Vec3(100, 100, 100)), false},
        {"behind the eye", BoundingBox(Vec3(-1, -1, 1), Vec3(1, 1, 2)), true},
        {"beyond the far plane", BoundingBox(Vec3(-1, -1, -12), Vec3(1, 1, -11)), true},
        {"left of the volume", BoundingBox(Vec3(-9, -1, -5), Vec3(-6, 1, -4)), true},
        {"above the volume", BoundingBox(Vec3(-1, 6, -5), Vec3(1, 9, -4)), true},
        {"straddling the left plane", BoundingBox(Vec3(-6, -1, -5), Vec3(-4, 1, -4)), false},
        {"straddling the near plane", BoundingBox(Vec3(-0.1f, -0.1f, -2), Vec3(0.1f, 0.1f, 0.5f)), false},
        {"straddling the far plane", BoundingBox(Vec3(-1, -1, -11), Vec3(1, 1, -9)), false},
        {"touching the near plane from outside", BoundingBox(Vec3(-0.5f, -0.5f, -1), Vec3(0.5f, 0.5f, 0)),
         false},
        {"touching the far plane from outside", BoundingBox(Vec3(-1, -1, -11), Vec3(1, 1, -10)), false},
        {"just past the far plane", BoundingBox(Vec3(-1, -1, -11), Vec3(1, 1, -10.001f)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.cullBox(c.box), c.culled) << c.what;
}

TEST(Frustum, BoxFrustumAlongNegativeZ)
{
    Frustum f;
    // The last two arguments are local z coordinates, not distances: 0 and -10 moved by 2 put the
    // front face at z = 2 and the back face at z = -8.
    f.buildBoxFrustum(MakeTranslation(0, 0, 2), -1, 1, -2, 2, 0, -10);
    ExpectVec3Near(f.getCorner(0), Vec3(-1, -2, 2), 0.0f);
    ExpectVec3Near(f.getCorner(6), Vec3(1, 2, -8), 0.0f);
    ExpectVec3Near(f.getOrigin(), Vec3(0, 0, 2), 0.0f);

    // Normals point out of the box: left, right, bottom, top, front, back.
    const Vec3 normals[6] = {Vec3(-1, 0, 0), Vec3(1, 0, 0), Vec3(0, -1, 0),
                             Vec3(0, 1, 0),  Vec3(0, 0, 1), Vec3(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
        ExpectVec3Near(f.getPlane(i).normal, normals[i]);
    const Vec3 inside(0, 0, -3);
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(f.getPlane(i).distance(inside), 0.0f) << "plane " << i;

    // This box overlaps only the region around the corner (1, 2, -8). The next two lie wholly past
    // the back face and past the right face.
    EXPECT_FALSE(f.cullBox(BoundingBox(Vec3(0.5f, 1.5f, -9), Vec3(3, 3, -7))));
    EXPECT_TRUE(f.cullBox(BoundingBox(Vec3(-1, -2, -20), Vec3(1, 2, -9))));
    EXPECT_TRUE(f.cullBox(BoundingBox(Vec3(1.5f, -2, -5), Vec3(3, 2, -4))));
}

TEST(Frustum, FromMatricesMatchesTheViewFrustum)
{
    // Camera at (0, 0, 5): the view matrix is the inverse of its transform.
    const Matrix4 camera = MakeTranslation(0, 0, 5);
    Frustum fromMatrices;
    // The view matrix comes first and the projection second. The bounds of -1 to 1 at near
    // distance 1 describe the same volume as a 90 degree field of view.
    fromMatrices.buildFromMatrices(camera.inverted(), Perspective(-1, 1, -1, 1, 1, 10));
    const Frustum direct = StandardView(camera);

    for (int i = 0; i < 6; ++i)
    {
        ExpectVec3Near(fromMatrices.getPlane(i).normal, direct.getPlane(i).normal, 1e-4f);
        EXPECT_NEAR(fromMatrices.getPlane(i).d, direct.getPlane(i).d, 1e-4f) << "plane " << i;
    }
    ExpectVec3Near(fromMatrices.getOrigin(), Vec3(0, 0, 5), 1e-5f);
    // Here corners 0..3 lie on the far plane and 4..7 on the near one.
    for (int i = 0; i < 4; ++i)
    {
        // The far corners get the wider tolerance because they are ten times larger than the near
        // ones, and so are their rounding errors.
        ExpectVec3Near(fromMatrices.getCorner(i), direct.getCorner(i + 4), 1e-3f);
        ExpectVec3Near(fromMatrices.getCorner(i + 4), direct.getCorner(i), 1e-4f);
    }
}

TEST(Frustum, CullFrustum)
{
    const Frustum camera = StandardView();
    struct Case
    {
        const char* what;
        Matrix4 transform;
        float front, back;
        bool culled;
    };
    // Each row places a box of side 1, or a flat square in the last row, along the view axis. The
    // first spans z from -5.5 to -4.5. Unlike cullBox, a corner at distance 0 counts as outside
    // here, so merely touching a plane from outside is enough to be culled.
    const Case cases[] = {
        {"inside", MakeTranslation(0, 0, -5), 0.5f, -0.5f, false},
        {"behind the eye", MakeTranslation(0, 0, 5), 0.5f, -0.5f, true},
        {"straddling the near plane", MakeTranslation(0, 0, -1), 0.5f, -0.5f, false},
        {"beyond the far plane", MakeTranslation(0, 0, -20), 0.5f, -0.5f, true},
        // Every corner lies exactly on the near plane z = -1.
        {"flat on the near plane", MakeTranslation(0, 0, -1), 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        Frustum other;
        other.buildBoxFrustum(c.transform, -0.5f, 0.5f, -0.5f, 0.5f, c.front, c.back);
        EXPECT_EQ(camera.cullFrustum(other), c.culled) << c.what;
    }

    // Corners at NaN compare as outside.
    Frustum broken;
    // A comparison with NaN is false, so no corner can show a negative distance and the frustum is
    // dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    broken.buildBoxFrustum(MakeTranslation(nan, 0, 0), -1, 1, -1, 1, 0, -1);
    EXPECT_TRUE(camera.cullFrustum(broken));
}

} // namespace
