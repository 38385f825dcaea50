#pragma once

// Checks of routes for the path-finding tests: a segment stays inside a region when every point along it
// lies in the region or within a tolerance of its boundary (route corners stand a unit off the vertices
// they go round).

#include "engine/script/regions/region_shape.h"

#include <cmath>
#include <vector>

inline double DistanceToBoundary(const RegionShape& shape, double x, double z)
{
    double best = INFINITY;
    for (int i = 0; i < shape.PolygonCount(); ++i)
    {
        const RegionPolygonView polygon = shape.Polygon(i);
        for (size_t k = 0; k < polygon.size(); ++k)
        {
            const RegionPoint& a = polygon[k];
            const RegionPoint& b = polygon[(k + 1) % polygon.size()];
            const double ex = static_cast<double>(b.x) - a.x;
            const double ez = static_cast<double>(b.z) - a.z;
            const double length = ex * ex + ez * ez;
            double t = length > 0.0 ? ((x - a.x) * ex + (z - a.z) * ez) / length : 0.0;
            t = std::fmax(0.0, std::fmin(1.0, t));
            best = std::fmin(best, std::hypot(a.x + t * ex - x, a.z + t * ez - z));
        }
    }
    return best;
}

// a and b in region units (1/1000).
inline bool SegmentStaysInside(const RegionShape& shape, double ax, double az, double bx, double bz,
                               double tolerance)
{
    const double length = std::hypot(bx - ax, bz - az);
    const int samples = static_cast<int>(std::fmin(4000.0, length / (tolerance / 2.0))) + 1;
    for (int i = 0; i <= samples; ++i)
    {
        const double t = static_cast<double>(i) / samples;
        const double x = ax + t * (bx - ax);
        const double z = az + t * (bz - az);
        if (PointInRegion(&shape, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(z))))
            continue;
        if (DistanceToBoundary(shape, x, z) > tolerance)
            return false;
    }
    return true;
}
