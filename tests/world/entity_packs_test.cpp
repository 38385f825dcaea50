// Pack memberships in an entity's record.

#include "engine/host/core_render.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

namespace
{

class EntityPacks : public WorldFixture
{
};

TEST_F(EntityPacks, MembershipsAreAddedOnceNewestFirstAndRemovedByPackName)
{
    CoreRender* core = world_->GetCore();
    core->AddPack("Forest");
    core->AddPack("Castle");
    Entity entity(*world_, "Door", world_->GetRoot());
    const uint16_t length = entity.GetRecordLength();
    entity.AddPack(0);
    entity.AddPack(1);
    entity.AddPack(0);
    EXPECT_EQ(entity.GetRecordLength(), length + 4);
    uint8_t ids[4];
    ASSERT_EQ(entity.GetPacks(ids, 4), 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 0);
    EXPECT_TRUE(entity.HasPack(0));
    EXPECT_FALSE(entity.HasPack(2));

    entity.RemovePack("Nowhere");
    EXPECT_EQ(entity.GetPacks(ids, 4), 2);
    entity.RemovePack("Forest");
    EXPECT_FALSE(entity.HasPack(0));
    EXPECT_TRUE(entity.HasPack(1));
    EXPECT_EQ(entity.GetRecordLength(), length + 2);
    EXPECT_TRUE(entity.NameEquals("Door"));
    EXPECT_EQ(entity.GetParent(), world_->GetRoot());
}

TEST_F(EntityPacks, PackChangesWalkTheWorldWithoutTouchingAnEntitysOwnRecord)
{
    // Event 9 after a load reaches the root's subtree; with no component kinds it changes nothing.
    Entity child(*world_, "Child", world_->GetRoot());
    child.AddPack(0);
    world_->SendEntityEvent(Entity::HandleOf(world_->GetRoot()), 9, 0);
    world_->SendEntityEvent(0, 9, 0);
    EXPECT_TRUE(child.HasPack(0));
}

} // namespace

namespace
{

TEST_F(EntityPacks, PresenceGivesTheRootItsNodeAndCountsALoadOfEachOfItsPacks)
{
    CoreRender* core = world_->GetCore();
    Pack* pack = core->AddPack("Intro");
    Entity* root = world_->GetRoot();
    root->AddPack(pack->index);
    // As the main loop does before the build is read: cleared, then set.
    root->SetFlag(1, false);
    root->SetFlag(1, true);
    ASSERT_NE(root->GetNode(), 0);
    EXPECT_EQ(getNodeParent(root->GetNode()), core->GetSceneRoot());
    EXPECT_EQ(pack->loaded, 1);
    EXPECT_EQ(pack->requests, 1);
    // Set again with the node in place: nothing more.
    root->SetFlag(1, true);
    EXPECT_EQ(pack->requests, 1);

    // A new child is placed under its parent's node at once; one whose parent has none gets none.
    Entity child(*world_, "Child", root);
    EXPECT_EQ(getNodeParent(child.GetNode()), root->GetNode());
    child.SetFlag(1, false);
    EXPECT_EQ(child.GetNode(), 0);
    Entity orphan_child(*world_, "Below", &child);
    EXPECT_TRUE(orphan_child.GetFlag(1));
    orphan_child.SetFlag(1, true);
    EXPECT_EQ(orphan_child.GetNode(), 0);

    NodeHandle node = root->GetNode();
    root->SetFlag(1, false);
    EXPECT_EQ(root->GetNode(), 0);
    EXPECT_FALSE(isNodeValid(node));
    EXPECT_EQ(pack->loaded, 0);
    EXPECT_EQ(pack->requests, 0);
}

} // namespace
