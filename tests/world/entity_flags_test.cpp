// Presence, activity and shown over a tree: inherited flags, render group nodes in the render core, events in
// pre-order, and the packs that follow presence.

#include "engine/host/services/core_render.h"
#include "world/recording_kind.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{

class EntityFlags : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        AddRecordingKind(*world_, "Rec", 0x0123, 40, trace_);
        // As main does once the core is up: the root gets its node.
        root_ = world_->GetRoot();
        root_->SetFlag(1, false);
        root_->SetFlag(1, true);
        scene_ = Add(root_, "Scene");
        a_ = Add(scene_, "A");
        b_ = Add(a_, "B");
        c_ = Add(scene_, "C");
        trace_.clear();
    }

    Entity* Add(Entity* parent, const char* name)
    {
        Entity* entity = parent->AddChild(name);
        entity->AddComponent("Rec");
        return entity;
    }

    std::vector<std::string> trace_;
    Entity* root_ = nullptr;
    Entity* scene_ = nullptr;
    Entity* a_ = nullptr;
    Entity* b_ = nullptr;
    Entity* c_ = nullptr;
};

TEST_F(EntityFlags, PresenceFollowsTheTreeWithNodesAndEventsInPreOrder)
{
    for (Entity* entity : {scene_, a_, b_, c_})
    {
        ASSERT_NE(entity->GetNode(), 0) << entity->GetName().CStr();
        EXPECT_EQ(getNodeParent(entity->GetNode()), entity->GetParent()->GetNode());
    }
    const NodeHandle b_node = b_->GetNode();
    scene_->SetFlag(0, false);
    const std::vector<std::string> gone = {"Rec 0 0 event2 Scene", "Rec 0 1 event2 Scene.A",
                                           "Rec 0 2 event2 Scene.A.B", "Rec 0 3 event2 Scene.C"};
    EXPECT_EQ(trace_, gone);
    for (Entity* entity : {scene_, a_, b_, c_})
    {
        EXPECT_EQ(entity->GetNode(), 0);
        EXPECT_FALSE(entity->GetFlag(1));
    }
    EXPECT_FALSE(isNodeValid(b_node));
    EXPECT_EQ(world_->GetPresentList().size(), 1u); // the root

    trace_.clear();
    a_->SetFlag(0, false); // stays absent below an absent scene, and keeps its own setting
    EXPECT_TRUE(trace_.empty());
    scene_->SetFlag(0, true);
    const std::vector<std::string> back = {"Rec 0 0 event1 Scene", "Rec 0 3 event1 Scene.C"};
    EXPECT_EQ(trace_, back);
    EXPECT_EQ(a_->GetNode(), 0);
    EXPECT_EQ(b_->GetNode(), 0);
    EXPECT_NE(c_->GetNode(), 0);
    const std::vector<EntityHandle> present = {root_->GetHandle(), scene_->GetHandle(), c_->GetHandle()};
    EXPECT_EQ(world_->GetPresentList(), present);

    // Setting a flag to the value it has does nothing, except flag 1 against its node.
    trace_.clear();
    c_->SetFlag(0, true);
    c_->SetFlag(1, true);
    EXPECT_TRUE(trace_.empty());
    c_->SetFlag(1, false);
    EXPECT_EQ(c_->GetNode(), 0);
    c_->SetFlag(1, true);
    EXPECT_NE(c_->GetNode(), 0);
}

// The walk hands each entity's presence down to its children; a handler that takes an ancestor's presence
// away in the middle of the walk leaves the entities after it absent, as their own chains say.
TEST_F(EntityFlags, PresenceTakenAwayDuringTheWalkHoldsForTheRestOfTheTree)
{
    scene_->SetFlag(0, false);
    trace_.clear();
    bool taken = false;
    RecordingKind* recording = static_cast<RecordingKind*>(world_->FindComponentType("Rec"));
    recording->on_message = [&](int, ComponentHandle, WorldEvent* event)
    {
        if (!taken && event != nullptr && event->kind == EVENT_PRESENT && event->receiver == a_->GetHandle())
        {
            taken = true;
            scene_->SetFlag(0, false);
        }
    };
    scene_->SetFlag(0, true);
    const std::vector<std::string> expected = {"Rec 0 0 event1 Scene", "Rec 0 1 event1 Scene.A",
                                               "Rec 0 0 event2 Scene", "Rec 0 1 event2 Scene.A"};
    EXPECT_EQ(trace_, expected);
    for (Entity* entity : {scene_, a_, b_, c_})
    {
        EXPECT_FALSE(entity->GetFlag(1)) << entity->GetName().CStr();
        EXPECT_EQ(entity->GetNode(), 0) << entity->GetName().CStr();
    }
    recording->on_message = nullptr; // the tree goes after this frame's locals
}

// A walk reads a child list once and again after a handler edited the tree: a child that a handler appends
// to the list being walked is reached in its turn.
TEST_F(EntityFlags, TheNoticeWalkReachesAChildAddedWhileItRuns)
{
    Entity* late = nullptr;
    RecordingKind* recording = static_cast<RecordingKind*>(world_->FindComponentType("Rec"));
    recording->on_message = [&](int, ComponentHandle, WorldEvent* event)
    {
        if (late == nullptr && event != nullptr && event->kind == EVENT_NOTICE &&
            event->receiver == b_->GetHandle())
        {
            late = a_->AddChild("Late");
            late->AddComponent("Rec");
        }
    };
    world_->SendEntityEvent(root_, 9);
    const std::vector<std::string> expected = {"Rec 0 0 event0 Scene", "Rec 0 1 event0 Scene.A",
                                               "Rec 0 2 event0 Scene.A.B", "Rec 0 4 event0 Scene.A.Late",
                                               "Rec 0 3 event0 Scene.C"};
    EXPECT_EQ(trace_, expected);
    recording->on_message = nullptr;
}

// The restore of the initial copies walks the tree in pre-order, and each setting it changes walks that
// entity's subtree at once, before the walk goes on: the presence events come in that order.
TEST_F(EntityFlags, TheRestoreOfInitialFlagsPresentsAndUnpresentsInTheOrderOfItsWalks)
{
    a_->SetFlag(0, false);
    world_->StoreInitialValues(root_); // Scene present, A absent, C present
    a_->SetFlag(0, true);
    c_->SetFlag(0, false);
    scene_->SetFlag(0, false);
    trace_.clear();
    world_->SendEntityEvent(root_, ENTITY_EVENT_RESTORE_FLAGS);
    const std::vector<std::string> expected = {"Rec 0 0 event1 Scene",     "Rec 0 1 event1 Scene.A",
                                               "Rec 0 2 event1 Scene.A.B", "Rec 0 1 event2 Scene.A",
                                               "Rec 0 2 event2 Scene.A.B", "Rec 0 3 event1 Scene.C"};
    EXPECT_EQ(trace_, expected);
    EXPECT_NE(c_->GetNode(), 0);
    EXPECT_EQ(b_->GetNode(), 0);
}

// A walk that clears an inherited flag leaves out a subtree that holds it nowhere; a flag raised below such a
// subtree in any way, or an entity added there that gets one, is still found and cleared by the next walk.
TEST_F(EntityFlags, AnInheritedFlagRaisedBelowAClearedSubtreeIsClearedByTheNextWalk)
{
    struct Case
    {
        const char* name;
        int setting;
        std::function<Entity*()> raise; // gives the entity whose inherited flag was raised
    };
    const Case cases[] = {
        {"presence set by hand", 0,
         [&]
         {
             b_->SetFlag(1, true);
             return b_;
         }},
        {"shown set by hand", 4,
         [&]
         {
             b_->SetFlag(5, true);
             return b_;
         }},
        {"activity set by hand", 2,
         [&]
         {
             b_->SetFlag(3, true);
             return b_;
         }},
        // The camera chain makes the chain present without a walk; a child made while a file is read takes
        // its presence from it; the chain goes again.
        {"presence of a child made while loading", 0,
         [&]
         {
             scene_->SetFlag(6, true);
             a_->SetFlag(6, true);
             world_->SetLoading(true);
             Entity* late = b_->AddChild("Late");
             world_->SetLoading(false);
             scene_->SetFlag(6, false);
             a_->SetFlag(6, false);
             return late;
         }},
    };
    for (const Case& with : cases)
    {
        scene_->SetFlag(with.setting, true);
        scene_->SetFlag(with.setting, false);
        Entity* raised = with.raise();
        const int inherited = with.setting + 1;
        ASSERT_TRUE(raised->GetFlag(inherited)) << with.name;
        world_->SendEntityEvent(scene_, with.setting == 0   ? ENTITY_EVENT_PRESENCE
                                        : with.setting == 2 ? ENTITY_EVENT_ACTIVITY
                                                            : ENTITY_EVENT_SHOWN);
        EXPECT_FALSE(raised->GetFlag(inherited)) << with.name;
        EXPECT_TRUE(with.setting != 0 || raised->GetNode() == 0) << with.name;
        scene_->SetFlag(with.setting, true);
    }
}

// What the World knows of inherited flags is checked against a climb of the parent chain after every change
// of a long run of random ones: settings changed on entities with and without children, inherited flags set
// by hand, children added, and walks of each kind from random entities.
TEST_F(EntityFlags, InheritedFlagsAgreeWithTheirParentChainsAfterAnyChanges)
{
    std::vector<Entity*> entities = {root_, scene_, a_, b_, c_};
    std::mt19937 random(20260417);
    auto pick = [&]() { return entities[random() % entities.size()]; };
    auto climb = [](const Entity* entity, int setting)
    {
        for (; entity != nullptr; entity = entity->GetParent())
        {
            const bool own = entity->GetFlag(setting) || (setting == 0 && entity->GetFlag(6));
            if (!own)
            {
                return false;
            }
        }
        return true;
    };
    const int settings[] = {0, 2, 4, 6};
    const int walks[] = {ENTITY_EVENT_PRESENCE, ENTITY_EVENT_ACTIVITY, ENTITY_EVENT_SHOWN};
    for (int step = 0; step < 3000; ++step)
    {
        const uint32_t what = random() % 10;
        Entity* entity = pick();
        if (what < 5)
        {
            entity->SetFlag(settings[random() % 4], random() % 2 == 0);
        }
        else if (what < 6)
        {
            entity->SetFlag(1 + 2 * static_cast<int>(random() % 3), random() % 2 == 0);
        }
        else if (what < 7 && entities.size() < 60)
        {
            const bool loading = random() % 2 == 0;
            world_->SetLoading(loading);
            entities.push_back(entity->AddChild("N"));
            world_->SetLoading(false);
        }
        else
        {
            const int walk = walks[random() % 3];
            world_->SendEntityEvent(entity, walk);
            // Every entity the walk reached holds its inherited flag as its chain gives it.
            const int setting = walk == ENTITY_EVENT_PRESENCE ? 0 : walk == ENTITY_EVENT_ACTIVITY ? 2 : 4;
            for (const Entity* reached : entities)
            {
                if (world_->IsDescendantOf(reached->GetHandle(), entity->GetHandle()) || reached == entity)
                {
                    ASSERT_EQ(reached->GetFlag(setting + 1), climb(reached, setting))
                        << "step " << step << ", setting " << setting << ", " << reached->GetName().CStr();
                }
            }
        }
        for (const Entity* checked : entities)
        {
            for (int setting : {0, 2, 4})
            {
                ASSERT_EQ(checked->GetInheritedFlag(setting), climb(checked, setting))
                    << "step " << step << ", setting " << setting;
            }
        }
    }
}

TEST_F(EntityFlags, ShownAndActiveAreInheritedAndShowKeepsTheNodes)
{
    scene_->SetFlag(4, false);
    for (Entity* entity : {scene_, a_, b_, c_})
    {
        EXPECT_FALSE(entity->GetFlag(5));
        EXPECT_NE(entity->GetNode(), 0);
    }
    EXPECT_TRUE(a_->GetFlag(4));
    scene_->SetFlag(4, true);
    EXPECT_TRUE(b_->GetFlag(5));

    a_->SetFlag(2, false);
    EXPECT_TRUE(scene_->GetFlag(3));
    EXPECT_FALSE(a_->GetFlag(3));
    EXPECT_FALSE(b_->GetFlag(3));
    EXPECT_TRUE(c_->GetFlag(3));
    EXPECT_FALSE(b_->GetInheritedFlag(2));

    // The camera chain counts as present for the inherited test.
    scene_->SetFlag(0, false);
    EXPECT_FALSE(b_->GetInheritedFlag(0));
    a_->SetFlag(6, true);
    b_->SetFlag(6, true);
    scene_->SetFlag(6, true);
    EXPECT_TRUE(b_->GetInheritedFlag(0));
}

TEST_F(EntityFlags, ChangesOfOwnSettingsAreMarkedOnlyAfterTheBuildIsRead)
{
    Entity* fresh = nullptr;
    world_->SetBuildReading(true);
    fresh = root_->AddChild("Fresh");
    fresh->SetFlag(4, false);
    world_->SetBuildReading(false);
    EXPECT_FALSE(fresh->GetFlag(16));
    fresh->SetFlag(1, false);
    fresh->SetFlag(6, true);
    EXPECT_FALSE(fresh->GetFlag(16));
    fresh->SetFlag(2, false);
    EXPECT_TRUE(fresh->GetFlag(16));
}

TEST_F(EntityFlags, AnEntityMadeWhileLoadingStartsWithTheFlagsOfOneMadeOutside)
{
    // Under parents whose own settings take each inherited flag away in turn, with and without the camera
    // chain standing in for presence; a new entity's flag byte, initial copies and marks are compared.
    struct Case
    {
        int flag;
        bool value;
    };
    const Case cases[] = {{0, false}, {2, false}, {4, false}, {6, true}};
    for (const Case& with : cases)
    {
        for (bool build_reading : {false, true})
        {
            Entity* parent = Add(b_, "Parent");
            parent->SetFlag(with.flag, with.value);
            if (with.flag == 6)
            {
                parent->SetFlag(0, false);
            }
            world_->SetBuildReading(build_reading);
            Entity* outside = parent->AddChild("Outside");
            world_->SetLoading(true);
            Entity* loading = parent->AddChild("Loading");
            Entity* grandchild = loading->AddChild("Grandchild");
            world_->SetLoading(false);
            world_->SetBuildReading(false);
            for (int byte = 0; byte < 3; ++byte)
            {
                // Flag 7 tells only that the grandchild made a child list.
                const uint8_t mask = byte == 0 ? 0x7F : 0xFF;
                EXPECT_EQ(loading->RecordData()[byte] & mask, outside->RecordData()[byte])
                    << "flag " << with.flag << ", byte " << byte << ", build reading " << build_reading;
                EXPECT_EQ(grandchild->RecordData()[byte], outside->RecordData()[byte]) << with.flag;
            }
            EXPECT_EQ(loading->GetNode(), 0);
        }
    }
}

TEST_F(EntityFlags, APackMembershipLoadsAndUnloadsItsPackWithPresence)
{
    CoreRender* core = world_->GetCore();
    Pack* pack = core->AddPack("Forest");
    scene_->SetFlag(0, false);
    b_->AddPackByName("Forest");
    EXPECT_TRUE(b_->HasPackByName("Forest"));
    EXPECT_FALSE(b_->HasPackByName("Nowhere"));
    EXPECT_EQ(pack->loaded, 0);
    scene_->SetFlag(0, true);
    EXPECT_EQ(pack->loaded, 1);
    EXPECT_EQ(pack->requests, 1);
    a_->SetFlag(0, false);
    EXPECT_EQ(pack->loaded, 0);
    EXPECT_EQ(pack->requests, 0);

    // While a file is read, flag 1 changes only its bit: no node, no pack, no event.
    trace_.clear();
    world_->SetLoading(true);
    a_->SetFlag(0, true);
    world_->SetLoading(false);
    EXPECT_TRUE(b_->GetFlag(1));
    EXPECT_EQ(b_->GetNode(), 0);
    EXPECT_EQ(pack->loaded, 0);
    EXPECT_TRUE(trace_.empty());
    world_->SendEntityEvent(a_, ENTITY_EVENT_PRESENCE);
    EXPECT_NE(b_->GetNode(), 0);
    EXPECT_EQ(pack->loaded, 1);
}

} // namespace
