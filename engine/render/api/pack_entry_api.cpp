// The pack reader's one call per entry: the look-up, the creation and the settings of a new resource that
// would otherwise take five calls into the API, each resolving the handle anew.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/resource_manager.h"

ResourceHandle addPackEntryResource(int type, const char* name, unsigned int nameHash, unsigned char packType,
                                    bool* loaded, bool* ready)
{
    Resource* res = gResourceManager->findByHash(type, nameHash);
    if (res == nullptr)
    {
        res = gResourceManager->resolve(gResourceManager->addResource(type, name, 0, true, nameHash));
        if (res != nullptr)
        {
            // One class may serve two types (data and texts tables) and is made as the first: the entry says
            // which this one is.
            if (res->acceptsType(type))
                res->type = static_cast<uint8_t>(type);
            res->packType = packType;
        }
    }
    *loaded = res != nullptr && res->loaded;
    *ready = res != nullptr && res->loaded && res->userRefs > 0;
    return res != nullptr ? res->handle : 0;
}
