#pragma once

// Ray tests of the cursor picking against geometric shapes and boxes. Each takes the ray origin o and a unit
// direction d and returns the ray parameter t of the nearest hit in front of the origin (the distance along
// d), or kNoHit. The one hit behind the origin that counts is that of a sphere around the origin: it comes
// back with its negative t, so a sphere the viewer stands in stays pickable.
//
// Cylinder, capsule and cone stand upright (their axis along y) about their centre; the torus lies in the
// plane y = centre.y.

#include "engine/render/math/vec3.h"
#include "engine/world/polynomial_roots.h"

// The largest float: no hit.
constexpr float kNoHit = 3.4028235e38f;

float IntersectRayBox(const Vec3& min, const Vec3& max, const Vec3& o, const Vec3& d);
float IntersectRaySphere(const Vec3& centre, float radius, const Vec3& o, const Vec3& d);
// The capped cylinder from centre.y - height/2 to centre.y + height/2.
float IntersectRayCylinder(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d);
// A tube from centre.y - height/4 to centre.y + height/4 with a sphere of the radius about each of
// centre.y -+ height/2.
float IntersectRayCapsule(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d);
// Apex at centre.y + height/2, base circle of the radius at centre.y - height/2, open at the base.
float IntersectRayCone(const Vec3& centre, float radius, float height, const Vec3& o, const Vec3& d);
float IntersectRayTorus(const Vec3& centre, float ringRadius, float tubeRadius, const Vec3& o, const Vec3& d);
