#include "engine/render/resource/resource_manager.h"

#include "engine/host/base/name_hash_steps.h"
#include "engine/render/core/core_modules.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const size_t INITIAL_ROOM = 100;

uint64_t Word(const char* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return word;
}

// Whether the n bytes at a and b are equal, compared a word at a time inline. The library's compare reads a
// name that a factory has only just copied with one wide load that has to wait until the copy's stores reach
// the cache. A name of up to 32 bytes, which nearly every one is, is four overlapping words from its two
// ends, compared without a branch between them; only a longer one has a middle, word by word.
bool SameBytes(const char* a, const char* b, size_t n)
{
    if (n < 8)
    {
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    uint64_t differ = (Word(a) ^ Word(b)) | (Word(a + n - 8) ^ Word(b + n - 8));
    if (n <= 16)
        return differ == 0;
    differ |= (Word(a + 8) ^ Word(b + 8)) | (Word(a + n - 16) ^ Word(b + n - 16));
    if (differ != 0)
        return false;
    for (size_t i = 16; i + 16 < n; i += 8)
        if (Word(a + i) != Word(b + i))
            return false;
    return true;
}

} // namespace

ResourceManager::ResourceManager() : pool_(ResourcePool::create())
{
    resources_.reserve(INITIAL_ROOM);
}

ResourceManager::~ResourceManager()
{
    for (const std::unique_ptr<Resource>& res : resources_)
        if (res != nullptr)
        {
            announceRelease(*res);
            res->release();
        }
    for (std::unique_ptr<Resource>& res : resources_)
        res.reset();
    for (const ResourceTypeEntry& entry : types_)
        if (entry.tearDown != nullptr)
            entry.tearDown(*this);
}

void ResourceManager::announceRelease(const Resource& resource) const
{
    if (listener_ != nullptr)
        listener_->forget(resource);
}

void ResourceManager::unload(Resource& resource)
{
    announceRelease(resource);
    resource.unload();
}

void ResourceManager::registerType(int id, const char* typeString, ResourceTypeFunc setUp,
                                   ResourceTypeFunc tearDown, ResourceFactory factory)
{
    storeType(
        ResourceTypeEntry{id, typeString != nullptr ? typeString : "", setUp, tearDown, factory, nullptr});
}

void ResourceManager::registerType(int id, const char* typeString, ResourceTypeFunc setUp,
                                   ResourceTypeFunc tearDown, PooledResourceFactory factory)
{
    storeType(
        ResourceTypeEntry{id, typeString != nullptr ? typeString : "", setUp, tearDown, nullptr, factory});
}

void ResourceManager::storeType(const ResourceTypeEntry& entry)
{
    auto at = std::lower_bound(types_.begin(), types_.end(), entry.id,
                               [](const ResourceTypeEntry& e, int value) { return e.id < value; });
    if (at != types_.end() && at->id == entry.id)
        *at = entry;
    else
        types_.insert(at, entry);
    lastType_ = nullptr;
    if (entry.setUp != nullptr)
        entry.setUp(*this);
}

const ResourceTypeEntry* ResourceManager::findType(int id) const
{
    if (lastType_ != nullptr && lastType_->id == id)
        return lastType_;
    auto at = std::lower_bound(types_.begin(), types_.end(), id,
                               [](const ResourceTypeEntry& e, int value) { return e.id < value; });
    if (at == types_.end() || at->id != id)
        return nullptr;
    lastType_ = &*at;
    return lastType_;
}

int ResourceManager::insert(Resource* resource, const ResourceHashIndex::Probe& probe)
{
    return insert(resource, resource->nameHash(), probe);
}

// Inline in its callers: a pack's reader makes its thousands of resources through make, which has the
// name's hash at hand, and the calls and the hash's second reading cost as much as the filing itself.
inline __attribute__((always_inline)) int ResourceManager::insert(Resource* resource, uint32_t nameHash,
                                                                  const ResourceHashIndex::Probe& probe)
{
    int slot = 0;
    if (!emptySlots_.empty())
    {
        slot = emptySlots_.top();
        emptySlots_.pop();
        resources_[static_cast<size_t>(slot)].reset(resource);
    }
    else
    {
        slot = static_cast<int>(resources_.size());
        resources_.emplace_back(resource);
    }
    resource->handle = slot + 1;
    resource->manager = this;
    slotsByHash_.addAt(probe, nameHash, slot);
    return resource->handle;
}

void ResourceManager::index(Resource* resource, const ResourceHashIndex::Probe& probe)
{
    slotsByHash_.addAt(probe, resource->nameHash(), resource->handle - 1);
}

void ResourceManager::unindex(Resource* resource, uint32_t nameHash)
{
    slotsByHash_.remove(nameHash, resource->handle - 1);
}

template <typename Match> Resource* ResourceManager::firstOfHash(uint32_t nameHash, Match matches) const
{
    Resource* first = nullptr;
    slotsByHash_.forEach(nameHash,
                         [&](int slot)
                         {
                             Resource* res = resources_[static_cast<size_t>(slot)].get();
                             if (matches(res) && (first == nullptr || res->handle < first->handle))
                                 first = res;
                         });
    return first;
}

bool ResourceManager::nameInUse(const std::string& name) const
{
    return firstOfHash(Resource::computeNameHash(name.c_str()),
                       [&](const Resource* res) { return res->name == name; }) != nullptr;
}

int ResourceManager::addResource(int type, const char* name, int flags, bool userCall)
{
    const char* text = name != nullptr ? name : "";
    return addResource(type, text, flags, userCall, Resource::computeNameHash(text));
}

int ResourceManager::addResource(int type, const char* name, int flags, bool userCall, uint32_t nameHash)
{
    const char* text = name != nullptr ? name : "";
    const size_t length = std::strlen(text);
    if (refusesName(type, text, length, userCall))
        return 0;
    if (Resource* res = findByName(type, text, nameHash))
    {
        if (userCall)
            ++res->userRefs;
        return res->handle;
    }
    Resource* res = make(type, text, length, flags, userCall, nameHash);
    return res != nullptr ? res->handle : 0;
}

// Flattened: a pack's reader makes its thousands of resources through it, and the library's append to the
// list, though its room was reserved, is otherwise a call of its own that saves and restores six registers
// for the three instructions of its work.
__attribute__((flatten)) Resource* ResourceManager::addPackEntry(int type, const char* name, size_t length,
                                                                 bool hasColon, uint32_t nameHash,
                                                                 const Resource** namesake, bool* made)
{
    Resource* found = nullptr;
    const Resource* other = nullptr;
    const ResourceHashIndex::Probe probe = slotsByHash_.probe(
        nameHash,
        [&](int slot)
        {
            Resource* res = resources_[static_cast<size_t>(slot)].get();
            if (res->type != type)
                return;
            if (name_hash::SameFoldedName(res->name.data(), res->name.size(), name, length))
            {
                if (found == nullptr || res->handle < found->handle)
                    found = res;
            }
            else if (other == nullptr || res->handle < other->handle)
                other = res;
        });
    if (namesake != nullptr)
        *namesake = nullptr;
    *made = false;
    if (found != nullptr)
        return found;
    // addResource's refusal of a user call's name, on what the caller measured.
    if (length == 0 || hasColon)
    {
        queueDebug("Invalid name for added resource of type %i", type);
        return nullptr;
    }
    Resource* res = make(type, name, length, 0, true, nameHash, probe);
    *made = res != nullptr;
    if (res != nullptr && namesake != nullptr)
        *namesake = other;
    return res;
}

bool ResourceManager::refusesName(int type, const char* name, size_t length, bool userCall) const
{
    if (length != 0 && !(userCall && std::memchr(name, ':', length) != nullptr))
        return false;
    queueDebug("Invalid name for added resource of type %i", type);
    return true;
}

// Inline in both of its callers: a pack's reader makes its thousands of resources through it, and the call
// with its seven arguments costs a good part of what making a small resource does.
inline __attribute__((always_inline)) Resource* ResourceManager::make(int type, const char* name,
                                                                      size_t length, int flags, bool userCall,
                                                                      uint32_t nameHash,
                                                                      const ResourceHashIndex::Probe& probe)
{
    const ResourceTypeEntry* entry = findType(type);
    if (entry == nullptr)
        return nullptr;
    Resource* res = nullptr;
    if (entry->pooledFactory != nullptr)
        res = entry->pooledFactory(*this, name, flags);
    else if (entry->factory != nullptr)
        res = entry->factory(name, flags);
    else
    {
        // A type registered to make no resources: the caller asked for one all the same.
        queueDebug("No factory for added resource of type %i", type);
        return nullptr;
    }
    if (res == nullptr)
        return nullptr;
    if (coreMessageTaken(MessageInfo))
        queueJoined(MessageInfo, {"Adding ", entry->typeString.c_str(), " resource '", name, "'"});
    if (userCall)
        res->userRefs = 1;
    // The factory keeps the name as given, so its hash is the one asked about. A resource that took another
    // name is filed under that name's hash, where the look-up of the asked one did not end.
    if (res->name.size() == length && SameBytes(res->name.data(), name, length))
    {
        res->setKnownNameHash(nameHash);
        insert(res, nameHash, probe);
    }
    else
        insert(res);
    return res;
}

void ResourceManager::reserve(size_t count)
{
    resources_.reserve(resources_.size() + count);
    slotsByHash_.reserve(count);
}

int ResourceManager::addNonExistingResource(Resource* resource, bool userCall)
{
    if (resource == nullptr)
        return 0;
    if (resource->name.empty() || (userCall && resource->name.find(':') != std::string::npos) ||
        nameInUse(resource->name))
    {
        std::unique_ptr<Resource> refused(resource);
        return 0;
    }
    if (userCall)
        ++resource->userRefs;
    return insert(resource);
}

int ResourceManager::cloneResource(int source, const char* newName)
{
    Resource* original = resolve(source);
    if (original == nullptr)
        return 0;
    const std::string text = newName != nullptr ? newName : "";
    if (!text.empty() && nameInUse(text))
    {
        queueDebug("Name '%s' used for cloneResource already exists", text.c_str());
        return 0;
    }
    Resource* copy = original->clone();
    if (copy == nullptr)
        return 0;
    copy->packIds = original->packIds;
    copy->name = text;
    copy->internalRefs = 0;
    const uint32_t indexedHash = copy->nameHash();
    const int handle = insert(copy);
    if (text.empty())
        copy->name = original->name + "|" + std::to_string(handle);
    copy->setName(copy->name.c_str());
    unindex(copy, indexedHash);
    index(copy);
    return handle;
}

int ResourceManager::removeResource(int handle, bool userCall)
{
    Resource* res = resolve(handle);
    if (res == nullptr)
    {
        queueDebug("Invalid resource handle %i in removeResource", handle);
        return -1;
    }
    if (userCall && res->userRefs > 0)
        --res->userRefs;
    return res->userRefs;
}

void ResourceManager::releaseUnusedResources()
{
    std::vector<size_t> unused;
    do
    {
        unused.clear();
        for (size_t i = 0; i < resources_.size(); ++i)
        {
            Resource* res = resources_[i].get();
            if (res != nullptr && res->userRefs == 0 && res->internalRefs == 0)
            {
                // Releasing drops the references it holds, so a later resource can become unused in this
                // walk.
                announceRelease(*res);
                res->release();
                unused.push_back(i);
            }
        }
        for (size_t i : unused)
        {
            queueInfo("Removed resource '%s'", resources_[i]->name.c_str());
            unindex(resources_[i].get(), resources_[i]->nameHash());
            resources_[i].reset();
            emptySlots_.push(static_cast<int>(i));
        }
    } while (!unused.empty());
}

int ResourceManager::queryUnloaded(int index) const
{
    if (index < 0)
        return 0;
    int seen = 0;
    for (const std::unique_ptr<Resource>& res : resources_)
    {
        if (res == nullptr || res->loaded || res->noQuery)
            continue;
        if (seen == index)
            return res->handle;
        ++seen;
    }
    return 0;
}

Resource* ResourceManager::findByName(int type, const char* name) const
{
    const char* text = name != nullptr ? name : "";
    return findByName(type, text, Resource::computeNameHash(text));
}

Resource* ResourceManager::findByName(int type, const char* name, uint32_t nameHash) const
{
    return firstOfHash(nameHash, [&](const Resource* res) { return res->type == type && res->name == name; });
}

Resource* ResourceManager::findByHash(int type, uint32_t nameHash) const
{
    return firstOfHash(nameHash, [&](const Resource* res) { return res->type == type; });
}

Resource* ResourceManager::findByPackType(int packType, uint32_t nameHash) const
{
    return firstOfHash(nameHash, [&](const Resource* res) { return res->packType == packType; });
}

Resource* ResourceManager::nextFrom(int start) const
{
    for (size_t i = start > 0 ? static_cast<size_t>(start) : 0; i < resources_.size(); ++i)
        if (resources_[i] != nullptr)
            return resources_[i].get();
    return nullptr;
}

Resource* ResourceManager::nextOfPackTypeFrom(int packType, int start) const
{
    for (size_t i = start > 0 ? static_cast<size_t>(start) : 0; i < resources_.size(); ++i)
        if (resources_[i] != nullptr && resources_[i]->packType == packType)
            return resources_[i].get();
    return nullptr;
}
