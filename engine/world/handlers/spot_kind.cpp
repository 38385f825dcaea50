// The spot handler: image binding, the animated image's frame, listing and removing the spot.

#include "engine/world/handlers/spot_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/render/renderer/spot.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/image_kind.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/overlay_item.h"
#include "engine/world/world.h"

SpotKind::SpotKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code)
{
}

void SpotKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    const NodeHandle node = owner.GetNode();
    if (event_kind == EVENT_UNPRESENT)
    {
        // The spot is identified by the entity's node. It is removed before unused resources are
        // released, so that it no longer holds its image when they are collected.
        removeSpot(node);
        releaseUnusedResources();
        WriteInt(data, "@render_resource", 0);
        WriteInt(data, "@render_resource2", 0);
        return;
    }
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr || owner.FindComponent(KIND_INDEX_NODE3D, nullptr) == nullptr)
    {
        return;
    }
    const ResourceHandle bound =
        BindResource(*core, ReadText(data, "image"), ReadInt(data, "@render_resource2"), PACK_TYPE_IMAGE);
    // The bound image is stored before a frame texture can take its place in image. BindResource
    // compares the name's hash with this handle at the next apply, and a frame's texture would not
    // match the name.
    WriteInt(data, "@render_resource2", bound);
    ResourceHandle image = bound;
    if (image != 0 && isResourceReady(image))
    {
        float frame = ReadFloat(data, "frame");
        image = ImageFrameTexture(GetWorld(), owner, image, &frame);
        // ImageFrameTexture gets the frame by address and may adjust it, so the result goes back
        // to the variable. While the image is not ready, the frame is left untouched.
        WriteFloat(data, "frame", frame);
    }
    float tone[3];
    ReadFloats(data, "tone", tone, 3);
    ReplaceSpot(MakeSpot(node, image, tone[0], tone[1], tone[2], ReadFloat(data, "alpha"),
                         ReadInt(data, "blend"), ReadFloat(data, "depth_bias")));
}
