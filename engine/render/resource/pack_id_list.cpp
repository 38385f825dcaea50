/*
 * Works on the pack ids stored in a resource, translating between the int ids and indices of
 * callers and the stored bytes. Ids stay unique as long as they enter through packIdAdd().
 */
#include "engine/render/resource/pack_id_list.h"

#include "engine/render/core/render_params.h"
#include "engine/render/resource/resource.h"

#include <algorithm>

int packIdCount(const Resource& res)
{
    return static_cast<int>(res.packIds.size());
}

bool packIdContains(const Resource& res, int id)
{
    return packIdIndexOf(res, id) != RESOURCE_PACK_NONE;
}

int packIdIndexOf(const Resource& res, int id)
{
    // Each byte is compared as an int, so 257 does not match a stored 1.
    auto at = std::find(res.packIds.begin(), res.packIds.end(), id);
    return at != res.packIds.end() ? static_cast<int>(at - res.packIds.begin()) : RESOURCE_PACK_NONE;
}

int packIdAt(const Resource& res, int index)
{
    if (index < 0 || index >= packIdCount(res))
        return RESOURCE_PACK_NONE;
    return res.packIds[static_cast<size_t>(index)];
}

void packIdAdd(Resource& res, int id)
{
    // 255 ends the list in stored form, so it can never be an id.
    if (id < 0 || id >= 255)
        return;
    // A resource a pack has just made holds no id yet.
    if (res.packIds.size() == 0)
        return res.packIds.push_back(static_cast<uint8_t>(id));
    if (packIdContains(res, id) || packIdCount(res) >= Resource::MAX_PACK_IDS)
        return;
    res.packIds.push_back(static_cast<uint8_t>(id));
}

void packIdRemoveAt(Resource& res, int index)
{
    if (index < 0 || index >= packIdCount(res))
        return;
    res.packIds.erase(static_cast<size_t>(index));
}

// With removedId 3, the ids 2 and 5 become 2 and 4. An id equal to removedId is left alone, so it
// has to be removed first, or a 4 moving down would duplicate it.
void packIdRenumber(Resource& res, int removedId)
{
    for (uint8_t& id : res.packIds)
        if (id > removedId)
            --id;
}
