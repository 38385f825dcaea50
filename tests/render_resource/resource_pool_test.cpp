// The memory of resources: each render core's manager has a pool of its own, every block goes back to the
// pool it came from, and a resource that outlives its core is still freed into its pool, which goes with
// the last of its blocks. Under AddressSanitizer (the test build) a block freed into a pool that had already
// gone, or a pool that never went, fails the run.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/data_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/resource_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{

// A type registered with a factory that is not handed a pool.
class PlainResource : public Resource
{
  public:
    static constexpr int TYPE = 61;
    PlainResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new PlainResource(name, flags); }
};

// A resource made by the core's own factory for Efi data, not yet handed to the manager: the holder keeps
// it as long as it likes, past the core's release.
std::unique_ptr<Resource> MadeOutsideTheList(const char* name)
{
    ResourceManager& manager = *coreResourceManager();
    return std::unique_ptr<Resource>(manager.findType(RESOURCE_EFI)->pooledFactory(manager, name, 0));
}

} // namespace

TEST(ResourcePool, BlocksNameTheirPoolAndThePoolGoesWithTheLastAfterItsOwner)
{
    OwnedResourcePool first = ResourcePool::create();
    OwnedResourcePool second = ResourcePool::create();
    void* a = first->allocate(136);
    void* b = second->allocate(136);
    void* c = first->allocate(2000);
    void* plain = ResourcePool::allocateUnpooled(136);
    for (void* block : {a, b, c, plain})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(ResourcePool::of(a), first.get());
    EXPECT_EQ(ResourcePool::of(c), first.get());
    EXPECT_EQ(ResourcePool::of(b), second.get());
    EXPECT_EQ(ResourcePool::of(plain), nullptr);
    EXPECT_EQ(first->blocksOut(), 2u);

    ResourcePool* abandoned = first.get();
    first.reset();
    ResourcePool::release(a);
    EXPECT_EQ(abandoned->blocksOut(), 1u);
    ResourcePool::release(c); // the last block: the pool goes with it
    ResourcePool::release(plain);
    ResourcePool::release(nullptr);
    ResourcePool::release(b);
    EXPECT_EQ(second->blocksOut(), 0u);
}

// Resources of the core's own types and textures made at run time come from the manager's pool; a type whose
// factory is handed no pool, and a clone, take the general allocator. The teardown gives every block of the
// list back, so after the release only the resource held outside it is out.
TEST(ResourcePool, EachCoreHasItsOwnPoolAndAResourceMayOutliveIt)
{
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    ResourcePool* firstPool = &coreResourceManager()->pool();
    coreResourceManager()->registerType(PlainResource::TYPE, "Plain", nullptr, nullptr,
                                        PlainResource::create);
    const ResourceHandle data = addResource(RESOURCE_EFI, "data\\a.efi", 0);
    const ResourceHandle texture = createTexture("thumbnail", 4, 4, 0);
    const ResourceHandle plain = addResource(PlainResource::TYPE, "plain", 0);
    ASSERT_TRUE(loadResource(data, "x", 2));
    const int clone = coreResourceManager()->cloneResource(data, "");
    struct Case
    {
        ResourceHandle handle;
        ResourcePool* pool;
    } cases[] = {{data, firstPool}, {texture, firstPool}, {plain, nullptr}, {clone, nullptr}};
    for (const Case& c : cases)
    {
        const Resource* res = coreResourceManager()->resolve(c.handle);
        ASSERT_NE(res, nullptr) << c.handle;
        EXPECT_EQ(ResourcePool::of(res), c.pool) << res->name;
    }
    std::unique_ptr<Resource> kept = MadeOutsideTheList("kept");
    EXPECT_EQ(ResourcePool::of(kept.get()), firstPool);
    EXPECT_EQ(firstPool->blocksOut(), 3u);
    releaseRenderCore();
    EXPECT_EQ(firstPool->blocksOut(), 1u);

    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    ResourcePool* secondPool = &coreResourceManager()->pool();
    EXPECT_NE(secondPool, firstPool);
    const Resource* again = coreResourceManager()->resolve(addResource(RESOURCE_EFI, "data\\a.efi", 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ResourcePool::of(again), secondPool);
    EXPECT_EQ(secondPool->blocksOut(), 1u);
    EXPECT_EQ(firstPool->blocksOut(), 1u);

    // Freed after its core has gone, while another runs: into its own pool, which goes with it.
    kept.reset();
    EXPECT_EQ(secondPool->blocksOut(), 1u);
    releaseRenderCore();
}

// A resource that a holder of static storage keeps until the program ends is freed after every core.
TEST(ResourcePool, AResourceHeldUntilTheProgramEndsIsFreedIntoItsPool)
{
    static std::unique_ptr<Resource> heldToTheEnd;
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    heldToTheEnd = MadeOutsideTheList("held");
    ASSERT_NE(resourceAs<DataResource>(heldToTheEnd.get()), nullptr);
    releaseRenderCore();
}
