// Binding a resource name to a render-core handle.

#include "engine/world/handlers/resource_binding.h"

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"

ResourceHandle BindResource(const CoreRender& core, const EngineString& name, ResourceHandle bound,
                            int pack_type)
{
    const uint32_t id = HashName(name);
    if (id == 0)
    {
        return 0;
    }
    // The name is compared by hash alone and pack_type is not checked, so bound must come from an
    // earlier call with the same type.
    if (bound != 0 && getResourceNameHash(bound) == id)
    {
        return bound;
    }
    return core.FindResourceById(id, pack_type);
}
