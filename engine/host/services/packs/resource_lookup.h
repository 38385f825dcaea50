#pragma once

// Which render-core resource of a PackType has a given name id: 16 buckets of handles by the id's low four
// bits, filled while a build's resource list is read, asked by every component that binds a "resource_id"
// value.

#include "engine/render/api/render_api.h"

#include <cstdint>
#include <vector>

class ResourceLookup
{
  public:
    static constexpr int BUCKET_COUNT = 16;

    // Adds (or finds, with one more user reference) the resource in the render core and sets its type bytes.
    // With a PackType other than 0 it is filed: always with no_check, else only when its bucket holds no
    // resource of that name id and PackType yet.
    ResourceHandle RegisterResource(const char* name, int type, int pack_type, bool no_check);
    // The first filed resource of that name id and PackType (0 matches any); 0 when none.
    ResourceHandle FindResourceById(uint32_t id, int pack_type) const;
    // Before a build is loaded: the game's resources (PackTypes 10 and 12 to 15) lose one user reference
    // each, unused resources are released and the table is emptied. Fonts, tables and core resources stay;
    // the lasting entries are filed again.
    void ClearGameResources();
    // A resource the engine itself provides to every build (the core font): its PackType is set and it is
    // filed now and again after each ClearGameResources, so that a build can name it without listing it.
    void FileLasting(ResourceHandle res, int pack_type);

    const std::vector<ResourceHandle>& GetBucket(int index) const { return buckets_[index]; }

  private:
    void File(ResourceHandle res);

    std::vector<ResourceHandle> buckets_[BUCKET_COUNT];
    std::vector<ResourceHandle> lasting_;
};
