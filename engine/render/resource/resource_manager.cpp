#include "engine/render/resource/resource_manager.h"

#include "engine/render/core/core_modules.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const size_t INITIAL_ROOM = 100;
}

ResourceManager::ResourceManager()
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
            entry.tearDown();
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
    ResourceTypeEntry entry{id, typeString != nullptr ? typeString : "", setUp, tearDown, factory};
    auto at = std::lower_bound(types_.begin(), types_.end(), id,
                               [](const ResourceTypeEntry& e, int value) { return e.id < value; });
    if (at != types_.end() && at->id == id)
        *at = entry;
    else
        types_.insert(at, entry);
    if (setUp != nullptr)
        setUp();
}

const ResourceTypeEntry* ResourceManager::findType(int id) const
{
    auto at = std::lower_bound(types_.begin(), types_.end(), id,
                               [](const ResourceTypeEntry& e, int value) { return e.id < value; });
    return at != types_.end() && at->id == id ? &*at : nullptr;
}

Resource* ResourceManager::resolve(int handle) const
{
    if (handle <= 0 || static_cast<size_t>(handle) > resources_.size())
        return nullptr;
    return resources_[handle - 1].get();
}

int ResourceManager::insert(Resource* resource)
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
    index(resource);
    return resource->handle;
}

void ResourceManager::index(Resource* resource)
{
    slotsByHash_.add(resource->nameHash(), resource->handle - 1);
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
    if (length == 0 || (userCall && std::memchr(text, ':', length) != nullptr))
    {
        queueDebug("Invalid name for added resource of type %i", type);
        return 0;
    }
    if (Resource* res = findByName(type, text, nameHash))
    {
        if (userCall)
            ++res->userRefs;
        return res->handle;
    }
    const ResourceTypeEntry* entry = findType(type);
    if (entry == nullptr || entry->factory == nullptr)
        return 0;
    Resource* res = entry->factory(text, flags);
    if (res == nullptr)
        return 0;
    if (coreMessageTaken(MessageInfo))
        queueInfo("Adding %s resource '%s'", entry->typeString.c_str(), text);
    if (userCall)
        res->userRefs = 1;
    // The factory keeps the name as given, so its hash is the one asked about.
    if (res->name.size() == length && std::memcmp(res->name.data(), text, length) == 0)
        res->setKnownNameHash(nameHash);
    return insert(res);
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
