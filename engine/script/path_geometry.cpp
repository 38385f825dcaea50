/*
 * Supplies steps, digital lines and segment tests on integer region points. Differences are taken
 * in 64-bit integers or doubles, because two coordinates can lie two billion units apart.
 * DigitalLine carries its position and error from one Next() to the next, while the free functions
 * keep no state.
 */
#include "engine/script/path_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

const int kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kStepZ[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

bool InUnitRange(double t)
{
    return t >= 0.0 && t <= 1.0;
}

} // namespace

RegionPoint StepInDirection(const RegionPoint& point, int code)
{
    // The mask wraps codes around the circle, so 8 acts as 0 and -1 as 7.
    return RegionPoint{point.x + kStepX[code & 7], point.z + kStepZ[code & 7]};
}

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
    // Starting at major - minor makes the first step diagonal. For (5, 2) the error starts at 3
    // and the steps run diagonal, axis, axis, diagonal, axis: five in x, two in z, with the error
    // back at 3.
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
    // With both points inside kRegionLimit the sum is at most 8e18, which still fits int64_t.
    const int64_t dx = static_cast<int64_t>(a.x) - b.x;
    const int64_t dz = static_cast<int64_t>(a.z) - b.z;
    return dx * dx + dz * dz;
}

bool WithinOne(const RegionPoint& a, const RegionPoint& b)
{
    return std::llabs(static_cast<int64_t>(a.x) - b.x) <= 1 &&
           std::llabs(static_cast<int64_t>(a.z) - b.z) <= 1;
}

bool OnSegment(const RegionPoint& p, const RegionPoint& s, double dx, double dz)
{
    const RegionPoint end{RoundToRegion(s.x + dx), RoundToRegion(s.z + dz)};
    if (WithinOne(p, s) || WithinOne(p, end))
        return true;
    const double px = static_cast<double>(p.x) - s.x;
    const double pz = static_cast<double>(p.z) - s.z;
    if (dx == 0.0 && dz == 0.0)
        return false;
    if (dz == 0.0)
        return InUnitRange(px / dx) && p.z == s.z;
    if (dx == 0.0)
        return InUnitRange(pz / dz) && p.x == s.x;
    const double tx = px / dx;
    const double tz = pz / dz;
    if (!InUnitRange(tx) || !InUnitRange(tz))
        return false;
    if (std::fabs(tx - tz) < 0.02)
        return true;
    // At tx 0 or 1 several points of a steep line can share that x, so tz decides. From (0, 0)
    // along (2, 100), the point (0, 20) has tx 0 and tz 0.2, and 0.2 rounds back to (0, 20).
    const double t = (tx == 0.0 || tx == 1.0) ? tz : tx;
    return RoundToRegion(s.x + t * dx) == p.x && RoundToRegion(s.z + t * dz) == p.z;
}

bool OnSegment(const RegionPoint& p, const RegionPoint& s, const RegionPoint& end)
{
    return OnSegment(p, s, static_cast<double>(end.x) - s.x, static_cast<double>(end.z) - s.z);
}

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
    // Zero also covers a side of zero length. The -2 says that the lines coincide, not that the
    // two pieces overlap.
    if (denominator == 0.0)
        return hx * ez - hz * ex == 0.0 ? -2.0 : -1.0;
    const double t = (hx * gz - hz * gx) / denominator;
    const double u = (ex * hz - ez * hx) / denominator;
    return InUnitRange(t) && InUnitRange(u) ? t : -1.0;
}
