#include "engine/render/math/quaternion.h"

#include <cmath>

Quaternion Quaternion::operator*(const Quaternion& b) const
{
    const Quaternion& a = *this;
    return Quaternion(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

namespace
{

struct HalfAngle
{
    float sine;
    float cosine;
};

// Most node rotations turn about one axis or none: a zero angle takes its exact sine (the zero itself, sign
// and all) and cosine (1) without a call into the library, which gives the same bits.
HalfAngle halfAngleOf(float angle)
{
    const float half = angle * 0.5f;
    if (half == 0.0f)
        return HalfAngle{half, 1.0f};
    return HalfAngle{std::sin(half), std::cos(half)};
}

} // namespace

Quaternion Quaternion::fromEuler(float rx, float ry, float rz)
{
    const HalfAngle x = halfAngleOf(rx);
    const HalfAngle y = halfAngleOf(ry);
    const HalfAngle z = halfAngleOf(rz);
    const Quaternion qx(x.sine, 0.0f, 0.0f, x.cosine);
    const Quaternion qy(0.0f, y.sine, 0.0f, y.cosine);
    const Quaternion qz(0.0f, 0.0f, z.sine, z.cosine);
    return (qy * qx) * qz;
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion to = b;
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (cosine < 0.0f)
    {
        cosine = -cosine;
        to = Quaternion(-b.x, -b.y, -b.z, -b.w);
    }

    float weightA = 1.0f - t;
    float weightB = t;
    // Also covers a dot product rounded above 1, which arccos would turn into NaN.
    if (1.0f - cosine > 0.000001f)
    {
        const float theta = std::acos(cosine);
        const float sinTheta = std::sin(theta);
        weightA = std::sin((1.0f - t) * theta) / sinTheta;
        weightB = std::sin(t * theta) / sinTheta;
    }
    return Quaternion(weightA * a.x + weightB * to.x, weightA * a.y + weightB * to.y,
                      weightA * a.z + weightB * to.z, weightA * a.w + weightB * to.w);
}

Quaternion Quaternion::inverted() const
{
    const float norm = x * x + y * y + z * z + w * w;
    if (norm == 0.0f)
        return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    const float inv = 1.0f / norm;
    return Quaternion(-x * inv, -y * inv, -z * inv, w * inv);
}
