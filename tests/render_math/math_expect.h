/*
 * Comparison helpers for the math tests, plus a builder for matrices written out as literals. They
 * check element by element and carry on after a mismatch, so one call can report several.
 */
#pragma once

#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/math/vec3.h"

#include <gtest/gtest.h>

inline void ExpectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/* Signs matter here: q and -q describe the same rotation but do not compare equal. */
inline void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected,
                                 float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

/* Values fill one column after another, and a shorter list leaves the remaining elements zero. The
   length is not checked, so pass at most 16. */
inline Matrix4 MatrixOf(std::initializer_list<float> columnMajor)
{
    Matrix4 result = Matrix4::zero();
    int i = 0;
    for (float v : columnMajor)
        result.m[i++] = v;
    return result;
}
