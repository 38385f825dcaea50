#include "engine/script/regions/floor_sums.h"

#include <utility>

WideInt FloorDiv(WideInt a, WideInt b)
{
    WideInt quotient = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --quotient;
    return quotient;
}

WideInt CeilDiv(WideInt a, WideInt b)
{
    return -FloorDiv(-a, b);
}

WideInt FloorSum(WideInt n, WideInt m, WideInt a, WideInt b)
{
    if (n <= 0)
        return 0;
    WideInt sum = 0;
    // Bring a and b into [0, m); what they lose is a plain arithmetic sum.
    const WideInt wholeA = FloorDiv(a, m);
    sum += wholeA * (n * (n - 1) / 2);
    a -= wholeA * m;
    const WideInt wholeB = FloorDiv(b, m);
    sum += wholeB * n;
    b -= wholeB * m;
    // Counting the lattice points under the line by columns equals counting them by rows: swap the roles
    // of a and m until the line stays below the first row.
    while (true)
    {
        if (a >= m)
        {
            sum += (n * (n - 1) / 2) * (a / m);
            a %= m;
        }
        if (b >= m)
        {
            sum += n * (b / m);
            b %= m;
        }
        const WideInt top = a * n + b;
        if (top < m)
            break;
        n = top / m;
        b = top % m;
        std::swap(m, a);
    }
    return sum;
}

WideInt FloorLinear::At(WideInt i) const
{
    return alpha * i + beta * FloorDiv(a * i + b, m);
}

FloorLinear FloorLinear::Negated() const
{
    return FloorLinear{-alpha, -beta, a, b, m};
}

namespace
{

// How many i in [low, high] have f(i) >= c, for a range inside the band of FirstAtLeast (0 <= phi - psi < 1,
// beta > 0): there floor(phi) - ceil(psi) is -1 or 0, so the indicator of f(i) >= c is
// floor((a i + b) / m) + floor((alpha i - c) / beta) + 1, and the count a sum of floors.
WideInt CountAtLeast(const FloorLinear& f, WideInt c, WideInt low, WideInt high)
{
    const WideInt n = high - low + 1;
    return FloorSum(n, f.m, f.a, f.a * low + f.b) + FloorSum(n, f.beta, f.alpha, f.alpha * low - c) + n;
}

// The first i in [low, high] with f(i) >= c, all of them in the band where the count above holds.
WideInt FirstInBand(const FloorLinear& f, WideInt c, WideInt low, WideInt high)
{
    if (low > high || CountAtLeast(f, c, low, high) == 0)
        return high + 1;
    WideInt from = low;
    WideInt to = high;
    while (from < to)
    {
        const WideInt middle = from + (to - from) / 2;
        if (CountAtLeast(f, c, low, middle) > 0)
            to = middle;
        else
            from = middle + 1;
    }
    return from;
}

} // namespace

WideInt FirstAtLeast(const FloorLinear& given, WideInt c, WideInt low, WideInt high)
{
    if (low > high)
        return high + 1;
    FloorLinear f = given;
    if (f.beta == 0)
    {
        if (f.alpha > 0)
        {
            const WideInt first = CeilDiv(c, f.alpha);
            return first <= low ? low : (first <= high ? first : high + 1);
        }
        // Constant or falling: the first index is the best.
        return f.alpha * low >= c ? low : high + 1;
    }
    if (f.beta < 0)
    {
        // beta floor(x) = |beta| floor(-x + (m - 1) / m) with x = (a i + b) / m.
        f = FloorLinear{f.alpha, -f.beta, -f.a, f.m - 1 - f.b, f.m};
    }
    // With the line phi(i) = (a i + b) / m and psi(i) = (c - alpha i) / beta, f(i) >= c exactly when
    // floor(phi) >= ceil(psi). It holds wherever phi - psi >= 1, fails wherever phi - psi < 0, and only in
    // between does it depend on the fractions; phi - psi = (slope i - t0) / (m beta).
    const WideInt slope = f.a * f.beta + f.alpha * f.m;
    const WideInt t0 = c * f.m - f.b * f.beta;
    const WideInt t1 = t0 + f.m * f.beta;
    if (slope > 0)
    {
        const WideInt bandStart = CeilDiv(t0, slope);
        const WideInt holdsFrom = CeilDiv(t1, slope);
        if (holdsFrom <= low)
            return low;
        const WideInt from = bandStart > low ? bandStart : low;
        const WideInt bandEnd = holdsFrom - 1 < high ? holdsFrom - 1 : high;
        const WideInt found = FirstInBand(f, c, from, bandEnd);
        if (found <= bandEnd)
            return found;
        return holdsFrom <= high ? holdsFrom : high + 1;
    }
    if (slope < 0)
    {
        if (low <= FloorDiv(t1, slope))
            return low;
        const WideInt bandEnd = FloorDiv(t0, slope);
        const WideInt end = bandEnd < high ? bandEnd : high;
        const WideInt found = FirstInBand(f, c, low, end);
        return found <= end ? found : high + 1;
    }
    if (0 >= t1)
        return low;
    return 0 >= t0 ? FirstInBand(f, c, low, high) : high + 1;
}
