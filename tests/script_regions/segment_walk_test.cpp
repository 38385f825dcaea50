// The walk along a segment in closed form against the walk it replaces: step the digital line point by
// point and test each point with OnSegment. Both must name the same first step off the segment, on axis
// and diagonal segments, on walks that drift off slowly over hundreds of thousands of steps, near the
// segment's ends and on the half-way points of its rounding.

#include "engine/script/regions/path_finding.h"
#include "engine/script/regions/path_geometry.h"
#include "engine/script/regions/segment_departure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The first step off the segment a to b of the walk from a toward target, one step at a time.
int64_t ReferenceWalk(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target)
{
    const int64_t dx = static_cast<int64_t>(target.x) - a.x;
    const int64_t dz = static_cast<int64_t>(target.z) - a.z;
    DigitalLine line(a, dx, dz);
    const int64_t steps = std::max(std::llabs(dx), std::llabs(dz));
    for (int64_t i = 1; i <= steps; ++i)
    {
        const RegionPoint p = line.Next();
        if (p == target)
            return 0;
        if (!OnSegment(p, a, b))
            return i;
    }
    return 0;
}

std::string Describe(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target)
{
    std::ostringstream text;
    text << "a (" << a.x << ", " << a.z << ") b (" << b.x << ", " << b.z << ") toward (" << target.x << ", "
         << target.z << ")";
    return text.str();
}

void ExpectSameFirstStep(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target)
{
    ASSERT_EQ(FirstStepOffSegment(a, b, target), ReferenceWalk(a, b, target)) << Describe(a, b, target);
}

} // namespace

TEST(OnSegment, ToleranceAndRoundingDecideExactly)
{
    struct Case
    {
        RegionPoint p;
        RegionPoint s;
        RegionPoint end;
        bool on;
    };
    const Case cases[] = {
        // Within one unit of either end.
        {{1, -1}, {0, 0}, {100, 7}, true},
        {{101, 8}, {0, 0}, {100, 7}, true},
        // Axis segments: the other coordinate must match, the offset stay within the extent.
        {{50, 0}, {0, 0}, {100, 0}, true},
        {{50, 1}, {0, 0}, {100, 0}, false},
        {{102, 0}, {0, 0}, {100, 0}, false},
        {{0, -40}, {0, 0}, {0, -100}, true},
        {{0, 40}, {0, 0}, {0, -100}, false},
        // |tx - tz| below 2 %: 50 |h| < |dx dz| with h = 35 * 300 - 100 * 100 = 500 of 30000 * 50.
        {{35, 100}, {0, 0}, {100, 300}, true},
        // Exactly 2 % is not below it: (-23, -38) against (-100, -152), |h| = 304 = 15200 / 50.
        {{-270, 94}, {-247, 132}, {-347, -20}, false},
        // Past 2 % the point must lie on the rounded line: x = 50 of (1000, 10) gives z 0.5, rounded to 1.
        {{50, 1}, {0, 0}, {1000, 10}, true},
        {{50, 0}, {0, 0}, {1000, 10}, false},
        // Half-way below zero rounds away from zero too: z -0.5 gives -1.
        {{50, -1}, {0, 0}, {1000, -10}, true},
        {{50, 0}, {0, 0}, {1000, -10}, false},
        // On the segment's last column the rounding runs along z: z = 500 of (10, 1000) gives x 5.
        {{5, 500}, {0, 0}, {10, 1000}, true},
        {{10, 500}, {0, 0}, {10, 1000}, false},
        // Outside the extent nothing counts.
        {{-5, -10}, {0, 0}, {100, 200}, false},
        // A segment of no length holds only its own neighbours.
        {{3, 3}, {2, 2}, {2, 2}, true},
        {{5, 5}, {2, 2}, {2, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnSegment(c.p, c.s, c.end), c.on) << Describe(c.s, c.end, c.p);
}

TEST(SegmentWalk, ClosedFormLeavesWhereThePointWalkLeaves)
{
    struct Case
    {
        RegionPoint a;
        RegionPoint b;
        RegionPoint target;
    };
    const Case cases[] = {
        // Along the segment to its end, and on beyond it.
        {{0, 0}, {1000, 300}, {1000, 300}},
        {{0, 0}, {1000, 300}, {2000, 600}},
        {{0, 0}, {1000, 300}, {-500, -150}},
        // Axis segments walked along, past their end and just off them.
        {{0, 0}, {50000, 0}, {80000, 0}},
        {{0, 0}, {0, -50000}, {0, -80000}},
        {{0, 0}, {0, 50000}, {1, 80000}},
        {{7, 7}, {7, 7}, {100, 50}},
        // Diagonals.
        {{0, 0}, {40000, 40000}, {40000, 40001}},
        {{0, 0}, {-40000, 40000}, {-40001, 40000}},
        // Slow drifts: the walk stays within 2 % for a long way and leaves deep inside the segment.
        {{0, 0}, {300000, 60}, {300000, 61}},
        {{0, 0}, {300000, 60}, {300000, 75}},
        {{0, 0}, {60, 300000}, {61, 300000}},
        {{100, -100}, {250000, 90000}, {250000, 92000}},
        {{0, 0}, {300000, 40}, {299000, 40}},
        // Half-way points of the rounding, with the point's coordinates passing through zero.
        {{0, 0}, {6, 3}, {8, 4}},
        {{-3, -2}, {5, 2}, {9, 4}},
        {{-7, -1}, {9, 1}, {20, 2}},
        {{2, -20}, {-2, 30}, {-3, 40}},
        {{2, 9}, {1, -24}, {2, -37}},
        {{-4, 0}, {17, -35}, {19, -40}},
        // The walk reaches the segment's last column before its end (rounding along z from there).
        {{0, 3}, {2, 7}, {2, 10}},
        {{-1, -1}, {-3, -5}, {-3, -8}},
        // Coordinates of a hostile region at the search's coarsest scale.
        {{-320000, -310000}, {320000, 300000}, {319000, 301000}},
        {{320000, 0}, {-320000, 1}, {-327680, 1}},
        // Walks too short to leave.
        {{0, 0}, {10, 10}, {1, 1}},
        {{0, 0}, {10, 10}, {2, 0}},
    };
    for (const Case& c : cases)
        ExpectSameFirstStep(c.a, c.b, c.target);

    // A walk that leaves gives a point off the segment, and that point is the one the walk stands on.
    const RegionPoint a{0, 0};
    const RegionPoint b{300000, 60};
    const RegionPoint target{300000, 75};
    const int64_t step = FirstStepOffSegment(a, b, target);
    ASSERT_GT(step, 1000);
    DigitalLine line(a, target.x, target.z);
    RegionPoint walked{0, 0};
    for (int64_t i = 0; i < step; ++i)
        walked = line.Next();
    EXPECT_EQ(DigitalLinePoint(a, target.x, target.z, step), walked);
    EXPECT_FALSE(OnSegment(walked, a, b));
}

TEST(SegmentWalk, EverySmallWalkAndManyLongOnesAgree)
{
    // All segments and targets within 4 units, from starts on both sides of both axes.
    for (int ax = -2; ax <= 2; ax += 2)
        for (int az = -2; az <= 2; az += 2)
            for (int bx = -4; bx <= 4; ++bx)
                for (int bz = -4; bz <= 4; ++bz)
                    for (int tx = -4; tx <= 4; ++tx)
                        for (int tz = -4; tz <= 4; ++tz)
                            ExpectSameFirstStep({ax, az}, {ax + bx, az + bz}, {ax + tx, az + tz});

    // Long walks nearly along their segment, where the closed form has the most to decide.
    std::mt19937 random(20261217);
    for (int i = 0; i < 600; ++i)
    {
        const int span = i % 3 == 0 ? 200 : (i % 3 == 1 ? 3000 : 20000);
        std::uniform_int_distribution<int> offset(-span, span);
        std::uniform_int_distribution<int> jitter(-3, 3);
        const RegionPoint a{offset(random), offset(random)};
        // Every other segment nearly along an axis.
        const int narrow = std::uniform_int_distribution<int>(-60, 60)(random);
        RegionPoint b{a.x + offset(random), a.z + offset(random)};
        if (i % 4 == 1)
            b.z = a.z + narrow;
        else if (i % 4 == 3)
            b.x = a.x + narrow;
        const double reach = std::uniform_real_distribution<double>(0.3, 2.0)(random);
        const RegionPoint target{a.x + static_cast<int32_t>((b.x - a.x) * reach) + jitter(random),
                                 a.z + static_cast<int32_t>((b.z - a.z) * reach) + jitter(random)};
        ExpectSameFirstStep(a, b, target);
    }
}

TEST(SegmentWalk, HostileWideRegionFindsItsRoute)
{
    // 63 points anywhere within 32,000 world units: before, each walk along an edge went point by point.
    std::mt19937 random(2);
    auto coordinate = [&random] { return static_cast<int32_t>(random() % 64001) - 32000; };
    RegionPolygon outline;
    for (int i = 0; i < 63; ++i)
    {
        const int32_t x = coordinate() * 1000;
        const int32_t z = coordinate() * 1000;
        outline.push_back({x, z});
    }
    RegionShape shape;
    shape.AddPolygon(outline);
    float points[4];
    for (float& value : points)
        value = static_cast<float>(coordinate());

    PathFinder finder(nullptr);
    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, points[0], points[1], points[2], points[3], route));
    // The route of the point-by-point search: 126 points, ending at the destination.
    ASSERT_EQ(route.size(), 126u);
    EXPECT_FLOAT_EQ(route.back().x, points[2]);
    EXPECT_FLOAT_EQ(route.back().y, points[3]);
}
