// A caller that has already hashed a name (the pack reader) hands the hash in; what the manager files and
// finds must be exactly what it would have worked out itself.

#include "engine/host/base/name_id.h"
#include "engine/render/api/render_api.h"
#include "engine/render/resource/resource_hash_index.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class PlainResource : public Resource
{
  public:
    static constexpr int TYPE = 51;
    PlainResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new PlainResource(name, flags); }
};

class KnownHashTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        coreResourceManager()->registerType(PlainResource::TYPE, "Plain", nullptr, nullptr,
                                            PlainResource::create);
    }
};

} // namespace

TEST_F(KnownHashTest, AResourceAddedWithItsHashIsFoundLikeAnyOther)
{
    reserveResources(3);
    const char* names[] = {"models\\Room_01.emo", "MODELS\\room_01.emo", "\xC3\xA9t\xC3\xA9"};
    std::vector<ResourceHandle> handles;
    for (const char* name : names)
    {
        const ResourceHandle h = addResourceWithHash(PlainResource::TYPE, name, 0, HashName(name));
        ASSERT_NE(h, 0) << name;
        EXPECT_EQ(getResourceNameHash(h), HashName(name)) << name;
        EXPECT_EQ(findResource(PlainResource::TYPE, name), h) << name;
        handles.push_back(h);
    }
    // Two names that fold alike share a hash: the first in list order answers a look-up by hash.
    EXPECT_NE(handles[0], handles[1]);
    EXPECT_EQ(findResourceByHash(PlainResource::TYPE, HashName(names[1])), handles[0]);

    // The duplicate check takes the given hash too: the same name is the same resource, one more user.
    EXPECT_EQ(addResourceWithHash(PlainResource::TYPE, names[2], 0, HashName(names[2])), handles[2]);
    EXPECT_EQ(removeResource(handles[2]), 1);
    EXPECT_EQ(addResource(PlainResource::TYPE, names[2], 0), handles[2]);
}

TEST_F(KnownHashTest, AResourceMadeOutsideTheManagerKnowsItsHash)
{
    PlainResource loose("shaders\\overlay2.esh", 0);
    EXPECT_EQ(loose.nameHash(), HashName("shaders\\overlay2.esh"));
    loose.setName("Other");
    EXPECT_EQ(loose.nameHash(), HashName("Other"));
}

TEST(ResourceHashIndex, ReservedRoomKeepsEveryPairAndGrowsBeyondIt)
{
    ResourceHashIndex index;
    index.reserve(100);
    // Hashes that crowd a few homes, and more pairs than were reserved.
    const int count = 1000;
    for (int slot = 0; slot < count; ++slot)
        index.add(static_cast<uint32_t>(slot % 37) << 20, slot);
    index.reserve(10);
    for (int slot = 0; slot < count; ++slot)
    {
        int seen = 0;
        index.forEach(static_cast<uint32_t>(slot % 37) << 20, [&](int s) { seen += s == slot ? 1 : 0; });
        EXPECT_EQ(seen, 1) << slot;
    }
}
