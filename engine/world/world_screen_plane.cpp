// The cursor on an entity's ground plane: the editor grid places points there.

#include "engine/world/world.h"

#include "engine/render/math/matrix4.h"
#include "engine/world/cursor_hit_tests.h"

// Casts a ray from the camera through the screen point, meets it with the plane y = 0 of the
// entity's own space, and returns the hit in world space. Without an entity, node or absolute
// matrix, the default point is returned.
Vec3 World::ScreenToEntityPlane(Vec3* out, EntityHandle entity, float x, float y)
{
    Vec3 point;
    Entity* owner = GetEntity(entity);
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (owner != nullptr && owner->GetNode() != 0 &&
        getNodeTransformMatrices(owner->GetNode(), &relative, &absolute) && absolute != nullptr)
    {
        float origin[3] = {};
        float direction[3] = {};
        GetCameraPosition(origin);
        ScreenToWorldDirection(direction, x, y);
        const Matrix4 matrix(absolute);
        const Matrix4 inverse = matrix.inverted();
        const Vec3 o = inverse * Vec3(origin[0], origin[1], origin[2]);
        // A second point on the ray is transformed too, because subtracting the two cancels the
        // matrix's translation and leaves a pure direction.
        const Vec3 e =
            inverse * Vec3(origin[0] + direction[0], origin[1] + direction[1], origin[2] + direction[2]);
        const Vec3 d = (e - o).normalized();
        // Solves o.y + t * d.y = 0: from height 10 with d.y = -0.5, t is 20.
        const float t = -o.y / d.y;
        point = matrix * (o + d * t);
    }
    if (out != nullptr)
    {
        *out = point;
    }
    return point;
}

Vec3 ZeroVector3(Vec3* out, EntityHandle entity, float x, float y)
{
    (void)entity;
    (void)x;
    (void)y;
    if (out != nullptr)
    {
        *out = Vec3();
    }
    return Vec3();
}
