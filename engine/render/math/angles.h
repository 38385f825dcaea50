#pragma once

// The render core's API takes rotation angles in degrees; the math types work in radians.
// The factors are the ones stored transforms and animations were made with, so they are kept as written.

const float kDegreesToRadians = 0.017453292f;
const float kRadiansToDegrees = 57.29578f;

inline float degreesToRadians(float degrees)
{
    return degrees * kDegreesToRadians;
}

inline float radiansToDegrees(float radians)
{
    return radians * kRadiansToDegrees;
}
