/*
 * Turns world coordinates into bounded integer points, gathers them into polygons and tests points
 * against these. The order of the AddPolygon calls carries meaning: PointInRegion takes index 0 as
 * the outline and everything after it as holes.
 */
#include "engine/script/region_shape.h"

#include <algorithm>
#include <cmath>

int32_t RoundToRegion(double value)
{
    // Without this test NaN would leave the clamp below as +kRegionLimit, since comparisons with
    // NaN are false.
    if (std::isnan(value))
        return 0;
    const double rounded = value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
    // The clamp has to come before the cast: converting a double outside the int32_t range is
    // undefined.
    return static_cast<int32_t>(std::max(-kRegionLimit, std::min(kRegionLimit, rounded)));
}

int32_t ToRegionUnits(float worldUnits)
{
    return RoundToRegion(static_cast<double>(worldUnits) * RegionScale);
}

void RegionShape::AddPolygon(RegionPolygon polygon)
{
    // An empty first polygon leaves the box at 0 for good, because later calls no longer find
    // polygons_ empty.
    if (polygons_.empty() && !polygon.empty())
    {
        minX_ = maxX_ = polygon[0].x;
        minZ_ = maxZ_ = polygon[0].z;
        for (const RegionPoint& point : polygon)
        {
            minX_ = std::min(minX_, point.x);
            maxX_ = std::max(maxX_, point.x);
            minZ_ = std::min(minZ_, point.z);
            maxZ_ = std::max(maxZ_, point.z);
        }
    }
    polygons_.push_back(std::move(polygon));
}

bool RegionShape::HasPoints() const
{
    for (const RegionPolygon& polygon : polygons_)
    {
        if (!polygon.empty())
            return true;
    }
    return false;
}

RegionShape RegionShape::Rescaled(int from, int to) const
{
    RegionShape copy = *this;
    for (RegionPolygon& polygon : copy.polygons_)
    {
        for (RegionPoint& point : polygon)
        {
            // The product needs 64 bits: 3,000,000 * 1000 is already past int32_t. from must not
            // be 0.
            point.x = static_cast<int32_t>(static_cast<int64_t>(point.x) * to / from);
            point.z = static_cast<int32_t>(static_cast<int64_t>(point.z) * to / from);
        }
    }
    return copy;
}

bool PointInPolygon(int32_t px, int32_t pz, const RegionPolygon& polygon)
{
    const size_t count = polygon.size();
    if (count < 3)
        return false;
    int winding = 0;
    for (size_t k = 0; k < count; ++k)
    {
        const RegionPoint& from = polygon[k];
        const RegionPoint& to = polygon[(k + 1) % count];
        // Which side of the edge the point lies on; products of region coordinates need more than 32 bits.
        const double side = (static_cast<double>(to.x) - from.x) * (static_cast<double>(pz) - from.z) -
                            (static_cast<double>(px) - from.x) * (static_cast<double>(to.z) - from.z);
        // An edge covers its lower z but not its upper one, so a corner shared by two rising edges
        // counts once. For (1000, 1000) in the square (0,0) (4000,0) (4000,4000) (0,4000), only
        // the edge at x = 4000 counts, giving winding 1.
        if (from.z <= pz)
        {
            if (to.z > pz && side > 0.0)
                ++winding;
        }
        else if (to.z <= pz && side < 0.0)
        {
            --winding;
        }
    }
    // Testing for nonzero accepts outlines listed in either direction.
    return winding != 0;
}

bool PointInRegion(const RegionShape* shape, int32_t x, int32_t z)
{
    if (!shape || shape->PolygonCount() == 0 || !PointInPolygon(x, z, shape->Polygon(0)))
        return false;
    for (int i = 1; i < shape->PolygonCount(); ++i)
    {
        if (PointInPolygon(x, z, shape->Polygon(i)))
            return false;
    }
    return true;
}
