/*
 * Supplies the base behaviour that resource classes override, and the links from a resource to its
 * manager and memory pool. Loading enters through loadNoted, which calls the virtual load and
 * records a refusal; unload runs the virtual release and initDefault and clears both load flags,
 * so the object can be loaded again. Without a manager, the look-ups and adds yield null or an
 * empty set.
 */
#include "engine/render/resource/resource.h"

#include "engine/host/base/name_id.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/resource_pool.h"

// Virtual calls no longer reach a derived class here, so a class that holds something must call
// its release from its own destructor.
Resource::~Resource() {}

void* Resource::operator new(size_t bytes)
{
    return ResourcePool::allocateUnpooled(bytes);
}

ResourcePool& Resource::poolOf(ResourceManager& manager)
{
    return manager.pool();
}

void Resource::operator delete(void* block)
{
    ResourcePool::release(block);
}

void Resource::operator delete(void* block, ResourcePool&)
{
    ResourcePool::release(block);
}

void Resource::operator delete(void* block, ResourceManager&)
{
    ResourcePool::release(block);
}

RenderDevice* Resource::renderDevice() const
{
    return manager != nullptr ? manager->renderDevice() : nullptr;
}

const SharedResourceObjects& Resource::sharedObjects() const
{
    static const SharedResourceObjects none;
    return manager != nullptr ? manager->sharedObjects() : none;
}

Resource* Resource::addToManager(int type, const char* name, int flags) const
{
    // The false marks an internal add, which also lets the name contain ':'.
    return manager != nullptr ? manager->resolve(manager->addResource(type, name, flags, false)) : nullptr;
}

Resource* Resource::findInManager(int type, const char* name) const
{
    return manager != nullptr ? manager->findByName(type, name) : nullptr;
}

uint32_t Resource::computeNameHash(const char* name)
{
    return HashName(name);
}

Resource* Resource::clone()
{
    queueDebug("Resource cloning not implemented for type %i", type);
    return nullptr;
}

void Resource::initDefault() {}

void Resource::release() {}

bool Resource::load(const char* data, int size)
{
    // A second load is refused without a warning; unload must come first.
    if (loaded)
        return false;
    if (data != nullptr && size > 0)
    {
        loaded = true;
        return true;
    }
    queueWarning("Resource '%s' of type %i: No data loaded (file not found?)", name.c_str(), type);
    // Keeps queryUnloaded from offering the resource again; unload leaves this set.
    noQuery = true;
    return false;
}

int Resource::getParami(int)
{
    return 0;
}

bool Resource::setParami(int, int)
{
    return false;
}

float Resource::getParamf(int)
{
    return 0.0f;
}

bool Resource::setParamf(int, float)
{
    return false;
}

const char* Resource::getParamstr(int)
{
    return "";
}

bool Resource::setParamstr(int, const char*)
{
    return false;
}

const void* Resource::getData(int)
{
    return nullptr;
}

bool Resource::updateData(int, const void*, int)
{
    return false;
}

void Resource::unload()
{
    // Must precede initDefault, which may overwrite the fields that release needs.
    release();
    initDefault();
    loaded = false;
    loadFailed = false;
}

bool Resource::loadNoted(const char* data, int size)
{
    // The base load returns false here, which must not mark a good resource as failed.
    if (loaded)
        return load(data, size);
    const bool done = load(data, size);
    loadFailed = !done;
    return done;
}

void Resource::setName(const char* newName)
{
    name = newName != nullptr ? newName : "";
    // The manager's index still files the old hash, so cloneResource re-files the copy after
    // renaming it.
    nameHashKnown_ = false;
}
