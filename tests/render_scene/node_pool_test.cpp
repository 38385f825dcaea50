#include "engine/render/api/render_api.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/node_pool.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

bool aligned16(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

TEST(NodePool, BlocksAreAlignedApartAndReusedLastFreedFirstWithinTheirSize)
{
    NodePool pool;
    // Enough blocks to span several chunks, of two sizes; each is filled so that an overlap would show.
    std::vector<void*> small, large;
    for (int i = 0; i < 400; ++i)
    {
        small.push_back(pool.allocate(200));
        large.push_back(pool.allocate(700));
        std::memset(small.back(), 0x11, 200);
        std::memset(large.back(), 0x22, 700);
    }
    std::set<uintptr_t> starts;
    for (void* p : small)
    {
        EXPECT_TRUE(aligned16(p));
        starts.insert(reinterpret_cast<uintptr_t>(p));
        EXPECT_EQ(static_cast<unsigned char*>(p)[199], 0x11);
    }
    for (void* p : large)
    {
        EXPECT_TRUE(aligned16(p));
        starts.insert(reinterpret_cast<uintptr_t>(p));
        EXPECT_EQ(static_cast<unsigned char*>(p)[699], 0x22);
    }
    EXPECT_EQ(starts.size(), 800u);

    NodePool::release(small[3], 200);
    NodePool::release(small[7], 200);
    NodePool::release(large[5], 700);
    EXPECT_EQ(pool.allocate(700), large[5]);
    EXPECT_EQ(pool.allocate(200), small[7]);
    EXPECT_EQ(pool.allocate(200), small[3]);
    // A size of another class does not take a freed block of this one.
    NodePool::release(small[9], 200);
    void* other = pool.allocate(64);
    EXPECT_NE(other, small[9]);
    EXPECT_EQ(pool.allocate(200), small[9]);
    // Every block back, so that the pool goes with the last (the leak checker holds that it did).
    NodePool::release(other, 64);
    for (void* p : small)
        NodePool::release(p, 200);
    for (void* p : large)
        NodePool::release(p, 700);
}

// A node deleted after its scene manager has gone still gives its block back to its own pool, which goes
// with it: the sanitizer would show the pool freed before the block came back, or never.
TEST(NodePool, ABlockGivenBackAfterItsPoolsOwnerWentFreesThePool)
{
    void* kept = nullptr;
    {
        NodePool pool;
        kept = pool.allocate(300);
        NodePool::release(pool.allocate(300), 300);
    }
    std::memset(kept, 0x44, 300); // still the holder's
    NodePool::release(kept, 300);
}

TEST(NodePool, ObjectsBeyondTheLargestBlockComeFromTheLibraryAndGoBack)
{
    NodePool pool;
    void* huge = pool.allocate(100000);
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(aligned16(huge));
    std::memset(huge, 0x33, 100000); // the whole object is room of its own
    NodePool::release(huge, 100000); // the leak checker holds that it went back
}

class NodeStorageTest : public RenderCoreTest
{
  protected:
    SceneNode* node(NodeHandle h) { return coreSceneManager()->resolveNode(h); }

    std::vector<std::string> childNames(NodeHandle parent)
    {
        std::vector<std::string> names;
        for (SceneNode* child : node(parent)->children)
            names.push_back(child->name);
        return names;
    }
};

TEST_F(NodeStorageTest, ChildrenKeepAttachOrderThroughRemovalAndRelocation)
{
    const NodeHandle parent = addGroupNode(1, "parent");
    const NodeHandle other = addGroupNode(1, "other");
    NodeHandle child[5];
    for (int i = 0; i < 5; ++i)
        child[i] = addGroupNode(parent, ("c" + std::to_string(i)).c_str());
    addGroupNode(child[2], "below c2");

    EXPECT_TRUE(removeNode(child[2])); // from the middle, with a child of its own
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c0", "c1", "c3", "c4"}));
    EXPECT_TRUE(removeNode(child[0]));          // the first
    EXPECT_TRUE(relocateNode(child[4], other)); // the last
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c1", "c3"}));
    EXPECT_EQ(node(parent)->children.size(), 2u);
    EXPECT_TRUE(relocateNode(child[1], other));
    EXPECT_EQ(childNames(other), (std::vector<std::string>{"c4", "c1"}));
    addGroupNode(parent, "c5"); // appended after what is left
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"c3", "c5"}));

    EXPECT_TRUE(removeNode(1));
    EXPECT_TRUE(node(1)->children.empty());
    EXPECT_FALSE(isNodeValid(parent) || isNodeValid(other) || isNodeValid(child[3]));
    addGroupNode(1, "again");
    EXPECT_EQ(childNames(1), std::vector<std::string>{"again"});
}

// Whichever children leave, the next one attached comes after those that stay, and the list reads in
// attach order from its first child to its last.
TEST_F(NodeStorageTest, AChildAttachedAfterRemovalsComesLast)
{
    const struct
    {
        std::vector<int> removed; // indices of c0 .. c3, in the order they leave
        std::vector<std::string> after;
    } cases[] = {
        {{3}, {"c0", "c1", "c2", "new"}}, {{0}, {"c1", "c2", "c3", "new"}}, {{1, 2}, {"c0", "c3", "new"}},
        {{3, 2}, {"c0", "c1", "new"}},    {{0, 1, 2}, {"c3", "new"}},       {{3, 0}, {"c1", "c2", "new"}},
        {{0, 1, 2, 3}, {"new"}},          {{3, 2, 1, 0}, {"new"}},
    };
    for (const auto& c : cases)
    {
        const NodeHandle parent = addGroupNode(1, "parent");
        NodeHandle child[4];
        for (int i = 0; i < 4; ++i)
            child[i] = addGroupNode(parent, ("c" + std::to_string(i)).c_str());
        for (int index : c.removed)
            ASSERT_TRUE(removeNode(child[index]));
        addGroupNode(parent, "new");
        addGroupNode(parent, "newer");
        std::vector<std::string> expected = c.after;
        expected.push_back("newer");
        EXPECT_EQ(childNames(parent), expected) << "after removing " << c.removed.size();
        EXPECT_EQ(node(parent)->children.size(), expected.size());
        ASSERT_TRUE(removeNode(parent));
    }
}

TEST_F(NodeStorageTest, ARemovedNodesMemoryHoldsTheNextNodeOfItsClass)
{
    const NodeHandle group = addGroupNode(1, "group");
    const NodeHandle light = addLightNode(group, "light", 0, "LIGHTING", "SHADOWMAP");
    SceneNode* const lightObject = node(light);
    EXPECT_TRUE(setNodeParami(light, 506, 3));
    EXPECT_TRUE(removeNode(light));
    // A group does not take a light's block; the next light does.
    const NodeHandle nextGroup = addGroupNode(1, "next group");
    EXPECT_NE(node(nextGroup), lightObject);
    const NodeHandle nextLight = addLightNode(group, "next light", 0, "LIGHTING", "SHADOWMAP");
    EXPECT_EQ(node(nextLight), lightObject);
    EXPECT_EQ(std::string(getNodeName(nextLight)), "next light");
    EXPECT_EQ(getNodeParami(nextLight, 506), 0); // made anew, not what the old one left
}

} // namespace
