#pragma once

// One textured quad queued for the frame's overlay pass.

#include "engine/render/resource/resource_ref.h"

const int OVERLAY_LAYER_COUNT = 8; // overlays of layers 0-7 are drawn, others never

struct Overlay
{
    // The Material to draw with, held by one internal reference for as long as the record lives.
    ResourceRef material;
    int layer = 0;
    // Four corners in drawing order, each x, y, u, v; x and y in the unit square, (0, 0) the top left.
    float corners[16] = {};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
