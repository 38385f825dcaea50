// A caller that has already hashed a name (the pack reader) hands the hash in; what the manager files and
// finds must be exactly what it would have worked out itself.

#include "engine/host/base/name_id.h"
#include "engine/render/api/render_api.h"
#include "engine/render/resource/resource_hash_index.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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

// Takes a name of its own beside the one it is made with.
class RenamingResource : public Resource
{
  public:
    static constexpr int TYPE = 52;
    RenamingResource(const char* name, int flags) : Resource(TYPE, name, flags)
    {
        this->name = std::string("own\\") + name;
    }
    static Resource* create(const char* name, int flags) { return new RenamingResource(name, flags); }
};

// Keeps the length of the name it is made with but not all of its bytes: every '~' becomes a '#'.
class RetouchingResource : public Resource
{
  public:
    static constexpr int TYPE = 53;
    RetouchingResource(const char* name, int flags) : Resource(TYPE, name, flags)
    {
        std::string own = name;
        std::replace(own.begin(), own.end(), '~', '#');
        this->name = own;
    }
    static Resource* create(const char* name, int flags) { return new RetouchingResource(name, flags); }
};

class KnownHashTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        coreResourceManager()->registerType(PlainResource::TYPE, "Plain", nullptr, nullptr,
                                            PlainResource::create);
        coreResourceManager()->registerType(RenamingResource::TYPE, "Renaming", nullptr, nullptr,
                                            RenamingResource::create);
        coreResourceManager()->registerType(RetouchingResource::TYPE, "Retouching", nullptr, nullptr,
                                            RetouchingResource::create);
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

// The hash handed in is of the name asked for: a resource whose factory names it otherwise is filed and found
// under its own name, whether it was added by name or made for a pack entry.
TEST_F(KnownHashTest, AResourceThatTakesAnotherNameIsFiledUnderItsOwn)
{
    reserveResources(8);
    const std::string asked[] = {"models\\added.emo", "models\\packed.emo"};
    ResourceHandle handles[2];
    handles[0] = addResourceWithHash(RenamingResource::TYPE, asked[0].c_str(), 0, HashName(asked[0].c_str()));
    bool loaded = true;
    bool ready = true;
    handles[1] = addPackEntryResource(RenamingResource::TYPE, asked[1].c_str(), asked[1].size(), false,
                                      HashName(asked[1].c_str()), 0, &loaded, &ready);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(asked[i]);
        ASSERT_NE(handles[i], 0);
        const std::string own = "own\\" + asked[i];
        EXPECT_EQ(getResourceName(handles[i]), own);
        EXPECT_EQ(getResourceNameHash(handles[i]), HashName(own.c_str()));
        EXPECT_EQ(findResource(RenamingResource::TYPE, own.c_str()), handles[i]);
        EXPECT_EQ(findResourceByHash(RenamingResource::TYPE, HashName(own.c_str())), handles[i]);
        EXPECT_EQ(findResourceByHash(RenamingResource::TYPE, HashName(asked[i].c_str())), 0);
    }
}

// A name of the asked length whose bytes differ in one place is another name, wherever the byte lies: at
// either end, in the middle of a short name, or in the middle of a name longer than its ends.
TEST_F(KnownHashTest, AResourceThatChangesOneByteOfItsNameIsFiledUnderItsOwn)
{
    for (size_t length : {1, 5, 8, 9, 12, 16, 17, 20, 24, 31, 32, 33, 40, 48, 63})
    {
        std::set<size_t> places = {0, length / 2, length - 1};
        for (size_t place : {7, 8, 15, 16, 17, 23, 24, 31, 32})
            if (place < length)
                places.insert(place);
        for (size_t place : places)
        {
            std::string asked(length, 'n');
            asked[place] = '~';
            std::string own = asked;
            own[place] = '#';
            SCOPED_TRACE(asked);
            bool loaded = true;
            bool ready = true;
            const ResourceHandle h =
                addPackEntryResource(RetouchingResource::TYPE, asked.c_str(), asked.size(), false,
                                     HashName(asked.c_str()), 0, &loaded, &ready);
            ASSERT_NE(h, 0);
            EXPECT_EQ(getResourceName(h), own);
            EXPECT_EQ(findResource(RetouchingResource::TYPE, own.c_str()), h);
            EXPECT_EQ(findResourceByHash(RetouchingResource::TYPE, HashName(own.c_str())), h);
            EXPECT_EQ(findResourceByHash(RetouchingResource::TYPE, HashName(asked.c_str())), 0);
        }
    }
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
