// The label handlers: caption from the texts table, font binding, layout into a listed billboard.

#include "engine/world/handlers/label_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/render/renderer/billboard.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/label_text_layout.h"
#include "engine/world/overlay_item.h"
#include "engine/world/world.h"

namespace
{

const int CAPTION_COLUMN = 1;

} // namespace

LabelKind::LabelKind(World& world, const char* name, uint32_t kind_code, bool is_3d)
    : KindHandler(world, name, kind_code), is_3d_(is_3d)
{
}

void LabelKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    // Clearing the taken text id as well means that the next present reads the caption from the
    // texts table again, replacing one written by a script in the meantime.
    if (event_kind == EVENT_UNPRESENT)
    {
        removeBillboard(owner.GetNode());
        WriteInt(data, "@render_resource", 0);
        WriteInt(data, "@render_resource2", 0);
        return;
    }
    if (owner.FindComponent(is_3d_ ? KIND_INDEX_NODE3D : KIND_INDEX_NODE2D, nullptr) == nullptr)
    {
        return;
    }
    TakeCaption(data);
    Show(owner, data);
}

// Compares the hash of "text" with the id taken last and copies the table's text into "caption"
// only when they differ. Apply calls it before Show, so a new text is laid out in the same pass.
void LabelKind::TakeCaption(uint8_t* data)
{
    // "@render_resource2" keeps the id of the text last taken, so that a caption a script writes afterwards
    // stays until "text" names another text.
    const uint32_t id = HashName(ReadText(data, "text"));
    if (id != 0 && static_cast<uint32_t>(ReadInt(data, "@render_resource2")) != id)
    {
        bool found = false;
        const EngineString text = GetWorld().GetText(id, CAPTION_COLUMN, &found);
        // An unknown text leaves the caption as it was.
        if (found)
        {
            WriteText(data, "caption", text);
        }
    }
    // Stored even when the lookup found nothing, so a missing text is searched for once per change
    // and not at every apply. An id of 0 is stored too, so naming the earlier text again
    // afterwards takes it anew.
    WriteInt(data, "@render_resource2", static_cast<int32_t>(id));
}

void LabelKind::Show(Entity& owner, uint8_t* data)
{
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr)
    {
        return;
    }
    const NodeHandle node = owner.GetNode();
    const ResourceHandle font =
        BindResource(*core, ReadText(data, "font"), ReadInt(data, "@render_resource"), PACK_TYPE_FONT);
    WriteInt(data, "@render_resource", font);

    // The old billboard goes before the font check, so a label whose font is gone or still loading
    // disappears instead of keeping its former glyphs. In that case "width" and "height" keep
    // their last values.
    removeBillboard(node);
    int layer = 0;
    float alpha = 1.0f;
    GetWorld().GetInheritedLayerAndAlpha(owner.GetHandle(), &layer, &alpha);
    if (font == 0 || !isResourceReady(font))
    {
        return;
    }
    // Only the first three floats are read from "color"; the fourth stays the inherited alpha.
    float colour[4] = {0, 0, 0, alpha};
    ReadFloats(data, "color", colour, 3);
    const ResourceHandle material = getResourceParami(font, EFO_PARAM_MATERIAL);
    std::unique_ptr<Billboard> item =
        is_3d_ ? MakeOverlayItem(node, material, layer, colour[0], colour[1], colour[2], alpha,
                                 ReadInt(data, "blend"), false, false, true, ReadBool(data, "ignore_depth"),
                                 ReadFloat(data, "depth_bias"))
               : MakeOverlayItem(node, material, layer, colour[0], colour[1], colour[2], alpha,
                                 ReadInt(data, "blend"), ReadBool(data, "layer_as_depth"), false, false,
                                 false, 0.0f);
    // The layout fills both the item's quads and this size, so it has to run before the size is
    // reported and before the item is handed over.
    float size[2];
    LayoutLabelText(size, item.get(), ReadText(data, "caption"), colour, ReadFloat(data, "font_size"),
                    ReadFloat(data, "space_width"), ReadFloat(data, "line_width"), ReadInt(data, "origin"),
                    ReadInt(data, "direction"), ReadInt(data, "align"), font, is_3d_, false, false, nullptr);
    WriteFloat(data, "width", size[0]);
    WriteFloat(data, "height", size[1]);
    ReplaceBillboard(std::move(item));
}
