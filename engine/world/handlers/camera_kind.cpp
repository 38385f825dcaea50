// The Camera kind's node: made at the first apply, placed at the orbit distance, removed on unpresent.

#include "engine/world/handlers/camera_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

void CameraKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    NodeHandle camera = ReadInt(data, "@render_node");
    if (event_kind == EVENT_UNPRESENT)
    {
        // Zero means no camera was made yet, so there is nothing to remove.
        if (camera != 0)
        {
            removeNode(camera);
            // Without this reset the next apply would take the removed node for a live one and
            // make no new camera.
            WriteInt(data, "@render_node", 0);
        }
        return;
    }
    CoreRender* core = GetWorld().GetCore();
    if (camera == 0 && core != nullptr)
    {
        camera = addCameraNode(owner.GetNode(), nullptr, core->GetCorePipeline());
        WriteInt(data, "@render_node", camera);
    }
    if (camera != 0)
    {
        // Set at each apply, so a changed "orbit" moves the existing node: 5 puts it at (0, 0, 5),
        // unrotated and unscaled.
        setNodeTransform(camera, 0.0f, 0.0f, ReadFloat(data, "orbit"), 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    }
}
