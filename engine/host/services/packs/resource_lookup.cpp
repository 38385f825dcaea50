/*
 * Keeps render-core resource handles in 16 vectors, chosen by name hash modulo 16, so that a
 * lookup compares the handles of one bucket only. The buckets hold bare handles: hash and PackType
 * are read from the render core at each comparison, so a later change of type shows at once.
 * Clearing empties every bucket and then rebuilds them from the list of lasting handles, which is
 * why that list is kept apart.
 */
#include "engine/host/services/packs/resource_lookup.h"

#include <algorithm>
#include <vector>

namespace
{

bool Matches(ResourceHandle res, uint32_t id, int pack_type)
{
    return getResourceNameHash(res) == id && (pack_type == 0 || getResourcePackType(res) == pack_type);
}

} // namespace

ResourceHandle ResourceLookup::RegisterResource(const char* name, int type, int pack_type, bool no_check)
{
    const ResourceHandle res = addResource(type, name, 0);
    if (res == 0)
    {
        return 0;
    }
    const uint32_t id = getResourceNameHash(res);
    if (pack_type != 0)
    {
        // An id of 43 goes to bucket 11, since 43 % 16 = 11.
        std::vector<ResourceHandle>& bucket = buckets_[id % BUCKET_COUNT];
        bool filed = false;
        // This runs before the type bytes are set below, so a handle that is already filed is
        // compared by the PackType it had before this call.
        for (ResourceHandle other : bucket)
        {
            filed = filed || Matches(other, id, pack_type);
        }
        if (no_check || !filed)
        {
            bucket.push_back(res);
        }
    }
    setResourceType(res, static_cast<unsigned char>(type));
    setResourcePackType(res, static_cast<unsigned char>(pack_type));
    return res;
}

ResourceHandle ResourceLookup::FindResourceById(uint32_t id, int pack_type) const
{
    // Only an empty name has id 0, and no resource has one: a freed slot reads as id 0 too.
    if (id == 0)
    {
        return 0;
    }
    // The walk follows the order of filing: of several matches the earliest filed wins.
    for (ResourceHandle res : buckets_[id % BUCKET_COUNT])
    {
        if (Matches(res, id, pack_type))
        {
            return res;
        }
    }
    return 0;
}

void ResourceLookup::ClearGameResources()
{
    static const int GAME_PACK_TYPES[] = {10, 12, 13, 14, 15};
    for (int pack_type : GAME_PACK_TYPES)
    {
        // Gathered first: a removal may free the slot the walk stands on.
        std::vector<ResourceHandle> found;
        for (ResourceHandle res = getNextResourceOfPackType(pack_type, 0); res != 0;
             res = getNextResourceOfPackType(pack_type, res))
        {
            found.push_back(res);
        }
        for (ResourceHandle res : found)
        {
            removeResource(res);
        }
    }
    // The buckets may hold handles of resources released here, so they are emptied before anything
    // is looked up again.
    releaseUnusedResources();
    for (std::vector<ResourceHandle>& bucket : buckets_)
    {
        bucket.clear();
    }
    for (ResourceHandle res : lasting_)
    {
        File(res);
    }
}

void ResourceLookup::FileLasting(ResourceHandle res, int pack_type)
{
    // A second call for the same handle changes nothing, not even its PackType.
    if (res == 0 || pack_type == 0 || std::find(lasting_.begin(), lasting_.end(), res) != lasting_.end())
    {
        return;
    }
    setResourcePackType(res, static_cast<unsigned char>(pack_type));
    lasting_.push_back(res);
    File(res);
}

// Compares handles, not ids, so a lasting resource is filed even beside another of the same name.
void ResourceLookup::File(ResourceHandle res)
{
    std::vector<ResourceHandle>& bucket = buckets_[getResourceNameHash(res) % BUCKET_COUNT];
    if (std::find(bucket.begin(), bucket.end(), res) == bucket.end())
    {
        bucket.push_back(res);
    }
}
