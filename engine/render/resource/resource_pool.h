#pragma once

// The memory of the resources of one resource manager: a pool of the core's blocks (render_block_pool.h).
// Deleting a resource gives its block back to the pool it came from without being told which, and a resource
// freed after its render core was released still finds its pool, which goes with the last of its blocks.

#include "engine/render/core/render_block_pool.h"

using ResourcePool = RenderBlockPool;
using OwnedResourcePool = OwnedRenderBlockPool;
