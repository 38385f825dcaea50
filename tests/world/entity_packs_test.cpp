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

TEST_F(EntityPacks, MembershipsAddedAmongAttributesChildrenAndNestedListsAreAllFound)
{
    CoreRender* core = world_->GetCore();
    for (const char* name : {"Forest", "Castle", "Cellar"})
    {
        core->AddPack(name);
    }
    Entity entity(*world_, "Door", world_->GetRoot());
    const int32_t counter = 7;
    // Attributes, a struct with its nested list and a child list in between the memberships.
    entity.AddAttribute("counter", VARIABLE_INTEGER, &counter, 0);
    entity.AddPack(0);
    const VariableCode box = entity.AddAttribute("box", VARIABLE_STRUCT, nullptr, 0);
    entity.AddAttribute("inner", VARIABLE_INTEGER, &counter, box);
    entity.AddPack(1);
    entity.AddChild("Knob");
    const VariableCode late = entity.AddAttribute("late", VARIABLE_FLOAT, nullptr, 0);
    entity.AddPack(2);
    uint8_t ids[4];
    ASSERT_EQ(entity.GetPacks(ids, 4), 3);
    EXPECT_EQ(std::vector<uint8_t>(ids, ids + 3), (std::vector<uint8_t>{2, 1, 0}));
    // Gone from among them: the rest are still found, the attributes still read.
    entity.RemovePack("Castle");
    entity.RemoveAttribute(late);
    ASSERT_EQ(entity.GetPacks(ids, 4), 2);
    EXPECT_EQ(std::vector<uint8_t>(ids, ids + 2), (std::vector<uint8_t>{2, 0}));
    EXPECT_TRUE(entity.HasPack(0));
    EXPECT_FALSE(entity.HasPack(1));
    EXPECT_TRUE(entity.HasPack(2));
    entity.AddPack(1);
    EXPECT_EQ(entity.GetPacks(ids, 4), 3);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(entity.GetChildCount(), 1u);
    int32_t read = 0;
    EXPECT_EQ(world_->GetVariable(entity.GetHandle(), "counter", &read, VARIABLE_INTEGER), 0);
    EXPECT_EQ(read, 7);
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

namespace
{

// Every node of the scene, its root "RootNode" (handle 1) included.
int SceneNodeCount()
{
    return findNodes(1, "", 0);
}

// A pack that loads while a read build is presented notices every entity of the build, most of them still
// without their nodes; those get their nodes, transforms and present events afterwards, in pre-order.
TEST_F(EntityPacks, APackLoadedWhileABuildIsPresentedNoticesEveryEntityBeforeItIsPresented)
{
    std::vector<std::string> trace;
    RecordingKind* recording = AddRecordingKind(*world_, "Rec", 0x0123, 40, trace);
    CoreRender* core = world_->GetCore();
    Pack* pack = core->AddPack("Scene");
    PresentRoot();
    // As a build reader makes them: flag 1 set, no node yet.
    world_->SetLoading(true);
    Entity* room = world_->GetRoot()->AddChild("Room");
    room->AddPackByName("Scene");
    Entity* lit = room->AddChild("Lit");
    const ComponentHandle light = lit->AddComponent("Light");
    const ComponentHandle transform = lit->AddComponent("Node3D");
    const float position[3] = {4.5f, 2.25f, -3.0f};
    ComponentType* transforms = world_->GetComponentType(transform >> 16);
    transforms->SetInstanceValue(transform & 0xFFFF, transforms->FindVariable("position"), position, 0);
    Entity* heard = room->AddChild("Heard");
    heard->AddComponent("Rec");
    const ComponentHandle heard_light = heard->AddComponent("Light");
    world_->SetLoading(false);
    ComponentType* lights = world_->GetComponentType(light >> 16);
    ASSERT_TRUE(lights->IsChanged(light));

    // When the notice reaches Heard, Lit (before it in pre-order) has had its own: its bits are clear, and
    // neither has a node yet.
    std::vector<bool> lit_changed_at_notice;
    recording->on_message = [&](int, ComponentHandle, WorldEvent* event)
    {
        if (event != nullptr && event->kind == EVENT_NOTICE)
        {
            lit_changed_at_notice = {lights->IsChanged(light), lights->IsChanged(heard_light),
                                     lit->GetNode() != 0, heard->GetNode() != 0};
        }
    };
    trace.clear();
    world_->SendEntityEvent(room, ENTITY_EVENT_PRESENCE);
    EXPECT_EQ(pack->loaded, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Rec 0 0 event0 Room.Heard", "Rec 0 0 event1 Room.Heard"}));
    // Heard's own light bit was set still: the notice reaches its components in list order, Rec first.
    EXPECT_EQ(lit_changed_at_notice, (std::vector<bool>{false, true, false, false}));

    // Presented: a group node under the room's, a light below it, the transform of the values, and every
    // component marked to apply its values again in its next pass.
    ASSERT_NE(lit->GetNode(), 0);
    EXPECT_EQ(getNodeParent(lit->GetNode()), room->GetNode());
    EXPECT_EQ(findNodes(lit->GetNode(), "", 5), 1);
    const float* relative = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(lit->GetNode(), &relative, nullptr));
    EXPECT_EQ(std::vector<float>(relative + 12, relative + 15), std::vector<float>(position, position + 3));
    EXPECT_TRUE(lights->IsChanged(light));
    EXPECT_TRUE(transforms->IsChanged(transform));
    EXPECT_EQ(findNodes(heard->GetNode(), "", 5), 1);
    world_->DestroyComponentType(recording);
}

// The walk after a pack load clears the changed bits of an entity without a node itself when its kinds say
// that a notice does nothing else there: every built-in kind that says so is held to it here.
TEST_F(EntityPacks, ABuiltInKindThatSkipsANoticeWithoutNodeOnlyClearsTheChangedBit)
{
    PresentRoot();
    for (uint32_t index = 0; index < world_->GetComponentTypeCount(); ++index)
    {
        ComponentType* kind = world_->GetComponentType(index);
        if (!kind->NoticeWithoutNodeOnlyClearsChanged())
        {
            continue;
        }
        SCOPED_TRACE(kind->GetName().CStr());
        world_->SetLoading(true);
        Entity* owner = world_->GetRoot()->AddChild(kind->GetName().CStr());
        const ComponentHandle handle = owner->AddComponent(kind->GetName().CStr());
        world_->SetLoading(false);
        ASSERT_EQ(owner->GetNode(), 0);
        const uint8_t* data = kind->GetInstanceData(handle);
        ASSERT_NE(data, nullptr);
        const std::vector<uint8_t> before(data, data + kind->GetStride());
        const int nodes = SceneNodeCount();
        kind->SetChanged(handle, true);
        WorldEvent notice(EVENT_NOTICE, "", "", 0, owner->GetHandle());
        kind->OnMessage(MSG_NOTICE, handle & 0xFFFF, &notice);
        EXPECT_FALSE(kind->IsChanged(handle));
        data = kind->GetInstanceData(handle);
        EXPECT_EQ(std::vector<uint8_t>(data, data + kind->GetStride()), before);
        EXPECT_EQ(SceneNodeCount(), nodes);
        EXPECT_EQ(owner->GetNode(), 0);
    }
    // The light and transform kinds of every scene are among them.
    EXPECT_TRUE(world_->FindComponentType("Light")->NoticeWithoutNodeOnlyClearsChanged());
    EXPECT_TRUE(world_->FindComponentType("Node3D")->NoticeWithoutNodeOnlyClearsChanged());
}

} // namespace
