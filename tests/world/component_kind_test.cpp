// Component kinds as the World registers them, their packed instances, variables, arrays and initial copies.

#include "engine/host/base/engine_log.h"
#include "engine/world/component_kind_table.h"
#include "engine/world/packed_value.h"
#include "world/recording_kind.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace
{

// Drives component kinds through the World and reads the results back at two levels: through calls
// on entities and kinds, and as the raw bytes of an instance. An instance begins with its owner's
// four-byte handle, and each value stored in it is followed by an initial copy of the same size,
// which gives the offsets and strides expected here. A component handle holds the kind index in
// its upper 16 bits and the instance index in its lower 16, so a handle changes when an earlier
// instance goes. Numbers such as 35 and 37 rest on the built-in kinds being registered before a
// test adds its own.
class ComponentKinds : public WorldFixture
{
  protected:
    // Copies the bytes out instead of casting the pointer, because packed values can lie at
    // offsets such as 54 that are no multiple of four, where a direct read through a typed pointer
    // is undefined.
    template <typename T> T At(const uint8_t* data, size_t offset)
    {
        T value;
        std::memcpy(&value, data + offset, sizeof(T));
        return value;
    }
};

TEST_F(ComponentKinds, TheWorldRegistersTheBuiltInKindsInTableOrder)
{
    // Has to hold before the loop, which reads each kind at its row's index and would otherwise
    // report one wrong count as many separate failures.
    ASSERT_EQ(world_->GetComponentTypeCount(), BUILT_IN_KIND_COUNT);
    for (const ComponentKindRow& row : ComponentKindTable)
    {
        const ComponentType* kind = world_->GetComponentType(row.index);
        ASSERT_NE(kind, nullptr);
        EXPECT_STREQ(kind->GetName().CStr(), row.name);
        // The kind index is the low byte of the kind code, so a code of 0x0123 gives index 0x23.
        EXPECT_EQ(kind->GetKindIndex(), row.code & 0xFFu) << row.name;
        EXPECT_EQ(kind->GetKindCode(), row.code);
        EXPECT_EQ(kind->GetUpdateOrder(), row.update_order);
        EXPECT_EQ(kind->GetEventFlags(), row.event_flags) << row.name;
        ASSERT_EQ(kind->GetVariableCount(), row.variable_count) << row.name;
        for (uint32_t v = 0; v < row.variable_count; ++v)
        {
            const VariableDescriptor* variable = kind->GetVariable(v);
            EXPECT_STREQ(variable->name.CStr(), row.variables[v].name);
            EXPECT_EQ(variable->type_word, row.variables[v].type_word);
            // A leading '@' in a variable's name is what makes it hidden; the table has no
            // separate column for it here.
            EXPECT_EQ(variable->hidden, row.variables[v].name[0] == '@' ? 1 : 0);
        }
        // The lookup by name has to give the same object as the lookup by index, not just an equal
        // one.
        EXPECT_EQ(world_->FindComponentType(row.name), kind);
    }
    EXPECT_EQ(world_->GetComponentType(28)->GetUpdateOrder(), 1);
    EXPECT_EQ(world_->GetComponentType(1)->GetName(), "Playback");
    // The built-in kinds fill indices 0 to 34, so 35 is the first index past the end. It gives
    // null here and becomes the index of the kind registered further down.
    EXPECT_EQ(world_->GetComponentType(35), nullptr);

    // The pass order is read only after this sort, which arranges the kinds by their update order
    // rather than by their index.
    world_->SortComponentPasses();
    const char* first[] = {"Root", "Playback", "TrackToCamera", "Node2D", "Node3D"};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(world_->GetUpdateOrder()[i]->GetName().CStr(), first[i]);
    }
    // A code without a class of its own gives the generic kind.
    EXPECT_EQ(world_->RegisterComponentKind("Custom", 0x0123, 5), 35u);
    const ComponentType* custom = world_->FindComponentType("Custom");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->GetVariableCount(), 0u);
    // With no variables an instance is only its owner's handle, which takes four bytes.
    EXPECT_EQ(custom->GetStride(), 4u);
}

// Pins the byte layout of a Sound instance: the owner at 0, six four-byte values with their copies
// from 4 to 51, a one-byte value with its copy at 52 and 53, and two more four-byte values with
// copies at 54 and 62. That is 4 + 6 x 8 + 2 + 2 x 8 = 70 bytes, the stride. Adding, removing or
// reordering a variable shifts the offsets behind it and breaks these checks.
TEST_F(ComponentKinds, SoundInstancesLieAtTheirFixedOffsetsWithTheirDefaults)
{
    Entity* speaker = world_->GetRoot()->AddChild("Speaker");
    ASSERT_NE(speaker->AddComponent("Sound"), COMPONENT_NONE);
    ComponentType* sound = world_->GetComponentType(6);
    EXPECT_EQ(sound->GetStride(), 70u);
    EXPECT_EQ(world_->GetComponentType(7)->GetStride(), 44u);
    ComponentHandle handle = COMPONENT_NONE;
    const uint8_t* data = speaker->FindComponent(6, &handle);
    ASSERT_NE(data, nullptr);
    // Kind 6 in the upper half and instance 0 in the lower half, since this is the first Sound in
    // the World.
    EXPECT_EQ(handle, 6u << 16);
    EXPECT_EQ(At<uint32_t>(data, 0), speaker->GetHandle());
    // The instance holds a four-byte id for a string, and the text itself has to be fetched from
    // the World's value pool.
    EXPECT_EQ(world_->GetValuePool().GetString(At<uint32_t>(data, 4)), "");
    EXPECT_EQ(At<int32_t>(data, 12), 212);
    EXPECT_EQ(At<float>(data, 20), 5.0f);
    EXPECT_EQ(At<float>(data, 28), 1.0f);
    EXPECT_EQ(At<float>(data, 36), 45.0f);
    EXPECT_EQ(At<int32_t>(data, 44), 260);
    EXPECT_EQ(data[52], 0);
    EXPECT_EQ(At<int32_t>(data, 54), 0);
    EXPECT_EQ(At<int32_t>(data, 62), 0);
    for (const char* name : {"sample", "type", "radius", "volume", "angle", "group", "@is_playing", "@channel",
                             "@render_resource"})
    {
        EXPECT_NE(sound->FindVariable(name), VARIABLE_INDEX_NONE) << name;
    }
    // The one-byte value at 52 takes two bytes with its copy, so the next variable starts at 54
    // without padding up to 56.
    EXPECT_EQ(sound->GetVariable(sound->FindVariable("@channel"))->offset, 54);
    EXPECT_EQ(sound->GetVariable(sound->FindVariable("@render_resource"))->offset, 62);

    // A string written through the entity lands in the instance as a pooled id.
    EngineString sample("door.esa");
    world_->SetVariable(speaker->GetHandle(), "sample", &sample);
    // Asks for the instance again after the write, so the check does not depend on the pointer
    // taken before it.
    data = speaker->FindComponent(6, nullptr);
    EXPECT_EQ(world_->GetValuePool().GetString(At<uint32_t>(data, 4)), "door.esa");

    Entity* label = world_->GetRoot()->AddChild("Label");
    label->AddComponent("Label2D");
    EngineString caption;
    EngineString font;
    // Reads string defaults by name through the World, which gives the text and not the pooled id
    // that the raw read above meets.
    world_->GetVariable(label->GetHandle(), "caption", &caption);
    world_->GetVariable(label->GetHandle(), "font", &font);
    EXPECT_EQ(caption, "Some Text");
    EXPECT_EQ(font, "Arial.efo");
}

// Follows the layout as variables are added: the owner takes bytes 0 to 3, "on" byte 4 and its
// copy byte 5, so "level" starts at 6. Its value and copy take eight bytes and end the instance at
// 14. A null default leaves the value zero, and a given one is copied from the pointer.
TEST_F(ComponentKinds, InstancesArePackedWithoutAlignment)
{
    ComponentType* kind = world_->GetComponentType(world_->RegisterComponentKind("Packed", 0x0123, 40));
    EXPECT_TRUE(kind->AddVariable("on", VARIABLE_BOOLEAN, nullptr, false));
    const float half = 0.5f;
    EXPECT_TRUE(kind->AddVariable("level", VARIABLE_FLOAT, &half, false));
    EXPECT_EQ(kind->GetVariable(1)->offset, 6);
    EXPECT_EQ(kind->GetStride(), 14u);

    // A variable added while instances exist reaches each with its default, and marks it changed.
    Entity* owner = world_->GetRoot()->AddChild("Owner");
    owner->AddComponent("Packed");
    // Clears the mark first, so that finding it set at the end can only come from adding the
    // variable.
    kind->SetChanged(0, false);
    const int32_t seven = 7;
    EXPECT_TRUE(kind->AddVariable("count", VARIABLE_INTEGER, &seven, false));
    int32_t count = 0;
    kind->GetInstanceValue(0, 2, &count, 0);
    EXPECT_EQ(count, 7);
    float level = 0.0f;
    kind->GetInstanceValue(0, 1, &level, 0);
    // Adding "count" makes the instance longer, and the value already held by "level" has to
    // survive that.
    EXPECT_EQ(level, 0.5f);
    EXPECT_TRUE(kind->IsChanged(0));
}

// Equal names are accepted for variables and for kinds alike, and a lookup gives the earliest one
// still carrying the name. Renaming or destroying a kind must therefore bring the next one of the
// old name to light, and a lookup that remembers earlier answers must not return a stale one.
TEST_F(ComponentKinds, ANameFindsTheFirstVariableOrKindOfThatName)
{
    ComponentType* kind = world_->GetComponentType(world_->RegisterComponentKind("Names", 0x0123, 40));
    for (const char* name : {"a", "b", "a", "c", ""})
    {
        // The second "a" gets index 2 although the name is taken, and the empty name is accepted
        // as well, at index 4.
        ASSERT_TRUE(kind->AddVariable(name, VARIABLE_INTEGER, nullptr, false));
    }
    // In declaration order, out of it, again, and names that are no variable's.
    const std::pair<const char*, uint32_t> lookups[] = {
        {"a", 0}, {"b", 1}, {"a", 0}, {"c", 3}, {"", 4}, {"c", 3}, {"b", 1}, {"b", 1},
        {"d", VARIABLE_INDEX_NONE}, {"ab", VARIABLE_INDEX_NONE}, {"A", VARIABLE_INDEX_NONE}, {nullptr, 4}};
    // The whole name is compared and case counts, so "ab" and "A" find nothing. A null name is
    // treated like the empty one and finds variable 4. The repeats and jumps backwards check that
    // an answer does not depend on the lookup before it.
    for (const auto& lookup : lookups)
    {
        EXPECT_EQ(kind->FindVariable(lookup.first), lookup.second) << (lookup.first ? lookup.first : "null");
    }

    // Kinds: the first of two equal names, a new name after a rename, and the names after a kind goes.
    ComponentType* first = world_->GetComponentType(world_->RegisterComponentKind("Twin", 0x0123, 40));
    ComponentType* second = world_->GetComponentType(world_->RegisterComponentKind("Twin", 0x0123, 40));
    EXPECT_EQ(world_->FindComponentType("Twin"), first);
    // After the rename the only kind still called "Twin" is the second, so both the old and the
    // new name have to resolve differently from before.
    first->SetName("Renamed");
    EXPECT_EQ(world_->FindComponentType("Twin"), second);
    EXPECT_EQ(world_->FindComponentType("Renamed"), first);
    world_->DestroyComponentType(first);
    EXPECT_EQ(world_->FindComponentType("Renamed"), nullptr);
    EXPECT_EQ(world_->FindComponentType("Twin"), second);
    EXPECT_EQ(world_->FindComponentType("Names"), kind);
    // No kind here was registered under an empty name, so the result is null, whereas the variable
    // lookup above had an empty name to find.
    EXPECT_EQ(world_->FindComponentType(""), nullptr);
}

// Checks that a write covers just the bytes of its own type. Each tested value sits between its
// integer guards, so a write that is too long spoils the value's own initial copy first and the
// next guard after it, and one that starts too early spoils the guard before it.
TEST_F(ComponentKinds, AValueOfNumbersFillsExactlyItsOwnBytes)
{
    // Each value type between two integers whose bytes must stay as they are.
    ComponentType* kind = world_->GetComponentType(world_->RegisterComponentKind("Spans", 0x0123, 40));
    const uint32_t types[] = {VARIABLE_INTEGER, VARIABLE_FLOAT, VARIABLE_VECTOR2, VARIABLE_VECTOR3, VARIABLE_VECTOR4,
                              VARIABLE_BOOLEAN};
    const int32_t guard = 0x5A5A5A5A;
    for (uint32_t type : types)
    {
        // The type number makes the names unique. Equal names would make the later lookups find
        // the first variable again and leave the others untested.
        ASSERT_TRUE(kind->AddVariable(("before" + std::to_string(type)).c_str(), VARIABLE_INTEGER, &guard, false));
        ASSERT_TRUE(kind->AddVariable(("value" + std::to_string(type)).c_str(), type, nullptr, false));
    }
    ASSERT_TRUE(kind->AddVariable("last", VARIABLE_INTEGER, &guard, false));
    Entity* owner = world_->GetRoot()->AddChild("Owner");
    const ComponentHandle handle = owner->AddComponent("Spans");
    // Takes away any mark left from adding the component, so the check after the writes shows that
    // setting a value marks the instance.
    kind->SetChanged(handle, false);
    const float given[4] = {1.5f, -2.0f, 3.25f, 4.0f};
    for (uint32_t type : types)
    {
        const uint32_t variable = kind->FindVariable(("value" + std::to_string(type)).c_str());
        const uint8_t on = 7;
        // The same four floats serve every numeric type, each taking as many leading bytes as its
        // size: a two-component vector takes 1.5 and -2. A boolean gets its own source byte of 7
        // to show that a nonzero value is stored as 1.
        kind->SetInstanceValue(handle & 0xFFFF, variable, type == VARIABLE_BOOLEAN ? static_cast<const void*>(&on)
                                                                                  : given, 0);
    }
    EXPECT_TRUE(kind->IsChanged(handle));
    const uint8_t* data = kind->GetInstanceData(handle);
    for (uint32_t type : types)
    {
        const VariableDescriptor* value = kind->GetVariable(kind->FindVariable(("value" + std::to_string(type)).c_str()));
        const uint32_t size = PackedValueSize(type);
        // Eight bytes back from the value is the guard before it: four bytes of guard value and
        // four of its copy.
        EXPECT_EQ(At<int32_t>(data, value->offset - 8), guard) << type;
        if (type == VARIABLE_BOOLEAN)
        {
            EXPECT_EQ(data[value->offset], 1);
        }
        else
        {
            EXPECT_EQ(std::memcmp(data + value->offset, given, size), 0) << type;
        }
        // The initial copy that follows the value is untouched.
        for (uint32_t i = 0; i < size; ++i)
        {
            EXPECT_EQ(data[value->offset + size + i], 0) << type;
        }
    }
    EXPECT_EQ(At<int32_t>(data, kind->GetVariable(kind->FindVariable("last"))->offset), guard);
}

// A kind holds at most 32 variables. A refused one returns false, leaves the count and the stride
// as they were and writes a line to the engine log, so a caller has to look at the result.
TEST_F(ComponentKinds, AThirtyThirdVariableAndATypeWithoutValueAreRefused)
{
    // Set before the refused calls, because the end of the test looks for their messages in
    // Engine.log.
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    ComponentType* kind = world_->GetComponentType(world_->RegisterComponentKind("Wide", 0x0123, 40));
    for (int i = 0; i < 32; ++i)
    {
        ASSERT_TRUE(kind->AddVariable(("v" + std::to_string(i)).c_str(), VARIABLE_INTEGER, nullptr, false));
    }
    EXPECT_FALSE(kind->AddVariable("v32", VARIABLE_INTEGER, nullptr, false));
    EXPECT_EQ(kind->GetVariableCount(), 32u);
    ComponentType* other = world_->GetComponentType(world_->RegisterComponentKind("Odd", 0x0123, 40));
    for (uint32_t type : {0u, 7u, 13u, 14u, 16u, 23u, 27u, 31u})
    {
        EXPECT_FALSE(other->AddVariable("bad", type, nullptr, false)) << type;
    }
    EXPECT_EQ(other->GetVariableCount(), 0u);
    // The stride is still that of a bare instance, so a refused type reserved no bytes before it
    // was turned down.
    EXPECT_EQ(other->GetStride(), 4u);
    const std::string log = Read("Engine.log");
    EXPECT_NE(log.find("v32 is one more than the 32"), std::string::npos) << log;
    EXPECT_NE(log.find("bad has no value type"), std::string::npos) << log;
}

// Removing an instance closes the gap by moving the later ones down, not by putting the last one
// in its place. Each entity owning a moved instance needs its stored handle lowered by one,
// whatever order the entities hold them in.
TEST_F(ComponentKinds, DestroyingAnInstanceRenumbersExactlyTheMovedHandles)
{
    Entity* root = world_->GetRoot();
    Entity* a = root->AddChild("A");
    Entity* b = root->AddChild("B");
    const uint32_t grid = world_->FindComponentType("GeometryGrid")->GetKindIndex();
    const ComponentHandle a0 = a->AddComponent("GeometryGrid");
    const ComponentHandle b1 = b->AddComponent("GeometryGrid");
    const ComponentHandle b2 = b->AddComponent("GeometryGrid");
    const ComponentHandle a3 = a->AddComponent("GeometryGrid");
    EXPECT_EQ(a0, grid << 16);
    EXPECT_EQ(b2, (grid << 16) | 2);
    ComponentType* kind = world_->GetComponentType(grid);
    const float marks[4] = {10, 11, 12, 13};
    // Gives each instance a value that names its old index, 10 for index 0 up to 13 for index 3,
    // and marks only index 2 as changed. Both can then be followed through the move.
    for (uint32_t i = 0; i < 4; ++i)
    {
        kind->SetInstanceValue(i, 0, &marks[i], 0);
        kind->SetChanged(i, i == 2);
    }
    // B holds two instances behind the removed one: each of its handles moves down once.
    a->RemoveComponent(a0);
    ASSERT_EQ(kind->GetInstanceCount(), 3u);
    EXPECT_EQ(b->GetComponentHandle(0), b1 - 1);
    EXPECT_EQ(b->GetComponentHandle(1), b2 - 1);
    EXPECT_EQ(a->GetComponentHandle(0), a3 - 1);
    EXPECT_EQ(a->GetComponentCount(), 1u);
    // The old instances 1, 2 and 3 now sit at 0, 1 and 2 with the values 11, 12 and 13, and each
    // still reports the right owner.
    for (const auto& check : {std::make_pair(b->GetComponentHandle(0), 11.0f),
                              std::make_pair(b->GetComponentHandle(1), 12.0f),
                              std::make_pair(a->GetComponentHandle(0), 13.0f)})
    {
        float unit = 0.0f;
        kind->GetInstanceValue(check.first & 0xFFFF, 0, &unit, 0);
        EXPECT_EQ(unit, check.second);
        EXPECT_EQ(kind->GetInstanceOwner(check.first), check.first == a->GetComponentHandle(0) ? a : b);
    }
    // The changed bit moved with its instance.
    EXPECT_FALSE(kind->IsChanged(0));
    // The mark was set on index 2, which is index 1 after the removal.
    EXPECT_TRUE(kind->IsChanged(1));
    EXPECT_FALSE(kind->IsChanged(2));
    EXPECT_EQ(world_->GetComponentData(COMPONENT_NONE), nullptr);
    // Index 3 was valid before the removal. With three instances left it lies past the end and
    // gives no owner.
    EXPECT_EQ(world_->GetComponentOwner((grid << 16) | 3), nullptr);
}

TEST_F(ComponentKinds, RemovingComponentsTellsEachItsUnpresentFirstToLast)
{
    std::vector<std::string> trace;
    AddRecordingKind(*world_, "Rec", 0x0123, 40, trace);
    Entity* owner = world_->GetRoot()->AddChild("Owner");
    Entity* other = world_->GetRoot()->AddChild("Other");
    other->AddComponent("Rec");
    owner->AddComponent("Rec");
    owner->AddComponent("Rec");
    // Drops what adding the components recorded, so the trace holds only what destroying the kind
    // causes.
    trace.clear();
    world_->DestroyComponentType(world_->FindComponentType("Rec"));
    // The order is that of the instances, not of the entities: Other was created second but got
    // its component first, so it is told first.
    const std::vector<std::string> expected = {"Rec 0 0 event2 Other", "Rec 0 0 event2 Owner",
                                               "Rec 0 0 event2 Owner"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(owner->GetComponentCount(), 0u);
    EXPECT_EQ(world_->FindComponentType("Rec"), nullptr);
}

// Indices past the end are treated differently by operation: an insert there adds to the end,
// while a remove there does nothing. Growing fills the new elements with zero and shrinking drops
// the tail.
TEST_F(ComponentKinds, ArraysInsertRemoveAndResize)
{
    Entity* region = world_->GetRoot()->AddChild("Region");
    region->AddComponent("Region2D");
    const VariableCode points = region->FindVariableCode("points", 0);
    ASSERT_NE(points, 0u);
    for (float x : {0.0f, 1.0f, 2.0f})
    {
        const float point[2] = {x, -x};
        // An append ignores the index it is given; 0 is passed for each point and they still end
        // up in the order 0, 1, 2.
        region->EditComponentArray(points, point, 0, ARRAY_APPEND);
    }
    const float inserted[2] = {9.0f, 9.0f};
    region->EditComponentArray(points, inserted, 2, ARRAY_INSERT);
    // The array holds four points at this moment, so index 7 is past its end and the point becomes
    // the fifth.
    region->EditComponentArray(points, inserted, 7, ARRAY_INSERT);
    ASSERT_EQ(region->GetElementCount(points), 5u);
    const float expected_x[5] = {0, 1, 9, 2, 9};
    for (uint32_t i = 0; i < 5; ++i)
    {
        float point[2] = {};
        region->GetValue(region->GetElementCode(points, i), point);
        EXPECT_EQ(point[0], expected_x[i]) << i;
    }
    // With five elements the last valid index is 4, so this remove has to leave the count alone.
    region->EditComponentArray(points, nullptr, 5, ARRAY_REMOVE);
    EXPECT_EQ(region->GetElementCount(points), 5u);
    region->EditComponentArray(points, nullptr, 0, ARRAY_REMOVE);
    EXPECT_EQ(region->GetElementCount(points), 4u);
    region->EditComponentArray(points, nullptr, 6, ARRAY_RESIZE);
    EXPECT_EQ(region->GetElementCount(points), 6u);
    // Starts with values other than zero, so a read that wrote nothing would fail the check.
    float last[2] = {5, 5};
    region->GetValue(region->GetElementCode(points, 5), last);
    EXPECT_EQ(last[0], 0.0f);
    region->EditComponentArray(points, nullptr, 1, ARRAY_RESIZE);
    region->EditComponentArray(points, nullptr, 0, ARRAY_REMOVE);
    EXPECT_EQ(region->GetElementCount(points), 0u);
}

// A variable of script code belongs to the kind and not to its instances. It adds nothing to the
// stride, and a value written through one entity is read back through another.
TEST_F(ComponentKinds, ScriptCodeIsSharedByEveryInstanceOfItsKind)
{
    ComponentType* kind = world_->GetComponentType(world_->RegisterComponentKind("Door", KIND_CODE_SCRIPT, 30));
    EXPECT_FALSE(kind->TestEventFlag(EVENT_FLAG_FRAME));
    ASSERT_TRUE(kind->AddVariable("open", VARIABLE_SCRIPT_CODE, nullptr, false));
    EXPECT_EQ(kind->GetStride(), 4u);
    Entity* first = world_->GetRoot()->AddChild("First");
    Entity* second = world_->GetRoot()->AddChild("Second");
    first->AddComponent("Door");
    second->AddComponent("Door");
    const ScriptCodeValue code = {world_->GetValuePool().NewBlock(16), 16, 3};
    first->SetValue(first->FindVariableCode("open", 0), &code);
    ScriptCodeValue seen;
    second->GetValue(second->FindVariableCode("open", 0), &seen);
    // Compares the block itself, so both entities refer to the same code and not to equal copies.
    EXPECT_EQ(seen.code, code.code);
    EXPECT_EQ(seen.size, 16u);
    EXPECT_EQ(seen.extra, 3u);
    // Writing code sets no change marks.
    EXPECT_EQ(first->GetRecord()[2] & 0xFE, 0);
}

// Stop puts back the values held at Play, with one exception: "@render_node" of an entity that has
// a node keeps its present value, since restoring it would lose the handle of a node that still
// exists. An entity without a node gets its old zero back.
TEST_F(ComponentKinds, AStopRestoresValuesButKeepsTheRenderHandlesOfLiveNodes)
{
    Entity* root = world_->GetRoot();
    root->SetFlag(1, false);
    root->SetFlag(1, true);
    Entity* shown = root->AddChild("Shown");
    Entity* hidden = root->AddChild("Hidden");
    hidden->SetFlag(0, false);
    // These two conditions are what separates the cases below: Shown has a node and Hidden has
    // none because its flag 0 is off.
    ASSERT_NE(shown->GetNode(), 0);
    ASSERT_EQ(hidden->GetNode(), 0);
    shown->AddComponent("Model");
    hidden->AddComponent("Model");
    root->AddComponent("Viewport");
    // The writes have to come after this call. Values set earlier would belong to the state that
    // Stop restores.
    world_->Play(false);
    const int32_t handle = 42;
    const uint8_t yes = 1;
    for (Entity* entity : {shown, hidden})
    {
        world_->SetVariable(entity->GetHandle(), "@render_node", &handle);
        world_->SetVariable(entity->GetHandle(), "cast_shadows", &yes);
    }
    world_->SetVariable(root->GetHandle(), "fit_vertically", &yes);
    world_->SetVariable(root->GetHandle(), "viewport", &handle);
    ASSERT_EQ(hidden->GetNode(), 0);
    world_->Stop(false);
    ASSERT_EQ(hidden->GetNode(), 0);
    // Starts at values that neither expected result has, so a read that leaves them alone is
    // noticed.
    int32_t node = -1;
    uint8_t shadows = 1;
    world_->GetVariable(shown->GetHandle(), "@render_node", &node);
    world_->GetVariable(shown->GetHandle(), "cast_shadows", &shadows);
    EXPECT_EQ(node, 42);
    EXPECT_EQ(shadows, 0);
    world_->GetVariable(hidden->GetHandle(), "@render_node", &node);
    EXPECT_EQ(node, 0);
    int32_t viewport = 0;
    world_->GetVariable(root->GetHandle(), "viewport", &viewport);
    // The root is live too, but "viewport" is an ordinary value here and goes back from 42 to 320.
    EXPECT_EQ(viewport, 320);
}

// The order of passes must be stable: kinds with the same update order run in the order they were
// registered. The 35 built-in kinds and the two added here make 37.
TEST_F(ComponentKinds, PassesRunByOrderAndEqualOrdersKeepRegistrationOrder)
{
    std::vector<std::string> trace;
    ComponentType* first = AddRecordingKind(*world_, "First", 0x0123, 100, trace);
    AddRecordingKind(*world_, "Second", 0x0123, 100, trace);
    world_->SortComponentPasses();
    const std::vector<ComponentType*>& order = world_->GetUpdateOrder();
    ASSERT_EQ(order.size(), 37u);
    EXPECT_EQ(order[35]->GetName(), "First");
    EXPECT_EQ(order[36]->GetName(), "Second");
    // The new order takes effect with the sort that follows. First then passes every kind but
    // Root, which was registered before it.
    first->SetUpdateOrder(0);
    world_->SortComponentPasses();
    EXPECT_EQ(world_->GetUpdateOrder()[0]->GetName(), "Root");
    EXPECT_EQ(world_->GetUpdateOrder()[1]->GetName(), "First");
}

} // namespace
