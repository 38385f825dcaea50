#include "engine/script/regions/segment_departure.h"

#include "engine/script/regions/floor_sums.h"
#include "engine/script/regions/path_geometry.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr WideInt kNever = static_cast<WideInt>(1) << 100;

int Sign(WideInt value)
{
    return (value > 0) - (value < 0);
}

WideInt Abs(WideInt value)
{
    return value < 0 ? -value : value;
}

// The offsets from the start of the digital line toward (dx, dz) after i steps. The major axis moves one unit
// every step; the minor one moves on the diagonal steps, of which the first i steps hold
// 1 + floor((i - 1) minor / major) (the error term starts at major - minor, so the first step is diagonal).
// Along an axis the other coordinate stays.
class LineOffsets
{
  public:
    LineOffsets(WideInt dx, WideInt dz)
        : signX_(dx >= 0 ? 1 : -1), signZ_(dz >= 0 ? 1 : -1), major_(std::max(Abs(dx), Abs(dz))),
          minor_(std::min(Abs(dx), Abs(dz)))
    {
        if (dz == 0)
        {
            x_ = Motion::Major;
            z_ = Motion::Still;
        }
        else if (dx == 0)
        {
            x_ = Motion::Still;
            z_ = Motion::Major;
        }
        else
        {
            const bool zMajor = Abs(dz) > Abs(dx);
            x_ = zMajor ? Motion::Minor : Motion::Major;
            z_ = zMajor ? Motion::Major : Motion::Minor;
        }
    }

    WideInt Steps() const { return major_; }
    WideInt X(WideInt i) const { return signX_ * Magnitude(x_, i); }
    WideInt Z(WideInt i) const { return signZ_ * Magnitude(z_, i); }
    bool StillX() const { return x_ == Motion::Still; }
    bool StillZ() const { return z_ == Motion::Still; }

    // The cross product X(i) ez - Z(i) ex as a floor-linear function of i.
    FloorLinear Cross(WideInt ex, WideInt ez) const
    {
        FloorLinear f{0, 0, 0, 0, 1};
        AddTerm(f, x_, signX_ * ez);
        AddTerm(f, z_, -signZ_ * ex);
        return f;
    }

    // The first step i >= 1 at which |offset| on the axis reaches v >= 1; kNever when it never does.
    WideInt FirstReaching(bool alongX, WideInt v) const
    {
        switch (alongX ? x_ : z_)
        {
        case Motion::Still:
            return kNever;
        case Motion::Major:
            return v;
        case Motion::Minor:
            return v <= 1 ? 1 : 1 + CeilDiv((v - 1) * major_, minor_);
        }
        return kNever;
    }

    // The last step up to which the offset on the axis stays within [0, 1] of the extent e: the same sign
    // and no longer.
    WideInt LastWithinExtent(bool alongX, WideInt e) const
    {
        if (alongX ? StillX() : StillZ())
            return kNever;
        if (Sign(e) != (alongX ? signX_ : signZ_))
            return 0;
        return FirstReaching(alongX, Abs(e) + 1) - 1;
    }

  private:
    enum class Motion
    {
        Still,
        Major,
        Minor,
    };

    WideInt Magnitude(Motion motion, WideInt i) const
    {
        switch (motion)
        {
        case Motion::Still:
            return 0;
        case Motion::Major:
            return i;
        case Motion::Minor:
            return i <= 0 ? 0 : 1 + (i - 1) * minor_ / major_;
        }
        return 0;
    }

    void AddTerm(FloorLinear& f, Motion motion, WideInt coefficient) const
    {
        if (motion == Motion::Major)
        {
            f.alpha += coefficient;
        }
        else if (motion == Motion::Minor)
        {
            // 1 + floor((i - 1) minor / major) = floor((minor i + major - minor) / major).
            f.beta = coefficient;
            f.a = minor_;
            f.b = major_ - minor_;
            f.m = major_;
        }
    }

    int signX_;
    int signZ_;
    WideInt major_;
    WideInt minor_;
    Motion x_;
    Motion z_;
};

} // namespace

RegionPoint DigitalLinePoint(const RegionPoint& start, int64_t dx, int64_t dz, int64_t steps)
{
    const LineOffsets line(dx, dz);
    return RegionPoint{static_cast<int32_t>(start.x + line.X(steps)),
                       static_cast<int32_t>(start.z + line.Z(steps))};
}

int64_t FirstStepOffSegment(const RegionPoint& a, const RegionPoint& b, const RegionPoint& target)
{
    const LineOffsets line(static_cast<WideInt>(target.x) - a.x, static_cast<WideInt>(target.z) - a.z);
    // The first step stands within one unit of a, so it is always on the segment; the last reaches the
    // target.
    const WideInt last = line.Steps() - 1;
    if (last < 2)
        return 0;
    const WideInt ex = static_cast<WideInt>(b.x) - a.x;
    const WideInt ez = static_cast<WideInt>(b.z) - a.z;
    auto nearB = [&](WideInt i) { return Abs(line.X(i) - ex) <= 1 && Abs(line.Z(i) - ez) <= 1; };

    // Both parameters stay in [0, 1] for a first run of steps; after it only the end b keeps a point on.
    const WideInt within =
        std::min({last, line.LastWithinExtent(true, ex), line.LastWithinExtent(false, ez)});
    if (ex != 0 && ez != 0 && within >= 2)
    {
        // Inside the extent the cross product must stay in a range that changes only where the rounding
        // check turns to z (x offset 0 or ex, from then on to the end of the run) and where the sign of
        // the point's z changes (z offset -a.z reached and left).
        const WideInt alongZFrom = line.StillX() ? 1 : line.FirstReaching(true, Abs(ex));
        std::vector<WideInt> cuts{2, within + 1, alongZFrom};
        const WideInt zeroZ = -static_cast<WideInt>(a.z) * (line.Z(1) >= 0 ? 1 : -1);
        if (zeroZ >= 1)
        {
            cuts.push_back(line.FirstReaching(false, zeroZ));
            cuts.push_back(line.FirstReaching(false, zeroZ + 1));
        }
        std::sort(cuts.begin(), cuts.end());
        const FloorLinear cross = line.Cross(ex, ez);
        const FloorLinear negated = cross.Negated();
        for (size_t k = 0; k + 1 < cuts.size(); ++k)
        {
            const WideInt low = std::max<WideInt>(cuts[k], 2);
            const WideInt high = std::min(cuts[k + 1], within + 1) - 1;
            if (low > high)
                continue;
            const bool byZ = low >= alongZFrom;
            const WideInt checked = byZ ? a.x + line.X(low) : a.z + line.Z(low);
            const CrossRange range =
                OnSegmentCrossRange(static_cast<int64_t>(ex), static_cast<int64_t>(ez), byZ, Sign(checked));
            // Near b a step is on the segment whatever its cross product: at most three steps.
            for (WideInt from = low; from <= high;)
            {
                const WideInt off = std::min(FirstAtLeast(cross, range.high + 1, from, high),
                                             FirstAtLeast(negated, -range.low + 1, from, high));
                if (off > high)
                    break;
                if (!nearB(off))
                    return static_cast<int64_t>(off);
                from = off + 1;
            }
        }
    }
    // Past the run (or for an axis segment, whose run is all on it) only steps near b are on it; the major
    // offset is the step itself, so at most three of them.
    for (WideInt i = std::max<WideInt>(2, within + 1); i <= last; ++i)
    {
        if (!nearB(i))
            return static_cast<int64_t>(i);
    }
    return 0;
}
