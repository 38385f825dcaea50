// Random move regions (star-shaped outlines with up to three holes) and random points: a route, when one is
// found, never leaves the region or crosses a hole, and no case crashes.

#include "engine/script/regions/path_finding.h"
#include "script_regions/route_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

// The shape with the centre and radius it was drawn from, all in region units. RandomPoint needs
// these to aim its draws at the region.
struct Case
{
    RegionShape shape;
    double radius;
    double centreX;
    double centreZ;
};

// Puts three to six corners on a circle round (x, z). Sorting the angles makes the corners follow
// one another round the circle, so the edges do not cross; in drawn order they could.
RegionPolygon ConvexHole(std::mt19937& random, double x, double z, double size)
{
    std::uniform_real_distribution<double> turn(0.0, 2.0 * M_PI);
    const int corners = std::uniform_int_distribution<int>(3, 6)(random);
    std::vector<double> angles;
    for (int i = 0; i < corners; ++i)
        angles.push_back(turn(random));
    std::sort(angles.begin(), angles.end());
    RegionPolygon hole;
    for (const double angle : angles)
        hole.push_back({static_cast<int32_t>(x + size * std::cos(angle)),
                        static_cast<int32_t>(z + size * std::sin(angle))});
    return hole;
}

Case MakeCase(std::mt19937& random)
{
    // The sizes reach each of the three search units the test below allows for: 4000 and 12000
    // give 1, 90000 gives 10 and 400000 gives 100.
    const double radii[] = {4000.0, 12000.0, 90000.0, 400000.0};
    Case c;
    c.radius = radii[std::uniform_int_distribution<int>(0, 3)(random)];
    // The centre may lie on either side of both axes, so negative coordinates and regions across
    // zero are covered.
    c.centreX = std::uniform_real_distribution<double>(-c.radius, c.radius)(random);
    c.centreZ = std::uniform_real_distribution<double>(-c.radius, c.radius)(random);
    // The outline: a star about the centre, its corners at least half the radius out.
    const int corners = std::uniform_int_distribution<int>(4, 12)(random);
    std::vector<double> angles;
    // Each corner stays in its own slice of the circle, between 0.1 and 0.9 of its width, so the
    // angles rise without sorting. Neighbours are at most 1.8 slices apart: with four corners that
    // is 162 degrees, less than a half turn, which keeps the centre within the outline.
    for (int i = 0; i < corners; ++i)
        angles.push_back(2.0 * M_PI * (i + std::uniform_real_distribution<double>(0.1, 0.9)(random)) /
                         corners);
    RegionPolygon outline;
    for (const double angle : angles)
    {
        const double r = c.radius * std::uniform_real_distribution<double>(0.5, 1.0)(random);
        outline.push_back({static_cast<int32_t>(c.centreX + r * std::cos(angle)),
                           static_cast<int32_t>(c.centreZ + r * std::sin(angle))});
    }
    // Half the outlines run the other way round, since the search must not depend on the winding.
    if (std::uniform_int_distribution<int>(0, 1)(random))
        std::reverse(outline.begin(), outline.end());
    c.shape.AddPolygon(outline);

    // Holes well inside the outline's inner circle and apart from each other.
    struct Disc
    {
        double x, z, r;
    };
    std::vector<Disc> placed;
    const int holes = std::uniform_int_distribution<int>(0, 3)(random);
    // The attempts are shared by all holes of the case, so a crowded case may end with fewer holes
    // than were drawn.
    for (int attempt = 0; attempt < 20 && static_cast<int>(placed.size()) < holes; ++attempt)
    {
        const double size = c.radius * std::uniform_real_distribution<double>(0.04, 0.12)(random);
        const double angle = std::uniform_real_distribution<double>(0.0, 2.0 * M_PI)(random);
        // Taking size off the limit keeps the whole disc, and not just its centre, within 0.45 of
        // the radius from the middle.
        const double distance = std::uniform_real_distribution<double>(0.0, 0.45 * c.radius - size)(random);
        const Disc disc{c.centreX + distance * std::cos(angle), c.centreZ + distance * std::sin(angle), size};
        bool apart = true;
        // The discs must be apart by a further fiftieth of the radius, 80 units for a radius of
        // 4000, so that holes neither touch nor overlap.
        for (const Disc& other : placed)
            apart =
                apart && std::hypot(disc.x - other.x, disc.z - other.z) > disc.r + other.r + 0.02 * c.radius;
        if (!apart)
            continue;
        placed.push_back(disc);
        c.shape.AddPolygon(ConvexHole(random, disc.x, disc.z, disc.r));
    }
    return c;
}

// A point of the region, or (now and then) one anywhere near it.
RegionPoint RandomPoint(std::mt19937& random, const Case& c, bool mayBeOutside)
{
    std::uniform_real_distribution<double> offset(-1.1 * c.radius, 1.1 * c.radius);
    RegionPoint point{0, 0};
    // If no draw falls inside, the last one is returned although it lies outside. Callers must
    // therefore test the point themselves, as the test below does for both ends.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        point = {static_cast<int32_t>(c.centreX + offset(random)),
                 static_cast<int32_t>(c.centreZ + offset(random))};
        if (mayBeOutside || PointInRegion(&c.shape, point.x, point.z))
            break;
    }
    return point;
}

} // namespace

TEST(PathProperty, RoutesNeverLeaveTheRegionOrCrossAHole)
{
    std::mt19937 random(20261216);
    PathFinder finder(nullptr);
    int found = 0;
    int insideCases = 0;
    const int cases = 300;
    for (int i = 0; i < cases; ++i)
    {
        const Case c = MakeCase(random);
        // One case in ten, the last of each ten, takes its source from the first draw, wherever
        // that falls; the destination is drawn to lie inside.
        const bool outside = i % 10 == 9;
        const RegionPoint s = RandomPoint(random, c, outside);
        const RegionPoint d = RandomPoint(random, c, false);
        const bool sourceInside = PointInRegion(&c.shape, s.x, s.z);
        std::vector<Vec2> route;
        const bool ok =
            finder.FindPath(&c.shape, s.x * 0.001f, s.z * 0.001f, d.x * 0.001f, d.z * 0.001f, route);
        // Counted before failures are skipped, so that a search without a route still weighs
        // against the share required at the end.
        if (sourceInside && PointInRegion(&c.shape, d.x, d.z))
            ++insideCases;
        if (!ok)
            continue;
        ++found;
        // Coarser searches for wider regions move points by up to a unit of their scale.
        const double unit = c.radius > 150000.0 ? 100.0 : (c.radius > 15000.0 ? 10.0 : 1.0);
        double fromX = s.x;
        double fromZ = s.z;
        // A source outside is replaced by the snapped point at the head of the route. The stretch
        // from the given source to it lies outside the region and must not be checked.
        if (!sourceInside)
        {
            ASSERT_FALSE(route.empty());
            fromX = route[0].x * 1000.0;
            fromZ = route[0].y * 1000.0;
        }
        for (const Vec2& point : route)
        {
            const double toX = point.x * 1000.0;
            const double toZ = point.y * 1000.0;
            EXPECT_TRUE(SegmentStaysInside(c.shape, fromX, fromZ, toX, toZ, 3.0 * unit + 1.0))
                << "case " << i << ": (" << fromX << ", " << fromZ << ") to (" << toX << ", " << toZ << ")";
            fromX = toX;
            fromZ = toZ;
        }
    }
    // Most cases have a route; the property above is only worth something when they do.
    EXPECT_GT(found, insideCases * 3 / 4) << found << " routes in " << insideCases << " cases inside";
    std::printf("%d routes in %d cases, %d of them with both points inside\n", found, cases, insideCases);
}
