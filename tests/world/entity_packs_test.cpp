// Pack memberships in an entity's record.

#include "engine/host/services/core_render.h"
#include "world/recording_kind.h"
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

TEST_F(EntityPacks, APackChangeNoticesThePresentEntitiesAndAReloadRebindsResourceVariables)
{
    std::vector<std::string> trace;
    AddRecordingKind(*world_, "Rec", 0x0123, 40, trace);
    Entity* root = world_->GetRoot();
    root->SetFlag(1, false);
    root->SetFlag(1, true);
    Entity* shown = root->AddChild("Shown");
    Entity* away = root->AddChild("Away");
    Entity* below = away->AddChild("Below");
    for (Entity* entity : {shown, away, below})
    {
        entity->AddComponent("Rec");
    }
    away->SetFlag(0, false);
    trace.clear();
    // Event 9, as the pack manager sends it after a load: only the present entities hear of it.
    world_->PacksChanged();
    world_->SendEntityEvent(0, 9, 0);
    EXPECT_EQ(trace, std::vector<std::string>{"Rec 0 0 event0 Shown"});

    // A reload passes each resource variable through the empty text and back, with one notice for a Film.
    Entity* film = root->AddChild("Film");
    film->AddComponent("Film");
    film->AddComponent("Rec");
    const EngineString movie("intro.ogv");
    const EngineString subtitles("intro_subs");
    world_->SetVariable(film->GetHandle(), "film", &movie);
    world_->SetVariable(film->GetHandle(), "subtitles", &subtitles);
    EngineString seen_film;
    Entity* watched = film;
    World* world = world_;
    static_cast<RecordingKind*>(world_->FindComponentType("Rec"))->on_message = [&](int, ComponentHandle,
                                                                                   WorldEvent*) {
        world->GetVariable(watched->GetHandle(), "film", &seen_film);
    };
    // Without a prefix nothing is reloaded and nothing is sent.
    trace.clear();
    world_->ReloadPacksMatching("");
    EXPECT_TRUE(trace.empty());
    // "sample" (a Film's, as a Sound's) passes alone, then "film" and "subtitles" together under one notice.
    world_->SendEntityEvent(film, ENTITY_EVENT_RELOAD_RESOURCES);
    EXPECT_EQ(trace, (std::vector<std::string>{"Rec 0 3 event0 Film", "Rec 0 3 event0 Film"}));
    EXPECT_EQ(seen_film, "");
    EngineString now;
    world_->GetVariable(film->GetHandle(), "film", &now);
    EXPECT_EQ(now, "intro.ogv");
    world_->GetVariable(film->GetHandle(), "subtitles", &now);
    EXPECT_EQ(now, "intro_subs");
    // The recording kind goes while its trace is alive.
    world_->DestroyComponentType(world_->FindComponentType("Rec"));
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

// A reload leaves a pack's count of requests as it was, so the pack still goes with the last entity that
// needs it.
TEST_F(EntityPacks, AReloadedPackStillUnloadsWhenItsSceneGoes)
{
    CoreRender* core = world_->GetCore();
    Pack* intro = core->AddPack("Intro");
    Pack* outro = core->AddPack("Outro");
    PresentRoot();
    // The scene becomes present with its packs, as a build's scene does: one request each.
    Entity* scene = world_->GetRoot()->AddChild("Scene");
    scene->SetFlag(1, false);
    scene->AddPack(intro->index);
    scene->AddPack(outro->index);
    scene->SetFlag(1, true);
    ASSERT_EQ(intro->loaded, 1);
    ASSERT_EQ(intro->requests, 1);

    world_->ReloadPacksMatching("iNT");
    EXPECT_EQ(intro->loaded, 1);
    EXPECT_EQ(intro->requests, 1);
    EXPECT_EQ(outro->requests, 1);

    scene->SetFlag(1, false);
    EXPECT_EQ(intro->loaded, 0);
    EXPECT_EQ(intro->requests, 0);
    EXPECT_EQ(outro->loaded, 0);
}

} // namespace
