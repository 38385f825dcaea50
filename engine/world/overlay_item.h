#pragma once

// The draw records the world hands to the render core: a billboard (an image or a laid-out text, one per
// owner node) and a spot (an image projected onto the scene). Each maker fills the record's fields in their
// order and leaves a billboard's quad list empty; the caller lists the record or deletes it.

#include "engine/render/api/render_api.h"

#include <memory>

struct Billboard;
struct Spot;

std::unique_ptr<Billboard> MakeOverlayItem(NodeHandle owner, ResourceHandle material, int layer, float red,
                                           float green, float blue, float alpha, int blend,
                                           bool layer_as_depth, bool debug_plane, bool is_3d,
                                           bool ignore_depth, float depth_bias);

std::unique_ptr<Spot> MakeSpot(NodeHandle owner, ResourceHandle image, float red, float green, float blue,
                               float alpha, int blend, float depth_bias);

// Lists the record in place of the owner's current one (which is removed first). The list owns what it takes.
void ReplaceBillboard(std::unique_ptr<Billboard> item);
void ReplaceSpot(std::unique_ptr<Spot> spot);
