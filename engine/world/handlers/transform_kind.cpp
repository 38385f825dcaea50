// Node2D and Node3D: the entity's node transform. TrackToCamera: the Node3D values that keep an entity at,
// facing or sized toward the camera last rendered through.

#include "engine/world/handlers/transform_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/billboard.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <cmath>

namespace
{

const uint32_t KIND_INDEX_SOUND = 6;
const uint32_t KIND_INDEX_BILLBOARD2D = 9;
const float DEGREES_PER_RADIAN = 57.2958f;
const float RADIANS_PER_DEGREE = 0.0174533f;
// An inherited alpha this close to the billboard's leaves it as it is.
const float ALPHA_TOLERANCE = 0.000001f;

const float* AbsoluteMatrixOf(NodeHandle node)
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (node == 0 || !getNodeTransformMatrices(node, &relative, &absolute))
    {
        return nullptr;
    }
    return absolute;
}

Vec3 ToVec3(const float* v)
{
    return Vec3(v[0], v[1], v[2]);
}

} // namespace

void Node2DKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)event_kind;
    (void)handle;
    float position[2] = {};
    float scale[2] = {};
    ReadFloats(data, "position", position, 2);
    ReadFloats(data, "scale", scale, 2);
    const NodeHandle node = owner.GetNode();
    // The 2D rotation turns about z.
    setNodeTransform(node, position[0], position[1], 0.0f, 0.0f, 0.0f, ReadFloat(data, "rotation"), scale[0],
                     scale[1], 1.0f);
    int layer = 0;
    float alpha = 1.0f;
    World& world = GetWorld();
    world.GetInheritedLayerAndAlpha(owner.GetHandle(), &layer, &alpha);
    // Only the entity's own image is marked: it runs later in this pass and takes the new layer and alpha.
    ComponentHandle billboard = COMPONENT_NONE;
    const Billboard* item = findBillboard(node);
    if (owner.FindComponent(KIND_INDEX_BILLBOARD2D, &billboard) != nullptr && item != nullptr)
    {
        const bool alpha_same = std::fabs(item->color[3] - alpha) < ALPHA_TOLERANCE;
        if (!alpha_same || item->order != layer)
        {
            world.SetComponentChanged(billboard, true);
        }
    }
}

void Node3DKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)event_kind;
    (void)handle;
    if (!offsets_found_)
    {
        static const char* const NAMES[3] = {"position", "rotation", "scale"};
        FindFieldOffsets(NAMES, offsets_, 3);
        offsets_found_ = true;
    }
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {};
    ReadFloatsAt(data, offsets_[0], position, 3);
    ReadFloatsAt(data, offsets_[1], rotation, 3);
    ReadFloatsAt(data, offsets_[2], scale, 3);
    setNodeTransform(owner.GetNode(), position[0], position[1], position[2], rotation[0], rotation[1],
                     rotation[2], scale[0], scale[1], scale[2]);
    // A sound is placed from its entity's node: it is placed again. Most scenes hold far fewer sounds than
    // nodes: without any, the owner's components are not searched.
    const ComponentType* sounds = GetWorld().GetComponentType(KIND_INDEX_SOUND);
    ComponentHandle sound = COMPONENT_NONE;
    if (sounds != nullptr && sounds->GetInstanceCount() > 0 &&
        owner.FindComponent(KIND_INDEX_SOUND, &sound) != nullptr)
    {
        GetWorld().SetComponentChanged(sound, true);
    }
}

void TrackToCameraKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner,
                              uint8_t* data)
{
    (void)message;
    (void)event_kind;
    (void)handle;
    World& world = GetWorld();
    ComponentHandle node3d = COMPONENT_NONE;
    ComponentType* transforms = world.GetComponentType(KIND_INDEX_NODE3D);
    CoreRender* core = world.GetCore();
    if (owner.FindComponent(KIND_INDEX_NODE3D, &node3d) == nullptr || transforms == nullptr ||
        core == nullptr)
    {
        return;
    }
    const bool follow = ReadBool(data, "follow_camera");
    const bool face = ReadBool(data, "face_camera");
    const bool constant_size = ReadBool(data, "constant_size");
    world.SetComponentChanged(node3d, true);
    const uint32_t instance = node3d & 0xFFFF;
    const NodeHandle parent = getNodeParent(owner.GetNode());
    const float* camera = AbsoluteMatrixOf(core->GetLastRenderedCamera());
    if (camera == nullptr)
    {
        return;
    }
    Vec3 camera_position;
    Vec3 camera_rotation;
    Vec3 camera_scale;
    Matrix4(camera).decompose(camera_position, camera_rotation, camera_scale);
    updateSceneGraph();
    const float* parent_absolute = AbsoluteMatrixOf(parent);
    if (parent_absolute == nullptr)
    {
        return;
    }
    const Matrix4 parent_matrix(parent_absolute);
    const uint32_t position_variable = transforms->FindVariable("position");
    if (follow)
    {
        // The parent's world translation is added to the camera position in the parent's frame, as the
        // games were made with.
        const Vec3 position = parent_matrix.inverted() * camera_position + parent_matrix.getTranslation();
        const float values[3] = {position.x, position.y, position.z};
        transforms->SetInstanceValue(instance, position_variable, values, 0);
    }
    if (!face && !constant_size)
    {
        return;
    }
    Vec3 parent_position;
    Vec3 parent_rotation;
    Vec3 parent_scale;
    parent_matrix.decompose(parent_position, parent_rotation, parent_scale);
    if (face)
    {
        const Matrix4 relative =
            Matrix4::rotation(parent_rotation.x, parent_rotation.y, parent_rotation.z).inverted() *
            Matrix4::rotation(camera_rotation.x, camera_rotation.y, camera_rotation.z);
        Vec3 unused_position;
        Vec3 angles;
        Vec3 unused_scale;
        relative.decompose(unused_position, angles, unused_scale);
        const float values[3] = {angles.x * DEGREES_PER_RADIAN, angles.y * DEGREES_PER_RADIAN,
                                 angles.z * DEGREES_PER_RADIAN};
        transforms->SetInstanceValue(instance, transforms->FindVariable("rotation"), values, 0);
    }
    if (constant_size)
    {
        float local[3] = {};
        transforms->GetInstanceValue(instance, position_variable, local, 0);
        const Vec3 world_position = parent_matrix * ToVec3(local);
        // tan of the whole field of view, halved: the size the games were tuned to.
        const float size = (world_position - camera_position).length() *
                           std::tan(core->GetFieldOfView() * RADIANS_PER_DEGREE) * 0.5f;
        const float values[3] = {size, size, size};
        transforms->SetInstanceValue(instance, transforms->FindVariable("scale"), values, 0);
    }
}
