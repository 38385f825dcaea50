// Trees nested deeper than any walk by calls could go: a build and a node file whose entities stand each
// inside the one before, 20,000 deep, are read, played, saved, loaded again and stopped, and the deepest
// entity ends with the flags its chain gives it.

#include "tools/build_writer/entity_tree_records.h"
#include "tools/build_writer/xml_build_converter.h"
#include "world/save_test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const int DEPTH = 20000;

// The root, then DEPTH entities "e", each the only child of the one before.
std::vector<uint8_t> ChainBytes()
{
    return EncodeBuild(EntityTreeRecords(DEPTH, EntityTreeShape::kChain), 0);
}

class DeepTree : public SaveTestWorld
{
  protected:
    // The chain's first entity and its last, below the root.
    Entity* Top() const { return world_->GetRoot()->FindChild("e"); }
    Entity* Deepest() const
    {
        Entity* entity = Top();
        for (int level = 1; entity != nullptr && level < DEPTH; ++level)
        {
            entity = entity->GetChild(0);
        }
        return entity;
    }
    // Flags 1, 3 and 5 of the deepest entity as a word "psa" ("-" for a clear one), and whether it has a
    // node.
    std::string DeepestState() const
    {
        const Entity* deepest = Deepest();
        if (deepest == nullptr)
        {
            return "missing";
        }
        std::string state;
        state += deepest->GetFlag(FLAG_PRESENT_INHERITED) ? 'p' : '-';
        state += deepest->GetFlag(FLAG_SHOW_INHERITED) ? 's' : '-';
        state += deepest->GetFlag(FLAG_ACTIVE_INHERITED) ? 'a' : '-';
        state += deepest->GetNode() != 0 ? " node" : " no node";
        return state;
    }
};

TEST_F(DeepTree, ABuildLoadsPlaysSavesLoadsTheSaveAndStops)
{
    WriteBytes("Deep.ebr", ChainBytes());
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Deep.ebr").c_str()));
    ASSERT_NE(Deepest(), nullptr);
    EXPECT_EQ(DeepestState(), "psa node");
    PlayFrames(2);

    // The top hides the chain and takes its activity; the save holds that alone.
    Top()->SetFlag(FLAG_SHOW, false);
    Top()->SetFlag(FLAG_ACTIVE, false);
    EXPECT_EQ(DeepestState(), "p-- node");
    ASSERT_TRUE(world_->SaveGame(EnginePath("saves/Deep.egs").c_str(), "Deep"));
    Top()->SetFlag(FLAG_SHOW, true);
    Top()->SetFlag(FLAG_PRESENT, false);
    EXPECT_EQ(DeepestState(), "-s- no node");

    // Loading the save stops the world (the flags go back to the build's), then applies the save.
    ASSERT_TRUE(world_->LoadGame(EnginePath("saves/Deep.egs").c_str()));
    EXPECT_EQ(DeepestState(), "p-- node");
    clock_->Advance(33000);
    world_->Frame(false);

    world_->Stop(false);
    EXPECT_EQ(DeepestState(), "psa node");
    EXPECT_FALSE(world_->IsRunning());

    // The next build takes the deep tree away.
    WriteBytes("Flat.ebr", EncodeBuild(EntityTreeRecords(0, EntityTreeShape::kChain), 0));
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Flat.ebr").c_str()));
    EXPECT_EQ(Top(), nullptr);
}

// A save addresses each changed entity by its path from the root: the deepest entity's path, of almost
// 40,000 bytes, names it and no ancestor.
TEST_F(DeepTree, TheSavedChangeOfTheDeepestEntityLandsOnItAlone)
{
    WriteBytes("Deep.ebr", ChainBytes());
    ASSERT_TRUE(world_->LoadBuild(EnginePath("Deep.ebr").c_str()));
    world_->Play(false);
    Entity* deepest = Deepest();
    ASSERT_NE(deepest, nullptr);
    deepest->SetFlag(FLAG_SHOW, false);
    ASSERT_TRUE(world_->SaveGame(EnginePath("saves/Deep.egs").c_str(), "Deep"));
    deepest->SetFlag(FLAG_SHOW, true);

    ASSERT_TRUE(world_->LoadGame(EnginePath("saves/Deep.egs").c_str()));
    EXPECT_EQ(DeepestState(), "p-a node");
    // No entity above it lost its own setting: the chain shows down to its parent.
    EXPECT_TRUE(Deepest()->GetParent()->GetFlag(FLAG_SHOW_INHERITED));
}

// A path longer than a record's 16-bit length cannot be written whole; cut, it would name another entity.
// The save fails with its line and the save already there stays as it was.
TEST_F(DeepTree, ASaveWhosePathDoesNotFitARecordFailsAndKeepsTheSaveThere)
{
    const std::string save = EnginePath("saves/Long.egs");
    ASSERT_TRUE(world_->SaveGame(save.c_str(), "Before"));
    const std::vector<uint8_t> before = ReadBytes("saves/Long.egs");
    // 260 names of 255 bytes and their dots: more than 66,000 bytes.
    const std::string name(255, 'n');
    Entity* entity = world_->GetRoot();
    for (int level = 0; entity != nullptr && level < 260; ++level)
    {
        entity = entity->AddChild(name.c_str());
    }
    ASSERT_NE(entity, nullptr);
    EXPECT_GT(world_->GetEntityPath(entity->GetHandle()).Length(), 0xFFFFu);
    entity->SetFlag(FLAG_SHOW, false);
    EXPECT_FALSE(world_->SaveGame(save.c_str(), "After"));
    EXPECT_TRUE(LogHas("longer than the 65535 bytes a record holds"));
    EXPECT_EQ(ReadBytes("saves/Long.egs"), before);
}

// A node file read into the running world makes its entities there: their flags' initial copies, taken
// before they existed, are clear, so the stop takes every setting of every one of them away.
TEST_F(DeepTree, ANodeFileLoadsIntoTheRunningWorldPlaysAndStops)
{
    WriteBytes("saves/Deep.node", ChainBytes());
    ASSERT_TRUE(world_->LoadNode(EnginePath("saves/Deep.node").c_str()));
    ASSERT_NE(Deepest(), nullptr);
    EXPECT_EQ(DeepestState(), "psa node");
    clock_->Advance(33000);
    world_->Frame(false);
    Top()->SetFlag(FLAG_SHOW, false);
    EXPECT_EQ(DeepestState(), "p-a node");

    world_->Stop(false);
    const Entity* deepest = Deepest();
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->RecordData()[0] & 0x7F, 0); // every flag but the child list's
    EXPECT_EQ(deepest->GetNode(), 0);
    // The tree before the file is as the build made it.
    EXPECT_TRUE(world_->FindEntityByPath("Scene")->GetFlag(FLAG_PRESENT_INHERITED));

    // Played again and stopped again, the chain stays as the stop left it.
    PlayFrames(1);
    world_->Stop(false);
    EXPECT_EQ(DeepestState(), "--- no node");
}

} // namespace
