// Where entities, records, pool texts and the events of presence live: records that outgrow the room inside
// their entity, trees built again in a reused entity pool, texts freed and reused, and nested posts that each
// get an event of their own.

#include "engine/world/decimal_text.h"
#include "engine/world/record_buffer.h"
#include "engine/world/value_pool.h"
#include "engine/world/variable_value.h"
#include "world/recording_kind.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

class EntityStorage : public WorldFixture
{
  protected:
    // Members, not locals: the kinds that write them live until the World goes in TearDown.
    std::vector<std::string> trace_;
    std::vector<std::string> seen_;
};

int32_t ReadInteger(Entity& entity, const char* name)
{
    int32_t value = -1;
    entity.GetValue(entity.FindVariableCode(name, 0), &value);
    return value;
}

// Integer attributes a0 .. a(n-1) = 7 * i, a struct holding one text, then a child: every edit crosses or
// stays below the record room inside the entity, depending on n.
TEST_F(EntityStorage, RecordsKeepEveryRegionWhileTheyGrowPastTheEntitysOwnRoom)
{
    for (int count : {0, 3, 5, 6, 7, 12, 40})
    {
        SCOPED_TRACE(count);
        Entity* entity = world_->GetRoot()->AddChild("Holder");
        ASSERT_NE(entity, nullptr);
        const VariableCode box = entity->AddAttribute("box", VARIABLE_STRUCT, nullptr, 0);
        for (int i = 0; i < count; ++i)
        {
            const int32_t value = 7 * i;
            const std::string name = "a" + std::to_string(i);
            ASSERT_NE(entity->AddAttribute(name.c_str(), VARIABLE_INTEGER, &value, 0), 0u);
        }
        const EngineString text("inside the box");
        ASSERT_NE(entity->AddAttribute("label", VARIABLE_STRING, &text, entity->FindVariableCode("box", 0)),
                  0u);
        ASSERT_NE(box, 0u);
        Entity* child = entity->AddChild("Child");
        ASSERT_NE(child, nullptr);
        const int32_t last = 99;
        ASSERT_NE(entity->AddAttribute("after_child", VARIABLE_INTEGER, &last, 0), 0u);

        EXPECT_EQ(entity->GetRecordLength(), entity->RecordSize());
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(ReadInteger(*entity, ("a" + std::to_string(i)).c_str()), 7 * i) << i;
        }
        EXPECT_EQ(ReadInteger(*entity, "after_child"), 99);
        EngineString read;
        int status = 0;
        entity->GetValue(entity->ResolveVariablePath("box.label", 0, 0, nullptr, &status), &read);
        EXPECT_EQ(read, "inside the box");
        EXPECT_EQ(entity->FindChild("Child"), child);
        EXPECT_EQ(child->GetParent(), entity);

        // Removing the first attribute moves everything after it down, out of the heap block too.
        entity->RemoveAttribute(entity->FindVariableCode("box", 0));
        EXPECT_EQ(entity->FindVariableCode("box", 0), 0u);
        EXPECT_EQ(ReadInteger(*entity, "after_child"), 99);
        if (count > 0)
        {
            EXPECT_EQ(ReadInteger(*entity, ("a" + std::to_string(count - 1)).c_str()), 7 * (count - 1));
        }
        EXPECT_EQ(entity->FindChild("Child"), child);
    }
}

// Three levels under the root, the whole tree replaced twice: the pool hands its blocks out again, and every
// entity of the new tree is the one its handle names, with its own name and parent.
TEST_F(EntityStorage, TreesBuiltAgainInReusedBlocksNameTheirOwnEntities)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        world_->ReplaceRoot();
        Entity* root = world_->GetRoot();
        // Handle, name and path of every entity made.
        std::vector<std::tuple<EntityHandle, std::string, std::string>> made;
        for (int i = 0; i < 40; ++i)
        {
            const std::string name = "S" + std::to_string(round) + "_" + std::to_string(i);
            Entity* scene = root->AddChild(name.c_str());
            ASSERT_NE(scene, nullptr);
            made.emplace_back(scene->GetHandle(), name, name);
            for (int j = 0; j < 3; ++j)
            {
                const std::string below = name + "_" + std::to_string(j);
                Entity* child = scene->AddChild(below.c_str());
                ASSERT_NE(child, nullptr);
                made.emplace_back(child->GetHandle(), below, name + "." + below);
                ASSERT_NE(child->AddChild("leaf"), nullptr);
            }
        }
        for (const auto& [handle, name, path] : made)
        {
            Entity* entity = world_->GetEntity(handle);
            ASSERT_NE(entity, nullptr) << name;
            EXPECT_EQ(entity->GetHandle(), handle) << name;
            EXPECT_TRUE(entity->NameEquals(name.c_str())) << name;
            EXPECT_EQ(world_->BuildEntityPath(entity).CStr(), path);
        }
        EXPECT_EQ(root->GetChildCount(), 40u);
    }
}

// Each step edits the record before, at or after the end of the top-level list, then appends one integer
// there: the names must come out in the order they were added, each with its own value, and the packs,
// children and components the edits made must all still be there.
TEST_F(EntityStorage, AttributesAppendAtTheListEndAfterEveryKindOfEdit)
{
    Entity* entity = world_->GetRoot()->AddChild("Holder");
    ASSERT_NE(entity, nullptr);
    std::vector<std::string> expected;
    ComponentHandle grid = COMPONENT_NONE;
    const EngineString inner("in the box");
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"first", [] {}},
        {"after_pack", [&] { entity->AddPack(3); }},
        {"after_component", [&] { grid = entity->AddComponent("GeometryGrid"); }},
        {"after_first_child", [&] { ASSERT_NE(entity->AddChild("A"), nullptr); }},
        {"after_second_child", [&] { ASSERT_NE(entity->AddChild("B"), nullptr); }},
        {"after_struct",
         [&]
         {
             const VariableCode box = entity->AddAttribute("box", VARIABLE_STRUCT, nullptr, 0);
             ASSERT_NE(entity->AddAttribute("inner", VARIABLE_STRING, &inner, box), 0u);
             expected.push_back("box.inner");
         }},
        {"after_second_pack", [&] { entity->AddPack(5); }},
        {"after_removal",
         [&]
         {
             entity->RemoveAttribute(entity->FindVariableCode("after_pack", 0));
             expected.erase(expected.begin() + 1);
         }},
        {"after_component_removal", [&] { entity->RemoveComponent(grid); }},
        {"after_element_removal",
         [&]
         {
             // The struct's element lies past the end, in the nested list behind the children.
             int found = 0;
             entity->RemoveAttribute(entity->ResolveVariablePath("box.inner", 0, 0, nullptr, &found));
             expected.erase(std::find(expected.begin(), expected.end(), "box.inner"));
         }},
        {"after_second_struct",
         [&]
         {
             const VariableCode box = entity->AddAttribute("crate", VARIABLE_STRUCT, nullptr, 0);
             ASSERT_NE(entity->AddAttribute("lid", VARIABLE_STRING, &inner, box), 0u);
             expected.push_back("crate.lid");
         }},
        {"after_third_child", [&] { ASSERT_NE(entity->AddChild("C"), nullptr); }},
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(steps[i].first);
        steps[i].second();
        const int32_t value = 100 + static_cast<int32_t>(i);
        ASSERT_NE(entity->AddAttribute(steps[i].first, VARIABLE_INTEGER, &value, 0), 0u);
        expected.push_back(steps[i].first);

        std::vector<EngineString> names;
        entity->CollectAttributeNames(names, true, EngineString(), 0, 0);
        std::vector<std::string> listed;
        for (const EngineString& name : names)
        {
            listed.emplace_back(name.CStr());
        }
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(entity->GetRecordLength(), entity->RecordSize());
    }
    for (size_t i = 0; i < steps.size(); ++i)
    {
        if (std::string(steps[i].first) != "after_pack")
        {
            EXPECT_EQ(ReadInteger(*entity, steps[i].first), 100 + static_cast<int32_t>(i)) << steps[i].first;
        }
    }
    EngineString read;
    int status = 0;
    entity->GetValue(entity->ResolveVariablePath("crate.lid", 0, 0, nullptr, &status), &read);
    EXPECT_EQ(read, "in the box");
    EXPECT_TRUE(entity->HasPack(3));
    EXPECT_TRUE(entity->HasPack(5));
    EXPECT_EQ(entity->GetChildCount(), 3u);
    EXPECT_NE(entity->FindChild("A"), nullptr);
    EXPECT_NE(entity->FindChild("C"), nullptr);
    EXPECT_EQ(entity->GetComponentCount(), 0u);
}

// A freed slot's buffer takes the next text in place: shorter, as long, longer than the one it held, and
// past the bytes a freed slot keeps.
TEST(ValuePoolTexts, ReusedSlotsHoldExactlyTheirNewText)
{
    ValuePool pool;
    const std::string long_text(100, 'x');
    const char* const texts[] = {"a medium text", "ab", "", "exactly thirteen", "a text longer than all before it",
                                 long_text.c_str(), "short again"};
    uint32_t id = pool.SetString(0, "a medium text!");
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        pool.FreeString(id);
        const uint32_t reused = pool.SetString(0, text);
        EXPECT_EQ(reused, id);
        EXPECT_STREQ(pool.GetString(reused).CStr(), text);
        EXPECT_EQ(pool.GetString(reused).Length(), std::strlen(text));
        // Written again while in use.
        EXPECT_EQ(pool.SetString(reused, "z"), reused);
        EXPECT_STREQ(pool.GetString(reused).CStr(), "z");
        EXPECT_EQ(pool.SetString(reused, text), reused);
        EXPECT_STREQ(pool.GetString(reused).CStr(), text);
        id = reused;
    }
    EXPECT_EQ(pool.StringsInUse(), 1u);
}

// A text given as a run of bytes takes exactly those bytes, whatever follows them, into a fresh slot, a
// reused slot with a short buffer of its own, a live slot, and a slot the run itself lies in.
TEST(ValuePoolTexts, RunsOfBytesHoldOnlyTheirOwnBytes)
{
    ValuePool pool;
    const std::string stream = "Door & hall 12" + std::string(80, 'y') + "tail";
    const size_t LENGTHS[] = {14, 0, 3, 14, 94, 5};
    uint32_t id = 0;
    for (size_t length : LENGTHS)
    {
        SCOPED_TRACE(length);
        const std::string expected = stream.substr(0, length);
        const uint32_t fresh = pool.SetText(0, stream.data(), length);
        EXPECT_EQ(pool.GetString(fresh), expected.c_str());
        EXPECT_EQ(pool.GetString(fresh).Length(), length);
        if (id != 0)
        {
            // Over a live text, longer or shorter.
            EXPECT_EQ(pool.SetText(id, stream.data(), length), id);
            EXPECT_EQ(pool.GetString(id), expected.c_str());
            pool.FreeString(id);
        }
        pool.FreeString(fresh);
        // The freed slot, with its buffer, is taken again.
        id = pool.SetText(0, stream.data() + 1, length);
        EXPECT_EQ(id, fresh);
        EXPECT_EQ(pool.GetString(id), stream.substr(1, length).c_str());
    }
    // A run out of the slot's own text.
    const uint32_t own = pool.SetText(0, "abcdefgh", 8);
    const char* inside = pool.GetString(own).CStr();
    EXPECT_EQ(pool.SetText(own, inside + 2, 4), own);
    EXPECT_EQ(pool.GetString(own), "cdef");
    EXPECT_EQ(pool.StringsInUse(), 2u);
}

TEST(ValuePoolTexts, FreedTextsReadEmptyWhileLiveTextsStayWhereTheyAre)
{
    ValuePool pool;
    const uint32_t alpha = pool.SetString(0, "alpha");
    const uint32_t beta = pool.SetString(0, "beta");
    ASSERT_NE(alpha, beta);
    const EngineString& kept = pool.GetString(beta);
    // Thousands of texts later the reference still reads the text (the pool never moves a live text).
    std::vector<uint32_t> many;
    for (int i = 0; i < 5000; ++i)
    {
        many.push_back(pool.SetString(0, EngineString::Format("text %d", i)));
    }
    EXPECT_EQ(kept, "beta");
    EXPECT_EQ(pool.GetString(many[4321]), "text 4321");

    pool.FreeString(alpha);
    EXPECT_EQ(pool.GetString(alpha), "");
    EXPECT_EQ(pool.StringsInUse(), 5001u);
    // A freed id is given out again, holding only its new text; writing a live id keeps the id.
    EXPECT_EQ(pool.SetString(0, "gamma"), alpha);
    EXPECT_EQ(pool.GetString(alpha), "gamma");
    EXPECT_EQ(pool.SetString(beta, "delta"), beta);
    EXPECT_EQ(pool.GetString(beta), "delta");
    // Freeing twice, or an id never given, changes nothing.
    pool.FreeString(many[0]);
    pool.FreeString(many[0]);
    pool.FreeString(999999);
    EXPECT_EQ(pool.StringsInUse(), 5001u);
    EXPECT_EQ(pool.GetString(999999), "");
}

// A text attribute from a run of bytes is the attribute AddAttribute makes of the same text: the same record
// bytes around the value's text id, the same value read back; a NUL in the run ends the text, and types that
// hold no text add nothing.
TEST_F(EntityStorage, TextAttributesFromRunsMatchTheOnesMadeFromStrings)
{
    Entity* root = world_->GetRoot();
    const char run[] = "Scene.Door\0hidden";
    const struct
    {
        uint32_t type;
        size_t length;
        const char* text;
    } CASES[] = {
        {VARIABLE_STRING, 10, "Scene.Door"},
        {VARIABLE_RESOURCE_ID, 5, "Scene"},
        {VARIABLE_ENTITY_ID, 10, "Scene.Door"},
        {VARIABLE_STRING, sizeof run - 1, "Scene.Door"},
        {VARIABLE_STRING, 0, ""},
    };
    for (const auto& test : CASES)
    {
        SCOPED_TRACE(test.type * 1000 + test.length);
        Entity* from_run = root->AddChild("Thing");
        Entity* from_string = root->AddChild("Thing");
        ASSERT_NE(from_run, nullptr);
        ASSERT_NE(from_string, nullptr);
        const int32_t before = 5;
        from_run->AddAttribute("before", VARIABLE_INTEGER, &before, 0);
        from_string->AddAttribute("before", VARIABLE_INTEGER, &before, 0);
        const VariableCode run_code = from_run->AddTextAttribute("value", test.type, run, test.length, 0);
        EntityIdValue id;
        id.path = test.text;
        const EngineString text(test.text);
        const void* value = test.type == VARIABLE_ENTITY_ID ? static_cast<const void*>(&id) : &text;
        const VariableCode string_code = from_string->AddAttribute("value", test.type, value, 0);
        ASSERT_NE(run_code, 0u);
        EXPECT_EQ(run_code, string_code);
        from_run->AddAttribute("after", VARIABLE_INTEGER, &before, 0);
        from_string->AddAttribute("after", VARIABLE_INTEGER, &before, 0);
        // The records differ only in the text ids.
        std::vector<uint8_t> a = from_run->GetRecord();
        std::vector<uint8_t> b = from_string->GetRecord();
        ASSERT_EQ(a.size(), b.size());
        const size_t id_at = (run_code & 0xFFFF) + 1 + (test.type == VARIABLE_ENTITY_ID ? 4 : 0);
        std::fill(a.begin() + id_at, a.begin() + id_at + 4, 0);
        std::fill(b.begin() + id_at, b.begin() + id_at + 4, 0);
        a[5] = b[5] = a[6] = b[6] = a[7] = b[7] = a[8] = b[8] = 0; // the handles
        EXPECT_EQ(a, b);
        if (test.type == VARIABLE_ENTITY_ID)
        {
            EntityIdValue read;
            from_run->GetValue(run_code, &read);
            EXPECT_STREQ(read.path.CStr(), test.text);
        }
        else
        {
            EngineString read;
            from_run->GetValue(run_code, &read);
            EXPECT_STREQ(read.CStr(), test.text);
        }
    }
    EXPECT_EQ(root->GetChild(0)->AddTextAttribute("number", VARIABLE_INTEGER, "12", 2, 0), 0u);
}

// A value for a component the reader has found lands where SetComponentValue puts it: while a build is read
// without a change mark, otherwise with the component's mark; an array variable takes it in its element 0
// only when it has one.
TEST_F(EntityStorage, FoundComponentValuesLandAsSetComponentValuePutsThem)
{
    for (const bool build_reading : {true, false})
    {
        SCOPED_TRACE(build_reading);
        Entity* entity = world_->GetRoot()->AddChild("Thing");
        ASSERT_NE(entity, nullptr);
        const ComponentHandle light = entity->AddComponent("Light");
        const ComponentHandle region = entity->AddComponent("Region2D");
        ComponentType* light_kind = world_->GetComponentType(light >> 16);
        ComponentType* region_kind = world_->GetComponentType(region >> 16);
        ASSERT_NE(light_kind, nullptr);
        ASSERT_NE(region_kind, nullptr);
        const uint32_t radius = light_kind->FindVariable("radius");
        const uint32_t points = region_kind->FindVariable("points");
        ASSERT_EQ(entity->RecordData()[2] & 0x06, 0);
        world_->SetBuildReading(build_reading);
        const float seven = 7.0f;
        entity->SetFoundComponentValue(*light_kind, light, 0, radius, &seven);
        const float point[2] = {1.0f, 2.0f};
        entity->SetFoundComponentValue(*region_kind, region, 1, points, point);
        world_->SetBuildReading(false);
        float read = 0.0f;
        light_kind->GetInstanceValue(light & 0xFFFF, radius, &read, 0);
        EXPECT_EQ(read, 7.0f);
        EXPECT_EQ(region_kind->GetArrayCount(region & 0xFFFF, points), 0u);
        // The light's slot is marked outside a build; the empty array takes nothing, so marks nothing.
        EXPECT_EQ(entity->RecordData()[2] & 0x06, build_reading ? 0 : 0x02);
    }
}

// Fields inserted into a record move every byte after them, however many there are: the short moves that
// do not go through the library among them.
TEST(RecordBufferEdits, InsertionsKeepTheBytesBeforeAndAfterThem)
{
    for (size_t size = 0; size <= 70; ++size)
    {
        for (size_t at : {size_t(0), size / 3, size / 2, size})
        {
            for (size_t n : {size_t(1), size_t(2), size_t(4), size_t(7), size_t(16), size_t(40)})
            {
                RecordBuffer buffer;
                buffer.Assign(size);
                std::vector<uint8_t> expected(size);
                for (size_t i = 0; i < size; ++i)
                {
                    buffer.Data()[i] = expected[i] = static_cast<uint8_t>(i + 1);
                }
                buffer.Insert(at, n);
                expected.insert(expected.begin() + static_cast<long>(at), n, 0);
                ASSERT_EQ(std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size()), expected)
                    << "size " << size << " at " << at << " n " << n;
            }
        }
    }
}

// A probe on A and on B; the handler of A's unpresent event unpresents B, whose own event is delivered
// inside A's. After that nested post, A's event must still be A's; a text a handler wrote into an event must
// not reach the next one.
TEST_F(EntityStorage, NestedPresenceEventsAreEachTheirOwnEvent)
{
    PresentRoot();
    RecordingKind* probe = AddRecordingKind(*world_, "Probe", 0x0123, 40, trace_);
    Entity* a = world_->GetRoot()->AddChild("A");
    Entity* b = world_->GetRoot()->AddChild("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->GetNode(), 0);
    const EntityHandle a_handle = a->GetHandle();
    const EntityHandle b_handle = b->GetHandle();
    a->AddComponent("Probe");
    b->AddComponent("Probe");
    probe->on_message = [&](int, ComponentHandle, WorldEvent* event)
    {
        if (event == nullptr || event->kind == EVENT_NOTICE)
        {
            return;
        }
        seen_.push_back(std::to_string(event->kind) + " " + world_->GetEntityPath(event->receiver).CStr() +
                        " [" + event->name.CStr() + "]");
        event->name = "scribbled";
        if (event->receiver == a_handle && event->kind == EVENT_UNPRESENT)
        {
            world_->GetEntity(b_handle)->SetFlag(FLAG_PRESENT, false);
            seen_.push_back("after " + std::to_string(event->kind) + " " +
                            world_->GetEntityPath(event->receiver).CStr());
        }
    };
    world_->GetEntity(a_handle)->SetFlag(FLAG_PRESENT, false);
    world_->GetEntity(b_handle)->SetFlag(FLAG_PRESENT, true);
    const std::vector<std::string> expected = {"2 A []", "2 B []", "after 2 A", "1 B []"};
    EXPECT_EQ(seen_, expected);
    probe->on_message = nullptr;
}

// Long digit runs and leading zeros leave the short exact reading for the library's; both give its bits.
TEST(DecimalTextDigits, LongDigitRunsReadAsTheLibraryReadsThem)
{
    const char* const TEXTS[] = {
        "0000000000000000000012.5",  "1234567890123456789",     "12345678901234567890",
        "0.0000000000000000001",     "1677721.6 0.00000000005", "16777216.0000000001",
        "-000000000000000000000.25", "99999999999999999999.5",  "0.1234567890123456789",
    };
    for (const char* text : TEXTS)
    {
        for (int count = 1; count <= 2; ++count)
        {
            float ours[2] = {9.0f, 9.0f};
            float library[2] = {9.0f, 9.0f};
            DecimalFloats(text, ours, count);
            std::sscanf(text, count == 1 ? "%f" : "%f %f", &library[0], &library[1]);
            EXPECT_EQ(std::memcmp(ours, library, sizeof ours), 0) << '"' << text << "\" " << count;
        }
    }
}

} // namespace
