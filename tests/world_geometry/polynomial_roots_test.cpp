/*
 * Checks the real-root solvers for polynomials of degree one to four, whose coefficients are given
 * from the constant term up. The table test sends each case through Solve, puts every reported
 * root back into the polynomial with RelativeResidual, then sorts and merges the roots to compare
 * them with the expected set. A second test fixes what the table leaves open for quadratics: the
 * order of the roots and the count for a double one.
 */
#include "engine/world/polynomial_roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

struct RootsCase
{
    std::vector<float> coefficients; // c0 first
    std::vector<float> roots;        // distinct real roots, ascending
};

// Picks the solver by the number of coefficients, not by the true degree, so {4, 2, 0} reaches
// RootsOfQuadratic with a zero leading term. Anything but 2, 3 or 4 coefficients is read as a
// quartic, so a case must have 2 to 5 of them, and roots needs room for four.
int Solve(const std::vector<float>& c, float* roots)
{
    switch (c.size())
    {
    case 2:
        return RootsOfLinear(c[0], c[1], roots);
    case 3:
        return RootsOfQuadratic(c[0], c[1], c[2], roots);
    case 4:
        return RootsOfCubic(c[0], c[1], c[2], c[3], roots);
    default:
        return RootsOfQuartic(c[0], c[1], c[2], c[3], c[4], roots);
    }
}

// The polynomial's value at x against the size of its terms there, so the test scales with the roots.
double RelativeResidual(const std::vector<float>& c, double x)
{
    double value = 0.0;
    double size = 0.0;
    // Holds x to the power of the current coefficient's index, starting from 1 for c0.
    double power = 1.0;
    for (const float coefficient : c)
    {
        value += coefficient * power;
        size += std::fabs(coefficient * power);
        power *= x;
    }
    // At x = 2 the terms of 2 - 3x + x^2 are 2, -6 and 4: value 0, size 12. The floor of 1 avoids
    // 0 / 0 at the root 0 of 2x^3.
    return std::fabs(value) / std::max(size, 1.0);
}

} // namespace

TEST(PolynomialRoots, RootsSubstituteToZero)
{
    const RootsCase cases[] = {
        {{4.0f, 2.0f}, {-2.0f}},
        {{1.0f, 0.0f}, {}},
        {{2.0f, -3.0f, 1.0f}, {1.0f, 2.0f}},
        {{1.0f, 2.0f, 1.0f}, {-1.0f}},
        {{1.0f, 0.0f, 1.0f}, {}},
        {{4.0f, 2.0f, 0.0f}, {-2.0f}},
        {{-6.0f, 11.0f, -6.0f, 1.0f}, {1.0f, 2.0f, 3.0f}},
        {{2.0f, -3.0f, 0.0f, 1.0f}, {-2.0f, 1.0f}},
        {{-1.0f, 0.0f, 0.0f, 1.0f}, {1.0f}},
        {{0.0f, 0.0f, 0.0f, 2.0f}, {0.0f}},
        {{1.5f, -1.5f, 1.5f, -1.5f}, {1.0f}},
        {{-6.0f, 11.0f, -6.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 3.0f}},
        {{24.0f, -50.0f, 35.0f, -10.0f, 1.0f}, {1.0f, 2.0f, 3.0f, 4.0f}},
        {{-1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {-1.0f, 1.0f}},
        {{1.0f, 0.0f, 0.0f, 0.0f, 1.0f}, {}},
        {{0.0f, 6.0f, -5.0f, -2.0f, 1.0f}, {-2.0f, 0.0f, 1.0f, 3.0f}},
        {{0.36f, 0.0f, -1.36f, 0.0f, 1.0f}, {-1.0f, -0.6f, 0.6f, 1.0f}},
        {{4.0f, 4.0f, 0.0f, -4.0f, -4.0f}, {-1.0f, 1.0f}},
    };
    for (const RootsCase& c : cases)
    {
        // NAN exposes a root that is counted but not written: its residual is NAN too, and
        // EXPECT_LT fails on that.
        float roots[4] = {NAN, NAN, NAN, NAN};
        const int count = Solve(c.coefficients, roots);
        std::vector<float> found(roots, roots + count);
        for (const float root : found)
            EXPECT_LT(RelativeResidual(c.coefficients, root), 1e-4)
                << "degree " << c.coefficients.size() - 1 << " root " << root;
        // Distinct roots, as a double root may be reported once or twice.
        std::sort(found.begin(), found.end());
        // The list is sorted, so comparing with the last root kept is enough to drop repeats
        // closer than 0.001.
        std::vector<float> distinct;
        for (const float root : found)
        {
            if (distinct.empty() || std::fabs(root - distinct.back()) > 1e-3f)
                distinct.push_back(root);
        }
        // Must be an ASSERT, since the loop below indexes both lists with the same i.
        ASSERT_EQ(distinct.size(), c.roots.size())
            << "degree " << c.coefficients.size() - 1 << ", c0 " << c.coefficients[0];
        for (size_t i = 0; i < distinct.size(); ++i)
            EXPECT_NEAR(distinct[i], c.roots[i], 1e-3f) << "degree " << c.coefficients.size() - 1;
    }
}

TEST(PolynomialRoots, QuadraticGivesTheLargerRootFirstAndADoubleRootOnce)
{
    float roots[2] = {0.0f, 0.0f};
    ASSERT_EQ(RootsOfQuadratic(2.0f, -3.0f, 1.0f, roots), 2);
    EXPECT_FLOAT_EQ(roots[0], 2.0f);
    EXPECT_FLOAT_EQ(roots[1], 1.0f);
    ASSERT_EQ(RootsOfQuadratic(1.0f, 2.0f, 1.0f, roots), 1);
    EXPECT_FLOAT_EQ(roots[0], -1.0f);
    // The count is 1, yet the second slot is written too: it held 1 from the call before. The
    // array therefore needs room for two roots whatever the count.
    EXPECT_FLOAT_EQ(roots[1], -1.0f);
    EXPECT_EQ(RootsOfQuadratic(1.0f, 0.0f, 1.0f, roots), 0);
    ASSERT_EQ(RootsOfQuadratic(4.0f, 2.0f, 0.0f, roots), 1);
    EXPECT_FLOAT_EQ(roots[0], -2.0f);
    // With both higher coefficients zero, 4 = 0 has no solution and the count is 0.
    EXPECT_EQ(RootsOfQuadratic(4.0f, 0.0f, 0.0f, roots), 0);
}
