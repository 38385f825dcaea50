/*
 * Pins down which points count as inside a region and how coordinates are converted, rules the
 * path search rests on. Shapes are built polygon by polygon, the outline first and holes after it,
 * and asked through PointInRegion, or PointInPolygon for a single polygon. The later tests fix the
 * rounding from world units to whole region units and the cutting off in rescaled copies.
 */
#include "engine/script/regions/region_shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

RegionPolygon Square(int32_t min, int32_t max)
{
    return {{min, min}, {max, min}, {max, max}, {min, max}};
}

struct PointCase
{
    RegionPoint point;
    bool inside;
};

} // namespace

TEST(RegionShape, SquareOutlineTakesTwoOfItsEdges)
{
    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    // The edges at the lower x and z belong to the square and those at 4000 do not, so two squares
    // side by side would not both claim a point on their common edge.
    const PointCase cases[] = {
        {{2000, 2000}, true},  {{5000, 2000}, false}, {{2000, 0}, true},   {{0, 2000}, true},
        {{2000, 4000}, false}, {{4000, 2000}, false}, {{-1, 2000}, false}, {{2000, -1}, false},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(PointInRegion(&shape, c.point.x, c.point.z), c.inside) << c.point.x << ", " << c.point.z;
    EXPECT_EQ(shape.MinX(), 0);
    EXPECT_EQ(shape.MaxZ(), 4000);
}

TEST(RegionShape, HolesExcludeTheirInside)
{
    RegionShape shape;
    shape.AddPolygon(Square(0, 4000));
    shape.AddPolygon(Square(1000, 3000));
    EXPECT_FALSE(PointInRegion(&shape, 2000, 2000));
    EXPECT_TRUE(PointInRegion(&shape, 500, 2000));
    EXPECT_TRUE(PointInRegion(&shape, 3500, 3500));
    // The bounding box is the outline's.
    EXPECT_EQ(shape.MinX(), 0);
    EXPECT_EQ(shape.MaxX(), 4000);
}

TEST(RegionShape, WindingOrderAndConcaveOutlines)
{
    // Clockwise, and an L shape whose notch is outside.
    const RegionPolygon clockwise = {{0, 0}, {0, 4000}, {4000, 4000}, {4000, 0}};
    EXPECT_TRUE(PointInPolygon(2000, 2000, clockwise));
    // The point (3000, 3000) lies within the bounding box but in the notch, so a box test alone
    // would get it wrong.
    const RegionPolygon ell = {{0, 0}, {4000, 0}, {4000, 2000}, {2000, 2000}, {2000, 4000}, {0, 4000}};
    EXPECT_TRUE(PointInPolygon(1000, 3000, ell));
    EXPECT_TRUE(PointInPolygon(3000, 1000, ell));
    EXPECT_FALSE(PointInPolygon(3000, 3000, ell));
}

TEST(RegionShape, EmptyAndDegenerateShapesContainNothing)
{
    EXPECT_FALSE(PointInRegion(nullptr, 0, 0));
    RegionShape empty;
    EXPECT_FALSE(empty.HasPoints());
    EXPECT_FALSE(PointInRegion(&empty, 0, 0));
    // The point lies right on the line between the two vertices, yet two vertices enclose nothing.
    EXPECT_FALSE(PointInPolygon(0, 0, RegionPolygon{{-10, -10}, {10, 10}}));
}

TEST(RegionShape, WorldUnitsRoundHalfAwayFromZero)
{
    EXPECT_EQ(ToRegionUnits(1.0f), 1000);
    EXPECT_EQ(ToRegionUnits(0.0015f), 2);
    EXPECT_EQ(ToRegionUnits(-0.0015f), -2);
    EXPECT_EQ(ToRegionUnits(-2.5f), -2500);
    // Values too large are held at a thousand million either way, which fits an int32_t, and NaN
    // gives 0: converting such floats directly is undefined in C++.
    EXPECT_EQ(ToRegionUnits(1e30f), 1000000000);
    EXPECT_EQ(ToRegionUnits(-1e30f), -1000000000);
    EXPECT_EQ(ToRegionUnits(NAN), 0);
}

TEST(RegionShape, RescaledCopyTruncatesAndKeepsTheBox)
{
    RegionShape shape;
    shape.AddPolygon({{1234, -1234}, {5678, 0}, {0, 999}});
    // Each coordinate is multiplied by 10 / 1000 and cut toward zero: -1234 gives -12, where a
    // floor would give -13. The box keeps the unscaled numbers, so it must not be compared with
    // the copy's points.
    const RegionShape coarse = shape.Rescaled(1000, 10);
    EXPECT_EQ(coarse.Polygon(0)[0], (RegionPoint{12, -12}));
    EXPECT_EQ(coarse.Polygon(0)[1], (RegionPoint{56, 0}));
    EXPECT_EQ(coarse.Polygon(0)[2], (RegionPoint{0, 9}));
    EXPECT_EQ(coarse.MaxX(), 5678);
    EXPECT_EQ(shape.Polygon(0)[0], (RegionPoint{1234, -1234}));
}
