// The image handlers: texture selection, the one quad by origin, listing and releasing the item.

#include "engine/world/handlers/image_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/render/renderer/billboard.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/label_text_layout.h"
#include "engine/world/overlay_item.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{

const float DEFAULT_TEXTURE_SIZE = 256.0f;
const float PIXELS_PER_WORLD_UNIT = 100.0f;

// A size parameter of the texture, 256 when it reports none.
float TextureSize(ResourceHandle texture, int param)
{
    // A reported 0 counts as "none", so callers can divide by the result: Show uses the texture's
    // width and height as divisors for the quad's texture span.
    const int value = getResourceParami(texture, param);
    return value != 0 ? static_cast<float>(value) : DEFAULT_TEXTURE_SIZE;
}

// The Playback's "duration" is written in place, as the handlers write every value they report.
void TellPlaybackDuration(World& world, const Entity& owner, int32_t duration)
{
    ComponentHandle playback = COMPONENT_NONE;
    uint8_t* data = owner.FindComponent(KIND_INDEX_PLAYBACK, &playback);
    const ComponentType* kind = world.GetComponentType(KIND_INDEX_PLAYBACK);
    if (data == nullptr || kind == nullptr)
    {
        return;
    }
    const VariableDescriptor* variable = kind->GetVariable(kind->FindVariable("duration"));
    if (variable != nullptr)
    {
        // The offset points into raw bytes, so the value is copied rather than written through a
        // cast pointer. Nothing is marked as changed here.
        std::memcpy(data + variable->offset, &duration, sizeof(duration));
    }
}

} // namespace

ResourceHandle ImageFrameTexture(World& world, const Entity& owner, ResourceHandle image, float* frame)
{
    const bool animated = getResourceType(image) == RESOURCE_EIA;
    // Written before the early return, so an entity that switches from an animated image to a
    // still one has its old length replaced by 0.
    TellPlaybackDuration(world, owner, animated ? getResourceParami(image, EIA_PARAM_LENGTH) : 0);
    if (!animated)
    {
        return image;
    }
    const int frames = getResourceParami(image, EIA_PARAM_FRAME_COUNT);
    // With 10 frames, a frame of 12 becomes 9, while 9.7 stays as it is and is cut to 9 at the
    // lookup. An image reporting 0 frames gives -1 here, which the next check lifts to 0, so the
    // upper bound has to be applied first.
    if (static_cast<float>(frames) <= *frame)
    {
        *frame = static_cast<float>(frames - 1);
    }
    if (*frame < 0.0f)
    {
        *frame = 0.0f;
    }
    return getEIATexture(image, static_cast<int>(*frame));
}

ImageKind::ImageKind(World& world, const char* name, uint32_t kind_code, bool is_3d)
    : KindHandler(world, name, kind_code), is_3d_(is_3d)
{
}

void ImageKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    // Handled before the node component is looked for, so the item and its Material are released
    // even when that component is no longer there.
    if (event_kind == EVENT_UNPRESENT)
    {
        Hide(owner, data);
        return;
    }
    if (owner.FindComponent(is_3d_ ? KIND_INDEX_NODE3D : KIND_INDEX_NODE2D, nullptr) == nullptr)
    {
        return;
    }
    Show(owner, data);
}

void ImageKind::Show(Entity& owner, uint8_t* data)
{
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr)
    {
        return;
    }
    const NodeHandle node = owner.GetNode();
    const ResourceHandle missing = core->GetCoreResource(CORE_NO_RESOURCE_TEXTURE);
    ResourceHandle material = ReadInt(data, "@render_resource");
    // The handle stays in the instance between applies, so later calls only change the sampler of
    // the same Material. Hide zeroes it, and the next Show then makes a new one.
    if (material == 0)
    {
        const EngineString name = EngineString::Format("TORV5_%d", node);
        material = createOverlayMaterial(name.CStr(), getResourceName(missing), false);
        WriteInt(data, "@render_resource", material);
    }
    const ResourceHandle image =
        BindResource(*core, ReadText(data, "image"), ReadInt(data, "@render_resource2"), PACK_TYPE_IMAGE);
    WriteInt(data, "@render_resource2", image);

    ResourceHandle texture = missing;
    // An image of 0 passes both branches and keeps the "no resource" texture chosen above.
    if (image != 0 && !isResourceReady(image))
    {
        texture = core->GetCoreResource(CORE_NOT_LOADED_TEXTURE);
    }
    else if (image != 0)
    {
        // The frame goes through a local because ImageFrameTexture clamps it in place; writing it
        // back keeps "frame" within the frames the image has.
        float frame = ReadFloat(data, "frame");
        texture = ImageFrameTexture(GetWorld(), owner, image, &frame);
        WriteFloat(data, "frame", frame);
    }
    if (texture == 0)
    {
        texture = missing;
    }
    setMaterialSampler(material, "albedoMap", texture);

    // "width" and "height" report the image's size.
    const float texture_w = TextureSize(texture, TEXTURE_PARAM_WIDTH);
    const float texture_h = TextureSize(texture, TEXTURE_PARAM_HEIGHT);
    const float width = TextureSize(texture, TEXTURE_PARAM_IMAGE_WIDTH);
    const float height = TextureSize(texture, TEXTURE_PARAM_IMAGE_HEIGHT);
    WriteFloat(data, "width", width);
    WriteFloat(data, "height", height);

    removeBillboard(node);
    float tone[3];
    ReadFloats(data, "tone", tone, 3);
    std::unique_ptr<Billboard> item;
    if (is_3d_)
    {
        item =
            MakeOverlayItem(node, material, 0, tone[0], tone[1], tone[2], 1.0f, ReadInt(data, "blend"), false,
                            false, true, ReadBool(data, "ignore_depth"), ReadFloat(data, "depth_bias"));
    }
    else
    {
        int layer = 0;
        float alpha = 1.0f;
        // Only the 2D item takes layer and alpha from the entity's ancestors; the 3D item above is
        // built with layer 0 and alpha 1.
        GetWorld().GetInheritedLayerAndAlpha(owner.GetHandle(), &layer, &alpha);
        item =
            MakeOverlayItem(node, material, layer, tone[0], tone[1], tone[2], alpha, ReadInt(data, "blend"),
                            ReadBool(data, "layer_as_depth"), false, false, false, 0.0f);
    }

    const int origin = ReadInt(data, "origin");
    // With any other origin the item is still listed but holds no quad, so it draws nothing.
    if (origin >= ORIGIN_TOP_LEFT && origin <= ORIGIN_BOTTOM_RIGHT)
    {
        // A 256 pixel wide image becomes 2.56 world units wide in 3D and stays 256 wide in 2D.
        const float scale = is_3d_ ? 1.0f / PIXELS_PER_WORLD_UNIT : 1.0f;
        BillboardQuad quad;
        quad.width = width * scale;
        quad.height = height * scale;
        OriginOffset(origin, quad.width, quad.height, &quad.x, &quad.y);
        // The image may fill only part of its texture: 192 pixels in a texture 256 wide give a
        // span of 0.75. The unscaled sizes are used, as the world scale has no bearing on texture
        // coordinates.
        quad.du = width / texture_w;
        quad.dv = height / texture_h;
        item->quads.push_back(quad);
    }
    ReplaceBillboard(std::move(item));
}

void ImageKind::Hide(Entity& owner, uint8_t* data)
{
    removeBillboard(owner.GetNode());
    // The item's Material loses its user reference and goes in the sweep.
    const ResourceHandle material = ReadInt(data, "@render_resource");
    if (material != 0)
    {
        removeResource(material);
    }
    releaseUnusedResources();
    // Both handles are forgotten with the release, otherwise the next Show would reuse a removed
    // Material.
    WriteInt(data, "@render_resource", 0);
    WriteInt(data, "@render_resource2", 0);
}
