#pragma once

// Whether a point lies inside the region polygon of an entity's Region2D or Region3D component.

#include <vector>

class Entity;

// Whether the closed polygon of (x, y) pairs winds around (qx, qy): its winding number is not 0.
bool PolygonWindsAround(const std::vector<float>& points, float qx, float qy);

// (x, y) in the entity's parent space, mapped into the entity's own frame by its node's absolute matrix;
// false without a Region2D or with fewer than 3 points; true when the entity has no render node matrix.
bool Region2DContains(float x, float y, Entity* entity);
// (x, z) against the points' (x, z) as stored, in the region entity's frame; y is not used.
bool Region3DContains(float x, float y, float z, Entity* entity);
