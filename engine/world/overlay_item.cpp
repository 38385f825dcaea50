// Filling and listing the render core's billboard and spot records.

#include "engine/world/overlay_item.h"

#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/spot.h"

std::unique_ptr<Billboard> MakeOverlayItem(NodeHandle owner, ResourceHandle material, int layer, float red,
                                           float green, float blue, float alpha, int blend,
                                           bool layer_as_depth, bool debug_plane, bool is_3d,
                                           bool ignore_depth, float depth_bias)
{
    std::unique_ptr<Billboard> item(new Billboard());
    item->material = material;
    item->order = layer;
    item->color[0] = red;
    item->color[1] = green;
    item->color[2] = blue;
    item->color[3] = alpha;
    item->node = owner;
    item->blend = blend;
    item->inScene = layer_as_depth ? 1 : 0;
    item->depthMarker = debug_plane ? 1 : 0;
    item->is3D = is_3d ? 1 : 0;
    item->noDepthTest = ignore_depth ? 1 : 0;
    item->depthOffset = depth_bias;
    return item;
}

std::unique_ptr<Spot> MakeSpot(NodeHandle owner, ResourceHandle image, float red, float green, float blue,
                               float alpha, int blend, float depth_bias)
{
    std::unique_ptr<Spot> spot(new Spot());
    spot->texture = image;
    spot->node = owner;
    spot->blendMode = blend;
    spot->color[0] = red;
    spot->color[1] = green;
    spot->color[2] = blue;
    spot->color[3] = alpha;
    spot->depthOffset = depth_bias;
    return spot;
}

namespace
{

// The list takes the record unless the owner still has one (it was removed just before, so only a record
// listed in between could refuse it); the list frees a refused record.
template <typename Record>
void ReplaceRecord(std::unique_ptr<Record> record, void (*remove)(NodeHandle),
                   int (*add)(std::unique_ptr<Record>))
{
    remove(record->node);
    add(std::move(record));
}

} // namespace

void ReplaceBillboard(std::unique_ptr<Billboard> item)
{
    ReplaceRecord(std::move(item), removeBillboard, addBillboard);
}

void ReplaceSpot(std::unique_ptr<Spot> spot)
{
    ReplaceRecord(std::move(spot), removeSpot, addSpot);
}
