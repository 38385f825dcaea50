#pragma once

// Owns every resource in one list whose index + 1 is the resource's handle, keeps the registry of resource
// types with their factories, and deletes unused resources in one sweep that repeats while anything went.
// Look-ups by name or name hash go through an index of the list by name hash, and new resources take the
// first empty slot from a list of the empty slots: reading a pack of many thousand entries would otherwise
// walk the whole list several times for each entry. Both give what a walk over the list in order gives.

#include "engine/render/core/release_listener.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_hash_index.h"
#include "engine/render/resource/resource_pool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

class NodeTypeSource;
class ResourceManager;

typedef Resource* (*ResourceFactory)(const char* name, int flags);
// A factory that makes its resource for the manager it is handed, in the manager's pool and on its device:
// the form of the render core's own types, whose resources a pack makes by the thousand.
typedef Resource* (*PooledResourceFactory)(ResourceManager& manager, const char* name, int flags);
// A type's set-up or tear-down, on the manager the type is registered with.
typedef void (*ResourceTypeFunc)(ResourceManager& manager);

struct ResourceTypeEntry
{
    int id;
    std::string typeString;
    ResourceTypeFunc setUp;
    ResourceTypeFunc tearDown;
    ResourceFactory factory;
    PooledResourceFactory pooledFactory; // used instead of factory when set
};

class RenderDevice;

// The GL objects a resource type makes once for all of its resources on the manager's device: the empty
// buffers a Geometry without data of its own draws from, and the cube texture of a Texture without an image.
// The types' set-up makes them and their tear-down frees them; no resource deletes them.
struct SharedResourceObjects
{
    unsigned geometryVertexBuffer = 0;
    unsigned geometryIndexBuffer = 0;
    bool geometryReady = false; // also below the shader path, where the buffers stay 0
    unsigned defaultCubeTexture = 0;
};

class ResourceManager
{
  public:
    ResourceManager();
    ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The device the resources create their GL objects on; null without a renderer (tools, tests without
    // GL), where resources keep their data and make no objects. Set before the types are registered: a
    // type's set-up may already create objects.
    void setRenderDevice(RenderDevice* device) { device_ = device; }
    RenderDevice* renderDevice() const { return device_; }
    SharedResourceObjects& sharedObjects() { return shared_; }
    const SharedResourceObjects& sharedObjects() const { return shared_; }
    // The node types of the scene whose nodes use these resources, for the scene graphs that read node
    // templates; null while no scene has said so.
    void setNodeTypes(const NodeTypeSource* types) { nodeTypes_ = types; }
    const NodeTypeSource* nodeTypes() const { return nodeTypes_; }

    // Replaces an entry of the same id; runs setUp at once when given.
    void registerType(int id, const char* typeString, ResourceTypeFunc setUp, ResourceTypeFunc tearDown,
                      ResourceFactory factory);
    void registerType(int id, const char* typeString, ResourceTypeFunc setUp, ResourceTypeFunc tearDown,
                      PooledResourceFactory factory);
    // A type without a factory makes no resources.
    void registerType(int id, const char* typeString, ResourceTypeFunc setUp, ResourceTypeFunc tearDown,
                      std::nullptr_t)
    {
        registerType(id, typeString, setUp, tearDown, static_cast<ResourceFactory>(nullptr));
    }
    const ResourceTypeEntry* findType(int id) const;

    // The memory of the resources the manager's types make; a resource made in it may outlive the manager.
    ResourcePool& pool() { return *pool_; }

    // Null for 0, a handle out of range or an empty slot.
    Resource* resolve(int handle) const
    {
        if (handle <= 0 || static_cast<size_t>(handle) > resources_.size())
            return nullptr;
        return resources_[static_cast<size_t>(handle) - 1].get();
    }

    // A user call (from the API) counts a user reference and refuses names with ':'; internal calls (loaders
    // naming what they need) count nothing.
    int addResource(int type, const char* name, int flags, bool userCall);
    // The same for a caller that already has Resource::computeNameHash of name.
    int addResource(int type, const char* name, int flags, bool userCall, uint32_t nameHash);
    // The resource of a pack entry, found or made in one walk of the index: the first resource of type whose
    // name is name as the name hash reads it (in any letter case; the hash alone does not make two names
    // one), else a new one added as a user call of addResource adds it, filed where the look-up ended.
    // length is strlen(name) and hasColon whether name holds a ':', both measured by the caller. Null when
    // none can be made. *namesake (may be null) becomes the first resource of type with the same hash under
    // another name when a new one was made, else null: two names that must share one id. *made tells
    // whether the resource is new.
    Resource* addPackEntry(int type, const char* name, size_t length, bool hasColon, uint32_t nameHash,
                           const Resource** namesake, bool* made);
    // Room for count more resources in the list and the index.
    void reserve(size_t count);
    // Fetches the index entry of nameHash into the cache, for a look-up that follows soon.
    void expectLookup(uint32_t nameHash) const { slotsByHash_.prefetch(nameHash); }
    // Takes ownership of resource; a refused one is deleted.
    int addNonExistingResource(Resource* resource, bool userCall);
    int cloneResource(int source, const char* newName);
    int removeResource(int handle, bool userCall);
    // One more user reference on the resource of handle; nothing for a handle that names none.
    void addUserReference(int handle)
    {
        if (Resource* res = resolve(handle))
            ++res->userRefs;
    }
    // Releases the resource and puts it back into its unloaded state (unloadResource); the listener hears of
    // it first.
    void unload(Resource& resource);
    void releaseUnusedResources();
    int queryUnloaded(int index) const;

    Resource* findByName(int type, const char* name) const;
    Resource* findByHash(int type, uint32_t nameHash) const;
    Resource* findByPackType(int packType, uint32_t nameHash) const;
    // The first resource at list index start or later (a handle passed as start continues after it).
    Resource* nextFrom(int start) const;
    Resource* nextOfPackTypeFrom(int packType, int start) const;

    const std::vector<std::unique_ptr<Resource>>& resources() const { return resources_; }

    // Told of every resource before it is released, by unload, the sweep or the manager's end; may be null.
    void setReleaseListener(ReleaseListener* listener) { listener_ = listener; }

  private:
    bool nameInUse(const std::string& name) const;
    // Whether addResource refuses the name, with its message.
    bool refusesName(int type, const char* name, size_t length, bool userCall) const;
    // Steps 3 on of addResource: a new resource of the type, inserted (filed in the index where probe says,
    // when it still can be); null when none can be made.
    Resource* make(int type, const char* name, size_t length, int flags, bool userCall, uint32_t nameHash,
                   const ResourceHashIndex::Probe& probe = ResourceHashIndex::Probe());
    // The resource's handle.
    int insert(Resource* resource, const ResourceHashIndex::Probe& probe = ResourceHashIndex::Probe());
    // The same for a resource whose name's hash is nameHash.
    int insert(Resource* resource, uint32_t nameHash, const ResourceHashIndex::Probe& probe);
    // The resource of the lowest slot among those of nameHash that match.
    template <typename Match> Resource* firstOfHash(uint32_t nameHash, Match matches) const;
    Resource* findByName(int type, const char* name, uint32_t nameHash) const;
    void index(Resource* resource, const ResourceHashIndex::Probe& probe = ResourceHashIndex::Probe());
    void unindex(Resource* resource, uint32_t nameHash);

    void storeType(const ResourceTypeEntry& entry);

    // First, so that it is let go of last.
    OwnedResourcePool pool_;
    std::vector<ResourceTypeEntry> types_; // ascending id
    // The entry findType gave last: a pack's entries are mostly of a few types, one after the other.
    mutable const ResourceTypeEntry* lastType_ = nullptr;
    std::vector<std::unique_ptr<Resource>> resources_; // null for an empty slot
    // Slot indices by the name hash the resource had when it was indexed (a few per hash at most).
    ResourceHashIndex slotsByHash_;
    // The empty slots, smallest first.
    std::priority_queue<int, std::vector<int>, std::greater<int>> emptySlots_;
    ReleaseListener* listener_ = nullptr;
    RenderDevice* device_ = nullptr;
    SharedResourceObjects shared_;
    const NodeTypeSource* nodeTypes_ = nullptr;

    void announceRelease(const Resource& resource) const;
};
