// What the World answers the scripts and the host: paths, values, kinds, texts, resources, viewports, keys,
// layers, regions and projection, with the neutral answer for every miss.

#include "engine/host/base/engine_log.h"
#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "engine/world/region_contains.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

// The tree the tests share: the root holds Scene, and Scene holds Door, Window and Wall in that
// order. Only Door starts with content, the attribute "open" and a Light component, so the others
// can serve as entities that lack something. The handle 0x7FFF0000 used throughout has slot 0x7FFF
// in its upper half, far beyond the few entities made here, and stands for an entity that does not
// exist.
class WorldQueries : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A skip in the base SetUp returns from that function only, so control still arrives here,
        // with no World to build the tree in.
        if (world_ == nullptr)
        {
            return;
        }
        // Comes before the children are added, as they get their nodes only below a present root.
        // The region and transform tests rely on those nodes.
        PresentRoot();
        root_ = world_->GetRoot();
        scene_ = root_->AddChild("Scene");
        door_ = scene_->AddChild("Door");
        window_entity_ = scene_->AddChild("Window");
        wall_ = scene_->AddChild("Wall");
        const uint8_t yes = 1;
        door_->AddAttribute("open", VARIABLE_BOOLEAN, &yes, 0);
        door_->AddComponent("Light");
    }

    // Adds a component of the given region kind and appends the points one by one to its "points"
    // array.
    void SetPoints(Entity* entity, const char* kind, std::initializer_list<std::initializer_list<float>> points)
    {
        entity->AddComponent(kind);
        const VariableCode code = entity->FindVariableCode("points", 0);
        for (const auto& point : points)
        {
            // Zeroed for each point, so a 2D point such as {10, 0} is passed as 10, 0, 0. A point
            // may have three floats at most, since the copy does not check.
            float value[3] = {};
            std::copy(point.begin(), point.end(), value);
            entity->EditComponentArray(code, value, 0, ARRAY_APPEND);
        }
    }

    Entity* root_ = nullptr;
    Entity* scene_ = nullptr;
    Entity* door_ = nullptr;
    Entity* window_entity_ = nullptr;
    Entity* wall_ = nullptr;
};

// Status 0 means resolved, 1 an empty or null path, and 2 a name or index that does not fit.
// "Scene.Door" with one index shows that a failure can still deliver the entity: door_ is
// returned, but with code 0 and status 2.
TEST_F(WorldQueries, PathsNameEntitiesOrTheirVariables)
{
    struct Case
    {
        const char* path;
        int index_count;
        Entity* entity;
        bool has_code;
        int status;
    };
    const uint16_t index = 0;
    // The texts are constants: the resolver must never write into them.
    for (const Case& c : {Case{"Scene", 0, scene_, false, 0}, Case{"Scene.Door", 0, door_, false, 0},
                          Case{"Scene.Door", 1, door_, false, 2}, Case{"Scene.Door.open", 0, door_, true, 0},
                          Case{"Scene.Door.color[1]", 0, door_, true, 0}, Case{"Scene.Door.shut", 0, nullptr, false, 2},
                          Case{"Scene..Door", 0, nullptr, false, 2}, Case{"Nothing", 0, nullptr, false, 2},
                          Case{"Scene.Door.open.x", 0, nullptr, false, 2}, Case{"", 0, nullptr, false, 1}})
    {
        // Both outputs start at a wrong value, so the checks also prove that a miss overwrites
        // them instead of leaving them as they were.
        EntityHandle entity = 99;
        VariableCode code = 99;
        EXPECT_EQ(world_->ResolvePath(c.path, &entity, &code, c.index_count, &index), c.status) << c.path;
        EXPECT_EQ(entity, Entity::HandleOf(c.entity)) << c.path;
        EXPECT_EQ(code != 0, c.has_code) << c.path;
    }
    EXPECT_EQ(world_->ResolvePath(nullptr, nullptr, nullptr, 0, nullptr), 1);

    EXPECT_STREQ(world_->GetEntityPath(door_->GetHandle()).CStr(), "Scene.Door");
    EXPECT_STREQ(world_->GetEntityPath(scene_->GetHandle()).CStr(), "Scene");
    // The root's path is empty, as is the answer for an unknown handle, so the path alone cannot
    // tell the two apart.
    EXPECT_STREQ(world_->GetEntityPath(root_->GetHandle()).CStr(), "");
    EXPECT_STREQ(world_->GetEntityPath(0x7FFF0000u).CStr(), "");
    EXPECT_EQ(world_->GetNextSibling(door_->GetHandle()), window_entity_->GetHandle());
    EXPECT_EQ(world_->GetNextSibling(wall_->GetHandle()), 0u);
    EXPECT_EQ(world_->GetNextSibling(root_->GetHandle()), 0u);
    EXPECT_EQ(world_->GetParent(door_->GetHandle()), scene_->GetHandle());
    EXPECT_EQ(world_->GetParent(root_->GetHandle()), 0u);
    EXPECT_EQ(world_->GetParent(0x7FFF0000u), 0u);
    EXPECT_TRUE(world_->IsDescendantOf(door_->GetHandle(), scene_->GetHandle()));
    // An entity counts as its own descendant.
    EXPECT_TRUE(world_->IsDescendantOf(door_->GetHandle(), door_->GetHandle()));
    EXPECT_FALSE(world_->IsDescendantOf(scene_->GetHandle(), door_->GetHandle()));
    EXPECT_FALSE(world_->IsDescendantOf(0x7FFF0000u, root_->GetHandle()));

    uint8_t open = 0;
    EXPECT_EQ(world_->GetVariable(door_->GetHandle(), "open", &open), 0);
    EXPECT_EQ(open, 1);
    // Here 1 means that the entity is unknown and 2 that the entity has no variable of that name.
    EXPECT_EQ(world_->GetVariable(0x7FFF0000u, "open", &open), 1);
    EXPECT_EQ(world_->GetVariable(door_->GetHandle(), "shut", &open), 2);
    // The radius belongs to the Light component, while "open" is an attribute: both are reached by
    // plain name through the same calls.
    const float radius = 9.0f;
    EXPECT_EQ(world_->SetVariable(door_->GetHandle(), "radius", &radius), 0);
    float read = 0.0f;
    world_->GetEntityValue(door_->GetHandle(), door_->FindVariableCode("radius", 0), &read);
    EXPECT_EQ(read, 9.0f);
    // Counts "open" alone; the variables of the Light component are not attributes.
    EXPECT_EQ(world_->GetAttributeCount(door_->GetHandle(), 0), 1u);
    EXPECT_EQ(world_->GetAttributeCount(0x7FFF0000u, 0), 0u);
}

// The scripts keep what a called name resolved to while this count stands, so every edit that can change
// what a path names moves it, and a look-up does not.
TEST_F(WorldQueries, EveryEditAPathCanSeeMovesTheNameCount)
{
    ASSERT_NE(world_, nullptr);
    const uint32_t ten = 10;
    Entity* made = nullptr;
    struct Case
    {
        const char* edit;
        std::function<void()> apply;
    };
    // The order matters, as the cases share "made": the first sets it, the next three edit that
    // entity, the fifth deletes it, and the last gives it a new one. That last case guards against
    // a kept name leading to whatever now occupies a reused slot.
    const std::vector<Case> cases = {
        {"a child added", [&] { made = door_->AddChild("Handle"); }},
        {"an attribute added", [&] { made->AddAttribute("turns", VARIABLE_INTEGER, &ten, 0); }},
        {"an attribute removed", [&] { made->RemoveAttribute(made->FindVariableCode("turns", 0)); }},
        {"a component added", [&] { made->AddComponent("Light"); }},
        {"an entity destroyed", [&] { delete made; }},
        {"a new entity in the freed slot", [&] { made = wall_->AddChild("Handle"); }},
    };
    for (const Case& c : cases)
    {
        // Read again before each edit, so every edit has to move the count by itself. How far it
        // moves is left open.
        const uint32_t before = world_->NameChanges();
        c.apply();
        EXPECT_NE(world_->NameChanges(), before) << c.edit;
    }
    const uint32_t before = world_->NameChanges();
    EntityHandle entity = 0;
    VariableCode code = 0;
    EXPECT_EQ(world_->ResolvePath("Scene.Door.open", &entity, &code, 0, nullptr), 0);
    EXPECT_EQ(world_->NameChanges(), before);
}

TEST_F(WorldQueries, ComponentHandlesCodesAndHints)
{
    const uint32_t light = world_->FindComponentType("Light")->GetKindIndex();
    // A component handle carries the kind's index in its upper 16 bits and the instance below:
    // index 5, instance 0 would be 0x50000. Door has the only Light, so instance 1 does not exist.
    EXPECT_EQ(world_->MakeComponentHandle("Light", 0), light << 16);
    EXPECT_EQ(world_->MakeComponentHandle("Light", 1), COMPONENT_NONE);
    EXPECT_EQ(world_->MakeComponentHandle("Lamp", 0), COMPONENT_NONE);
    int status = -1;
    // Element 2 is the third float of the colour. Giving it as an index must lead to the same code
    // as writing it into the path as "color[2]".
    const uint16_t element = 2;
    const VariableCode color = world_->MakeVariableCode(light << 16, "color", 1, &element, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(color, door_->ResolveVariablePath("color[2]", 0, 0, nullptr, nullptr));
    // An element code takes one float: the other elements stay.
    const float blue = 0.25f;
    world_->SetEntityValue(door_->GetHandle(), color, &blue);
    float rgb[3] = {};
    world_->GetEntityValue(door_->GetHandle(), door_->FindVariableCode("color", 0), rgb);
    // The first two elements still hold the 1.0 they had before the write; only the third took the
    // new value.
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 1.0f);
    EXPECT_EQ(rgb[2], 0.25f);
    // The colour has elements 0 to 2, so 3 is the first one outside. It has a status of its own,
    // 3, and the code returned is 0.
    const uint16_t too_far = 3;
    EXPECT_EQ(world_->MakeVariableCode(light << 16, "color", 1, &too_far, &status), 0u);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(world_->MakeVariableCode(light << 16, "hue", 0, nullptr, &status), 0u);
    EXPECT_EQ(world_->GetVariableHint(door_->GetHandle(), door_->FindVariableCode("type", 0)), 0x0500);
    // An attribute has hint 0, and so does an unknown entity, so 0 does not prove that the
    // variable exists.
    EXPECT_EQ(world_->GetVariableHint(door_->GetHandle(), door_->FindVariableCode("open", 0)), 0);
    EXPECT_EQ(world_->GetVariableHint(0x7FFF0000u, 0x80000000u), 0);
}

TEST_F(WorldQueries, ResourcesByKindTextsViewportsAndKeys)
{
    CoreRender* core = world_->GetCore();
    // One registered file can answer for several kinds: anim.eia exists as kind 1 and as kind 2,
    // but not as 3. Look-ups go by the hash of the name, not by the text.
    core->RegisterResource("anim.eia", 11, 10, false);
    core->RegisterResource("walk.ean", 3, 13, false);
    const uint32_t anim = HashName("anim.eia");
    const uint32_t walk = HashName("walk.ean");
    EXPECT_TRUE(world_->ResourceExists(1, anim));
    EXPECT_TRUE(world_->ResourceExists(2, anim));
    EXPECT_FALSE(world_->ResourceExists(3, anim));
    EXPECT_TRUE(world_->ResourceExists(4, walk));
    EXPECT_FALSE(world_->ResourceExists(1, walk));
    // These kinds give false even though anim itself is registered.
    for (int never : {8, 10, 12, 0, -1})
    {
        EXPECT_FALSE(world_->ResourceExists(never, anim)) << never;
    }
    EXPECT_EQ(world_->GetResourceLength(3, anim), 0);
    EXPECT_EQ(world_->GetResourceLength(5, anim), 0);

    const uint32_t text = HashName("greeting");
    EXPECT_FALSE(world_->ResourceExists(11, text));
    // Starts as true, so the miss has to clear it.
    bool found = true;
    EXPECT_STREQ(world_->GetText(text, 1, &found).CStr(), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(world_->GetTextValue(text), 0u);
    TextEntry* entry = core->AddText(text);
    entry->SetColumn(1, "Hello");
    entry->SetValue(77);
    EXPECT_TRUE(world_->ResourceExists(11, text));
    EXPECT_STREQ(world_->GetText(text, 1, &found).CStr(), "Hello");
    EXPECT_TRUE(found);
    // A column that was not filled gives an empty text, and the found flag may be left out by
    // passing null.
    EXPECT_STREQ(world_->GetText(text, 12, nullptr).CStr(), "");
    EXPECT_EQ(world_->GetTextValue(text), 77u);

    world_->SetViewport(322, door_->GetHandle(), wall_->GetHandle());
    EXPECT_EQ(world_->GetViewportEntity(322), door_->GetHandle());
    EXPECT_EQ(world_->GetViewportCamera(322), wall_->GetHandle());
    // The codes 319 and 326, like 0, name no viewport: both queries answer 0, even after another
    // viewport has been set.
    for (int code : {319, 326, 0})
    {
        EXPECT_EQ(world_->GetViewportEntity(code), 0u);
        EXPECT_EQ(world_->GetViewportCamera(code), 0u);
    }

    // A single update is enough for a key to read as held.
    Keys({30}, 1000);
    EXPECT_EQ(world_->GetKeyState(30), KEY_STATE_HELD);
    EXPECT_EQ(world_->GetKeyState(31), KEY_STATE_UP);
    EXPECT_EQ(world_->GetKeyState(300), KEY_STATE_UP);
}

TEST_F(WorldQueries, LayersAndAlphasAddUpTheNode2DChain)
{
    // Impossible start values: without any Node2D on the chain, the call still has to write the
    // neutral layer 0 and alpha 1.
    int layer = -1;
    float alpha = -1.0f;
    world_->GetInheritedLayerAndAlpha(door_->GetHandle(), &layer, &alpha);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(alpha, 1.0f);
    const int32_t shifts[2] = {2, 3};
    const float alphas[2] = {0.5f, 0.25f};
    Entity* chain[2] = {scene_, door_};
    // Layer shifts add up and alphas multiply along the chain: 2 + 3 = 5 and 0.5 * 0.25 = 0.125.
    // These fractions are exact in binary, so the results can be compared without a tolerance.
    for (int i = 0; i < 2; ++i)
    {
        chain[i]->AddComponent("Node2D");
        world_->SetVariable(chain[i]->GetHandle(), "layer_shift", &shifts[i]);
        world_->SetVariable(chain[i]->GetHandle(), "alpha", &alphas[i]);
    }
    world_->GetInheritedLayerAndAlpha(door_->GetHandle(), &layer, &alpha);
    EXPECT_EQ(layer, 5);
    EXPECT_EQ(alpha, 0.125f);
    // An unknown entity leaves the layer as the caller set it, unlike an entity without Node2D,
    // which gets 0.
    layer = 42;
    world_->GetInheritedLayerAndAlpha(0x7FFF0000u, &layer, &alpha);
    EXPECT_EQ(layer, 42);
}

TEST_F(WorldQueries, RegionsContainThePointsTheirPolygonsWindAround)
{
    SetPoints(wall_, "Region2D", {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // An entity without a node contains every point, so the inside cases below would prove nothing
    // if the wall had none.
    ASSERT_NE(wall_->GetNode(), 0);
    struct Case
    {
        float x;
        float y;
        bool inside;
    };
    // Two cases fix the borders of the square: (5, 0) on its low y edge is inside, (5, 10) on its
    // high y edge is not.
    for (const Case& c : {Case{5, 5, true}, Case{15, 5, false}, Case{5, 0, true}, Case{5, 10, false},
                          Case{-1, 5, false}})
    {
        EXPECT_EQ(Region2DContains(c.x, c.y, wall_), c.inside) << c.x << "," << c.y;
    }
    // A star that winds twice around its centre still holds it.
    SetPoints(window_entity_, "Region2D", {{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}});
    // The outline crosses itself, so a rule that only asks whether the number of crossings is odd
    // would put the centre outside.
    EXPECT_TRUE(Region2DContains(0, 0, window_entity_));
    EXPECT_FALSE(Region2DContains(20, 20, window_entity_));
    // Without a node every point is inside; without the component or with two points, none.
    Entity* loose = scene_->AddChild("Loose");
    // Clearing this flag leaves the entity without a node, so (500, 500) passes although it is far
    // from the small triangle.
    loose->SetFlag(0, false);
    SetPoints(loose, "Region2D", {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_TRUE(Region2DContains(500, 500, loose));
    // Door has a node but no region, which makes the answer false instead of true.
    EXPECT_FALSE(Region2DContains(5, 5, door_));
    Entity* thin = scene_->AddChild("Thin");
    SetPoints(thin, "Region2D", {{0, 0}, {10, 0}});
    EXPECT_FALSE(Region2DContains(5, 0, thin));
    EXPECT_FALSE(Region2DContains(5, 5, nullptr));
    // The ground plane: (x, z) against the stored points' (x, z).
    Entity* floor = scene_->AddChild("Floor");
    SetPoints(floor, "Region3D", {{0, 7, 0}, {10, 7, 0}, {10, 7, 10}, {0, 7, 10}});
    // Height plays no part: y = 100 is inside although the points lie at y = 7. In the next check
    // z = 15 is beyond the 0 to 10 range.
    EXPECT_TRUE(Region3DContains(5, 100, 5, floor));
    EXPECT_FALSE(Region3DContains(5, 0, 15, floor));
    // Wall has a Region2D only, and the 3D query does not fall back on it.
    EXPECT_FALSE(Region3DContains(5, 0, 5, wall_));
}

TEST_F(WorldQueries, ProjectionAndTheViewRayAreInversesOfEachOther)
{
    world_->Frame(false);
    CoreRender* core = world_->GetCore();
    float camera[3] = {};
    world_->GetCameraPosition(camera);
    const float centre_x = core->GetDesignWidth() * 0.5f;
    const float centre_y = core->GetDesignHeight() * 0.5f;
    // Tries the centre and a point a quarter across and three quarters down, in design units and
    // not window pixels. The second would reveal a swapped or mirrored axis, which the centre
    // cannot.
    for (const auto& point : {std::make_pair(centre_x, centre_y), std::make_pair(centre_x * 0.5f, centre_y * 1.5f)})
    {
        float direction[3] = {};
        world_->ScreenToWorldDirection(direction, point.first, point.second);
        EXPECT_NEAR(std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]),
                    1.0f, 1e-4f);
        float screen[3] = {};
        // Any point along the ray must project back to where the ray began, so the distance of 10
        // is arbitrary.
        world_->ProjectToScreen(screen, camera[0] + 10 * direction[0], camera[1] + 10 * direction[1],
                                camera[2] + 10 * direction[2]);
        EXPECT_NEAR(screen[0], point.first, 0.05f);
        EXPECT_NEAR(screen[1], point.second, 0.05f);
        // The third output is the world z handed through unchanged, not a screen depth, hence the
        // exact comparison.
        EXPECT_EQ(screen[2], camera[2] + 10 * direction[2]);
    }
    // Entities without nodes or bones give nothing and leave the outputs alone.
    float position[3] = {7, 7, 7};
    Entity* loose = scene_->AddChild("Loose");
    loose->SetFlag(0, false);
    EXPECT_FALSE(world_->GetEntityTransform(loose->GetHandle(), position, nullptr, nullptr, nullptr));
    EXPECT_FALSE(world_->GetBoneTransform(door_->GetHandle(), "hand", position, nullptr, nullptr));
    EXPECT_EQ(position[0], 7.0f);
    EXPECT_TRUE(world_->GetEntityTransform(door_->GetHandle(), position, nullptr, nullptr, nullptr));
    EXPECT_EQ(position[0], 0.0f);
}

TEST_F(WorldQueries, EmptyEntityPathIsTheRootAndWritesHandBackTheHandleStored)
{
    // Here an empty or null path means the root, whereas ResolvePath reports status 1 for both.
    EXPECT_EQ(world_->FindEntityByPath(""), root_);
    EXPECT_EQ(world_->FindEntityByPath(nullptr), root_);
    EXPECT_EQ(world_->FindEntityByPath("Scene.Door"), door_);

    // A handle that names no entity is found again from its path; the empty path names the root.
    EntityIdValue stale;
    stale.handle = 0x7FFF0000u;
    const VariableCode target = door_->AddAttribute("target", VARIABLE_ENTITY_ID, &stale, 0);
    EntityIdValue read;
    door_->GetValue(target, &read);
    EXPECT_EQ(read.handle, root_->GetHandle());

    // A write stores the handle its path finds and hands it back in the caller's value.
    EntityIdValue written;
    written.handle = 0x7FFF0000u;
    written.path = "Scene.Wall";
    // The path decides, not the handle: Scene.Wall is looked up and the unusable handle is
    // replaced. The call writes into its argument, so the value passed in cannot be a constant.
    door_->SetValue(target, &written);
    EXPECT_EQ(written.handle, wall_->GetHandle());
    door_->GetValue(target, &read);
    EXPECT_EQ(read.handle, wall_->GetHandle());

    // The same for a component's entity_id, written by name, and for the fix-up after a load.
    window_entity_->AddComponent("Viewport");
    const int32_t secondary = 321;
    ASSERT_EQ(world_->SetVariable(window_entity_->GetHandle(), "viewport", &secondary, VARIABLE_INTEGER), 0);
    EntityIdValue camera;
    camera.handle = 0x7FFF0000u;
    ASSERT_EQ(world_->SetVariable(window_entity_->GetHandle(), "camera", &camera), 0);
    EXPECT_EQ(camera.handle, root_->GetHandle());
    // The stored handle is already the root's, and the fix-up must keep it.
    world_->ResolveEntityIds();
    EntityIdValue fixed;
    ASSERT_EQ(world_->GetVariable(window_entity_->GetHandle(), "camera", &fixed), 0);
    EXPECT_EQ(fixed.handle, root_->GetHandle());
}

// A script-defined kind may declare a variable under the name of a built-in one: by name, the first of them
// is found, and a caller whose buffer holds another type neither reads nor writes it.
TEST_F(WorldQueries, VariablesByNameSkipAVariableOfAnotherType)
{
    ASSERT_NE(world_->RegisterComponentKind("Mood", KIND_CODE_SCRIPT, 40), WORLD_NONE);
    const int32_t seven = 7;
    ASSERT_TRUE(world_->FindComponentType("Mood")->AddVariable("image", VARIABLE_INTEGER, &seven, false));
    Entity* sign = scene_->AddChild("Sign");
    // The order matters: Mood comes first, so its integer "image" is the one a search by name
    // meets, ahead of the text "image" of Billboard2D.
    sign->AddComponent("Mood");
    sign->AddComponent("Billboard2D");
    const EntityHandle handle = sign->GetHandle();

    EngineString text("before");
    // The search does not go on to Billboard2D's text after the mismatch: the call reports not
    // found and the buffer keeps "before".
    EXPECT_EQ(world_->GetVariable(handle, "image", &text), RESOLVE_NOT_FOUND);
    EXPECT_STREQ(text.CStr(), "before");
    const EngineString picture("door.eim");
    EXPECT_EQ(world_->SetVariable(handle, "image", &picture), RESOLVE_NOT_FOUND);
    int32_t number = 0;
    // With the matching type stated, the same name reads Mood's default of 7. The refused write
    // above has not touched it.
    EXPECT_EQ(world_->GetVariable(handle, "image", &number, VARIABLE_INTEGER), 0);
    EXPECT_EQ(number, 7);
    bool logged = false;
    // A mismatch is also logged, with the variable, the entity's path, the type found (1) and the
    // type asked for (8). All lines in the ring are searched, so the message need not be the
    // latest.
    for (const auto& line : GetLogRing(LOG_CHANNEL_ENGINE).lines)
        logged = logged || std::string(line).find("Variable image of Scene.Sign has type 1, not 8") !=
                               std::string::npos;
    EXPECT_TRUE(logged);

    // The resource rebind reads and writes its texts by name: it passes the number by, intact.
    world_->SendEntityEvent(sign, ENTITY_EVENT_RELOAD_RESOURCES);
    EXPECT_EQ(world_->GetVariable(handle, "image", &number, VARIABLE_INTEGER), 0);
    EXPECT_EQ(number, 7);
    const float volume = 0.5f;
    // A float is as wide as the integer stored here, yet it is refused: the types are compared,
    // not the sizes.
    EXPECT_EQ(world_->SetVariable(handle, "image", &volume, VARIABLE_FLOAT), RESOLVE_NOT_FOUND);
    EXPECT_EQ(world_->SetVariable(handle, "image", &seven, VARIABLE_INTEGER), 0);
}

} // namespace
