#pragma once

// Four floats: homogeneous points, colours and plane equations.

struct Vec4
{
    float x;
    float y;
    float z;
    float w;

    Vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    Vec4 operator*(float f) const { return Vec4(x * f, y * f, z * f, w * f); }
};
