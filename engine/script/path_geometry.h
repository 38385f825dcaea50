#pragma once

// Integer geometry of the path search on the ground plane, in region units: unit steps of eight directions,
// the digital line, points on segments and the crossing of an edge with a segment.

#include "engine/script/region_shape.h"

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

// Whether p lies on the segment from s along d (d = end - s).
bool OnSegment(const RegionPoint& p, const RegionPoint& s, double dx, double dz);
bool OnSegment(const RegionPoint& p, const RegionPoint& s, const RegionPoint& end);

// Where the edge e0 to e1 meets the segment a to b, as the edge's parameter in [0, 1]; -1 when they do not
// meet or run parallel, -2 when they lie on one line.
double IntersectEdgeWithSegment(const RegionPoint& e0, const RegionPoint& e1, const RegionPoint& a,
                                const RegionPoint& b);
