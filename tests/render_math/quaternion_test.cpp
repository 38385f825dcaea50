/*
 * Checks quaternion products, conversion from Euler angles and to matrices, interpolation and
 * inversion. Components are given in the order x, y, z, w, with w the scalar part. Products
 * compose like matrix products, the right factor acting first, and the Euler order is that of
 * Matrix4::rotation, so the two types can be mixed. Neither slerp nor inversion presumes unit
 * length, and the tests feed both with scaled quaternions.
 */
#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "math_expect.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

const float kPi = 3.14159265358979f;
const float kHalfSqrt2 = 0.70710678f;

// A turn by angle radians about the z axis.
Quaternion AboutZ(float angle)
{
    // The half angle is what makes q and its conjugate together turn a vector by the full angle.
    return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2));
}

TEST(Quaternion, ProductsOfTheUnitAxes)
{
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one(0, 0, 0, 1);
    struct Case
    {
        Quaternion a, b, expected;
    };
    // The first rows fix the handedness: i * j is k, and swapping the factors flips the sign. In
    // the last row w is 4 * 8 - (1 * 5 + 2 * 6 + 3 * 7) = -6, and x is 4 * 5 + 1 * 8 + (2 * 7 - 3
    // * 6) = 24.
    const Case cases[] = {
        {i, j, k},
        {j, i, Quaternion(0, 0, -1, 0)},
        {j, k, i},
        {k, i, j},
        {i, i, Quaternion(0, 0, 0, -1)},
        {one, Quaternion(1, 2, 3, 4), Quaternion(1, 2, 3, 4)},
        {Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), Quaternion(24, 48, 48, -6)},
    };
    for (const Case& c : cases)
        ExpectQuaternionNear(c.a * c.b, c.expected, 0.0f);
}

TEST(Quaternion, FromEulerMultipliesYThenXThenZ)
{
    const float rx = 0.4f, ry = -0.8f, rz = 1.3f;
    const Quaternion qx(std::sin(rx / 2), 0, 0, std::cos(rx / 2));
    const Quaternion qy(0, std::sin(ry / 2), 0, std::cos(ry / 2));
    const Quaternion qz(0, 0, std::sin(rz / 2), std::cos(rz / 2));
    // The z turn is rightmost and therefore acts first, then x, then y.
    ExpectQuaternionNear(Quaternion::fromEuler(rx, ry, rz), (qy * qx) * qz);
    ExpectQuaternionNear(Quaternion::fromEuler(0, 0, kPi / 2), Quaternion(0, 0, kHalfSqrt2, kHalfSqrt2));
}

TEST(Quaternion, RotationMatrix)
{
    // 90 degrees about z: x goes to y, y to -x.
    ExpectMatrixNear(Matrix4(AboutZ(kPi / 2)), MatrixOf({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // 180 degrees about x.
    ExpectMatrixNear(Matrix4(Quaternion(1, 0, 0, 0)), Matrix4::scaling(1, -1, -1), 0.0f);
    ExpectMatrixNear(Matrix4(Quaternion()), Matrix4::identity(), 0.0f);

    // The matrix of a product is the product of the matrices.
    const Quaternion a = Quaternion::fromEuler(0.3f, 0.5f, -0.2f),
                     b = Quaternion::fromEuler(-1.0f, 0.1f, 0.9f);
    ExpectMatrixNear(Matrix4(a * b), Matrix4(a) * Matrix4(b));
}

TEST(Quaternion, SlerpEndsMiddleAndShortArc)
{
    const Quaternion a = AboutZ(0), b = AboutZ(kPi / 2);
    ExpectQuaternionNear(Quaternion::slerp(a, b, 0.0f), a);
    ExpectQuaternionNear(Quaternion::slerp(a, b, 1.0f), b);
    ExpectQuaternionNear(Quaternion::slerp(a, b, 0.5f), AboutZ(kPi / 4));
    // A quarter of the way must be a quarter of the angle, 22.5 degrees. The halfway check cannot
    // tell this from a normalised linear blend, which would also reach the middle but lag behind
    // here.
    ExpectQuaternionNear(Quaternion::slerp(a, b, 0.25f), AboutZ(kPi / 8));

    // -b is the same rotation: the blend takes the shorter way and gives the same result.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    ExpectQuaternionNear(Quaternion::slerp(a, negB, 0.5f), AboutZ(kPi / 4));
}

TEST(Quaternion, SlerpOfNearlyEqualInputsBlendsLinearlyWithoutNormalising)
{
    const Quaternion a(0, 0, 0, 1);
    // The dot product with a is just above 1, where an arccosine would give NaN; equal inputs
    // would also lead to a division by the sine of zero.
    const Quaternion b(0, 0, 0, 1.0000001f);
    const Quaternion r = Quaternion::slerp(a, b, 0.5f);
    EXPECT_FALSE(std::isnan(r.w));
    EXPECT_FLOAT_EQ(r.w, (a.w + b.w) * 0.5f);

    // Scaled inputs stay scaled: the result is not normalised.
    const Quaternion big(0, 0, 0, 2);
    // The dot product is 4, so this also takes the linear path: 0.7 * 2 + 0.3 * 2 = 2.
    ExpectQuaternionNear(Quaternion::slerp(big, big, 0.3f), big);
}

TEST(Quaternion, Inverse)
{
    const Quaternion q = Quaternion::fromEuler(0.3f, -1.1f, 2.0f);
    ExpectQuaternionNear(q * q.inverted(), Quaternion(0, 0, 0, 1));
    ExpectQuaternionNear(Quaternion(0, 0, 0, 2).inverted(), Quaternion(0, 0, 0, 0.5f), 0.0f);
    // The inverse is the conjugate divided by the squared length, here 1 + 4 + 9 + 16 = 30.
    // Dividing by the length alone would be right only for unit quaternions.
    ExpectQuaternionNear(Quaternion(1, 2, 3, 4).inverted(),
                         Quaternion(-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f));
    // A zero quaternion has no inverse and comes back as zero, not as NaN from 0 / 0.
    ExpectQuaternionNear(Quaternion(0, 0, 0, 0).inverted(), Quaternion(0, 0, 0, 0), 0.0f);
}

} // namespace
