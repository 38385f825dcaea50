#pragma once

// Integer geometry of the path search on the ground plane, in region units: unit steps of eight directions,
// the digital line, points on segments and the crossing of an edge with a segment.

#include "engine/script/regions/floor_sums.h"
#include "engine/script/regions/region_shape.h"

#include <cstdint>

// Direction codes 0 to 7: (0,-1) (1,-1) (1,0) (1,1) (0,1) (-1,1) (-1,0) (-1,-1) as (dx, dz).
RegionPoint StepInDirection(const RegionPoint& point, int code);

// Walks the digital line from a point toward a difference (dx, dz): each Next() gives the next step point.
// After max(|dx|, |dz|) steps the walk stands on the point plus the difference.
class DigitalLine
{
  public:
    DigitalLine(const RegionPoint& start, int64_t dx, int64_t dz);
    RegionPoint Next();

  private:
    RegionPoint at_;
    int diagonal_;
    int axis_;
    int64_t minor_;
    int64_t major_;
    int64_t error_;
};

int64_t SquaredDistance(const RegionPoint& a, const RegionPoint& b);
// |a - b| <= 1 in both coordinates.
bool WithinOne(const RegionPoint& a, const RegionPoint& b);

// Whether p lies on the segment from s to end: within one unit of either end, or within the segment's
// extent and either within 2 % of its parameter (|tx - tz| < 0.02 with t = offset / extent per axis) or on
// its rounded line (p.z is the segment's z at p.x rounded half away from zero; at p.x = s.x or end.x the
// other way round). Exact integer arithmetic, so a walk along the segment can be decided in closed form.
bool OnSegment(const RegionPoint& p, const RegionPoint& s, const RegionPoint& end);

// For a segment of extent (dx, dz), both non-zero, and an offset o inside that extent: the range of the
// cross product o.x dz - o.z dx for which o counts as on the segment. byZ: the rounding check runs along z
// (o.x is 0 or dx); checked: the sign of the coordinate that the check rounds to (p.z, or p.x when byZ),
// which decides the half-way case.
struct CrossRange
{
    WideInt low;
    WideInt high;
};
CrossRange OnSegmentCrossRange(int64_t dx, int64_t dz, bool byZ, int checkedSign);

// Where the edge e0 to e1 meets the segment a to b, as the edge's parameter in [0, 1]; -1 when they do not
// meet or run parallel, -2 when they lie on one line.
double IntersectEdgeWithSegment(const RegionPoint& e0, const RegionPoint& e1, const RegionPoint& a,
                                const RegionPoint& b);
