/*
 * Finds a walkable polyline between two ground points of an outline with holes. FindPath converts
 * to integer region units, uses Snap to bring ends that lie outside onto walkable ground, and
 * calls PathSearch, which collects where the straight line meets edges, walks round between those
 * crossings pair by pair, straightens the result and nudges corners inward. The search helpers
 * share shape_, crossings_ and overflow_, which PathSearch prepares, so they need a running
 * search, and one PathFinder can run one search at a time. Snap and RingSearch run before it and
 * take the shape as a parameter.
 */
#include "engine/script/regions/path_finding.h"

#include "engine/script/regions/path_geometry.h"
#include "engine/script/regions/segment_departure.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{

// The search scale of a shape: the outline's larger extent up to 30 world units keeps 1/1000, up to 300
// gives 1/100, above 1/10.
int SearchScale(const RegionShape& shape)
{
    const int64_t extent = std::max(static_cast<int64_t>(shape.MaxX()) - shape.MinX(),
                                    static_cast<int64_t>(shape.MaxZ()) - shape.MinZ());
    if (extent <= 30000)
        return 1000;
    return extent <= 300000 ? 100 : 10;
}

// Multiplies in 64 bits before dividing, which truncates toward zero, so a coarser scale loses the
// remainder: 12345 from 1000 to 100 gives 1234, and back gives 12340.
RegionPoint Rescale(const RegionPoint& p, int from, int to)
{
    return RegionPoint{static_cast<int32_t>(static_cast<int64_t>(p.x) * to / from),
                       static_cast<int32_t>(static_cast<int64_t>(p.z) * to / from)};
}

double RouteLength(const std::vector<RegionPoint>& route)
{
    double length = 0.0;
    for (size_t i = 1; i < route.size(); ++i)
        length += std::sqrt(static_cast<double>(SquaredDistance(route[i - 1], route[i])));
    return length;
}

} // namespace

PathFinder::PathFinder(PathLog log) : log_(std::move(log))
{
    crossings_.reserve(kPathListCapacity);
}

void PathFinder::Log(int level, const char* format, ...) const
{
    if (!log_)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    log_(level, text);
}

bool PathFinder::Inside(const RegionPoint& p) const
{
    return PointInRegion(shape_, p.x, p.z);
}

// Refuses a point once the list is full and records that in overflow_, so a caller can add a whole
// run of points and test the flag once afterwards, as WalkRound does.
bool PathFinder::Append(std::vector<RegionPoint>& list, const RegionPoint& point)
{
    if (list.size() >= kPathListCapacity)
    {
        overflow_ = true;
        return false;
    }
    list.push_back(point);
    return true;
}

// Tells whether a line from a toward target turns into the region where it parts from the segment
// a to b. One point decides, the first that no longer counts as on the segment; those before it
// run along the edge, where Inside depends on which side of the region the edge bounds.
bool PathFinder::EdgeWalkInside(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target) const
{
    // The step at which the walk toward the target leaves the segment a to b decides; found without
    // walking, since on a wide region the walk may be hundreds of thousands of steps long.
    const int64_t step = FirstStepOffSegment(a, b, target);
    if (step == 0)
        return true;
    return Inside(DigitalLinePoint(a, static_cast<int64_t>(target.x) - a.x,
                                   static_cast<int64_t>(target.z) - a.z, step));
}

// Handles a segment that starts or ends on the edge, where a plain intersection would report the
// end itself as a crossing. End a is tried first, and the first end found on the edge decides for
// both.
int PathFinder::ClassifyEnds(const RegionPoint& a, const RegionPoint& b, const RegionPoint& e0,
                             const RegionPoint& e1, const RegionPoint& e2, bool& skipNext) const
{
    const RegionPoint* ends[2][2] = {{&a, &b}, {&b, &a}};
    for (const auto& pair : ends)
    {
        const RegionPoint& end = *pair[0];
        const RegionPoint& other = *pair[1];
        if (!OnSegment(end, e0, e1))
            continue;
        if (WithinOne(end, e1))
        {
            // The end stands on the edge's last vertex: the way it leaves decides, with the next edge.
            if (!EdgeWalkInside(end, e0, other))
            {
                // The next edge begins at this same vertex, so without the flag it would judge the
                // same end a second time.
                skipNext = true;
                return 1;
            }
            if (EdgeWalkInside(end, e2, other))
                return 1;
            skipNext = true;
            return 2;
        }
        return EdgeWalkInside(end, e1, other) ? 1 : 2;
    }
    return 0;
}

// Takes three digital steps on from c in the direction a to b. The meeting stands as a crossing
// only if all three are inside the region, off the edge and short of b.
bool PathFinder::TouchOnly(const RegionPoint& c, const RegionPoint& a, const RegionPoint& b,
                           const RegionPoint& e0, const RegionPoint& e1) const
{
    DigitalLine line(c, static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.z) - a.z);
    for (int i = 0; i < 3; ++i)
    {
        const RegionPoint step = line.Next();
        if (step == b || OnSegment(step, e0, e1) || !Inside(step))
            return true;
    }
    return false;
}

// Runs over the edges of the outline and the holes, closing edge included. Collect uses neither
// the end classification nor the touch test, so it also records meetings at vertices and at the
// segment's own ends; ResolveOddCrossings deals with those afterwards.
bool PathFinder::FindCrossings(const RegionPoint& a, const RegionPoint& b, CrossingMode mode,
                               std::vector<Crossing>* collected) const
{
    const RegionShape& shape = *shape_;
    for (int polygonIndex = 0; polygonIndex < shape.PolygonCount(); ++polygonIndex)
    {
        const RegionPolygonView polygon = shape.Polygon(polygonIndex);
        const size_t n = polygon.size();
        bool skipClassification = false;
        for (size_t k = 0; k < n; ++k)
        {
            const RegionPoint& e0 = polygon[k];
            const RegionPoint& e1 = polygon[(k + 1) % n];
            if (mode == CrossingMode::FirstCrossing)
            {
                const bool skip = skipClassification;
                // The flag holds for one edge only, and that edge still goes through the
                // intersection test below.
                skipClassification = false;
                if (!skip)
                {
                    const int answer = ClassifyEnds(a, b, e0, e1, polygon[(k + 2) % n], skipClassification);
                    if (answer == 2)
                        return true;
                    if (answer == 1)
                        continue;
                }
            }
            const double t = IntersectEdgeWithSegment(e0, e1, a, b);
            // Both -1 and -2 end here, so an edge parallel to the segment adds no crossing, even
            // when the two overlap.
            if (t < 0.0)
                continue;
            // Rounding to whole units lets two edges that meet at a vertex report the same point,
            // which InsertCrossing needs to count repeats.
            const RegionPoint c{RoundToRegion(e0.x + t * (static_cast<double>(e1.x) - e0.x)),
                                RoundToRegion(e0.z + t * (static_cast<double>(e1.z) - e0.z))};
            if (mode == CrossingMode::FirstCrossing)
            {
                // Near a vertex the segment may only touch the polygon.
                if (SquaredDistance(c, e0) < 4 && TouchOnly(c, a, b, e0, e1))
                    continue;
                if (SquaredDistance(c, e1) < 4 && TouchOnly(c, a, b, e0, e1))
                    continue;
                return true;
            }
            if (!InsertCrossing(*collected,
                                Crossing{c, SquaredDistance(c, b), polygonIndex, static_cast<int>(k), 1}))
                return false;
        }
    }
    return mode == CrossingMode::Collect;
}

bool PathFinder::InsertCrossing(std::vector<Crossing>& list, const Crossing& crossing)
{
    // Sorted by cost; the same point at the same cost only counts again.
    const auto after =
        std::upper_bound(list.begin(), list.end(), crossing.cost,
                         [](int64_t cost, const Crossing& other) { return cost < other.cost; });
    // The upper bound lies behind the last record of equal cost, so equal ones are found walking
    // back. Different points can be equally far from the destination, hence the point comparison.
    for (auto same = after; same != list.begin() && (same - 1)->cost == crossing.cost; --same)
    {
        if ((same - 1)->point == crossing.point)
        {
            ++(same - 1)->repeats;
            return true;
        }
    }
    if (list.size() >= kPathListCapacity)
        return false;
    list.insert(after, crossing);
    return true;
}

// PathSearch uses crossings in pairs, so an odd count cannot be walked. Exactly one record with
// two repeats is dropped, so repeats of 1, 2 and 1 leave two records; a lone crossing at s or d is
// cleared. Any other odd list is logged and fails the search.
bool PathFinder::ResolveOddCrossings(const RegionPoint& s, const RegionPoint& d)
{
    if (crossings_.size() % 2 == 0)
        return true;
    // A vertex met by two edges counts twice; removing it mends the count.
    int twice = 0;
    size_t twiceIndex = 0;
    for (size_t i = 0; i < crossings_.size(); ++i)
    {
        if (crossings_[i].repeats == 2)
        {
            ++twice;
            twiceIndex = i;
        }
    }
    if (twice == 1)
    {
        crossings_.erase(crossings_.begin() + static_cast<std::ptrdiff_t>(twiceIndex));
        return true;
    }
    if (crossings_.size() == 1 && (crossings_[0].point == s || crossings_[0].point == d))
    {
        crossings_.clear();
        return true;
    }
    Log(0, "Moving from %d,%d to %d,%d\n", s.x, s.z, d.x, d.z);
    Log(0, "NumCrossings:%d\n", static_cast<int>(crossings_.size()));
    for (const Crossing& crossing : crossings_)
        Log(0, "crossing: %d, %d (%d)\n", crossing.point.x, crossing.point.z,
            static_cast<int>(crossing.repeats));
    return false;
}

// Builds both ways along near's polygon and appends the shorter, or the right one on a tie. With
// four vertices, near on edge 0 and far on edge 2, left visits vertices 1 and 2, right visits 0
// and 3. Lengths are compared after straightening, so needless corners do not sway the choice.
void PathFinder::WalkRound(std::vector<RegionPoint>& route, const Crossing& near, const Crossing& far)
{
    const RegionPolygonView polygon = shape_->Polygon(near.polygon);
    const size_t n = polygon.size();
    const bool samePolygon = near.polygon == far.polygon;
    const size_t end = static_cast<size_t>(far.edge);

    std::vector<RegionPoint> left;
    Append(left, near.point);
    size_t k = (static_cast<size_t>(near.edge) + 1) % n;
    for (size_t count = 0; count < n + 1; ++count)
    {
        Append(left, polygon[k]);
        // An edge is named by its start vertex. Going forward that vertex is passed before
        // reaching far, so it is added first; going backward far comes before it, so the loop
        // below stops without adding it.
        if (samePolygon && k == end)
            break;
        k = (k + 1) % n;
    }
    Append(left, far.point);

    std::vector<RegionPoint> right;
    Append(right, near.point);
    k = static_cast<size_t>(near.edge);
    for (size_t count = 0; count < n + 1; ++count)
    {
        if (samePolygon && k == end)
            break;
        Append(right, polygon[k]);
        k = (k + n - 1) % n;
    }
    Append(right, far.point);
    if (overflow_)
        return;

    Straighten(left);
    Straighten(right);
    const std::vector<RegionPoint>& shorter = RouteLength(left) < RouteLength(right) ? left : right;
    for (const RegionPoint& point : shorter)
    {
        if (!Append(route, point))
            return;
    }
}

// Decides whether the route may go straight from p to r. Points less than 2 units apart merge, and
// a leg that doubles back on the other is cut. Otherwise the direct line must part from both old
// legs into the region and cross no edge.
bool PathFinder::Removable(const RegionPoint& p, const RegionPoint& q, const RegionPoint& r) const
{
    if (SquaredDistance(p, q) < 4 || SquaredDistance(r, q) < 4 || SquaredDistance(p, r) < 4)
        return true;
    if (OnSegment(r, p, q) || OnSegment(p, q, r))
        return true;
    return EdgeWalkInside(p, q, r) && EdgeWalkInside(r, q, p) &&
           !FindCrossings(p, r, CrossingMode::FirstCrossing, nullptr);
}

// Slides a window of three neighbouring points along the route and erases the middle one when
// Removable allows, so the first and last points always stay. After a removal p is kept and tried
// with the next two. Passes repeat until one removes nothing, since a shortcut can make an earlier
// corner removable.
void PathFinder::Straighten(std::vector<RegionPoint>& route) const
{
    bool removed = true;
    while (removed && route.size() >= 3)
    {
        removed = false;
        size_t p = 0;
        size_t q = 1;
        for (size_t r = 2; r < route.size();)
        {
            if (Removable(route[p], route[q], route[r]))
            {
                route.erase(route.begin() + static_cast<std::ptrdiff_t>(q));
                removed = true;
                r = q + 1;
            }
            else
            {
                p = q;
                q = r;
                ++r;
            }
        }
    }
}

// Corners taken from polygon vertices lie on the boundary, where Inside may answer no; such points
// move by one unit. If all eight neighbours agree there is no direction to choose, and the point
// stays.
void PathFinder::ShiftCorners(std::vector<RegionPoint>& route) const
{
    for (RegionPoint& point : route)
    {
        if (Inside(point))
            continue;
        bool inside[8];
        for (int code = 0; code < 8; ++code)
            inside[code] = Inside(StepInDirection(point, code));
        // From the first neighbour whose side differs from neighbour 0's to the next change back: the
        // middle of that arc points into the region.
        int k1 = 0;
        for (int code = 1; code < 8 && k1 == 0; ++code)
        {
            if (inside[code] != inside[0])
                k1 = code;
        }
        if (k1 == 0)
        {
            Log(0, "Cannot shift corner into region.\n");
            continue;
        }
        int k2 = 8;
        for (int code = k1 + 1; code < 8 && k2 == 8; ++code)
        {
            if (inside[code] == inside[0])
                k2 = code;
        }
        // The codes k1 to k2 - 1 differ from neighbour 0. With 2 to 4 inside, k1 = 2 and k2 = 5
        // give (2 + 5 - 1) / 2 = 3. With 2 to 4 outside, the inside arc wraps from 5 to 9 and its
        // middle is (2 + 5 + 7) / 2 = 7.
        int code = inside[0] ? (k1 + k2 + 7) / 2 : (k1 + k2 - 1) / 2;
        if (code >= 8)
            code -= 8;
        point = StepInDirection(point, code);
    }
}

// Searches on a rescaled copy and converts the points back, so on wide regions they come back
// truncated to the coarser grid. The list ends up empty if an end is outside, an odd crossing
// count cannot be mended or a list is full.
void PathFinder::PathSearch(std::vector<RegionPoint>& list, RegionPoint s, RegionPoint d,
                            const RegionShape& shape)
{
    list.clear();
    overflow_ = false;
    const int scale = SearchScale(shape);
    const RegionShape scaled = shape.Rescaled(RegionScale, scale);
    shape_ = &scaled;
    s = Rescale(s, RegionScale, scale);
    d = Rescale(d, RegionScale, scale);

    // Tested at the search scale even though FindPath has checked both ends, because truncation
    // can carry a point across the boundary.
    if (Inside(s) && Inside(d))
    {
        Append(list, s);
        crossings_.clear();
        if (!FindCrossings(s, d, CrossingMode::Collect, &crossings_))
            overflow_ = true;
        if (!overflow_ && ResolveOddCrossings(s, d))
        {
            // In pairs from the crossing nearest the start.
            for (size_t i = crossings_.size(); i >= 2 && !overflow_; i -= 2)
                WalkRound(list, crossings_[i - 1], crossings_[i - 2]);
            if (list.back() != d)
                Append(list, d);
            if (!overflow_)
            {
                Straighten(list);
                ShiftCorners(list);
            }
        }
        else
        {
            list.clear();
        }
    }
    if (overflow_)
        list.clear();
    for (RegionPoint& point : list)
        point = Rescale(point, scale, RegionScale);
    crossings_.clear();
    shape_ = nullptr;
}

// Tries p, then growing square rings around it, and moves p to the first point inside. The order
// within a ring is fixed, so the hit lies on the nearest ring but need not be the nearest point.
// On failure p is unchanged.
bool PathFinder::RingSearch(RegionPoint& p, int radius, const RegionShape& shape)
{
    if (PointInRegion(&shape, p.x, p.z))
        return true;
    auto tryPoint = [&](int dx, int dz)
    {
        const RegionPoint q{p.x + dx, p.z + dz};
        if (!PointInRegion(&shape, q.x, q.z))
            return false;
        p = q;
        return true;
    };
    for (int k = 1; k <= radius; ++k)
    {
        for (int x = -k; x <= k; ++x)
        {
            if (tryPoint(x, k))
                return true;
        }
        for (int x = -k; x <= k; ++x)
        {
            if (tryPoint(x, -k))
                return true;
        }
        for (int z = -k + 1; z <= k - 1; ++z)
        {
            if (tryPoint(k, z))
                return true;
        }
        for (int z = -k + 1; z <= k - 1; ++z)
        {
            if (tryPoint(-k, z))
                return true;
        }
    }
    return false;
}

// Moves an outside point to the closest edge of the outline or a hole, then on to a point that
// counts as inside, which the boundary point itself may not. A false result can leave p on the
// boundary instead of where it was given.
bool PathFinder::Snap(RegionPoint& p, const RegionShape& shape) const
{
    const RegionPoint given = p;
    double bestDistance = INFINITY;
    double bestX = 0.0;
    double bestZ = 0.0;
    bool vertexCase = false;
    for (int i = 0; i < shape.PolygonCount(); ++i)
    {
        const RegionPolygonView polygon = shape.Polygon(i);
        for (size_t k = 0; k < polygon.size(); ++k)
        {
            const RegionPoint& e0 = polygon[k];
            const RegionPoint& e1 = polygon[(k + 1) % polygon.size()];
            const double ex = static_cast<double>(e1.x) - e0.x;
            const double ez = static_cast<double>(e1.z) - e0.z;
            const double length = ex * ex + ez * ez;
            if (length == 0.0)
                continue;
            double t =
                ((static_cast<double>(p.x) - e0.x) * ex + (static_cast<double>(p.z) - e0.z) * ez) / length;
            // Keeps the nearest point on the edge and pulls its outer 5 % onto the vertex: on an
            // edge from x = 0 to 100, a point at x = 97 gives t = 0.97, which becomes 1, so it
            // snaps to x = 100.
            if (t > 0.95)
                t = 1.0;
            else if (t < 0.05)
                t = 0.0;
            const double x = e0.x + t * ex;
            const double z = e0.z + t * ez;
            const double distance = (x - p.x) * (x - p.x) + (z - p.z) * (z - p.z);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                bestX = x;
                bestZ = z;
                vertexCase = t == 0.0 || t == 1.0;
            }
        }
    }
    if (bestDistance == INFINITY)
        return false;
    p = RegionPoint{RoundToRegion(bestX), RoundToRegion(bestZ)};

    // If rounding lands on the given point there is no direction to continue in, and past a vertex
    // that direction may miss the region, so both cases look all round.
    if (vertexCase || p == given)
    {
        if (RingSearch(p, 5, shape))
            return true;
        Log(0, "Cannot find near point for [%d,%d] type %d.\n", given.x, given.z, vertexCase ? 3 : 1);
        return false;
    }
    if (PointInRegion(&shape, p.x, p.z))
        return true;
    // Further on in the direction from the given point to the boundary.
    DigitalLine line(p, static_cast<int64_t>(p.x) - given.x, static_cast<int64_t>(p.z) - given.z);
    for (int i = 0; i < 199; ++i)
    {
        const RegionPoint step = line.Next();
        if (PointInRegion(&shape, step.x, step.z))
        {
            p = step;
            return true;
        }
    }
    Log(0, "Cannot find near point for [%d,%d] type 2.\n", given.x, given.z);
    return false;
}

bool PathFinder::FindPath(const RegionShape* shape, float sx, float sz, float dx, float dz,
                          std::vector<Vec2>& route)
{
    route.clear();
    if (!shape || !shape->HasPoints() || shape->Polygon(0).empty())
        return false;
    RegionPoint s{ToRegionUnits(sx), ToRegionUnits(sz)};
    RegionPoint d{ToRegionUnits(dx), ToRegionUnits(dz)};

    const bool sourceMoved = !PointInRegion(shape, s.x, s.z);
    if (sourceMoved)
    {
        Log(5, "FindPath: Source (%f, %f) out of move region.\n", sx, sz);
        if (!Snap(s, *shape))
        {
            // Fallback for the start only: the outline's first vertex, moved inward if possible.
            // The result is not tested here, since PathSearch checks the start again.
            s = shape->Polygon(0)[0];
            Snap(s, *shape);
        }
    }
    if (!PointInRegion(shape, d.x, d.z))
    {
        Log(5, "FindPath: Destination (%f, %f) out of move region.\n", dx, dz);
        if (!Snap(d, *shape))
            return false;
    }

    std::vector<RegionPoint> list;
    list.reserve(kPathListCapacity);
    PathSearch(list, s, d, *shape);
    if (list.empty())
    {
        Log(0, "Path not found: probably bad move region\n");
        return false;
    }
    if (sourceMoved)
        route.emplace_back(s.x * 0.001f, s.z * 0.001f);
    // If start and destination fall on one point at the search scale, the list holds just that
    // point; nothing is added here and the call still succeeds.
    for (size_t i = 1; i < list.size(); ++i)
        route.emplace_back(list[i].x * 0.001f, list[i].z * 0.001f);
    return true;
}
