#pragma once

// 4 x 4 float matrix, column-major as OpenGL takes it: element index = column * 4 + row, the translation in
// elements 12, 13, 14. Points are column vectors (M * p).

#include "engine/render/math/quaternion.h"
#include "engine/render/math/vec3.h"
#include "engine/render/math/vec4.h"

struct Matrix4
{
    float m[16];

    // The identity. Written out so that the many matrices made with every node cost a few stores, not a loop.
    Matrix4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    explicit Matrix4(const float* values);
    // The rotation matrix of q. Inline: every node transform set makes one and scales it at once, which the
    // caller's compiler then does without storing it first.
    inline explicit Matrix4(const Quaternion& q);

    static Matrix4 identity() { return Matrix4(); }
    static Matrix4 zero();
    static Matrix4 scaling(float sx, float sy, float sz);
    // Angles in radians, the order of Quaternion::fromEuler: about z first, then x, then y.
    static Matrix4 rotation(float rx, float ry, float rz);

    // A * B over all 16 elements.
    Matrix4 operator*(const Matrix4& other) const;
    // A * B for transforms whose bottom row is 0 0 0 1; the result's bottom row is set to exactly that.
    static Matrix4 multiplyAffine(const Matrix4& a, const Matrix4& b);

    // The full 4 x 4 product.
    Vec4 operator*(const Vec4& v) const;
    // A point: w taken as 1, no division.
    Vec3 operator*(const Vec3& p) const;
    // Only the upper-left 3 x 3 part: directions, no translation.
    Vec3 rotateVector(const Vec3& v) const;

    Matrix4 transposed() const;
    float determinant() const;
    // The adjugate over the determinant; all zero when the determinant is exactly 0.
    Matrix4 inverted() const;

    Vec3 getTranslation() const { return Vec3(m[12], m[13], m[14]); }

    // Splits a transform without shear into translation, rotation (radians, inverse of rotation()) and scale.
    // When a column has zero length, rotation is left as the caller had it.
    void decompose(Vec3& translation, Vec3& rotationOut, Vec3& scale) const;
};

// The identity with (x, y, z) in elements 12 to 14.
Matrix4 MakeTranslation(float x, float y, float z);

inline Matrix4::Matrix4(const Quaternion& q)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, xy = q.x * y2, xz = q.x * z2;
    const float yy = q.y * y2, yz = q.y * z2, zz = q.z * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m[0] = 1.0f - (yy + zz);
    m[1] = xy + wz;
    m[2] = xz - wy;
    m[3] = 0.0f;
    m[4] = xy - wz;
    m[5] = 1.0f - (xx + zz);
    m[6] = yz + wx;
    m[7] = 0.0f;
    m[8] = xz + wy;
    m[9] = yz - wx;
    m[10] = 1.0f - (xx + yy);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}
