/*
 * Checks the table that files resources under an id, the hash of their name, in one of 16 buckets
 * chosen by id % 16. Registering creates the resource in the render core and files its handle;
 * lookups then go by id and pack type. The render core must be up before the first registration,
 * and the fixture starts and releases it around each test.
 */
#include "engine/host/base/engine_string.h"
#include "engine/host/services/packs/resource_lookup.h"
#include "engine/render/api/render_core.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ResourceLookupTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(initRenderCoreWithoutRenderer()); }
    void TearDown() override { releaseRenderCore(); }

    // Two names whose ids differ by a multiple of 16.
    static std::pair<std::string, std::string> BucketMates()
    {
        // Tries numbered names until one falls into the same bucket under a different id; equal
        // ids would not test the search inside a bucket.
        const std::string first = "images\\a0.dds";
        for (int i = 1; i < 1000; ++i)
        {
            const std::string other = "images\\b" + std::to_string(i) + ".dds";
            if (HashName(other.c_str()) % 16 == HashName(first.c_str()) % 16 &&
                HashName(other.c_str()) != HashName(first.c_str()))
                return {first, other};
        }
        // Without a match the pair holds one name twice, which the caller's first assertion
        // catches.
        return {first, first};
    }

    ResourceLookup lookup_;
};

} // namespace

TEST_F(ResourceLookupTest, NamesSharingABucketAreBothFound)
{
    const auto names = BucketMates();
    ASSERT_NE(names.first, names.second);
    const ResourceHandle a = lookup_.RegisterResource(names.first.c_str(), RESOURCE_TEXTURE, 10, false);
    const ResourceHandle b = lookup_.RegisterResource(names.second.c_str(), RESOURCE_TEXTURE, 10, false);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(lookup_.GetBucket(HashName(names.first.c_str()) % 16).size(), 2u);
    EXPECT_EQ(lookup_.FindResourceById(HashName(names.first.c_str()), 10), a);
    EXPECT_EQ(lookup_.FindResourceById(HashName(names.second.c_str()), 10), b);
    // The id is known, but only under pack type 10, so asking for 12 finds nothing.
    EXPECT_EQ(lookup_.FindResourceById(HashName(names.first.c_str()), 12), 0);
    EXPECT_EQ(lookup_.FindResourceById(HashName("images\\none.dds"), 0), 0);
    EXPECT_EQ(lookup_.FindResourceById(0, 0), 0);
}

TEST_F(ResourceLookupTest, PackTypeZeroFindsTheFirstRegisteredOfTheId)
{
    // The same name as a model and as a particle effect: two resources of one id.
    const ResourceHandle effect = lookup_.RegisterResource("fx\\smoke", RESOURCE_PARTICLE_EFFECT, 17, false);
    const ResourceHandle model = lookup_.RegisterResource("fx\\smoke", RESOURCE_SCENE_GRAPH, 12, false);
    ASSERT_NE(effect, model);
    // Both share one id, so type 0, which accepts whatever pack type is filed, gives the earlier
    // registration.
    EXPECT_EQ(lookup_.FindResourceById(HashName("fx\\smoke"), 0), effect);
    EXPECT_EQ(lookup_.FindResourceById(HashName("fx\\smoke"), 12), model);
    EXPECT_EQ(getResourceType(model), RESOURCE_SCENE_GRAPH);
    EXPECT_EQ(getResourcePackType(model), 12);
}

TEST_F(ResourceLookupTest, NoCheckFilesTheSameResourceAgain)
{
    const uint32_t bucket = HashName("samples\\door.ogg") % 16;
    lookup_.RegisterResource("samples\\door.ogg", RESOURCE_ESA, 14, false);
    lookup_.RegisterResource("samples\\door.ogg", RESOURCE_ESA, 14, false);
    EXPECT_EQ(lookup_.GetBucket(bucket).size(), 1u);
    // The last argument skips the search for an existing entry, so the same resource takes a
    // second place in its bucket.
    lookup_.RegisterResource("samples\\door.ogg", RESOURCE_ESA, 14, true);
    EXPECT_EQ(lookup_.GetBucket(bucket).size(), 2u);
    // PackType 0 sets the bytes but files nothing.
    lookup_.RegisterResource("samples\\unfiled.ogg", RESOURCE_ESA, 0, true);
    EXPECT_EQ(lookup_.FindResourceById(HashName("samples\\unfiled.ogg"), 0), 0);
}

TEST_F(ResourceLookupTest, ClearGameResourcesDropsGameTypesAndKeepsOthers)
{
    const ResourceHandle image = lookup_.RegisterResource("images\\sky.dds", RESOURCE_TEXTURE, 10, false);
    const ResourceHandle sample = lookup_.RegisterResource("samples\\wind.ogg", RESOURCE_ESA, 14, false);
    const ResourceHandle font = lookup_.RegisterResource("fonts\\main.efo", RESOURCE_EFO, 16, false);
    const ResourceHandle material =
        lookup_.RegisterResource("materials\\m.ema", RESOURCE_MATERIAL, 17, false);
    lookup_.ClearGameResources();
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "images\\sky.dds"), 0);
    EXPECT_EQ(findResource(RESOURCE_ESA, "samples\\wind.ogg"), 0);
    EXPECT_EQ(findResource(RESOURCE_EFO, "fonts\\main.efo"), font);
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, "materials\\m.ema"), material);
    // The buckets are emptied completely, even of resources that survive in the render core. The
    // font is thus still found there by name but no longer here by id, until it is registered
    // again.
    for (int i = 0; i < ResourceLookup::BUCKET_COUNT; ++i)
        EXPECT_TRUE(lookup_.GetBucket(i).empty());
    EXPECT_EQ(lookup_.FindResourceById(HashName("fonts\\main.efo"), 16), 0);
    (void)image;
    (void)sample;
}
