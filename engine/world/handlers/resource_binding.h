#pragma once

// A "resource_id" variable holds a resource's name; its handler keeps the bound handle in a hidden integer
// and looks the name up again only when it no longer matches the bound resource. A handle found once stays
// bound while the name stays the same, even while the resource is unloaded and loaded again.

#include "engine/host/base/engine_string.h"
#include "engine/render/api/render_api.h"

class CoreRender;

// Pack types the handlers bind.
const int PACK_TYPE_IMAGE = 10;
const int PACK_TYPE_MODEL = 12;
const int PACK_TYPE_ANIMATION = 13;
const int PACK_TYPE_SAMPLE = 14;
const int PACK_TYPE_FONT = 17;

// The handle for name given the one bound so far: 0 for an empty name, bound when its name hash matches,
// otherwise CoreRender::FindResourceById (0 when absent).
ResourceHandle BindResource(const CoreRender& core, const EngineString& name, ResourceHandle bound,
                            int pack_type);
