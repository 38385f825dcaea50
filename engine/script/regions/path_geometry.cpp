/*
 * Supplies the integer geometry under the path search: stepping along digital lines, deciding
 * whether a point counts as on a segment, and intersecting an edge with a segment. DigitalLine and
 * StepInDirection share one ring of eight direction codes. OnSegment gets its tolerance from
 * OnSegmentCrossRange as a range of cross products, so it needs no division, while the
 * intersection works in doubles and leaves rounding to the caller.
 */
#include "engine/script/regions/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

// The codes run round the point in order, so neighbouring codes are 45 degrees apart and the
// middle of a run of codes is a direction between its ends; ShiftCorners depends on this.
const int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kStepZ[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool InUnitRange(double t)
{
    return t >= 0.0 && t <= 1.0;
}

int Sign(int64_t value)
{
    return (value > 0) - (value < 0);
}

// offset / extent lies in [0, 1].
bool WithinExtent(int64_t offset, int64_t extent)
{
    // An extent of 0 accepts only an offset of 0, because the signs differ otherwise.
    return offset == 0 || (Sign(offset) == Sign(extent) && std::llabs(offset) <= std::llabs(extent));
}

} // namespace

RegionPoint StepInDirection(const RegionPoint& point, int code)
{
    return RegionPoint{point.x + kStepX[code & 7], point.z + kStepZ[code & 7]};
}

// The starting error makes the first step of a slanted line diagonal. For (5, 2) the error starts
// at 3 and the steps are diagonal, axis, axis, diagonal, axis, ending at (5, 2). A difference of
// (0, 0) steps toward +z.
DigitalLine::DigitalLine(const RegionPoint& start, int64_t dx, int64_t dz) : at_(start)
{
    if (dx == 0 || dz == 0)
    {
        // Along an axis both codes are the same.
        diagonal_ = axis_ = dx == 0 ? (dz >= 0 ? 4 : 0) : (dx >= 0 ? 2 : 6);
        minor_ = 0;
        major_ = 1000;
    }
    else
    {
        const int64_t a = std::llabs(dx);
        const int64_t b = std::llabs(dz);
        diagonal_ = dx > 0 ? (dz >= 0 ? 3 : 1) : (dz >= 0 ? 5 : 7);
        axis_ = b > a ? (dz >= 0 ? 4 : 0) : (dx >= 0 ? 2 : 6);
        minor_ = std::min(a, b);
        major_ = std::max(a, b);
    }
    error_ = major_ - minor_;
}

RegionPoint DigitalLine::Next()
{
    error_ += minor_;
    int code = axis_;
    if (error_ >= major_)
    {
        error_ -= major_;
        code = diagonal_;
    }
    at_ = StepInDirection(at_, code);
    return at_;
}

int64_t SquaredDistance(const RegionPoint& a, const RegionPoint& b)
{
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dz = static_cast<int64_t>(a.z) - b.z;
    return dx * dx + dz * dz;
}

bool WithinOne(const RegionPoint& a, const RegionPoint& b)
{
    return std::llabs(static_cast<int64_t>(a.x) - b.x) <= 1 &&
           std::llabs(static_cast<int64_t>(a.z) - b.z) <= 1;
}

CrossRange OnSegmentCrossRange(int64_t dx, int64_t dz, bool byZ, int checkedSign)
{
    // |tx - tz| < 0.02 is 50 |h| < |dx dz|.
    const WideInt product = static_cast<WideInt>(std::llabs(dx)) * std::llabs(dz);
    // The largest whole |h| that passes: for (100, 10) the product is 1000, and 999 / 50 gives 19,
    // since 50 * 20 would no longer be below 1000.
    const WideInt tolerance = (product - 1) / 50;
    // The rounding check: h / dx (h / dz along z) is the distance from the exact coordinate to the point's,
    // which must be below one half, or exactly one half where rounding away from zero reaches the point.
    const WideInt extent = std::llabs(byZ ? dz : dx);
    WideInt low = -((extent - 1) / 2);
    WideInt high = (extent - 1) / 2;
    if (extent % 2 == 0 && checkedSign != 0)
    {
        // The sign flips between the cases because h / dz is the point minus the exact coordinate,
        // but h / dx is the exact one minus the point. For (100, 10) and a positive p.z, low
        // becomes -50 while high stays 49.
        const int tieSign = byZ ? checkedSign * Sign(dz) : -checkedSign * Sign(dx);
        if (tieSign > 0)
            high = extent / 2;
        else
            low = -extent / 2;
    }
    return CrossRange{std::min(low, -tolerance), std::max(high, tolerance)};
}

bool OnSegment(const RegionPoint& p, const RegionPoint& s, const RegionPoint& end)
{
    if (WithinOne(p, s) || WithinOne(p, end))
        return true;
    const int64_t dx = static_cast<int64_t>(end.x) - s.x;
    const int64_t dz = static_cast<int64_t>(end.z) - s.z;
    const int64_t ox = static_cast<int64_t>(p.x) - s.x;
    const int64_t oz = static_cast<int64_t>(p.z) - s.z;
    if (dx == 0 && dz == 0)
        return false;
    if (!WithinExtent(ox, dx) || !WithinExtent(oz, dz))
        return false;
    // Along an axis the extent test has already held the other coordinate on the segment's.
    if (dx == 0 || dz == 0)
        return true;
    const bool byZ = ox == 0 || ox == dx;
    const CrossRange range = OnSegmentCrossRange(dx, dz, byZ, Sign(byZ ? p.x : p.z));
    const WideInt h = static_cast<WideInt>(ox) * dz - static_cast<WideInt>(oz) * dx;
    return h >= range.low && h <= range.high;
}

// Solves the two line equations by Cramer's rule. Both ranges include their ends, so a segment
// through a shared vertex can meet both edges there. For an edge (0,0) to (10,0) and a segment
// (4,-5) to (4,5), the denominator is -100, t is 0.4 and u is 0.5.
double IntersectEdgeWithSegment(const RegionPoint& e0, const RegionPoint& e1, const RegionPoint& a,
                                const RegionPoint& b)
{
    const double ex = static_cast<double>(e1.x) - e0.x;
    const double ez = static_cast<double>(e1.z) - e0.z;
    const double gx = static_cast<double>(a.x) - b.x;
    const double gz = static_cast<double>(a.z) - b.z;
    const double hx = static_cast<double>(a.x) - e0.x;
    const double hz = static_cast<double>(a.z) - e0.z;
    // e0 + t e = a - u g.
    const double denominator = ex * gz - ez * gx;
    if (denominator == 0.0)
        return hx * ez - hz * ex == 0.0 ? -2.0 : -1.0;
    const double t = (hx * gz - hz * gx) / denominator;
    const double u = (ex * hz - ez * hx) / denominator;
    return InUnitRange(t) && InUnitRange(u) ? t : -1.0;
}
