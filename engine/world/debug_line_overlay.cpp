// The developer's debug lines (Ctrl+F5) over the finished frame: what the player never sees of the present
// entities (regions, grids, camera bodies, skeletons, shapes, each origin) and the edges of the view.

#include "engine/world/world.h"

#include "engine/host/services/core_render.h"
#include "engine/render/math/matrix4.h"

#include <vector>

namespace
{

// A scale of exactly 0 would make the constant-size marker infinite.
const float TINY_SCALE = 0.000001f;
// The inner lines of the wide aspect modes, in window pixels from each side.
const float SAFE_EDGE = 70.0f;

// Only exact zero is replaced, and other values keep their size and sign. The marker's inverse
// scale is then at most 1 / 0.000001 = 1,000,000 for a zero axis, instead of infinite.
float NonZero(float value)
{
    return value == 0.0f ? TINY_SCALE : value;
}

// One component of the entity, found by its kind's name.
struct FoundComponent
{
    // Null means that the entity lacks the component. FloatOf, IntOf and PointsOf use it
    // unchecked, so it is tested before each of them is called.
    ComponentType* kind = nullptr;
    uint32_t instance = 0;
};

FoundComponent FindByKind(World& world, Entity* entity, const char* kind_name)
{
    FoundComponent found;
    ComponentType* kind = world.FindComponentType(kind_name);
    ComponentHandle handle = COMPONENT_NONE;
    // A kind name the world does not know ends here, before its index would be needed, and looks
    // to the caller like an entity without the component.
    if (kind != nullptr && entity->FindComponent(kind->GetKindIndex(), &handle) != nullptr)
    {
        found.kind = kind;
        found.instance = handle & 0xFFFF;
    }
    return found;
}

// A variable the kind does not have reads as 0, without asking for a value at an index that does
// not exist.
float FloatOf(const FoundComponent& component, const char* name)
{
    float value[4] = {0, 0, 0, 0};
    const uint32_t variable = component.kind->FindVariable(name);
    if (variable != VARIABLE_INDEX_NONE)
    {
        component.kind->GetInstanceValue(component.instance, variable, value, 0);
    }
    return value[0];
}

int32_t IntOf(const FoundComponent& component, const char* name)
{
    int32_t value = 0;
    const uint32_t variable = component.kind->FindVariable(name);
    if (variable != VARIABLE_INDEX_NONE)
    {
        component.kind->GetInstanceValue(component.instance, variable, &value, 0);
    }
    return value;
}

// The "points" array, dimensions floats each, one after another.
std::vector<float> PointsOf(const FoundComponent& component, int dimensions)
{
    // A missing "points" variable and an empty array both give an empty vector.
    std::vector<float> points;
    const uint32_t variable = component.kind->FindVariable("points");
    if (variable == VARIABLE_INDEX_NONE)
    {
        return points;
    }
    const uint32_t count = component.kind->GetArrayCount(component.instance, variable);
    for (uint32_t i = 0; i < count; ++i)
    {
        float point[4] = {0, 0, 0, 0};
        component.kind->GetInstanceValue(component.instance, variable, point, i);
        // Only the first dimensions floats of each four-float buffer are kept, so dimensions must
        // not exceed 4. Three 2D points give six floats, and the callers divide the size by the
        // same number to get the point count back.
        points.insert(points.end(), point, point + dimensions);
    }
    return points;
}

bool AbsoluteScale(NodeHandle node, Vec3* scale)
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (!getNodeTransformMatrices(node, &relative, &absolute) || absolute == nullptr)
    {
        // The caller's scale is left as it was on failure; DrawDebugEntity2D depends on that for
        // its default.
        return false;
    }
    Vec3 translation;
    Vec3 rotation;
    Matrix4(absolute).decompose(translation, rotation, *scale);
    // No axis leaves here as zero, so the callers may divide by each of them.
    scale->x = NonZero(scale->x);
    scale->y = NonZero(scale->y);
    scale->z = NonZero(scale->z);
    return true;
}

} // namespace

bool World::IsDrawnByDebugLines(Entity* entity) const
{
    // The null test covers stale handles from the present list and must come first. An entity
    // without a node has no transform to draw under, and a hidden one gets no lines.
    return entity != nullptr && entity->GetNode() != 0 && entity->GetFlag(FLAG_SHOW_INHERITED);
}

void World::DrawDebugEntity3D(Entity* entity)
{
    const NodeHandle node = entity->GetNode();
    Vec3 scale;
    // Entities without a 3D node are left to the 2D pass. A scale that cannot be read also ends
    // the drawing, because the marker below divides by it.
    if (entity->FindComponent(KIND_INDEX_NODE3D, nullptr) == nullptr || !AbsoluteScale(node, &scale))
    {
        return;
    }
    const FoundComponent region = FindByKind(*this, entity, "Region3D");
    if (region.kind != nullptr)
    {
        const std::vector<float> points = PointsOf(region, 3);
        // Each part pushes the node's transform and pops it again, so none of them inherits the
        // transform of the one before; an early return between the two would shift everything
        // drawn later.
        pushNodeTransform(node);
        drawRegionOutline3D(scale.x, scale.y, scale.z, points.data(), static_cast<int>(points.size() / 3),
                            false);
        popNodeTransform();
    }
    const FoundComponent grid = FindByKind(*this, entity, "GeometryGrid");
    if (grid.kind != nullptr)
    {
        pushNodeTransform(node);
        // The counts lose their fraction, so 10.7 becomes 10. Going through int matters for
        // negative values, since C++ does not define the conversion of a negative float straight
        // to unsigned.
        drawDebugGrid(FloatOf(grid, "unit"),
                      static_cast<unsigned>(static_cast<int>(FloatOf(grid, "units_x"))),
                      static_cast<unsigned>(static_cast<int>(FloatOf(grid, "units_z"))), false);
        popNodeTransform();
    }
    const FoundComponent camera = FindByKind(*this, entity, "Camera");
    if (camera.kind != nullptr)
    {
        pushNodeTransform(node);
        drawCameraGizmo(FloatOf(camera, "near"), FloatOf(camera, "far"), FloatOf(camera, "angle"), false);
        popNodeTransform();
    }
    const FoundComponent model = FindByKind(*this, entity, "Model");
    // Skeletons have a switch of their own in the core, on top of the one for the debug lines.
    if (model.kind != nullptr && core_->GetDebugSkeletons())
    {
        // The changed depth state is meant for the skeleton alone and is set back right after it;
        // otherwise the shape, the marker and the entities that follow would be drawn with it.
        setDebugDepthState(true, false);
        // The skeleton is addressed by the model's own render node, so the entity's transform is
        // not pushed around it.
        drawSkeleton(static_cast<NodeHandle>(IntOf(model, "@render_node")), nullptr);
        setDebugDepthState(true, true);
    }
    const FoundComponent shape = FindByKind(*this, entity, "GeometryShape");
    if (shape.kind != nullptr)
    {
        pushNodeTransform(node);
        drawShapeGizmo(IntOf(shape, "shape"), false);
        popNodeTransform();
    }
    pushNodeTransform(node);
    // The inverse scale cancels the node's: a node scaled by 4 gets 0.25, and the marker keeps its
    // size while still following the node's position and rotation.
    debugScale(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    drawPointMarker3D(false);
    popNodeTransform();
}

void World::DrawDebugEntity2D(Entity* entity)
{
    const NodeHandle node = entity->GetNode();
    if (entity->FindComponent(KIND_INDEX_NODE2D, nullptr) == nullptr)
    {
        return;
    }
    Vec3 scale(1.0f, 1.0f, 1.0f);
    // The result may be ignored because the scale starts at 1 on each axis and stays so when the
    // node has no matrix; the marker is then drawn unscaled.
    AbsoluteScale(node, &scale);
    const FoundComponent region = FindByKind(*this, entity, "Region2D");
    if (region.kind != nullptr)
    {
        const std::vector<float> points = PointsOf(region, 2);
        pushNodeTransform(node);
        drawRegionOutline2D(scale.x, scale.y, points.data(), static_cast<int>(points.size() / 2), false);
        popNodeTransform();
    }
    setBillboardFlag(node, 0);
    pushNodeTransform(node);
    // 2D drawing is flat, so only x and y are cancelled.
    debugScale(1.0f / scale.x, 1.0f / scale.y, 1.0f);
    drawPointMarker2D(false);
    popNodeTransform();
}

void World::DrawDebugViewEdges()
{
    // The lines are drawn through the overlay matrix, in the viewport's target resolution, and pair the sizes
    // as ProjectToScreen does: the target stands for the window and the view's pixels give the aspect.
    const float window_width = core_->GetDesignWidth();
    const float window_height = core_->GetDesignHeight();
    const float view_height = core_->GetViewHeight();
    // A view without height counts as square, which avoids a division by zero; a view without
    // width gives a ratio of 0, which the line for by guards against.
    const float ratio = view_height != 0.0f ? core_->GetViewWidth() / view_height : 1.0f;
    // Half the difference between the target's size and the size the view's aspect would give it.
    // For a 1280 x 720 target and a 1024 x 768 view the ratio is 4/3, so bx is (1280 - 960) / 2 =
    // 160 and by is (720 - 960) / 2 = -120. Both are 0 when the aspects agree.
    const float bx = (window_width - ratio * window_height) / 2.0f;
    const float by = ratio != 0.0f ? (window_height - window_width / ratio) / 2.0f : 0.0f;
    const float right = window_width;
    const float top = window_height;
    if (core_->GetAspectMode() == 1)
    {
        // Each line takes four floats, x and y of its start and then of its end, so eight floats
        // make the two lines passed as the count.
        const float sides[] = {0.0f, -by, 0.0f, top + by, right, -by, right, top + by};
        drawDebugLines(sides, 2, 0.0f, 0.0f, 0.9f);
        return;
    }
    const float edges[] = {-bx, 0.0f, right + bx, 0.0f, -bx, top, right + bx, top};
    drawDebugLines(edges, 2, 0.0f, 0.0f, 0.9f);
    // Drawn in the other aspect modes only, since mode 1 has returned by now. On a target 1280
    // wide the two upright lines stand at x = 70 and x = 1210.
    const float safe[] = {SAFE_EDGE, 0.0f, SAFE_EDGE, top, right - SAFE_EDGE, 0.0f, right - SAFE_EDGE, top};
    drawDebugLines(safe, 2, 0.0f, 0.5f, 0.5f);
}

void World::DrawDebugOverlay()
{
    // Without a game camera (the load screen's) there is no scene to explain.
    if (core_ == nullptr || core_->GetActiveCamera() == core_->GetDefaultCamera())
    {
        return;
    }
    // The list is copied: drawing runs no handlers, but a stale handle must not be followed.
    const std::vector<EntityHandle> present = present_;
    // A failed start skips the 3D pass alone, and the 2D pass is still tried. The end call stays
    // inside the branch so that it is paired only with a start that succeeded.
    if (beginDebugDraw3D())
    {
        for (EntityHandle handle : present)
        {
            Entity* entity = GetEntity(handle);
            if (IsDrawnByDebugLines(entity))
            {
                DrawDebugEntity3D(entity);
            }
        }
        endDebugDraw();
    }
    // The overlay matrix puts this pass in the target's coordinates, which DrawDebugViewEdges
    // counts on, so the edges can be drawn only after this has succeeded.
    if (!beginDebugDraw2D(core_->GetOverlayTransform().m))
    {
        return;
    }
    DrawDebugViewEdges();
    for (EntityHandle handle : present)
    {
        // Handles are resolved again for this pass instead of keeping pointers from the first one.
        // An entity that carries both a 3D and a 2D node is drawn in both passes.
        Entity* entity = GetEntity(handle);
        if (IsDrawnByDebugLines(entity))
        {
            DrawDebugEntity2D(entity);
        }
    }
    endDebugDraw();
}
