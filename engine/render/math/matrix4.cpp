/*
 * Builds, multiplies, inverts and splits 4 x 4 transforms held as 16 floats in column-major order.
 * scaling() and MakeTranslation() start from the identity of the default constructor and change
 * three elements, while rotation() goes through a quaternion. The products return a new matrix or
 * vector and leave their operands untouched. The determinant and the inverse work from the same 2
 * x 2 minors, and decompose() takes a transform apart again, asking determinant() whether it
 * mirrors.
 */
#include "engine/render/math/matrix4.h"

#include <algorithm>
#include <cmath>

Matrix4::Matrix4(const float* values)
{
    // values must point to at least 16 floats, already in column-major order.
    std::copy(values, values + 16, m);
}

Matrix4 Matrix4::zero()
{
    Matrix4 result;
    std::fill(result.m, result.m + 16, 0.0f);
    return result;
}

Matrix4 Matrix4::scaling(float sx, float sy, float sz)
{
    Matrix4 result;
    result.m[0] = sx;
    result.m[5] = sy;
    result.m[10] = sz;
    return result;
}

Matrix4 Matrix4::rotation(float rx, float ry, float rz)
{
    return Matrix4(Quaternion::fromEuler(rx, ry, rz));
}

Matrix4 MakeTranslation(float x, float y, float z)
{
    Matrix4 result;
    result.m[12] = x;
    result.m[13] = y;
    result.m[14] = z;
    return result;
}

Matrix4 Matrix4::operator*(const Matrix4& b) const
{
    // The separate result lets a = a * b work: both operands are read to the end before the
    // assignment.
    Matrix4 result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            // Column c of the result is this matrix applied to column c of b, so in A * B the
            // transform B acts on a point first.
            result.m[c * 4 + r] = m[r] * b.m[c * 4] + m[4 + r] * b.m[c * 4 + 1] + m[8 + r] * b.m[c * 4 + 2] +
                                  m[12 + r] * b.m[c * 4 + 3];
        }
    }
    return result;
}

Matrix4 Matrix4::multiplyAffine(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result;
    // b's bottom row is 0 in these three columns, so a's translation cannot reach them and its
    // term is left out.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            result.m[c * 4 + r] =
                a.m[r] * b.m[c * 4] + a.m[4 + r] * b.m[c * 4 + 1] + a.m[8 + r] * b.m[c * 4 + 2];
        result.m[c * 4 + 3] = 0.0f;
    }
    // The last column does take a's translation, weighted by b.m[15]: a move by 5 in x times a
    // move by 2 gives 1 * 2 + 5 * 1 = 7 in m[12].
    for (int r = 0; r < 3; ++r)
        result.m[12 + r] =
            a.m[r] * b.m[12] + a.m[4 + r] * b.m[13] + a.m[8 + r] * b.m[14] + a.m[12 + r] * b.m[15];
    result.m[15] = 1.0f;
    return result;
}

Vec4 Matrix4::operator*(const Vec4& v) const
{
    return Vec4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

Vec3 Matrix4::operator*(const Vec3& p) const
{
    return Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Scale in the columns stays in the result: under scaling(2, 1, 1) the vector (1, 0, 0) becomes
// (2, 0, 0), so a caller that needs unit length must normalise.
Vec3 Matrix4::rotateVector(const Vec3& v) const
{
    return Vec3(m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z);
}

Matrix4 Matrix4::transposed() const
{
    Matrix4 result;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result.m[r * 4 + c] = m[c * 4 + r];
    return result;
}

namespace
{

// The 2 x 2 minors of the upper two and the lower two rows, shared by the determinant and the inverse.
struct Minors
{
    float s0, s1, s2, s3, s4, s5; // rows 0 and 1
    float c0, c1, c2, c3, c4, c5; // rows 2 and 3
};

// Element (row r, column c).
inline float At(const float* m, int r, int c)
{
    return m[c * 4 + r];
}

// Index 0 to 5 stands for the column pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3), in s and c
// alike.
Minors ComputeMinors(const float* m)
{
    Minors n;
    n.s0 = At(m, 0, 0) * At(m, 1, 1) - At(m, 1, 0) * At(m, 0, 1);
    n.s1 = At(m, 0, 0) * At(m, 1, 2) - At(m, 1, 0) * At(m, 0, 2);
    n.s2 = At(m, 0, 0) * At(m, 1, 3) - At(m, 1, 0) * At(m, 0, 3);
    n.s3 = At(m, 0, 1) * At(m, 1, 2) - At(m, 1, 1) * At(m, 0, 2);
    n.s4 = At(m, 0, 1) * At(m, 1, 3) - At(m, 1, 1) * At(m, 0, 3);
    n.s5 = At(m, 0, 2) * At(m, 1, 3) - At(m, 1, 2) * At(m, 0, 3);
    n.c5 = At(m, 2, 2) * At(m, 3, 3) - At(m, 3, 2) * At(m, 2, 3);
    n.c4 = At(m, 2, 1) * At(m, 3, 3) - At(m, 3, 1) * At(m, 2, 3);
    n.c3 = At(m, 2, 1) * At(m, 3, 2) - At(m, 3, 1) * At(m, 2, 2);
    n.c2 = At(m, 2, 0) * At(m, 3, 3) - At(m, 3, 0) * At(m, 2, 3);
    n.c1 = At(m, 2, 0) * At(m, 3, 2) - At(m, 3, 0) * At(m, 2, 2);
    n.c0 = At(m, 2, 0) * At(m, 3, 1) - At(m, 3, 0) * At(m, 2, 1);
    return n;
}

// Each upper minor meets the lower minor of the two remaining columns, so s0 goes with c5. For
// scaling(2, 4, 5), s0 = 8 and c5 = 5 give 40.
float Determinant(const Minors& n)
{
    return n.s0 * n.c5 - n.s1 * n.c4 + n.s2 * n.c3 + n.s3 * n.c2 - n.s4 * n.c1 + n.s5 * n.c0;
}

} // namespace

float Matrix4::determinant() const
{
    return Determinant(ComputeMinors(m));
}

Matrix4 Matrix4::inverted() const
{
    const Minors n = ComputeMinors(m);
    const float det = Determinant(n);
    // The comparison is exact: a very small determinant still counts as invertible and yields very
    // large elements.
    if (det == 0.0f)
        return zero();
    const float inv = 1.0f / det;

    // inverse(r, c) = cofactor(c, r) / det
    float out[4][4]; // [row][column]
    // The left two columns of out combine rows 0 and 1 with the lower minors, the right two
    // combine rows 2 and 3 with the upper ones. For scaling(2, 4, 5) this entry is 4 * 5 / 40 =
    // 0.5.
    out[0][0] = (At(m, 1, 1) * n.c5 - At(m, 1, 2) * n.c4 + At(m, 1, 3) * n.c3) * inv;
    out[0][1] = (-At(m, 0, 1) * n.c5 + At(m, 0, 2) * n.c4 - At(m, 0, 3) * n.c3) * inv;
    out[0][2] = (At(m, 3, 1) * n.s5 - At(m, 3, 2) * n.s4 + At(m, 3, 3) * n.s3) * inv;
    out[0][3] = (-At(m, 2, 1) * n.s5 + At(m, 2, 2) * n.s4 - At(m, 2, 3) * n.s3) * inv;

    out[1][0] = (-At(m, 1, 0) * n.c5 + At(m, 1, 2) * n.c2 - At(m, 1, 3) * n.c1) * inv;
    out[1][1] = (At(m, 0, 0) * n.c5 - At(m, 0, 2) * n.c2 + At(m, 0, 3) * n.c1) * inv;
    out[1][2] = (-At(m, 3, 0) * n.s5 + At(m, 3, 2) * n.s2 - At(m, 3, 3) * n.s1) * inv;
    out[1][3] = (At(m, 2, 0) * n.s5 - At(m, 2, 2) * n.s2 + At(m, 2, 3) * n.s1) * inv;

    out[2][0] = (At(m, 1, 0) * n.c4 - At(m, 1, 1) * n.c2 + At(m, 1, 3) * n.c0) * inv;
    out[2][1] = (-At(m, 0, 0) * n.c4 + At(m, 0, 1) * n.c2 - At(m, 0, 3) * n.c0) * inv;
    out[2][2] = (At(m, 3, 0) * n.s4 - At(m, 3, 1) * n.s2 + At(m, 3, 3) * n.s0) * inv;
    out[2][3] = (-At(m, 2, 0) * n.s4 + At(m, 2, 1) * n.s2 - At(m, 2, 3) * n.s0) * inv;

    out[3][0] = (-At(m, 1, 0) * n.c3 + At(m, 1, 1) * n.c1 - At(m, 1, 2) * n.c0) * inv;
    out[3][1] = (At(m, 0, 0) * n.c3 - At(m, 0, 1) * n.c1 + At(m, 0, 2) * n.c0) * inv;
    out[3][2] = (-At(m, 3, 0) * n.s3 + At(m, 3, 1) * n.s1 - At(m, 3, 2) * n.s0) * inv;
    out[3][3] = (At(m, 2, 0) * n.s3 - At(m, 2, 1) * n.s1 + At(m, 2, 2) * n.s0) * inv;

    Matrix4 result;
    // out is indexed by row first and m by column, so out[0][3] lands in m[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[c * 4 + r] = out[r][c];
    return result;
}

void Matrix4::decompose(Vec3& translation, Vec3& rotationOut, Vec3& scale) const
{
    translation = Vec3(m[12], m[13], m[14]);
    scale = Vec3(Vec3(m[0], m[1], m[2]).length(), Vec3(m[4], m[5], m[6]).length(),
                 Vec3(m[8], m[9], m[10]).length());
    // Translation and scale are already written here; only the angles are given up, since they
    // need divisions by these lengths.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return;
    // Lengths carry no sign, so mirroring shows only in the determinant. The matrix cannot tell
    // which axis was mirrored; x takes the sign, and dividing by scale.x below then leaves a pure
    // rotation.
    if (determinant() < 0.0f)
        scale.x = -scale.x;

    // Rounding can carry the sine a hair past 1 at +-90 degrees; asin would give NaN there.
    const float sineX = std::max(-1.0f, std::min(1.0f, -m[9] / scale.z));
    rotationOut.x = std::asin(sineX);

    const float c = 1.0f / scale.z;
    const float cm9 = std::fabs(c * m[9]);
    // A sine above 0.999 means an x angle beyond about 87.4 degrees, where cos x becomes too small
    // to separate y from z reliably.
    if (0.999f < cm9 && cm9 < 1.001f)
    {
        // At +-90 degrees about x the y and z turns share one axis: put all of it into z.
        rotationOut.y = 0.0f;
        rotationOut.z = std::atan2(-m[4] / scale.y, m[0] / scale.x);
    }
    else
    {
        // Both arguments carry the same factor cos x, which is positive because asin stays within
        // +-90 degrees, so it cancels out of the angle.
        rotationOut.y = std::atan2(c * m[8], c * m[10]);
        rotationOut.z = std::atan2(m[1] / scale.x, m[5] / scale.y);
    }
}
