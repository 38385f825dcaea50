#pragma once

// Exact arithmetic over floor((a i + b) / m) for integers i, in 128-bit integers: the path search finds the
// first step of a long digital line that leaves a segment by counting lattice points with these sums instead
// of visiting every step.

using WideInt = __int128;

// Rounding toward minus and plus infinity; b != 0.
WideInt FloorDiv(WideInt a, WideInt b);
WideInt CeilDiv(WideInt a, WideInt b);

// The sum of floor((a i + b) / m) for i from 0 to n - 1; m > 0, n >= 0, a and b of any sign.
WideInt FloorSum(WideInt n, WideInt m, WideInt a, WideInt b);

// f(i) = alpha i + beta floor((a i + b) / m), m > 0.
struct FloorLinear
{
    WideInt alpha;
    WideInt beta;
    WideInt a;
    WideInt b;
    WideInt m;

    WideInt At(WideInt i) const;
    FloorLinear Negated() const;
};

// The first i in [low, high] with f(i) >= c, or high + 1 when there is none. The cost grows with the
// logarithm of the range, not with its length.
WideInt FirstAtLeast(const FloorLinear& f, WideInt c, WideInt low, WideInt high);
