// The floor sums and the first-index search against plain loops, over small parameters of every sign.

#include "engine/script/regions/floor_sums.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// Adds the terms for i = 0 to n - 1, so an n of zero or less gives 0, which FloorSum must match
// for empty ranges too.
WideInt LoopFloorSum(WideInt n, WideInt m, WideInt a, WideInt b)
{
    WideInt sum = 0;
    for (WideInt i = 0; i < n; ++i)
        sum += FloorDiv(a * i + b, m);
    return sum;
}

// Tries each index in turn, so it needs no rise or fall of f to be right. The result high + 1
// means that no index in the range reached c, and FirstAtLeast must answer the same way.
WideInt LoopFirstAtLeast(const FloorLinear& f, WideInt c, WideInt low, WideInt high)
{
    for (WideInt i = low; i <= high; ++i)
        if (f.At(i) >= c)
            return i;
    return high + 1;
}

} // namespace

TEST(FloorSums, DivisionRoundsTowardEachInfinity)
{
    EXPECT_EQ(static_cast<long long>(FloorDiv(7, 2)), 3);
    // Plain C++ division would cut -3.5 to -3; the floor is -4.
    EXPECT_EQ(static_cast<long long>(FloorDiv(-7, 2)), -4);
    EXPECT_EQ(static_cast<long long>(FloorDiv(7, -2)), -4);
    EXPECT_EQ(static_cast<long long>(FloorDiv(-8, 2)), -4);
    EXPECT_EQ(static_cast<long long>(CeilDiv(7, 2)), 4);
    EXPECT_EQ(static_cast<long long>(CeilDiv(-7, 2)), -3);
}

TEST(FloorSums, SumsAndSearchesMatchLoops)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<int> small(-40, 40);
    std::uniform_int_distribution<int> positive(1, 30);
    for (int i = 0; i < 4000; ++i)
    {
        // n runs from -9 to 40, so empty sums are compared as well: 1 + -40 / 4 = -9.
        const WideInt n = positive(random) + small(random) / 4;
        const WideInt m = positive(random);
        const WideInt a = small(random);
        const WideInt b = small(random) * 5;
        ASSERT_EQ(static_cast<long long>(FloorSum(n, m, a, b)),
                  static_cast<long long>(LoopFloorSum(n, m, a, b)))
            << i;

        // Every fifth round sets the second member to 0, a value that a draw from -40 to 40 would
        // seldom give.
        const FloorLinear f{small(random), i % 5 == 0 ? 0 : small(random), small(random), small(random), m};
        const WideInt c = small(random) * 3;
        const WideInt low = small(random);
        const WideInt high = low + positive(random) * 3;
        ASSERT_EQ(static_cast<long long>(FirstAtLeast(f, c, low, high)),
                  static_cast<long long>(LoopFirstAtLeast(f, c, low, high)))
            << i;
    }
}
