#pragma once

// The hit tests of the cursor picking, each true on a hit. The 2D tests take the cursor in design
// coordinates against the entity's 2D node; the 3D tests project the entity to the screen in the same
// coordinates; the ray tests take the view ray (origin o, unit direction d in world space) and report the hit
// distance along it (kNoHit on a miss). A missing component, node or matrix is a miss, except that a 2D
// image or label without a node matrix counts as hit.

#include "engine/render/math/vec3.h"

#include <cstdint>

class Entity;

bool HitTestRegion2D(Entity* entity, float x, float y);
bool HitTestBillboard2D(Entity* entity, float x, float y);
bool HitTestLabel2D(Entity* entity, float x, float y);

bool HitTestRegion3D(Entity* entity, float x, float y);
bool HitTestBillboard3D(Entity* entity, float x, float y);
bool HitTestLabel3D(Entity* entity, float x, float y);

// The model's world-space bounding box.
bool HitTestModel(Entity* entity, const Vec3& o, const Vec3& d, float* distance);
// The grid's plane y = 0 in the entity's frame, within units_x x unit and units_z x unit of its centre; the
// distance is in the entity's local units, and a crossing behind the viewer is no hit.
bool HitTestGrid(Entity* entity, const Vec3& o, const Vec3& d, float* distance);
// The GeometryShape's unit shape in the entity's frame (distance in local units).
bool HitTestShape(Entity* entity, const Vec3& o, const Vec3& d, float* distance);

// The depth of a ray hit at distance d: -0.99 nearest, -0.01 beyond 1000, so that every ray hit lies in
// front of 2D items of layer 0 and behind those of layer -1.
float RayHitDepth(float distance);

typedef uint32_t EntityHandle;

// The neutral point of the scripts' nearest-point and region commands: (0, 0, 0), written to out when given;
// the other arguments are not used.
Vec3 ZeroVector3(Vec3* out, EntityHandle entity, float x, float y);
