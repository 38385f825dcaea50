#include "engine/render/resource/resource.h"

#include "engine/host/base/name_id.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/resource_block_pool.h"

#include <new>

// Under AddressSanitizer every resource is a block of the general allocator, so that the sanitizer still sees
// a resource used after its deletion and a leaked one.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_RESOURCES_UNPOOLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_RESOURCES_UNPOOLED 1
#endif

#if !defined(VELMOTH_RESOURCES_UNPOOLED)
namespace
{

// The pool of every resource: like the general allocator it stands in for, it is there before any code runs
// (its constructor is constant) and is never destroyed, so that it outlives every resource, also one that an
// object of static storage holds until the program ends.
union ResourcePool
{
    ResourceBlockPool blocks;
    constexpr ResourcePool() : blocks() {}
    ~ResourcePool() {}
};
#if defined(__clang__)
[[clang::require_constant_initialization]]
#endif
ResourcePool gResourcePool;

} // namespace
#endif

Resource::Resource(int type, const char* name, int flags)
    : name(name != nullptr ? name : ""), handle(0), flags(flags), internalRefs(0), loaded(false),
      noQuery((flags & FLAG_NO_QUERY) != 0), userRefs(0), type(static_cast<uint8_t>(type)), packType(0),
      nameHash_(0), nameHashKnown_(false)
{
}

Resource::~Resource() {}

void* Resource::operator new(size_t bytes)
{
#if defined(VELMOTH_RESOURCES_UNPOOLED)
    return ::operator new(bytes);
#else
    return gResourcePool.blocks.allocate(bytes);
#endif
}

void Resource::operator delete(void* block, size_t bytes)
{
#if defined(VELMOTH_RESOURCES_UNPOOLED)
    (void)bytes;
    ::operator delete(block);
#else
    gResourcePool.blocks.release(block, bytes);
#endif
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
    if (loaded)
        return false;
    if (data != nullptr && size > 0)
    {
        loaded = true;
        return true;
    }
    queueWarning("Resource '%s' of type %i: No data loaded (file not found?)", name.c_str(), type);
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
    release();
    initDefault();
    loaded = false;
}

void Resource::setName(const char* newName)
{
    name = newName != nullptr ? newName : "";
    nameHashKnown_ = false;
}
