#pragma once

// The base of every render-core resource: created empty by name, filled from a byte buffer by its loader, and
// kept alive by two reference counts that only the resource manager's sweep acts on.

#include "engine/render/resource/pack_id_bytes.h"
#include "engine/render/resource/resource_name.h"
#include "engine/render/resource/resource_pool.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RenderDevice;
class ResourceManager;
struct SharedResourceObjects;

class Resource
{
  public:
    static constexpr int FLAG_NO_QUERY = 1;
    static constexpr int MAX_PACK_IDS = static_cast<int>(PackIdBytes::MAX_IDS);

    // Inline, as the name's copy is: a pack makes its thousands of resources through the types' factories.
    Resource(int type, const char* name, int flags) : Resource(type, name, flags, nullptr) {}
    // For a constructor that makes GL objects or takes shared ones: of the manager the resource is made for.
    Resource(int type, const char* name, int flags, ResourceManager* manager)
        : name(name), handle(0), flags(flags), internalRefs(0), loaded(false),
          noQuery((flags & FLAG_NO_QUERY) != 0), userRefs(0), type(static_cast<uint8_t>(type)), packType(0),
          manager(manager), nameHash_(0), nameHashKnown_(false)
    {
    }
    virtual ~Resource();

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // A type's factory makes its resources with new (manager) T(...) in the pool of the manager that asks
    // for them (resource_pool.h); a plain new, for a resource made where no manager is known (a clone, a
    // test's object), takes the general allocator. Deleting a resource gives its block back to where it came
    // from, also after its manager has gone.
    static void* operator new(size_t bytes);
    // Inline, so that a factory's allocation is worked out for its class's size where it is made.
    static void* operator new(size_t bytes, ResourcePool& pool) { return pool.allocate(bytes); }
    // In the pool of manager.
    static void* operator new(size_t bytes, ResourceManager& manager)
    {
        return operator new(bytes, poolOf(manager));
    }
    static void operator delete(void* block);
    // Only for a constructor that does not finish.
    static void operator delete(void* block, ResourcePool& pool);
    static void operator delete(void* block, ResourceManager& manager);

    // The 32-bit id of a name; the same value as the engine's HashName, so that holders can compare the two.
    static uint32_t computeNameHash(const char* name);

    virtual Resource* clone();
    virtual void initDefault();
    virtual void release();
    virtual bool load(const char* data, int size);
    virtual int getParami(int param);
    virtual bool setParami(int param, int value);
    virtual float getParamf(int param);
    virtual bool setParamf(int param, float value);
    virtual const char* getParamstr(int param);
    virtual bool setParamstr(int param, const char* value);
    virtual const void* getData(int param);
    virtual bool updateData(int param, const void* data, int size);

    // Whether this object may report the given type: a class serves one type unless it says otherwise, so a
    // type byte never claims a class the object is not.
    virtual bool acceptsType(int newType) const { return newType == type; }

    void unload();
    // load, noting whether it failed: a derived load that refuses its data has already set `loaded` through
    // the base load, so only this note tells a resource that holds nothing usable from a loaded one. A call
    // on a resource that is loaded already changes nothing.
    bool loadNoted(const char* data, int size);
    void setName(const char* newName);

    // The device and the shared objects of the resource's manager; null and none (all 0) while no manager is
    // known and in a core without a renderer.
    RenderDevice* renderDevice() const;
    const SharedResourceObjects& sharedObjects() const;
    // What the resource needs beside itself, from its manager: an internal add (no user reference; a
    // resource of that type and name is taken as it is), and a look-up. Null while no manager is known.
    Resource* addToManager(int type, const char* name, int flags) const;
    Resource* findInManager(int type, const char* name) const;

    // computeNameHash of name. Worked out when first asked for, unless whoever created the resource already
    // had it (a pack reader hashes each entry's name to look it up, and hashing it twice more would cost as
    // much as the rest of a small entry).
    uint32_t nameHash() const
    {
        if (!nameHashKnown_)
        {
            nameHash_ = computeNameHash(name.c_str());
            nameHashKnown_ = true;
        }
        return nameHash_;
    }
    // hash must be computeNameHash of the current name.
    void setKnownNameHash(uint32_t hash)
    {
        nameHash_ = hash;
        nameHashKnown_ = true;
    }

    ResourceName name;
    int handle;
    int flags;
    int internalRefs;
    bool loaded;
    bool noQuery;
    bool loadFailed =
        false; // set by loadNoted when the load refused its data, cleared by the next load or unload
    int userRefs;
    uint8_t type;
    uint8_t packType;
    PackIdBytes packIds; // at most MAX_PACK_IDS, no terminator
    // The manager that took the resource (set as it takes it, or by the constructor for the manager it is
    // made for); null before. What a resource loads, links or makes beside itself goes into this manager, and
    // its GL objects onto the manager's device.
    ResourceManager* manager = nullptr;

  private:
    static ResourcePool& poolOf(ResourceManager& manager);

    mutable uint32_t nameHash_;
    mutable bool nameHashKnown_;
};

// The resource as class T, or null when it is absent or of another class. Asking the object whether it serves
// T's type keeps a class that serves two types (Efi and Ete) reachable under either.
template <class T> T* resourceAs(Resource* res)
{
    return res != nullptr && res->acceptsType(T::TYPE) ? static_cast<T*>(res) : nullptr;
}

template <class T> const T* resourceAs(const Resource* res)
{
    return res != nullptr && res->acceptsType(T::TYPE) ? static_cast<const T*>(res) : nullptr;
}
