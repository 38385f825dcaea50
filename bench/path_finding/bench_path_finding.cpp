// The path search on a move region of 200 points (an outline of 120 and 20 square holes) against a plain
// peer: Dijkstra over the visibility graph of the polygon vertices, whose vertex-to-vertex part is built once
// before the timing and which links the two query points to it per query. Both answer the same queries in
// one run; the benchmark prints the time per query of each, their ratio, and how long the routes are. Then
// the same region and queries 1600 times as wide (32,000 world units across) against the region itself: the
// cost of a search must not grow with the region's coordinate range, so that ratio stays near 1.

#include "bench/bench_rounds.h"
#include "engine/script/regions/path_finding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <random>
#include <vector>

namespace
{

// Together with kHoles this fixes the region's size: 120 outline points plus 20 holes of 4 corners
// make the 200 points.
constexpr int kOutlinePoints = 120;
constexpr int kHoles = 20;
constexpr int kQueries = 400;
// The farthest outline point lies at most 9000 + 900 + 400 = 10,300 units out, so widened it
// reaches 16,480,000, well within int32_t. A much larger factor would overflow the multiplication
// in Widened.
constexpr int32_t kWiden = 1600;
constexpr int kRounds = 5;

// A position in the region's own integer units, thousandths of a world unit, held as doubles so
// that the cross products and lengths need no integer range.
struct Point
{
    double x;
    double z;
};

// The outline goes in before the holes, so polygon 0 is the outline and main can count the holes
// as PolygonCount() - 1. The fixed seed gives every run with the same standard library the same
// region.
RegionShape MakeRegion()
{
    // A wavy star about the origin, about 20 world units across, so the search keeps full precision.
    RegionShape shape;
    RegionPolygon outline;
    for (int i = 0; i < kOutlinePoints; ++i)
    {
        const double angle = 2.0 * M_PI * i / kOutlinePoints;
        // The two waves keep the radius between 7700 and 10,300, the bounds the placing of the
        // holes rests on.
        const double radius = 9000.0 + 900.0 * std::sin(7.0 * angle) + 400.0 * std::cos(13.0 * angle);
        outline.push_back(
            {static_cast<int32_t>(radius * std::cos(angle)), static_cast<int32_t>(radius * std::sin(angle))});
    }
    shape.AddPolygon(outline);
    // Turned squares on a grid inside it.
    std::mt19937 random(7);
    // A square looks the same after a quarter turn, so angles from 0 to half of pi cover every
    // orientation.
    std::uniform_real_distribution<double> turn(0.0, M_PI / 2.0);
    int placed = 0;
    for (int row = 0; row < 5 && placed < kHoles; ++row)
    {
        for (int column = 0; column < 5 && placed < kHoles; ++column)
        {
            // A corner cell's centre is about 8485 from the origin, and with the hole's 800 it
            // could reach 9285, past the outline's least radius of 7700. The farthest cells kept,
            // such as (6000, 3000), reach about 6708 + 800 = 7508 and stay inside. That leaves 21
            // cells for 20 holes, so the last one, row 4 column 3, stays empty.
            if ((row == 0 || row == 4) && (column == 0 || column == 4))
                continue;
            const double cx = -6000.0 + 3000.0 * column;
            const double cz = -6000.0 + 3000.0 * row;
            const double angle = turn(random);
            RegionPolygon hole;
            for (int k = 0; k < 4; ++k)
            {
                // The four corners stand a quarter turn apart on a circle of 800 about the centre.
                // Centres are 3000 apart, so neighbouring holes cannot touch whatever their
                // angles.
                const double a = angle + k * M_PI / 2.0;
                hole.push_back({static_cast<int32_t>(cx + 800.0 * std::cos(a)),
                                static_cast<int32_t>(cz + 800.0 * std::sin(a))});
            }
            shape.AddPolygon(hole);
            ++placed;
        }
    }
    return shape;
}

// Multiplies every coordinate by a whole number, so the shape stays exactly similar and only its
// range grows. The points are changed in a copy, which leaves the source region as it was, and the
// polygons keep their order.
RegionShape Widened(const RegionShape& shape, int32_t factor)
{
    RegionShape wide;
    for (int i = 0; i < shape.PolygonCount(); ++i)
    {
        const RegionPolygonView view = shape.Polygon(i);
        RegionPolygon polygon(view.begin(), view.end());
        for (RegionPoint& point : polygon)
            point = RegionPoint{point.x * factor, point.z * factor};
        wide.AddPolygon(polygon);
    }
    return wide;
}

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line from o
// to a the point b lies, and zero means on the line. With o (0,0) and a (2,0), b (1,3) gives 6 and
// b (1,-3) gives -6.
double Cross(const Point& o, const Point& a, const Point& b)
{
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// The peer's visibility: the segment crosses no edge properly and its middle lies in the region (or it is
// an edge itself).
class VisibilityGraph
{
  public:
    explicit VisibilityGraph(const RegionShape& shape) : shape_(shape)
    {
        for (int i = 0; i < shape.PolygonCount(); ++i)
        {
            const RegionPolygonView polygon = shape.Polygon(i);
            for (size_t k = 0; k < polygon.size(); ++k)
            {
                const RegionPoint& a = polygon[k];
                // The modulo joins the last vertex back to the first, which closes the polygon.
                const RegionPoint& b = polygon[(k + 1) % polygon.size()];
                vertices_.push_back({static_cast<double>(a.x), static_cast<double>(a.z)});
                edges_.push_back({{static_cast<double>(a.x), static_cast<double>(a.z)},
                                  {static_cast<double>(b.x), static_cast<double>(b.z)}});
            }
        }
        // The links are made only after the loop above has gathered every edge, since Visible
        // tests against all of edges_ and would let segments through edges not yet added. Each
        // pair is tested once: 200 vertices make 19,900 pairs, each checked against up to 200
        // edges, which is why this is done once and not per query.
        const size_t n = vertices_.size();
        links_.assign(n, {});
        for (size_t i = 0; i < n; ++i)
        {
            for (size_t j = i + 1; j < n; ++j)
            {
                if (Visible(vertices_[i], vertices_[j]))
                {
                    const double length =
                        std::hypot(vertices_[i].x - vertices_[j].x, vertices_[i].z - vertices_[j].z);
                    links_[i].push_back({j, length});
                    links_[j].push_back({i, length});
                }
            }
        }
    }

    // The length of the shortest route, or -1.
    double ShortestRoute(const Point& s, const Point& d) const
    {
        // A straight line is the shortest route there can be, so no search is needed. A query
        // whose two points coincide inside the region also ends here, with length 0.
        if (Visible(s, d))
            return std::hypot(s.x - d.x, s.z - d.z);
        const size_t n = vertices_.size();
        // The two query points take the indices just past the vertices and are never written into
        // links_, so the graph stays unchanged from query to query.
        const size_t source = n;
        const size_t target = n + 1;
        // -1 marks a vertex the query point cannot see; 0 is a real length, for a query point that
        // stands on a vertex.
        std::vector<double> fromSource(n, -1.0);
        std::vector<double> toTarget(n, -1.0);
        for (size_t i = 0; i < n; ++i)
        {
            if (Visible(s, vertices_[i]))
                fromSource[i] = std::hypot(s.x - vertices_[i].x, s.z - vertices_[i].z);
            if (Visible(vertices_[i], d))
                toTarget[i] = std::hypot(d.x - vertices_[i].x, d.z - vertices_[i].z);
        }
        std::vector<double> distance(n + 2, INFINITY);
        using Entry = std::pair<double, size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        distance[source] = 0.0;
        open.push({0.0, source});
        while (!open.empty())
        {
            const double at = open.top().first;
            const size_t node = open.top().second;
            open.pop();
            // An improved node is pushed again and its older entry stays in the queue. A node
            // pushed at 10 and then at 8 is expanded at 8, and the entry of 10 is dropped here.
            if (at > distance[node])
                continue;
            // The route is final when the target leaves the queue, not when it is first reached:
            // lengths are never negative, so nothing still queued can be shorter.
            if (node == target)
                return at;
            auto relax = [&](size_t next, double length)
            {
                if (at + length < distance[next])
                {
                    distance[next] = at + length;
                    open.push({distance[next], next});
                }
            };
            // The source has no entry in links_, so its links come from fromSource, and the
            // continue keeps the index n from reaching links_ below.
            if (node == source)
            {
                for (size_t i = 0; i < n; ++i)
                    if (fromSource[i] >= 0.0)
                        relax(i, fromSource[i]);
                continue;
            }
            for (const Link& link : links_[node])
                relax(link.to, link.length);
            if (toTarget[node] >= 0.0)
                relax(target, toTarget[node]);
        }
        return -1.0;
    }

    size_t LinkCount() const
    {
        size_t count = 0;
        for (const auto& links : links_)
            count += links.size();
        // Each link is stored with both of its ends, so the sum counts it twice.
        return count / 2;
    }

  private:
    struct Link
    {
        size_t to;
        double length;
    };
    struct Edge
    {
        Point a;
        Point b;
    };

    // The segment crosses an edge when each one's ends lie strictly on opposite sides of the
    // other. Strict signs let a segment touch an edge at a vertex, as every link between vertices
    // does. The diagonal of a square hole therefore crosses nothing and is left to the test of its
    // middle.
    bool Visible(const Point& a, const Point& b) const
    {
        for (const Edge& edge : edges_)
        {
            const double d1 = Cross(a, b, edge.a);
            const double d2 = Cross(a, b, edge.b);
            const double d3 = Cross(edge.a, edge.b, a);
            const double d4 = Cross(edge.a, edge.b, b);
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                return false;
            // An edge of the region, in either direction, is accepted before the test of the
            // middle: its middle lies on the border, where rounding to whole units could put it on
            // either side.
            const bool sameEdge =
                (a.x == edge.a.x && a.z == edge.a.z && b.x == edge.b.x && b.z == edge.b.z) ||
                (a.x == edge.b.x && a.z == edge.b.z && b.x == edge.a.x && b.z == edge.a.z);
            if (sameEdge)
                return true;
        }
        const Point middle{(a.x + b.x) / 2.0, (a.z + b.z) / 2.0};
        return PointInRegion(&shape_, static_cast<int32_t>(std::lround(middle.x)),
                             static_cast<int32_t>(std::lround(middle.z)));
    }

    // Held by reference and read on every Visible call that gets as far as the middle, so the
    // region must outlive the graph.
    const RegionShape& shape_;
    std::vector<Point> vertices_;
    std::vector<Edge> edges_;
    std::vector<std::vector<Link>> links_;
};

// The start is in thousandths of a world unit and the route's points are in world units, with z in
// their y, hence the factor of 1000. The leg from the start to the first point counts too; an
// empty route gives 0.
double RouteLength(Point from, const std::vector<Vec2>& route)
{
    double length = 0.0;
    for (const Vec2& point : route)
    {
        const Point to{point.x * 1000.0, point.y * 1000.0};
        length += std::hypot(to.x - from.x, to.z - from.z);
        from = to;
    }
    return length;
}

} // namespace

int main()
{
    const RegionShape shape = MakeRegion();
    int points = 0;
    for (int i = 0; i < shape.PolygonCount(); ++i)
        points += static_cast<int>(shape.Polygon(i).size());

    std::mt19937 random(2026);
    std::uniform_int_distribution<int32_t> coordinate(-9000, 9000);
    std::vector<std::pair<RegionPoint, RegionPoint>> queries;
    // Draws from a square and keeps only pairs with both points in the region. A corner such as
    // (9000, 9000) is about 12,728 from the origin, outside the outline, and is drawn again.
    while (queries.size() < kQueries)
    {
        const RegionPoint s{coordinate(random), coordinate(random)};
        const RegionPoint d{coordinate(random), coordinate(random)};
        if (PointInRegion(&shape, s.x, s.z) && PointInRegion(&shape, d.x, d.z))
            queries.push_back({s, d});
    }

    // The building of the graph is timed by itself and printed beside the peer's figure, not
    // counted in its time per query.
    const double graphStart = bench::ThreadSeconds();
    const VisibilityGraph graph(shape);
    const double graphMs = (bench::ThreadSeconds() - graphStart) * 1e3;

    // The routes of both, untimed, for the comparison of their lengths.
    PathFinder finder(nullptr);
    std::vector<Vec2> route;
    std::vector<double> ourLengths(queries.size(), -1.0);
    std::vector<double> peerLengths(queries.size(), -1.0);
    for (size_t i = 0; i < queries.size(); ++i)
    {
        const RegionPoint& s = queries[i].first;
        const RegionPoint& d = queries[i].second;
        // FindPath takes world units, so a coordinate of 4500 is passed as 4.5. A query without a
        // route keeps its -1.
        if (finder.FindPath(&shape, s.x * 0.001f, s.z * 0.001f, d.x * 0.001f, d.z * 0.001f, route))
            ourLengths[i] = RouteLength({static_cast<double>(s.x), static_cast<double>(s.z)}, route);
        peerLengths[i] = graph.ShortestRoute({static_cast<double>(s.x), static_cast<double>(s.z)},
                                             {static_cast<double>(d.x), static_cast<double>(d.z)});
    }
    int ours = 0;
    int both = 0;
    double lengthRatio = 0.0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        ours += ourLengths[i] >= 0.0;
        // Only queries that both sides answered are compared. Asking for more than 0 from the peer
        // also leaves out coinciding points, whose length of 0 would be a divisor.
        if (ourLengths[i] >= 0.0 && peerLengths[i] > 0.0)
        {
            ++both;
            lengthRatio += ourLengths[i] / peerLengths[i];
        }
    }

    // Every query once, microseconds per query on the thread's clock.
    auto timeQueries = [&](const RegionShape& region, int32_t factor, int* routes)
    {
        const double start = bench::ThreadSeconds();
        for (const auto& query : queries)
        {
            // Brings the queries to the widened region: with a factor of 1600, the coordinate 4500
            // becomes 7200 world units, 1600 times its 4.5.
            const float scale = static_cast<float>(factor) * 0.001f;
            const bool found = finder.FindPath(&region, query.first.x * scale, query.first.z * scale,
                                               query.second.x * scale, query.second.z * scale, route);
            if (routes)
                *routes += found;
        }
        return (bench::ThreadSeconds() - start) * 1e6 / queries.size();
    };
    // The peer's lengths are kept, so that its search is not left out.
    volatile double peerSum = 0.0;
    auto timePeer = [&]()
    {
        const double start = bench::ThreadSeconds();
        for (const auto& query : queries)
        {
            peerSum =
                peerSum + graph.ShortestRoute(
                              {static_cast<double>(query.first.x), static_cast<double>(query.first.z)},
                              {static_cast<double>(query.second.x), static_cast<double>(query.second.z)});
        }
        return (bench::ThreadSeconds() - start) * 1e6 / queries.size();
    };
    // Rounds of the two sides alternate, so that a busy machine slows both alike, and each side gives the
    // median of its rounds.
    std::vector<double> ourRounds;
    std::vector<double> peerRounds;
    for (int round = 0; round < kRounds; ++round)
    {
        ourRounds.push_back(timeQueries(shape, 1, nullptr));
        peerRounds.push_back(timePeer());
    }
    const double ourUs = bench::Median(ourRounds);
    const double peerUs = bench::Median(peerRounds);

    std::printf("region: %d points, %d holes; %zu queries\n", points, shape.PolygonCount() - 1,
                queries.size());
    std::printf("FindPath:                  %9.1f us per query (%d routes)\n", ourUs, ours);
    std::printf("visibility-graph Dijkstra: %9.1f us per query (graph of %zu links built once in %.1f ms)\n",
                peerUs, graph.LinkCount(), graphMs);
    // Below 1 when FindPath is the faster; the length ratio after it is 1 when its routes are as
    // short as the peer's.
    std::printf("ratio FindPath / visibility-graph Dijkstra = %.2f\n", ourUs / peerUs);
    std::printf("route length / shortest:   %9.3f (mean over %d queries)\n", both ? lengthRatio / both : 0.0,
                both);

    // Rounds of the narrow and the wide region alternate, so that a busy machine slows both alike.
    const RegionShape wide = Widened(shape, kWiden);
    int wideRoutes = 0;
    std::vector<double> narrowRounds;
    std::vector<double> wideRounds;
    for (int round = 0; round < kRounds; ++round)
    {
        narrowRounds.push_back(timeQueries(shape, 1, nullptr));
        // Routes are counted in the first round only, so the count covers each query once and can
        // be held against the narrow region's.
        wideRounds.push_back(timeQueries(wide, kWiden, round == 0 ? &wideRoutes : nullptr));
    }
    const double narrowUs = bench::Median(narrowRounds);
    const double wideUs = bench::Median(wideRounds);
    std::printf("%d times as wide:        %9.1f us per query (%d routes) against %.1f us\n", kWiden, wideUs,
                wideRoutes, narrowUs);
    std::printf("ratio wide / narrow = %.2f\n", wideUs / narrowUs);
    return 0;
}
