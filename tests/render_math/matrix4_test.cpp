/*
 * Pins down the conventions of the 4x4 matrix: column-major storage, column vectors on the right,
 * rotation order, and what inversion and decomposition return for awkward input. Expected values
 * are written in storage order, so each group of four numbers in a literal is a column. Later
 * tests build on the earlier conventions by composing translation * rotation * scaling and then
 * taking the product apart again. Angles are in radians except where the degree conversions are
 * being tested.
 */
#include "engine/render/math/angles.h"
#include "engine/render/math/matrix4.h"
#include "math_expect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

const float kPi = 3.14159265358979f;

// m[i] = i + 1 and a sparse second factor; products worked out by hand, column by column.
const Matrix4 kA = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
// Each column of a product is the left matrix applied to that column of the right one. Column 0
// here is (2, 0, 1, 0), so column 0 of kA * kB is twice column 0 of kA plus its column 2: 2 * 1 +
// 9 = 11 for the first element.
const Matrix4 kB = MatrixOf({2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, 0, 2, 0, 1});

TEST(Matrix4, LayoutIsColumnMajorWithTranslationInTwelveToFourteen)
{
    const Matrix4 t = MakeTranslation(3.0f, -4.0f, 5.0f);
    ExpectMatrixNear(t, MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1}), 0.0f);
    ExpectVec3Near(t * Vec3(1, 1, 1), Vec3(4, -3, 6), 0.0f);
    ExpectMatrixNear(Matrix4(), Matrix4::identity(), 0.0f);
    ExpectMatrixNear(Matrix4::scaling(2, 3, 4), MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}),
                     0.0f);
}

TEST(Matrix4, ProductsOfGeneralMatrices)
{
    struct Case
    {
        Matrix4 left, right, expected;
    };
    // Both orders are listed because the product does not commute. Every intermediate is a small
    // integer, exact in float, so no tolerance is needed.
    const Case cases[] = {
        {kA, kB, MatrixOf({11, 14, 17, 20, 44, 48, 52, 56, 28, 32, 36, 40, 23, 26, 29, 32})},
        {kB, kA, MatrixOf({5, 13, 4, 13, 17, 29, 12, 33, 29, 45, 20, 53, 41, 61, 28, 73})},
        {kA, Matrix4::identity(), kA},
        {Matrix4::identity(), kB, kB},
    };
    for (const Case& c : cases)
        ExpectMatrixNear(c.left * c.right, c.expected, 0.0f);
}

TEST(Matrix4, ProductOrderAppliesTheRightFactorFirst)
{
    const Vec3 p(1, 1, 1);
    // Scale first, then translate.
    ExpectVec3Near((MakeTranslation(1, 2, 3) * Matrix4::scaling(2, 2, 2)) * p, Vec3(3, 4, 5), 0.0f);
    // Translate first, then scale.
    ExpectVec3Near((Matrix4::scaling(2, 2, 2) * MakeTranslation(1, 2, 3)) * p, Vec3(4, 6, 8), 0.0f);
}

TEST(Matrix4, AffineProductMatchesFullProductAndForcesTheBottomRow)
{
    const Matrix4 a =
        MakeTranslation(1, 2, 3) * Matrix4::rotation(0.3f, -0.2f, 0.7f) * Matrix4::scaling(2, 1, 3);
    const Matrix4 b = MakeTranslation(-4, 0.5f, 2) * Matrix4::rotation(1.1f, 0.4f, -0.9f);
    // When both bottom rows are 0 0 0 1, the shortcut must agree with the general product.
    ExpectMatrixNear(Matrix4::multiplyAffine(a, b), a * b);

    // A bottom row that is not 0 0 0 1 is ignored in columns 0 to 2 and replaced in the result.
    Matrix4 skewed = Matrix4::identity();
    skewed.m[3] = 5.0f;
    skewed.m[7] = 6.0f;
    // The full product would mix 5 times the translation into column 0, giving (6, 10, 15, 5). The
    // affine one assumes a proper bottom row, so callers must not pass it a projection.
    const Matrix4 r = Matrix4::multiplyAffine(MakeTranslation(1, 2, 3), skewed);
    ExpectMatrixNear(r, MakeTranslation(1, 2, 3), 0.0f);
}

TEST(Matrix4, VectorProducts)
{
    Matrix4 m = kA;
    // Full product with a Vec4: column 0 + 2 * column 1 + w * column 3.
    const Vec4 v = m * Vec4(1, 2, 0, -1);
    EXPECT_FLOAT_EQ(v.x, 1 + 10 - 13);
    EXPECT_FLOAT_EQ(v.y, 2 + 12 - 14);
    EXPECT_FLOAT_EQ(v.z, 3 + 14 - 15);
    EXPECT_FLOAT_EQ(v.w, 4 + 16 - 16);

    // A point takes w = 1 and ignores the bottom row: no perspective division.
    ExpectVec3Near(m * Vec3(1, 2, 0), Vec3(1 + 10 + 13, 2 + 12 + 14, 3 + 14 + 15), 0.0f);
    // A direction ignores the translation.
    ExpectVec3Near(m.rotateVector(Vec3(1, 2, 0)), Vec3(1 + 10, 2 + 12, 3 + 14), 0.0f);

    // Element 1 of the transpose is element 4 of the source and the other way round, while the
    // diagonal stays in place.
    const Matrix4 t = kA.transposed();
    EXPECT_EQ(t.m[1], 5.0f);
    EXPECT_EQ(t.m[4], 2.0f);
    EXPECT_EQ(t.m[12], 4.0f);
    EXPECT_EQ(t.m[15], 16.0f);
}

TEST(Matrix4, Determinants)
{
    struct Case
    {
        Matrix4 m;
        float expected;
    };
    // Rotation and translation leave the determinant at 1, scaling multiplies it by the product of
    // the factors, and mirroring one axis makes it negative.
    const Case cases[] = {
        {Matrix4::identity(), 1.0f},
        {Matrix4::scaling(2, 3, 4), 24.0f},
        {Matrix4::scaling(-1, 1, 1), -1.0f},
        {MakeTranslation(5, 6, 7) * Matrix4::rotation(0.4f, 1.2f, -0.3f), 1.0f},
        {MatrixOf({1, 0, 2, 1, 2, 1, 0, 1, 0, 3, 1, 1, 1, 2, 0, 1}), 2.0f},
        {kA, 0.0f}, // columns in arithmetic progression
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.m.determinant(), c.expected, 1e-5f);
}

TEST(Matrix4, Inverses)
{
    // Hand-worked adjugate / determinant of a matrix with determinant 2.
    const Matrix4 n = MatrixOf({1, 0, 2, 1, 2, 1, 0, 1, 0, 3, 1, 1, 1, 2, 0, 1});
    ExpectMatrixNear(n.inverted(),
                     MatrixOf({-0.5f, 2, 1, -2.5f, -0.5f, 1, 1, -1.5f, 0, 1, 1, -2, 1.5f, -4, -3, 6.5f}));
    // Powers of two have exact reciprocals in float, which permits a tolerance of zero.
    ExpectMatrixNear(Matrix4::scaling(2, 4, 8).inverted(), Matrix4::scaling(0.5f, 0.25f, 0.125f), 0.0f);
    ExpectMatrixNear(MakeTranslation(1, -2, 3).inverted(), MakeTranslation(-1, 2, -3), 0.0f);

    const Matrix4 trs =
        MakeTranslation(1, 2, 3) * Matrix4::rotation(0.5f, -1.0f, 2.0f) * Matrix4::scaling(2, 3, 0.5f);
    ExpectMatrixNear(trs * trs.inverted(), Matrix4::identity());
    ExpectMatrixNear(trs.inverted() * trs, Matrix4::identity());
}

TEST(Matrix4, InverseOfSingularMatrixIsAllZero)
{
    // A singular matrix has no inverse. The all-zero result is the sign of that, and callers who
    // may hold such a matrix have to look for it.
    ExpectMatrixNear(kA.inverted(), Matrix4::zero(), 0.0f);
    ExpectMatrixNear(Matrix4::scaling(1, 0, 1).inverted(), Matrix4::zero(), 0.0f);
}

TEST(Matrix4, RotationTurnsAboutZThenXThenY)
{
    const float h = kPi / 2;
    struct Case
    {
        Vec3 angles, input, expected;
    };
    // As a product this is Ry * Rx * Rz, with the rightmost factor acting first. The single-axis
    // rows fix the direction of each turn, and the combined rows fix the order.
    const Case cases[] = {
        {Vec3(0, h, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)},
        {Vec3(h, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {Vec3(0, 0, h), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        // z before x: (1, 0, 0) -> (0, 1, 0) -> (0, 0, 1); the other order would leave (0, 1, 0).
        {Vec3(h, 0, h), Vec3(1, 0, 0), Vec3(0, 0, 1)},
        // x before y: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0); the other order would give (0, 0, 1).
        {Vec3(h, h, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const Matrix4 r = Matrix4::rotation(c.angles.x, c.angles.y, c.angles.z);
        ExpectVec3Near(r * c.input, c.expected);
        // With no translation in the matrix, treating the input as a point or as a direction must
        // give the same answer.
        ExpectVec3Near(r.rotateVector(c.input), c.expected);
    }
}

TEST(Matrix4, ApiDegreesBecomeRadiansForTheMathTypes)
{
    EXPECT_FLOAT_EQ(degreesToRadians(90.0f), kPi / 2);
    EXPECT_FLOAT_EQ(degreesToRadians(180.0f), kPi);
    EXPECT_NEAR(radiansToDegrees(kPi / 4), 45.0f, 1e-4f);

    // A node turned by (30, 45, 60) degrees decomposes into those radians, which read back as the same
    // degrees.
    const Matrix4 r = Matrix4::rotation(degreesToRadians(30), degreesToRadians(45), degreesToRadians(60));
    Vec3 t, rotation, s;
    r.decompose(t, rotation, s);
    ExpectVec3Near(
        Vec3(radiansToDegrees(rotation.x), radiansToDegrees(rotation.y), radiansToDegrees(rotation.z)),
        Vec3(30, 45, 60), 1e-3f);
}

TEST(Matrix4, DecomposeRecoversTranslationRotationAndScale)
{
    Vec3 t, r, s;
    // Different angle triples can describe one matrix, so the round trips use x angles within 90
    // degrees either way and y and z within 180, where the triple is unique.
    Matrix4::rotation(0.3f, 0.2f, 0.1f).decompose(t, r, s);
    ExpectVec3Near(r, Vec3(0.3f, 0.2f, 0.1f));
    ExpectVec3Near(s, Vec3(1, 1, 1));
    ExpectVec3Near(t, Vec3(0, 0, 0), 0.0f);

    const Matrix4 trs =
        MakeTranslation(4, -5, 6) * Matrix4::rotation(-0.7f, 1.3f, 2.5f) * Matrix4::scaling(2, 3, 4);
    trs.decompose(t, r, s);
    ExpectVec3Near(t, Vec3(4, -5, 6), 0.0f);
    ExpectVec3Near(r, Vec3(-0.7f, 1.3f, 2.5f));
    ExpectVec3Near(s, Vec3(2, 3, 4));

    // A mirrored transform puts the sign on the x scale.
    (Matrix4::rotation(0.1f, 0.2f, 0.3f) * Matrix4::scaling(-2, 1, 1)).decompose(t, r, s);
    // The matrix does not record which axis was mirrored: mirroring y equals mirroring x followed
    // by a half turn about z. Assigning the sign to x is a convention, and another mirrored axis
    // would come back with different angles.
    ExpectVec3Near(s, Vec3(-2, 1, 1));
    ExpectVec3Near(r, Vec3(0.1f, 0.2f, 0.3f));
}

TEST(Matrix4, DecomposeAtNinetyDegreesAboutXPutsTheTurnIntoZ)
{
    // At this x angle, y and z turn about the same line and only their difference can be
    // recovered. With y fixed at 0, z takes it all: 0.2 - 0.3 = -0.1.
    const Matrix4 m = Matrix4::rotation(kPi / 2, 0.3f, 0.2f);
    Vec3 t, r, s;
    m.decompose(t, r, s);
    // The sine of the x angle sits at 1 here, and an arcsine of a value rounded just above 1 would
    // be NaN.
    EXPECT_FALSE(std::isnan(r.x));
    // The sine is flat near 90 degrees, so a rounding error of 6e-8 in it already shifts the angle
    // by about 3.5e-4. That is why the tolerance is loose.
    EXPECT_NEAR(r.x, kPi / 2, 1e-3f);
    EXPECT_EQ(r.y, 0.0f);
    // The same matrix rebuilt from the decomposed angles.
    ExpectMatrixNear(Matrix4::rotation(r.x, r.y, r.z), m, 1e-3f);
}

TEST(Matrix4, DecomposeWithZeroColumnLeavesRotationUntouched)
{
    // The recognisable start values show whether the rotation is written. A column of length zero
    // has no direction to derive angles from, so callers need to initialise this argument
    // themselves if a scale may be zero.
    Vec3 t, r(7, 8, 9), s;
    (MakeTranslation(1, 2, 3) * Matrix4::scaling(1, 0, 1)).decompose(t, r, s);
    ExpectVec3Near(t, Vec3(1, 2, 3), 0.0f);
    ExpectVec3Near(s, Vec3(1, 0, 1), 0.0f);
    ExpectVec3Near(r, Vec3(7, 8, 9), 0.0f);
}

} // namespace
