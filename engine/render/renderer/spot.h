#pragma once

// An image laid onto the scene from above, tied to a scene node.

struct Spot
{
    int texture = 0; // ResourceHandle of a Texture; anything else draws the spot untextured
    int node = 0;    // NodeHandle: places the spot and identifies the record
    int blendMode = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float depthOffset = 0.0f; // lift along world Y, in thousandths of a unit
};
