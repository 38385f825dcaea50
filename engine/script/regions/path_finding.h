#pragma once

// The route of a character between two ground points of a move region: the straight segment, the places
// where it crosses the region's edges, and round each obstacle it crosses the shorter way along its
// vertices; then the route is straightened and its corners nudged into the walkable area. All geometry works
// on integers in region units (region_shape.h), at a coarser scale for wide regions.
//
// The route list and the two ways round an obstacle hold at most kPathListCapacity points and the crossing
// list at most kPathListCapacity records; a search that would need more stops with its failure result (an
// empty route) instead of dropping points.

#include "engine/host/base/printf_check.h"
#include "engine/host/base/vec2.h"
#include "engine/script/regions/region_shape.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr size_t kPathListCapacity = 1000;

// Where the search's messages go, with their script-log level (the script commands hand the script log in).
using PathLog = std::function<void(int level, const std::string& text)>;

class PathFinder
{
  public:
    explicit PathFinder(PathLog log);

    // The route in world units from (sx, sz) to (dx, dz): the source itself only when it had to be moved
    // into the region, then every route point after the start, the destination last. False (and an empty
    // route) for a null or empty shape, a destination that cannot be moved into the region, or no route.
    bool FindPath(const RegionShape* shape, float sx, float sz, float dx, float dz, std::vector<Vec2>& route);

    // The search on region units: fills list with the route from s to d (first the start) or leaves it
    // empty. The shape is not changed.
    void PathSearch(std::vector<RegionPoint>& list, RegionPoint s, RegionPoint d, const RegionShape& shape);

  private:
    struct Crossing
    {
        RegionPoint point;
        int64_t cost; // squared distance to the destination
        int polygon;
        int edge; // index of the crossed edge's start vertex
        uint32_t repeats;
    };

    enum class CrossingMode
    {
        FirstCrossing, // answers whether the segment is crossed
        Collect,       // fills the crossing list
    };

    // FirstCrossing: whether a to b is crossed. Collect: inserts every crossing into collected; false when
    // the list would grow past its capacity.
    bool FindCrossings(const RegionPoint& a, const RegionPoint& b, CrossingMode mode,
                       std::vector<Crossing>* collected) const;
    // The end classification of the first-crossing mode for one edge: 0 no end on the edge, 1 no crossing,
    // 2 a crossing; skipNext is set when the next edge must skip it.
    int ClassifyEnds(const RegionPoint& a, const RegionPoint& b, const RegionPoint& e0, const RegionPoint& e1,
                     const RegionPoint& e2, bool& skipNext) const;
    bool TouchOnly(const RegionPoint& c, const RegionPoint& a, const RegionPoint& b, const RegionPoint& e0,
                   const RegionPoint& e1) const;
    static bool InsertCrossing(std::vector<Crossing>& list, const Crossing& crossing);
    bool ResolveOddCrossings(const RegionPoint& s, const RegionPoint& d);

    bool EdgeWalkInside(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target) const;
    bool Inside(const RegionPoint& p) const;
    bool Append(std::vector<RegionPoint>& list, const RegionPoint& point);
    void WalkRound(std::vector<RegionPoint>& route, const Crossing& near, const Crossing& far);
    void Straighten(std::vector<RegionPoint>& route) const;
    bool Removable(const RegionPoint& p, const RegionPoint& q, const RegionPoint& r) const;
    void ShiftCorners(std::vector<RegionPoint>& route) const;

    bool Snap(RegionPoint& p, const RegionShape& shape) const;
    static bool RingSearch(RegionPoint& p, int radius, const RegionShape& shape);

    void Log(int level, const char* format, ...) const VELMOTH_PRINTF_FORMAT(3, 4);

    PathLog log_;
    std::vector<Crossing> crossings_;
    // The shape of the running search, at its scale.
    const RegionShape* shape_ = nullptr;
    // Set when a list would have grown past its capacity; the search then fails.
    bool overflow_ = false;
};
