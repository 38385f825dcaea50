// Where entities, bones and points are: transforms from the render nodes, projection to and from the
// window, and region containment.

#include "engine/world/world.h"

#include "engine/host/services/core_render.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec4.h"
#include "engine/world/region_contains.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Degrees from radians with the single-precision value of 180 / pi.
const float DEGREES_PER_RADIAN = 57.2958f;
const int NODE_TYPE_JOINT = 4;
const uint32_t KIND_INDEX_REGION2D = 12;
const uint32_t KIND_INDEX_REGION3D = 13;
const uint32_t KIND_INDEX_MODEL = 17;

void SplitMatrix(const float* absolute, float* position, float* rotation, float* scale)
{
    const Matrix4 matrix(absolute);
    Vec3 translation;
    Vec3 angles;
    Vec3 scales;
    matrix.decompose(translation, angles, scales);
    if (position != nullptr)
    {
        position[0] = translation.x;
        position[1] = translation.y;
        position[2] = translation.z;
    }
    if (rotation != nullptr)
    {
        rotation[0] = angles.x * DEGREES_PER_RADIAN;
        rotation[1] = angles.y * DEGREES_PER_RADIAN;
        rotation[2] = angles.z * DEGREES_PER_RADIAN;
    }
    if (scale != nullptr)
    {
        scale[0] = scales.x;
        scale[1] = scales.y;
        scale[2] = scales.z;
    }
}

const float* AbsoluteMatrix(NodeHandle node)
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (node == 0 || !getNodeTransformMatrices(node, &relative, &absolute))
    {
        return nullptr;
    }
    return absolute;
}

// The region's points as (u, v) pairs: vector2 (x, y), or vector3 (x, z).
bool RegionPoints(Entity* entity, uint32_t kind_index, std::vector<float>& points)
{
    ComponentHandle handle = COMPONENT_NONE;
    if (entity == nullptr || entity->FindComponent(kind_index, &handle) == nullptr)
    {
        return false;
    }
    ComponentType* kind = entity->GetWorld().GetComponentType(kind_index);
    const uint32_t variable = kind->FindVariable("points");
    const uint32_t count = kind->GetArrayCount(handle & 0xFFFF, variable);
    if (count < 3)
    {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        float point[4] = {};
        kind->GetInstanceValue(handle & 0xFFFF, variable, point, i);
        points.push_back(point[0]);
        points.push_back(kind_index == KIND_INDEX_REGION3D ? point[2] : point[1]);
    }
    return true;
}

} // namespace

bool PolygonWindsAround(const std::vector<float>& points, float qx, float qy)
{
    int winding = 0;
    const size_t count = points.size() / 2;
    for (size_t i = 0; i < count; ++i)
    {
        const float ax = points[2 * i];
        const float ay = points[2 * i + 1];
        const float bx = points[2 * ((i + 1) % count)];
        const float by = points[2 * ((i + 1) % count) + 1];
        const float cross = (bx - ax) * (qy - ay) - (qx - ax) * (by - ay);
        if (ay <= qy && by > qy && cross > 0)
        {
            ++winding;
        }
        else if (ay > qy && by <= qy && cross < 0)
        {
            --winding;
        }
    }
    return winding != 0;
}

bool Region2DContains(float x, float y, Entity* entity)
{
    std::vector<float> points;
    if (!RegionPoints(entity, KIND_INDEX_REGION2D, points))
    {
        return false;
    }
    const float* absolute = AbsoluteMatrix(entity->GetNode());
    if (absolute == nullptr)
    {
        // Without a node, every point is inside.
        return true;
    }
    const Vec3 local = Matrix4(absolute).inverted() * Vec3(x, y, 0.0f);
    return PolygonWindsAround(points, local.x, local.y);
}

bool Region3DContains(float x, float y, float z, Entity* entity)
{
    (void)y;
    std::vector<float> points;
    return RegionPoints(entity, KIND_INDEX_REGION3D, points) && PolygonWindsAround(points, x, z);
}

bool World::GetEntityTransform(EntityHandle handle, float* position, float* rotation, float* scale, float* matrix)
{
    Entity* entity = GetEntity(handle);
    const float* absolute = entity ? AbsoluteMatrix(entity->GetNode()) : nullptr;
    if (absolute == nullptr)
    {
        return false;
    }
    if (matrix != nullptr)
    {
        std::memcpy(matrix, absolute, 16 * sizeof(float));
    }
    SplitMatrix(absolute, position, rotation, scale);
    return true;
}

bool World::GetBoneTransform(EntityHandle handle, const char* bone, float* position, float* rotation, float* scale)
{
    Entity* entity = GetEntity(handle);
    ComponentHandle model = COMPONENT_NONE;
    if (entity == nullptr || entity->GetNode() == 0 || bone == nullptr || bone[0] == '\0' ||
        entity->FindComponent(KIND_INDEX_MODEL, &model) == nullptr)
    {
        return false;
    }
    ComponentType* kind = GetComponentType(KIND_INDEX_MODEL);
    int32_t model_node = 0;
    kind->GetInstanceValue(model & 0xFFFF, kind->FindVariable("@render_node"), &model_node, 0);
    if (model_node == 0 || findNodes(model_node, bone, NODE_TYPE_JOINT) <= 0)
    {
        return false;
    }
    const float* absolute = AbsoluteMatrix(getNodeFindResult(0));
    if (absolute == nullptr)
    {
        return false;
    }
    SplitMatrix(absolute, position, rotation, scale);
    return true;
}

void World::GetCameraPosition(float* position)
{
    const float* absolute = core_ ? AbsoluteMatrix(core_->GetActiveCamera()) : nullptr;
    position[0] = absolute ? absolute[12] : 0.0f;
    position[1] = absolute ? absolute[13] : 0.0f;
    position[2] = absolute ? absolute[14] : 0.0f;
}

void World::ScreenToWorldDirection(float* direction, float x, float y)
{
    direction[0] = direction[1] = direction[2] = 0.0f;
    if (!core_)
    {
        return;
    }
    const Vec3 view = core_->ScreenToView(x, y, 0.0f);
    const float nx = 2.0f * view.x - 1.0f;
    const float ny = 2.0f * view.y - 1.0f;
    const Matrix4 inverse = core_->GetViewProjection().inverted();
    Vec4 near_point = inverse * Vec4(nx, ny, -1.0f, 1.0f);
    Vec4 far_point = inverse * Vec4(nx, ny, 1.0f, 1.0f);
    if (near_point.w == 0.0f || far_point.w == 0.0f)
    {
        return;
    }
    const float dx = far_point.x / far_point.w - near_point.x / near_point.w;
    const float dy = far_point.y / far_point.w - near_point.y / near_point.w;
    const float dz = far_point.z / far_point.w - near_point.z / near_point.w;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0f)
    {
        return;
    }
    direction[0] = dx / length;
    direction[1] = dy / length;
    direction[2] = dz / length;
}

void World::ProjectToScreen(float* position, float x, float y, float z)
{
    position[0] = position[1] = 0.0f;
    position[2] = z;
    if (!core_)
    {
        return;
    }
    Vec4 clip = core_->GetViewProjection() * Vec4(x, y, z, 1.0f);
    if (clip.w == 0.0f)
    {
        return;
    }
    const float u = (clip.x / clip.w + 1.0f) * 0.5f;
    const float t = (clip.y / clip.w + 1.0f) * 0.5f;
    // The core's view size against the window's, as ScreenToView maps them.
    const float core_width = core_->GetViewWidth();
    const float core_height = core_->GetViewHeight();
    const float window_width = core_->GetDesignWidth();
    const float window_height = core_->GetDesignHeight();
    const float r = core_width / core_height;
    if (core_->GetAspectMode() == 1)
    {
        const float view_width = r * window_height;
        position[0] = u * view_width + (window_width - view_width) * 0.5f;
        position[1] = (1.0f - t) * window_height;
    }
    else
    {
        const float view_height = window_width / r;
        position[0] = u * window_width;
        position[1] = (1.0f - t) * view_height + (window_height - view_height) * 0.5f;
    }
}
