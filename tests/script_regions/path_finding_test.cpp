/*
 * Checks region routes on hand-made shapes: straight ways, detours round holes, points outside the
 * region, and inputs that must yield no route. Each test builds a shape whose first polygon is the
 * outline and whose later ones are holes, then calls FindPath in world units or PathSearch in
 * region units, a thousand to the world unit. The fixture's finder reports through a callback into
 * a log, which tests read to tell why a search failed or a point was moved. Routes round holes are
 * also walked segment by segment against the shape.
 */
#include "engine/script/regions/path_finding.h"
#include "script_regions/route_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

RegionPolygon Square(int32_t min, int32_t max)
{
    return {{min, min}, {max, min}, {max, max}, {min, max}};
}

RegionPolygon Rectangle(int32_t x0, int32_t z0, int32_t x1, int32_t z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

struct LogLine
{
    int level;
    std::string text;
};

class PathFindingTest : public ::testing::Test
{
  protected:
    // The callback reaches log through this, and log is declared after finder: it does not exist
    // yet while finder is being constructed, so a message sent from the constructor would write to
    // an unbuilt vector.
    PathFinder finder{[this](int level, const std::string& text) { log.push_back(LogLine{level, text}); }};
    std::vector<LogLine> log;

    // Compares the whole text, so the expected string must carry the trailing newline where the
    // finder writes one.
    bool Logged(int level, const std::string& text) const
    {
        for (const LogLine& line : log)
        {
            if (line.level == level && line.text == text)
                return true;
        }
        return false;
    }

    // The route from the source (world units) through every point returned stays inside.
    static void ExpectRouteInside(const RegionShape& shape, Vec2 source, const std::vector<Vec2>& route,
                                  double tolerance)
    {
        // The y of a Vec2 carries the region's z. Points are scaled by 1000 because the segment
        // check and its tolerance are in region units.
        Vec2 from = source;
        for (const Vec2& to : route)
        {
            EXPECT_TRUE(SegmentStaysInside(shape, from.x * 1000.0, from.y * 1000.0, to.x * 1000.0,
                                           to.y * 1000.0, tolerance))
                << "(" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")";
            from = to;
        }
    }
};

} // namespace

TEST_F(PathFindingTest, ConvexRegionGoesStraight)
{
    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    std::vector<RegionPoint> list;
    finder.PathSearch(list, {500, 500}, {3500, 3200}, shape);
    // PathSearch lists the start as well as the end, while FindPath below returns only the end,
    // since the caller already stands at the start.
    EXPECT_EQ(list, (std::vector<RegionPoint>{{500, 500}, {3500, 3200}}));

    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, 0.5f, 0.5f, 3.5f, 3.2f, route));
    ASSERT_EQ(route.size(), 1u);
    EXPECT_FLOAT_EQ(route[0].x, 3.5f);
    EXPECT_FLOAT_EQ(route[0].y, 3.2f);
    EXPECT_TRUE(log.empty());
}

TEST_F(PathFindingTest, SquareHoleIsWalkedRoundOnTheShorterSide)
{
    // The hole spans 4 to 6 on both axes. From z = 4.6 the lower side is 0.6 away and the upper
    // 1.4; on the way back, at z = 5.4, the distances are swapped.
    RegionShape shape;
    shape.AddPolygon(Square(0, 10000));
    shape.AddPolygon(Square(4000, 6000));
    std::vector<Vec2> route;
    // Nearer the hole's lower side, so that way is shorter.
    ASSERT_TRUE(finder.FindPath(&shape, 1.0f, 4.6f, 9.0f, 4.6f, route));
    ASSERT_EQ(route.size(), 3u);
    // Route corners stand slightly off the hole's vertices, so the margin allows two region units
    // (0.002) and a little float error.
    EXPECT_NEAR(route[0].x, 4.0f, 0.0021f);
    EXPECT_NEAR(route[0].y, 4.0f, 0.0021f);
    EXPECT_NEAR(route[1].x, 6.0f, 0.0021f);
    EXPECT_NEAR(route[1].y, 4.0f, 0.0021f);
    EXPECT_FLOAT_EQ(route[2].x, 9.0f);
    EXPECT_FLOAT_EQ(route[2].y, 4.6f);
    ExpectRouteInside(shape, Vec2(1.0f, 4.6f), route, 3.0);
    // The corners were moved off the hole into the walkable area.
    EXPECT_TRUE(PointInRegion(&shape, ToRegionUnits(route[0].x), ToRegionUnits(route[0].y)));
    EXPECT_TRUE(PointInRegion(&shape, ToRegionUnits(route[1].x), ToRegionUnits(route[1].y)));

    // And the other way along the upper side.
    ASSERT_TRUE(finder.FindPath(&shape, 9.0f, 5.4f, 1.0f, 5.4f, route));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_NEAR(route[0].y, 6.0f, 0.0021f);
    EXPECT_NEAR(route[1].y, 6.0f, 0.0021f);
    ExpectRouteInside(shape, Vec2(9.0f, 5.4f), route, 3.0);
}

TEST_F(PathFindingTest, OddCrossingCountIsReportedAndGivesNoRoute)
{
    // Three diamonds whose lowest corners touch the line z = 5000: three crossings, each found twice.
    RegionShape shape;
    shape.AddPolygon(Square(0, 10000));
    // Two edges of each diamond share the touched corner, which is why the log shows a count of 2
    // beside one crossing. Three crossings cannot be paired into ways in and out of holes.
    for (int32_t x : {3000, 5000, 7000})
        shape.AddPolygon({{x, 5000}, {x + 500, 5500}, {x, 6000}, {x - 500, 5500}});
    std::vector<Vec2> route;
    EXPECT_FALSE(finder.FindPath(&shape, 1.0f, 5.0f, 9.0f, 5.0f, route));
    EXPECT_TRUE(route.empty());
    EXPECT_TRUE(Logged(0, "Moving from 1000,5000 to 9000,5000\n"));
    EXPECT_TRUE(Logged(0, "NumCrossings:3\n"));
    EXPECT_TRUE(Logged(0, "crossing: 3000, 5000 (2)\n"));
    EXPECT_TRUE(Logged(0, "Path not found: probably bad move region\n"));
}

TEST_F(PathFindingTest, SingleTouchedCornerIsNoObstacle)
{
    // The same touch as in the test above, but with one diamond: here it must not end the search.
    // How many points the route has is left open; only its last point and its staying inside are
    // checked.
    RegionShape shape;
    shape.AddPolygon(Square(0, 10000));
    shape.AddPolygon({{5000, 5000}, {5500, 5500}, {5000, 6000}, {4500, 5500}});
    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, 1.0f, 5.0f, 9.0f, 5.0f, route));
    ExpectRouteInside(shape, Vec2(1.0f, 5.0f), route, 3.0);
    EXPECT_FLOAT_EQ(route.back().x, 9.0f);
}

TEST_F(PathFindingTest, WideRegionsGiveTenthsOfAUnit)
{
    // 400 world units wide: searched at a tenth of a unit.
    RegionShape shape;
    shape.AddPolygon(Square(0, 400000));
    shape.AddPolygon(Rectangle(150000, 100000, 250000, 300000));
    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, 12.3456f, 190.0f, 387.6543f, 180.0f, route));
    // The straight way runs into the hole, so the route needs at least two of its corners and the
    // destination.
    ASSERT_GE(route.size(), 3u);
    for (const Vec2& point : route)
    {
        EXPECT_NEAR(point.x * 10.0f, std::round(point.x * 10.0f), 1e-3f) << point.x;
        EXPECT_NEAR(point.y * 10.0f, std::round(point.y * 10.0f), 1e-3f) << point.y;
    }
    // Scaling cuts off and does not round: 387.6543 becomes 3876 tenths, so the route ends at
    // 387.6 and not at 387.7. One tenth is 100 region units, and the tolerance of 300 below is
    // three of them.
    EXPECT_NEAR(route.back().x, 387.6f, 1e-3f);
    ExpectRouteInside(shape, Vec2(12.3456f, 190.0f), route, 300.0);
}

TEST_F(PathFindingTest, SourceOutsideIsSnappedAndLeadsTheRoute)
{
    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, -1.0f, 2.0f, 3.0f, 2.0f, route));
    // A source inside the region is left out of the route. Here the walk starts from the snapped
    // point, which the caller does not know, so it comes first. The edge x = 0 belongs to the
    // region, so the point can stay on it.
    ASSERT_EQ(route.size(), 2u);
    EXPECT_FLOAT_EQ(route[0].x, 0.0f);
    EXPECT_FLOAT_EQ(route[0].y, 2.0f);
    EXPECT_FLOAT_EQ(route[1].x, 3.0f);
    EXPECT_TRUE(Logged(5, "FindPath: Source (-1.000000, 2.000000) out of move region.\n"));
}

TEST_F(PathFindingTest, DestinationBeyondAnEdgeEndsJustInside)
{
    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    std::vector<Vec2> route;
    ASSERT_TRUE(finder.FindPath(&shape, 1.0f, 2.0f, 5.0f, 2.0f, route));
    ASSERT_EQ(route.size(), 1u);
    // The edge x = 4 itself is outside: the point is pushed one unit further in.
    EXPECT_FLOAT_EQ(route[0].x, 3.999f);
    EXPECT_FLOAT_EQ(route[0].y, 2.0f);
    EXPECT_TRUE(Logged(5, "FindPath: Destination (5.000000, 2.000000) out of move region.\n"));
}

TEST_F(PathFindingTest, NoShapeNoRoute)
{
    // The list starts with three points, so the check below shows that a failed call clears what
    // an earlier one left behind.
    std::vector<Vec2> route(3);
    EXPECT_FALSE(finder.FindPath(nullptr, 0.0f, 0.0f, 1.0f, 1.0f, route));
    EXPECT_TRUE(route.empty());
    RegionShape empty;
    EXPECT_FALSE(finder.FindPath(&empty, 0.0f, 0.0f, 1.0f, 1.0f, route));

    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    // PathSearch does not snap a start outside as FindPath does; it gives up and must also clear
    // the point already in the list.
    std::vector<RegionPoint> list{{1, 1}};
    finder.PathSearch(list, {-100, 100}, {200, 200}, shape);
    EXPECT_TRUE(list.empty()) << "a start outside the region gives no route";
}

TEST_F(PathFindingTest, MoreCrossingsThanTheListHoldsStopTheSearch)
{
    // 600 slim holes across the way: 1200 crossings.
    RegionShape shape;
    // The holes are 20 wide with gaps of 25, and the last one ends at 1000 + 599 * 45 + 20 =
    // 27975, still inside the outline. The line z = 2000 cuts both long sides of each.
    shape.AddPolygon(Rectangle(0, 0, 30000, 4000));
    for (int i = 0; i < 600; ++i)
        shape.AddPolygon(Rectangle(1000 + i * 45, 1000, 1000 + i * 45 + 20, 3000));
    std::vector<Vec2> route;
    EXPECT_FALSE(finder.FindPath(&shape, 0.5f, 2.0f, 29.5f, 2.0f, route));
    EXPECT_TRUE(route.empty());
    // The count is even here, yet the message is the one used for an odd count: the text alone
    // does not tell the two causes apart.
    EXPECT_TRUE(Logged(0, "Path not found: probably bad move region\n"));
}

TEST_F(PathFindingTest, WaysLongerThanTheListHoldStopTheSearch)
{
    // A round hole of 2400 vertices: either way round it holds more than 1000 points.
    RegionShape shape;
    shape.AddPolygon(Square(0, 20000));
    RegionPolygon circle;
    // The line z = 10100 passes just above the centre, which leaves about 1185 vertices on the
    // upper way and 1215 on the lower one, so choosing the shorter way does not help.
    for (int i = 0; i < 2400; ++i)
    {
        const double angle = 2.0 * M_PI * i / 2400.0;
        circle.push_back({static_cast<int32_t>(10000 + 5000 * std::cos(angle)),
                          static_cast<int32_t>(10000 + 5000 * std::sin(angle))});
    }
    shape.AddPolygon(circle);
    std::vector<Vec2> route;
    EXPECT_FALSE(finder.FindPath(&shape, 1.0f, 10.1f, 19.0f, 10.1f, route));
    EXPECT_TRUE(route.empty());
}
