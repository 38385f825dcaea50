#pragma once

// An image laid onto the scene from above, tied to a scene node.

#include "engine/render/core/render_params.h"

struct Spot
{
    ResourceHandle texture = 0; // a Texture; anything else draws the spot untextured
    NodeHandle node = 0;        // places the spot and identifies the record
    int blendMode = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float depthOffset = 0.0f; // lift along world Y, in thousandths of a unit
};
