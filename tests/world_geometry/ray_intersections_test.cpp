/*
 * Checks the distance along a ray to a box, sphere, cylinder, capsule, cone and torus. Each test
 * binds one fixed shape into a function of origin and direction, and ExpectHits runs a table of
 * rays through it. Directions are made unit length first, so the result is a true distance, and a
 * miss is the marker kNoHit. What a ray starting inside gets depends on the shape: the box and
 * cone give the exit, the sphere a negative distance.
 */
#include "engine/world/ray_intersections.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

struct RayCase
{
    const char* what;
    Vec3 origin;
    Vec3 direction; // normalised by the test
    float expected; // kNoHit for a miss
};

using ShapeTest = std::function<float(const Vec3& o, const Vec3& d)>;

// The marker is compared exactly because it is returned as it stands, while computed distances get
// a tolerance of 0.001. The text in what names the failing ray.
void ExpectHits(const ShapeTest& test, std::initializer_list<RayCase> cases)
{
    for (const RayCase& c : cases)
    {
        const float t = test(c.origin, c.direction.normalized());
        if (c.expected == kNoHit)
            EXPECT_EQ(t, kNoHit) << c.what;
        else
            EXPECT_NEAR(t, c.expected, 1e-3f) << c.what;
    }
}

const Vec3 kX(1.0f, 0.0f, 0.0f);
const Vec3 kDown(0.0f, -1.0f, 0.0f);
const Vec3 kUp(0.0f, 1.0f, 0.0f);

} // namespace

// A ray along x from -2 meets the face at -0.5 after 1.5. The diagonal one covers 1.5 on both
// axes, hence 1.5 times the square root of 2.
TEST(RayIntersections, Box)
{
    const Vec3 min(-0.5f, -0.5f, -0.5f);
    const Vec3 max(0.5f, 0.5f, 0.5f);
    ExpectHits(
        [&](const Vec3& o, const Vec3& d) { return IntersectRayBox(min, max, o, d); },
        {
            {"from x = -2 at y 0.4", {-2.0f, 0.4f, 0.0f}, kX, 1.5f},
            {"from inside: the exit", {0.0f, 0.4f, 0.0f}, kX, 0.5f},
            {"from x = 1: behind", {1.0f, 0.4f, 0.0f}, kX, kNoHit},
            {"parallel outside the slab", {-2.0f, 0.6f, 0.0f}, kX, kNoHit},
            {"diagonal onto a corner region", {-2.0f, -2.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 1.5f * 1.41421356f},
        });
}

// From the centre the roots are -0.5 and 0.5, and the nearer one is returned although it is
// negative. From z = 3 looking away both roots, -3.5 and -2.5, are behind, and that is a miss. A
// caller must therefore not take every result other than kNoHit as lying ahead.
TEST(RayIntersections, Sphere)
{
    ExpectHits([](const Vec3& o, const Vec3& d) { return IntersectRaySphere(Vec3(), 0.5f, o, d); },
               {
                   {"from outside", {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 1.0f}, 2.5f},
                   {"from inside: the nearer root, behind", {0.0f, 0.0f, 0.0f}, kX, -0.5f},
                   {"wholly behind the origin", {0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, kNoHit},
                   {"passing beside", {-2.0f, 0.6f, 0.0f}, kX, kNoHit},
               });
}

// Radius 0.5 and height 1 put the caps at y = -0.5 and 0.5. The tilted ray drops 1.5 to the upper
// cap and drifts 0.15 sideways, still within the radius; its length is 1.5 times the square root
// of 1.01.
TEST(RayIntersections, Cylinder)
{
    ExpectHits(
        [](const Vec3& o, const Vec3& d) { return IntersectRayCylinder(Vec3(), 0.5f, 1.0f, o, d); },
        {
            {"down the axis onto the upper cap", {0.0f, 2.0f, 0.0f}, kDown, 1.5f},
            {"up the axis onto the lower cap", {0.0f, -2.0f, 0.0f}, kUp, 1.5f},
            // Its side root lies behind the origin; the cap is tested first, so it hits.
            {"tilted from above the footprint", {0.0f, 2.0f, 0.0f}, {0.1f, -1.0f, 0.0f}, 1.5f * 1.00498756f},
            {"onto the side", {-2.0f, 0.0f, 0.0f}, kX, 1.5f},
            {"over the top", {-2.0f, 0.6f, 0.0f}, kX, kNoHit},
            {"behind the origin", {2.0f, 0.0f, 0.0f}, kX, kNoHit},
            {"beside it, down", {0.6f, 2.0f, 0.0f}, kDown, kNoHit},
        });
    // Moved off the origin, the cylinder moves with its centre.
    EXPECT_NEAR(IntersectRayCylinder(Vec3(3.0f, 1.0f, 0.0f), 0.5f, 1.0f, Vec3(3.0f, 5.0f, 0.0f), kDown), 3.5f,
                1e-3f);
}

// The end spheres reach y = -1 and 1, so the ray down the axis from 3 travels 2. At y = 0.9 the
// ray passes 0.4 from the upper centre, where the half chord is sqrt(0.25 - 0.16) = 0.3, giving 2
// - 0.3 = 1.7.
TEST(RayIntersections, Capsule)
{
    // Spheres of radius 0.5 about y = -0.5 and 0.5, the tube between -0.25 and 0.25.
    ExpectHits(
        [](const Vec3& o, const Vec3& d) { return IntersectRayCapsule(Vec3(), 0.5f, 1.0f, o, d); },
        {
            {"onto the tube", {-2.0f, 0.0f, 0.0f}, kX, 1.5f},
            // Above the tube's slab: only the end spheres can be hit, and both are tested.
            {"onto the upper sphere", {-2.0f, 0.9f, 0.0f}, kX, 1.7f},
            {"onto the lower sphere", {-2.0f, -0.9f, 0.0f}, kX, 1.7f},
            {"down the axis", {0.0f, 3.0f, 0.0f}, kDown, 2.0f},
            {"up the axis", {0.0f, -3.0f, 0.0f}, kUp, 2.0f},
            {"down beside the axis: the upper sphere", {0.2f, 3.0f, 0.0f}, kDown, 3.0f - 0.5f - 0.45825757f},
            {"behind the origin", {2.0f, 0.9f, 0.0f}, kX, kNoHit},
            {"over the top", {-2.0f, 1.1f, 0.0f}, kX, kNoHit},
        });
}

// The radius shrinks evenly towards the apex and is 0.25 at y = 0, hence 2 - 0.25 = 1.75 from
// outside and 0.25 from the axis. The cone's equation also describes a mirror image above the
// apex; the ray at y = 0.9 crosses that one and must miss.
TEST(RayIntersections, Cone)
{
    // Apex at y 0.5, base radius 0.5 at y -0.5.
    ExpectHits([](const Vec3& o, const Vec3& d) { return IntersectRayCone(Vec3(), 0.5f, 1.0f, o, d); },
               {
                   {"onto the side at mid height", {-2.0f, 0.0f, 0.0f}, kX, 1.75f},
                   {"from inside: the exit", {0.0f, 0.0f, 0.0f}, kX, 0.25f},
                   {"below the base", {-2.0f, -0.6f, 0.0f}, kX, kNoHit},
                   {"through the mirrored cone above the apex", {-2.0f, 0.9f, 0.0f}, kX, kNoHit},
                   {"behind the origin", {2.0f, 0.0f, 0.0f}, kX, kNoHit},
               });
}

// The ring lies around the y axis, with its tube centre at 0.625 and a tube radius of 0.25. It
// spans 0.375 to 0.875 from the axis, so the rim is hit after 2 - 0.875 = 1.125 and the ray
// leaving the hole after 0.375.
TEST(RayIntersections, Torus)
{
    ExpectHits([](const Vec3& o, const Vec3& d) { return IntersectRayTorus(Vec3(), 0.625f, 0.25f, o, d); },
               {
                   {"through the hole along the axis", {0.0f, 2.0f, 0.0f}, kDown, kNoHit},
                   {"onto the outer rim", {-2.0f, 0.0f, 0.0f}, kX, 1.125f},
                   {"down onto the tube", {0.625f, 2.0f, 0.0f}, kDown, 1.75f},
                   {"over it", {-2.0f, 0.3f, 0.0f}, kX, kNoHit},
                   {"behind the origin", {2.0f, 0.0f, 0.0f}, kX, kNoHit},
                   {"from the hole outward", {0.0f, 0.0f, 0.0f}, kX, 0.375f},
               });
}
