// The pack reader's calls per entry: the look-up, the creation and the settings of a new resource, and the
// load with the pack id, that would otherwise take seven calls into the API, each resolving the handle anew.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/pack_id_list.h"
#include "engine/render/resource/resource_manager.h"

namespace
{

bool loadEntry(Resource& res, const char* data, int size, int packId)
{
    if (coreMessageTaken(MessageInfo))
        queueJoined(MessageInfo, {"Loading resource '", res.name.c_str(), "'"});
    const bool loaded = res.loadNoted(data, size);
    packIdAdd(res, packId);
    return loaded;
}

} // namespace

ResourceHandle addPackEntryResource(int type, const char* name, size_t nameLength, bool nameHasColon,
                                    unsigned int nameHash, unsigned char packType, bool* loaded, bool* ready,
                                    const char** sharedWith, const PackEntryData* data)
{
    // The name decides, not its hash alone: of thousands of names a few share a hash, and each is a
    // resource of its own.
    const Resource* namesake = nullptr;
    bool made = false;
    Resource* res =
        coreResourceManager()->addPackEntry(type, name, nameLength, nameHasColon, nameHash, &namesake, &made);
    if (sharedWith != nullptr)
        *sharedWith = namesake != nullptr ? namesake->name.c_str() : nullptr;
    if (res == nullptr)
    {
        *loaded = false;
        *ready = false;
        return 0;
    }
    if (made)
    {
        // One class may serve two types (data and texts tables) and is made as the first: the entry says
        // which this one is. Asked only when the types differ, as they seldom do.
        if (res->type != type && res->acceptsType(type))
            res->type = static_cast<uint8_t>(type);
        res->packType = packType;
    }
    *loaded = res->loaded;
    *ready = res->loaded && res->userRefs > 0;
    if (data != nullptr && !*ready)
        loadEntry(*res, data->bytes, data->size, data->packId);
    return res->handle;
}

bool loadPackEntryResource(ResourceHandle res, const char* data, int size, int packId)
{
    // The reader hands the handle it was just given: resolved here inline, checked with its message only
    // when it names nothing.
    Resource* r = coreResourceManager()->resolve(res);
    if (r == nullptr)
        r = checkResource(res, "loadResource");
    if (r == nullptr)
        return false;
    return loadEntry(*r, data, size, packId);
}
