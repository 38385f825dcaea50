#pragma once

// An image or laid-out text of the world, drawn in front of, behind or inside the scene. The renderer's
// billboard list owns the records that enter it; a text block is a record that never enters it.

#include "engine/render/core/render_params.h"

#include <vector>

enum BlendKind
{
    BLEND_NORMAL = 225,
    BLEND_ADD = 226,
    BLEND_SUBTRACT = 227,
    BLEND_MODULATE = 228,
};

struct BillboardQuad
{
    float x = 0, y = 0, width = 0, height = 0; // in the node's frame
    float u = 0, v = 0, du = 0, dv = 0;        // texture rectangle (u, v) to (u + du, v + dv)
};

struct Billboard
{
    ResourceHandle material = 0; // a Material; anything else skips the item
    int order = 0;               // >= 0 back pass, < 0 front pass; rewritten for 3D items
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    NodeHandle node = 0; // the scene node that places the item and identifies it in the list
    int blend = BLEND_NORMAL;
    unsigned char inScene = 0;
    unsigned char depthMarker = 0;
    unsigned char is3D = 0;
    unsigned char noDepthTest = 0;
    float depthOffset = 0.0f;
    unsigned char drawFlag = 0; // set by setBillboardFlag
    std::vector<BillboardQuad> quads;
};
