// The Viewport kind: viewport registration, the render camera and the 2D mapping of the screen.

#include "engine/world/handlers/viewport_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

namespace
{

const uint32_t KIND_INDEX_CAMERA = 4;
// The last valid code itself, not one past it: range checks against it use <=.
const int VIEWPORT_LAST = VIEWPORT_PRIMARY + VIEWPORT_COUNT - 1;

// The values of the Camera component that the view takes over.
struct CameraView
{
    // 0 when the camera has no render node, which the callers treat as not present.
    NodeHandle node = 0;
    float angle = 0.0f;
    float aspect = 0.0f;
    float near_plane = 0.0f;
    float far_plane = 0.0f;
};

// Returns false with view untouched when the entity is gone or has no Camera. A true result does
// not promise a usable node: view->node can still be 0, and callers must check it or have a
// fallback.
bool ReadCameraView(World& world, EntityHandle camera, CameraView* view)
{
    Entity* entity = world.GetEntity(camera);
    ComponentHandle handle = COMPONENT_NONE;
    if (entity == nullptr || entity->FindComponent(KIND_INDEX_CAMERA, &handle) == nullptr)
    {
        return false;
    }
    ComponentType* kind = world.GetComponentType(KIND_INDEX_CAMERA);
    const uint32_t instance = handle & 0xFFFF;
    // Read into a plain 32-bit integer, the type the hidden variable is stored as, and only then
    // converted to a node handle.
    int32_t node = 0;
    kind->GetInstanceValue(instance, kind->FindVariable("@render_node"), &node, 0);
    kind->GetInstanceValue(instance, kind->FindVariable("angle"), &view->angle, 0);
    kind->GetInstanceValue(instance, kind->FindVariable("aspect"), &view->aspect, 0);
    kind->GetInstanceValue(instance, kind->FindVariable("near"), &view->near_plane, 0);
    kind->GetInstanceValue(instance, kind->FindVariable("far"), &view->far_plane, 0);
    view->node = node;
    return true;
}

// An entity as the log names it: its path, the root (whose path is empty) by its name.
EngineString NameForLog(World& world, Entity* entity)
{
    return entity->GetParent() == nullptr ? entity->GetName() : world.GetEntityPath(entity->GetHandle());
}

} // namespace

// Follows the chain from viewport to owner, camera entity, Camera component and render node, and
// reports the first link that is broken. The order matters: each test relies on the ones before
// it, and the last message is reached only when the whole chain holds.
EngineString DescribeMissingCamera(World& world)
{
    Entity* owner = world.GetEntity(world.GetViewportEntity(VIEWPORT_PRIMARY));
    ComponentHandle handle = COMPONENT_NONE;
    ComponentType* kind = world.GetComponentType(KIND_INDEX_VIEWPORT);
    if (owner == nullptr || kind == nullptr || owner->FindComponent(KIND_INDEX_VIEWPORT, &handle) == nullptr)
    {
        return "no Viewport shows VIEWPORT_PRIMARY";
    }
    EntityIdValue camera;
    kind->GetInstanceValue(handle & 0xFFFF, kind->FindVariable("camera"), &camera, 0);
    const EngineString viewport = NameForLog(world, owner);
    // An empty path reaches the root, which is no camera a build means.
    if (camera.path.IsEmpty())
    {
        return EngineString::Format("the primary Viewport of '%s' names no camera", viewport.CStr());
    }
    Entity* camera_entity = world.GetEntity(camera.handle);
    if (camera_entity == nullptr)
    {
        return EngineString::Format("the primary Viewport of '%s' names the camera '%s', which is not there",
                                    viewport.CStr(), camera.path.CStr());
    }
    const EngineString name = NameForLog(world, camera_entity);
    CameraView view;
    if (!ReadCameraView(world, camera.handle, &view))
    {
        return EngineString::Format("the camera '%s' of the primary Viewport has no Camera component",
                                    name.CStr());
    }
    if (view.node == 0)
    {
        return EngineString::Format("the camera '%s' of the primary Viewport is not present", name.CStr());
    }
    return EngineString::Format("the camera '%s' of the primary Viewport is not the frame's camera",
                                name.CStr());
}

// Maps design coordinates, y down from the top, to a 0 to 1 view with y up; scaling is applied
// before the translation. The sizes must not be zero, since they or their ratios are divisors.
Matrix4 OverlayTransform(float actual_x, float actual_y, float target_x, float target_y, bool fit_vertically)
{
    const float a = actual_x / actual_y;
    const float t = target_x / target_y;
    if (fit_vertically)
    {
        // The design height fills the view and the width is centred. For a 2000 x 1000 view and a
        // 1000 x 1000 design, a = 2 and t = 1, so x 0 to 1000 lands on 0.25 to 0.75 and y on 1 to
        // 0.
        return MakeTranslation(0.5f * (1.0f - t / a), 1.0f, 0.0f) *
               Matrix4::scaling(1.0f / (a * target_y), -1.0f / target_y, 1.0f);
    }
    // The design width fills the view and the height is centred, overflowing when the view is the
    // wider one. With the same sizes y = 0 lands on 1.5 and y = 1000 on -0.5, so only y 250 to 750
    // is visible.
    return MakeTranslation(0.0f, 1.0f + 0.5f * (a / t - 1.0f), 0.0f) *
           Matrix4::scaling(1.0f / target_x, -a / target_x, 1.0f);
}

void ViewportKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)event_kind;
    World& world = GetWorld();
    CoreRender* core = world.GetCore();
    if (core == nullptr)
    {
        return;
    }
    const int32_t code = ReadInt(data, "viewport");
    // Through the kind, so that a camera handle that went stale is found again from its path.
    EntityIdValue camera;
    GetInstanceValue(handle & 0xFFFF, FindVariable("camera"), &camera, 0);
    // The lookup above may update the instance, so the pointer is taken again before further
    // reads.
    data = GetInstanceData(handle);
    if (code >= VIEWPORT_PRIMARY && code <= VIEWPORT_LAST)
    {
        world.SetViewport(code, owner.GetHandle(), camera.handle);
    }
    // Cleared first, so that the test at the end can tell whether this apply chose a camera.
    core->SetActiveCamera(0);
    CameraView view;
    // Only the viewport that shows the frame's camera sets up the view; the nonzero test keeps two
    // unset handles from matching.
    if (camera.handle != 0 && camera.handle == world.GetFrameCamera() &&
        ReadCameraView(world, camera.handle, &view))
    {
        core->SetActiveCamera(view.node);
        core->SetCameraPlanes(view.angle, view.near_plane, view.far_plane);
        core->SetCameraAspect(view.aspect);
        float target[2] = {};
        ReadFloats(data, "target_resolution", target, 2);
        const bool fit_vertically = ReadBool(data, "fit_vertically");
        core->SetAspectMode(fit_vertically ? 1 : 0);
        core->SetDesignSize(target[0], target[1]);
        float actual[2] = {};
        // The primary viewport reports the real view size in its variable. Another code keeps the
        // size already stored there, and the read below serves both cases.
        if (code == VIEWPORT_PRIMARY)
        {
            actual[0] = core->GetViewWidth();
            actual[1] = core->GetViewHeight();
            WriteFloats(data, "actual_resolution", actual, 2);
        }
        ReadFloats(data, "actual_resolution", actual, 2);
        core->SetOverlayTransform(
            OverlayTransform(actual[0], actual[1], target[0], target[1], fit_vertically));
    }
    // Catches both a viewport that did not match and a matching camera whose node is 0.
    if (core->GetActiveCamera() == 0)
    {
        core->SetActiveCamera(core->GetDefaultCamera());
    }
}
