// Save games: the bytes the writer produces, save-change-load round trips, and that neither an interrupted
// write nor a damaged file costs the player a game.

#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"
#include "engine/world/variable_value.h"
#include "world/save_test_world.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// Checks save games and node files at two levels: the exact bytes on disk, and what the world
// holds after loading them. Records decodes a file without a world, and Encode and Header build
// the bytes a test expects or writes itself. The tests mostly change variables, save, change them
// again and load, so that a value can only be right if it came from the file or the build. Others
// stop the writer between its steps, or feed the loader cut and foreign files, and check that the
// old save or the running world is left as it was.
class SaveGameTest : public SaveTestWorld
{
  protected:
    // The records of a file, decoded by the reader without a world.
    static std::vector<BuildRecord> Records(const std::vector<uint8_t>& bytes)
    {
        // Decoding needs no world, so the reader gets null and the records are only collected, not
        // applied.
        BuildReader reader(nullptr);
        reader.SetMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::vector<BuildRecord> records;
        BuildRecord record;
        // The loop ends at the end tag, so TAG_END is not among the records returned.
        while (reader.ReadRecord(record))
        {
            records.push_back(record);
        }
        return records;
    }

    // The bytes the writer gives for the record alone.
    static std::vector<uint8_t> Encode(const BuildRecord& record)
    {
        BuildWriter writer;
        // The writer works in two passes: the first only counts, and its position then gives the
        // size of the memory that the second fills. Both passes must write the same record, or the
        // size would not fit.
        writer.StartCounting();
        writer.WriteRecord(record, 0);
        writer.StartMemory(writer.GetPosition());
        writer.WriteRecord(record, 0);
        return writer.GetMemory();
    }

    // The record is 7 fixed bytes, the title and 64 bytes for the 4 x 4 thumbnail, four to a
    // pixel. The dimensions must match the thumbnail the test world saves, because whole files are
    // compared with these bytes.
    static std::vector<uint8_t> Header(const std::string& title)
    {
        BuildRecord header;
        header.tag = TAG_SAVE_HEADER;
        header.name = title;
        header.width = 4;
        header.height = 4;
        return Encode(header);
    }
};

TEST_F(SaveGameTest, UnchangedWorldSavesHeaderAndEndTagPaddedToThirtyTwo)
{
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "Morning"));
    std::vector<uint8_t> expected = Header("Morning");
    // With no change in the world nothing stands between header and end tag. They come to 79
    // bytes, and 17 zeros fill the file up to 96.
    expected.push_back(TAG_END);
    // 72 + 7 counted bytes: 96 with the padding.
    expected.resize(96, 0);
    EXPECT_EQ(ReadBytes("saves/Save0000.egs"), expected);
}

TEST_F(SaveGameTest, PaddingAlwaysAddsOneToThirtyTwoBytes)
{
    // Without a thumbnail the counted bytes are 8 + the title's length.
    world_->SetThumbnail(0, 0, {});
    const struct
    {
        size_t title_length;
        // A size already on a multiple of 32 still grows by a full 32: a title of 56 gives 64
        // counted bytes and a file of 96, while 55 gives 63 and a file of 64. A title of 24 gives
        // 32 and then 64.
        size_t file_size;
    } cases[] = {{56, 96}, {55, 64}, {0, 32}, {23, 32}, {24, 64}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), std::string(c.title_length, 't').c_str()));
        EXPECT_EQ(ReadBytes("saves/Save0000.egs").size(), c.file_size) << c.title_length;
    }
}

TEST_F(SaveGameTest, AttributeChangeIsSelectAndValueWithoutFlags)
{
    SetInt("Scene.Hero", "hp", 7);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), ""));
    std::vector<uint8_t> expected = Header("");
    // Names carry a two-byte length, low byte first, and the integer has four bytes in the same
    // order. Selecting takes 1 + 2 + 10 = 13 bytes and the value 1 + 2 + 2 + 1 + 4 = 10. Neither
    // flags nor an untouched entity may appear.
    const std::vector<uint8_t> records = {TAG_SELECT_ENTITY, 10, 0, 'S', 'c', 'e', 'n', 'e', '.', 'H', 'e', 'r', 'o',
                                          TAG_ENTITY_VALUE,  2,  0, 'h', 'p', VARIABLE_INTEGER, 7, 0, 0, 0, TAG_END};
    expected.insert(expected.end(), records.begin(), records.end());
    // The padding rule as a formula: 71 + 13 + 10 + 1 = 95 bytes, and (95 + 32) rounded down to a
    // multiple of 32 is 96.
    expected.resize((expected.size() + 32) & ~size_t(31), 0);
    EXPECT_EQ(ReadBytes("saves/Save0000.egs"), expected);
}

TEST_F(SaveGameTest, SavesCarryOnlyTheTagsOfExistingEntities)
{
    // An attribute, a position, an array and a flag are changed, so that different kinds of
    // records are written.
    SetInt("Scene.Hero", "hp", 7);
    SetFloats("Scene", "position", {5, 6, 7});
    SetHeroPoints({9, 9, 8, 8, 7, 7});
    world_->FindEntityByPath("Scene.Hero")->SetFlag(FLAG_SHOW, false);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "t"));
    std::set<int> tags;
    for (const BuildRecord& record : Records(ReadBytes("saves/Save0000.egs")))
    {
        tags.insert(record.tag);
    }
    // A std::set hides repeats, so this compares which tags occur and not how often. The changed
    // position comes out as TAG_ENTITY_VALUE: no component value or added component is expected.
    EXPECT_EQ(tags, (std::set<int>{TAG_SELECT_ENTITY, TAG_ENTITY_VALUE, TAG_ENTITY_FLAGS, TAG_COMPONENT_ARRAY,
                                   TAG_SAVE_HEADER}));
}

TEST_F(SaveGameTest, SaveChangeLoadRestoresEveryValueFlagAndArray)
{
    SetInt("Scene.Hero", "hp", 7);
    SetInt("Scene.Hero", "alive", 0);
    SetFloats("Scene.Hero", "speed", {2.25f});
    SetFloats("Scene.Hero", "spot", {3, 4});
    SetFloats("Scene.Hero", "home", {5, 6, 7});
    SetFloats("Scene.Hero", "tint", {8, 9, 10, 11});
    // An empty text must be saved as a value of its own; if it were taken for no change, "Later"
    // or the build's title would show after loading.
    SetText("Scene.Hero", "title", "");
    SetText("Scene.Hero", "icon", "b.eim");
    EntityIdValue friend_id;
    // The reference is given by path alone; after loading it has to resolve to the handle of the
    // entity found there.
    friend_id.path = "Scene.Hidden";
    world_->SetVariable(Handle("Scene.Hero"), "friend", &friend_id);
    SetFloats("Scene", "position", {-1, -2, -3});
    SetHeroPoints({9, 9, 8, 8, 7, 7});
    world_->FindEntityByPath("Scene.Hidden")->SetFlag(FLAG_SHOW, true);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "t"));

    // Everything changes again, and the world is paused.
    SetInt("Scene.Hero", "hp", 1);
    SetInt("Scene.Hero", "alive", 1);
    SetFloats("Scene.Hero", "speed", {0});
    SetFloats("Scene.Hero", "home", {0, 0, 0});
    SetText("Scene.Hero", "title", "Later");
    SetText("Scene.Hero", "icon", "c.eim");
    SetFloats("Scene", "position", {0, 0, 0});
    SetHeroPoints({1, 1});
    world_->FindEntityByPath("Scene.Hidden")->SetFlag(FLAG_SHOW, false);
    // Loading must keep the paused state as well, whatever the build does on its start.
    world_->Pause();

    ASSERT_TRUE(world_->LoadGame(SavePath(0).c_str()));
    EXPECT_TRUE(world_->IsPaused());
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 7);
    // Starts at 1 so that a read that wrote nothing cannot pass for the saved 0.
    uint8_t alive = 1;
    world_->GetVariable(Handle("Scene.Hero"), "alive", &alive);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(GetFloats("Scene.Hero", "speed", 1), std::vector<float>({2.25f}));
    EXPECT_EQ(GetFloats("Scene.Hero", "spot", 2), std::vector<float>({3, 4}));
    EXPECT_EQ(GetFloats("Scene.Hero", "home", 3), std::vector<float>({5, 6, 7}));
    EXPECT_EQ(GetFloats("Scene.Hero", "tint", 4), std::vector<float>({8, 9, 10, 11}));
    EXPECT_STREQ(GetText("Scene.Hero", "title").CStr(), "");
    EXPECT_STREQ(GetText("Scene.Hero", "icon").CStr(), "b.eim");
    EntityIdValue loaded_friend;
    world_->GetVariable(Handle("Scene.Hero"), "friend", &loaded_friend);
    EXPECT_EQ(loaded_friend.handle, Handle("Scene.Hidden"));
    EXPECT_EQ(GetFloats("Scene", "position", 3), std::vector<float>({-1, -2, -3}));
    EXPECT_EQ(HeroPoints(), std::vector<float>({9, 9, 8, 8, 7, 7}));
    EXPECT_TRUE(world_->FindEntityByPath("Scene.Hidden")->GetFlag(FLAG_SHOW));
}

TEST_F(SaveGameTest, LoadStartsFromTheBuildAndUnsavedValuesKeepIt)
{
    SetInt("Scene.Hero", "hp", 7);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "t"));
    // Changed after the save, so the file says nothing about speed or the points. Loading has to
    // go back to the build's 1.5 and {1, 2, 3, 4}; applying the file to the current world would
    // leave 9 and an empty array.
    SetFloats("Scene.Hero", "speed", {9});
    SetHeroPoints({});
    ASSERT_TRUE(world_->LoadGame(SavePath(0).c_str()));
    EXPECT_TRUE(world_->IsRunning());
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 7);
    EXPECT_EQ(GetFloats("Scene.Hero", "speed", 1), std::vector<float>({1.5f}));
    EXPECT_EQ(HeroPoints(), std::vector<float>({1, 2, 3, 4}));
}

TEST_F(SaveGameTest, InterruptedSaveLeavesTheOldSaveWholeAndLoadable)
{
    SetInt("Scene.Hero", "hp", 7);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "old"));
    const std::vector<uint8_t> old_save = ReadBytes("saves/Save0000.egs");
    // These are the steps before the save's own name is touched, so the old file must be byte for
    // byte the same after a stop at any of them.
    for (WriteStep stop : {WriteStep::kCounted, WriteStep::kBuilt, WriteStep::kTempWritten})
    {
        // Set again in each round, since the load at the end of the round brings hp back to 7.
        SetInt("Scene.Hero", "hp", 9);
        BuildWriter writer(world_);
        // The hook is asked at each step, and returning false stops the write there.
        writer.SetStepHook([stop](WriteStep step) { return step != stop; });
        EXPECT_FALSE(writer.WriteGame(SavePath(0).c_str(), "new", true, 0));
        EXPECT_EQ(ReadBytes("saves/Save0000.egs"), old_save) << static_cast<int>(stop);
        ASSERT_TRUE(world_->LoadGame(SavePath(0).c_str()));
        EXPECT_EQ(GetInt("Scene.Hero", "hp"), 7);
    }
    // Stopped right after the rename, the new save is already whole.
    SetInt("Scene.Hero", "hp", 9);
    BuildWriter writer(world_);
    writer.SetStepHook([](WriteStep step) { return step != WriteStep::kReplaced; });
    writer.WriteGame(SavePath(0).c_str(), "new", true, 0);
    // A third value, neither the old save's 7 nor the new one's 9, so that the 9 below can only
    // come from the file.
    SetInt("Scene.Hero", "hp", 1);
    ASSERT_TRUE(world_->LoadGame(SavePath(0).c_str()));
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 9);
}

TEST_F(SaveGameTest, SaveWithoutItsFolderFailsWithALogLine)
{
    const std::string path = EnginePath("nowhere/Save0000.egs");
    EXPECT_FALSE(world_->SaveGame(path.c_str(), "t"));
    EXPECT_TRUE(LogHas("SaveGame: cannot write"));
    // The save fails rather than making the folder itself.
    EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(SaveGameTest, DamagedOrForeignFilesAreRefusedWithTheWorldUntouched)
{
    SetInt("Scene.Hero", "hp", 7);
    ASSERT_TRUE(world_->SaveGame(SavePath(0).c_str(), "t"));
    const std::vector<uint8_t> whole = ReadBytes("saves/Save0000.egs");
    std::vector<std::vector<uint8_t>> damaged;
    // Every cut before the end tag: the header, SelectEntity (13 bytes) and the value (10), then the end tag.
    const size_t counted = Header("t").size() + 13 + 10 + 1;
    for (size_t length = 0; length < counted; ++length)
    {
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<long>(length));
    }
    damaged.push_back({TAG_ENTITY_BEGIN, 1, 0, 'X', 0, TAG_END});                // a build
    damaged.push_back({TAG_SAVE_HEADER, 0, 0, 0, 0, 0, 0, TAG_ENTITY_BEGIN, 0}); // a build's record in a save
    damaged.push_back({0x19, 0xFF, 0xFF, 0x17, 0x42, 0x99});                    // random
    // Differs from the saved 7: a refused file that had been applied in part, or a world rebuilt
    // before the check, would show at once.
    SetInt("Scene.Hero", "hp", 11);
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        WriteBytes("saves/Bad.egs", damaged[i]);
        EXPECT_FALSE(world_->LoadGame(EnginePath("saves/Bad.egs").c_str())) << i;
        EXPECT_EQ(GetInt("Scene.Hero", "hp"), 11) << i;
        // A refusal must not stop the world either; the player goes on with the running game.
        EXPECT_TRUE(world_->IsRunning()) << i;
    }
    EXPECT_FALSE(world_->LoadGame(EnginePath("saves/Missing.egs").c_str()));
    EXPECT_TRUE(LogHas("LoadGame:"));
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 11);
}

// A save made by another writer of the format may hold any record: each is applied or read past, and an
// entity path that names nothing makes the records after it do nothing until the next selection.
TEST_F(SaveGameTest, ASaveOfAnyRecordsIsReadToItsEndAndAnUnknownEntityTakesNothing)
{
    const auto record =
        [](uint8_t tag, const char* name, uint8_t type = 0, int32_t integer = 0, const char* text = "")
    {
        BuildRecord r;
        r.tag = tag;
        r.name = name;
        r.type = type;
        r.value.integer = integer;
        r.value.text = text;
        return Encode(r);
    };
    // Built by hand because the helper above fills in only an integer and a text, and this value
    // is a float.
    BuildRecord power;
    power.tag = TAG_COMPONENT_VALUE;
    power.name = "power";
    power.type = VARIABLE_FLOAT;
    power.value.floats[0] = 0.25f;
    std::vector<uint8_t> save = Header("other writer");
    // The order is the point. The records after "Scene.Nobody" have to be dropped until
    // "Scene.Hero" is selected, so hp ends at 5 and not 99. Node2D is then added to the hero, and
    // "layer_shift" goes to that component. Near the end Light is added to "Scene", but the hero
    // is selected again before "power" comes, so that value has no component to go to.
    for (const std::vector<uint8_t>& bytes :
         {record(TAG_SELECT_ENTITY, "Scene.Nobody"), record(TAG_ENTITY_VALUE, "hp", VARIABLE_INTEGER, 99),
          record(TAG_ENTITY_ATTRIBUTE, "ghost", VARIABLE_INTEGER, 1), record(TAG_ADD_COMPONENT, "Node2D"),
          record(TAG_ENTITY_FLAGS, "", 0, 0), record(TAG_SELECT_ENTITY, "Scene.Hero"),
          record(TAG_ENTITY_VALUE, "hp", VARIABLE_INTEGER, 5), record(TAG_ADD_COMPONENT, "Node2D"),
          record(TAG_COMPONENT_VALUE, "layer_shift", VARIABLE_INTEGER, 3),
          record(TAG_ENTITY_ATTRIBUTE, "mood", VARIABLE_STRING, 0, "calm"), record(TAG_ENTITY_PACKS, ""),
          record(TAG_BEGIN_NESTED, ""), record(TAG_END_NESTED, ""), record(TAG_TEXTS_FILE, "texts.ete"),
          std::vector<uint8_t>{13, 30, 200},
          // A component added to another entity is not the one selected now: its values go nowhere.
          record(TAG_SELECT_ENTITY, "Scene"), record(TAG_ADD_COMPONENT, "Light"),
          record(TAG_SELECT_ENTITY, "Scene.Hero"), Encode(power)})
    {
        save.insert(save.end(), bytes.begin(), bytes.end());
    }
    // The end tag closes the file without padding, and the loader must accept that.
    save.push_back(TAG_END);
    WriteBytes("saves/Other.egs", save);

    ASSERT_TRUE(world_->LoadGame(EnginePath("saves/Other.egs").c_str()));
    Entity* hero = world_->FindEntityByPath("Scene.Hero");
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 5);
    EXPECT_NE(hero->FindComponentByName("Node2D"), COMPONENT_NONE);
    EXPECT_EQ(GetInt("Scene.Hero", "layer_shift"), 3);
    EXPECT_STREQ(GetText("Scene.Hero", "mood").CStr(), "calm");
    EXPECT_NE(world_->FindEntityByPath("Scene")->FindComponentByName("Light"), COMPONENT_NONE);
    // The 0.25 meant for "power" must not end up in the hero's own Node2D.
    EXPECT_EQ(GetFloats("Scene.Hero", "alpha", 1), std::vector<float>({1.0f}));
    // Nothing went to another entity while the unknown one was selected.
    for (const char* path : {"", "Scene", "Scene.Hero", "Scene.Hidden"})
    {
        Entity* entity = world_->FindEntityByPath(path);
        EXPECT_EQ(entity->FindVariableCode("ghost", 0), 0u) << path;
        // The flags record under the unknown entity holds 0, so an entity that had taken it would
        // have lost FLAG_PRESENT.
        EXPECT_TRUE(entity->GetFlag(FLAG_PRESENT)) << path;
    }
    // Node2D was also asked for while nothing was selected, and must not have landed on the
    // parent.
    EXPECT_EQ(world_->FindEntityByPath("Scene")->FindComponentByName("Node2D"), COMPONENT_NONE);
}

TEST_F(SaveGameTest, NodeFileHoldsTheWholeSubtreeAndLoadsIntoTheRunningWorld)
{
    ASSERT_TRUE(world_->SaveNode(EnginePath("saves/root.node").c_str(), world_->GetRoot()));
    const std::vector<uint8_t> root_file = ReadBytes("saves/root.node");
    // The three bytes compared next are taken by iterator, so a shorter file has to end the test
    // here.
    ASSERT_GE(root_file.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(root_file.begin(), root_file.begin() + 3),
              std::vector<uint8_t>({TAG_SELECT_ENTITY, 0, 0}));
    // The last byte is the end tag itself: a node file has no padding, unlike a save game.
    EXPECT_EQ(root_file.back(), TAG_END);

    Entity* hero = world_->FindEntityByPath("Scene.Hero");
    ASSERT_TRUE(world_->SaveNode(EnginePath("saves/hero.node").c_str(), hero));
    const std::vector<BuildRecord> records = Records(ReadBytes("saves/hero.node"));
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].tag, TAG_SELECT_ENTITY);
    EXPECT_EQ(records[0].name, "Scene.Hero");
    // The hero's flags are written although nothing was changed: a node file holds the state
    // whole, not only the differences from the build.
    EXPECT_EQ(records[1].tag, TAG_ENTITY_FLAGS);

    // Three changes after saving, to a value, an array and a flag; loading must undo them.
    SetInt("Scene.Hero", "hp", 3);
    SetHeroPoints({5, 5});
    hero->SetFlag(FLAG_ACTIVE, false);
    const uint32_t time_before = world_->GetGameTime();
    ASSERT_TRUE(world_->LoadNode(EnginePath("saves/hero.node").c_str()));
    EXPECT_TRUE(world_->IsRunning());
    // The node is loaded into the world as it stands, without a restart, so the clock must not
    // move.
    EXPECT_EQ(world_->GetGameTime(), time_before);
    EXPECT_EQ(GetInt("Scene.Hero", "hp"), 42);
    EXPECT_EQ(HeroPoints(), std::vector<float>({1, 2, 3, 4}));
    EXPECT_TRUE(world_->FindEntityByPath("Scene.Hero")->GetFlag(FLAG_ACTIVE));

    EXPECT_FALSE(world_->SaveNode(EnginePath("saves/none.node").c_str(), nullptr));
    EXPECT_TRUE(LogHas("SaveNode file: "));
    EXPECT_FALSE(world_->LoadNode(EnginePath("saves/missing.node").c_str()));
}

TEST_F(SaveGameTest, NodeFileNamesFromScriptsStayInTheSavesFolder)
{
    const std::string base = world_->GetBaseFolder().CStr();
    struct Case
    {
        const char* name;
        const char* path; // below the saves folder; null when refused
    };
    // Parent steps are counted along the way: "rooms\..\hall.node" comes back to the saves folder
    // and is allowed, while "rooms\..\..\Engine.config" goes above it and is refused. The dots in
    // "a..b" belong to the name. Names that end on a folder, such as "rooms/" or "rooms\..", are
    // refused because they name no file. An accepted name is kept as written, with its separators
    // and dots.
    const Case cases[] = {
        {"room.node", "room.node"},
        {"a..b", "a..b"},
        {"rooms\\hall.node", "rooms\\hall.node"},
        {"rooms/east/hall.node", "rooms/east/hall.node"},
        {"rooms\\..\\hall.node", "rooms\\..\\hall.node"},
        {"./rooms//hall.node", "./rooms//hall.node"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"..\\x", nullptr},
        {"rooms\\..\\..\\Engine.config", nullptr},
        {"rooms/", nullptr},
        {"rooms\\..", nullptr},
    };
    for (const Case& c : cases)
    {
        const EngineString path = world_->MakeNodeFilePath(c.name);
        if (c.path == nullptr)
            EXPECT_TRUE(path.IsEmpty()) << c.name;
        else
            EXPECT_EQ(std::string(path.CStr()), base + "\\saves\\" + c.path) << c.name;
    }
    // A null name is refused like an empty one.
    EXPECT_TRUE(world_->MakeNodeFilePath(nullptr).IsEmpty());
}

} // namespace
