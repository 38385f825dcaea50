// Variable paths resolved to VariableCodes, and values read and written through them with their change marks
// and initial copies.

#include "engine/world/variable_value.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class VariableCodes : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        entity_ = world_->GetRoot()->AddChild("Thing");
        entity_->AddComponent("Node3D");   // slot 0
        entity_->AddComponent("Region3D"); // slot 1: points, 4 elements
        entity_->AddComponent("Camera");   // slot 2
        const VariableCode points = entity_->FindVariableCode("points", 0);
        for (int i = 0; i < 4; ++i)
        {
            const float point[3] = {float(i), 0.5f, -float(i)};
            entity_->EditComponentArray(points, point, 0, ARRAY_APPEND);
        }
        const int32_t seven = 7;
        entity_->AddAttribute("a", VARIABLE_INTEGER, &seven, 0);
        const VariableCode arr = entity_->AddAttribute("arr", VARIABLE_ARRAY_OF_INTEGER, nullptr, 0);
        entity_->AddAttribute("", VARIABLE_INTEGER, &seven, arr);
        entity_->AddAttribute("", VARIABLE_INTEGER, &seven, entity_->FindVariableCode("arr", 0));
        entity_->AddAttribute("s", VARIABLE_STRUCT, nullptr, 0);
        entity_->AddAttribute("x", VARIABLE_FLOAT, nullptr, entity_->FindVariableCode("s", 0));
        entity_->AddAttribute("list", VARIABLE_ARRAY_OF_STRUCT, nullptr, 0);
        entity_->AddAttribute("e0", VARIABLE_STRUCT, nullptr, entity_->FindVariableCode("list", 0));
        entity_->AddAttribute("e1", VARIABLE_STRUCT, nullptr, entity_->FindVariableCode("list", 0));
        const VariableCode e1 = entity_->GetElementCode(entity_->FindVariableCode("list", 0), 1);
        entity_->AddAttribute("y", VARIABLE_INTEGER, &seven, e1);
        entity_->AddAttribute("v", VARIABLE_VECTOR3, nullptr, 0);
    }

    VariableCode AttributeCode(const char* path)
    {
        int status = -1;
        return entity_->ResolveVariablePath(path, 0, 0, nullptr, &status);
    }

    Entity* entity_ = nullptr;
};

TEST_F(VariableCodes, PathsResolveToTheirCodesAndStatuses)
{
    struct Case
    {
        const char* path;
        VariableCode code;
        int status;
    };
    const VariableCode a = AttributeCode("a");
    const VariableCode v = AttributeCode("v");
    const Case cases[] = {
        {"present", 0x89000000u, 0},
        {"active", 0x8A000000u, 0},
        {"show", 0x8B000000u, 0},
        {"position", 0x94000000u, 0},      // Node3D slot 0, variable 0, vector3
        {"position[1]", 0x8D000000u, 0},   // one float, element 1
        {"position[]", 0x8C000000u, 0},    // an empty index is 0
        {"position[3]", 0, 3},
        {"position.x", 0, 2},              // a component variable has no members
        {"scale", 0x94010000u, 0},         // variable 2
        {"angle[0]", 0, 2},                // indices on a scalar component variable are refused
        {"points", 0xD4108000u, 0},        // Region3D slot 1, variable 1, array of vector3
        {"points[3]", 0xD4108003u, 0},
        {"points[4]", 0, 3},
        {"points[1][2]", 0xCE108001u, 0},  // index 1, element 2, one float
        {"points[1].[2]", 0xCE108001u, 0},
        {"points[1][3]", 0, 3},
        {"points[1].y", 0, 2},
        {"near", 0x8C218000u, 0},          // Camera slot 2, variable 3, float
        {"a", a, 0},
        {"a[0]", a, 0},                    // an attribute scalar takes [0] as itself
        {"a[1]", 0, 3},
        {"arr[2]", 0, 3},
        {"arr[40000]", 0, 3},              // above the 15-bit index range
        {"s.x", AttributeCode("s.x"), 0},
        {"a.x", 0, 2},
        {"s.nothing", 0, 2},
        {"v[2]", ((2u + 12u) << 24) + (v & 0xFFFF), 0},
        {"v[3]", 0, 3},
        {"nothing", 0, 2},
        {"position[1", 0, 2},
        {"position[x]", 0, 2},
        {"position[1]x", 0, 2},
        {"a[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]", 0, 2}, // 17 indices
    };
    for (const Case& c : cases)
    {
        int status = -1;
        const VariableCode code = entity_->ResolveVariablePath(c.path, 0, 0, nullptr, &status);
        EXPECT_EQ(code, c.code) << c.path;
        EXPECT_EQ(status, c.status) << c.path;
    }
    EXPECT_NE(AttributeCode("s.x"), 0u);
    // Nested structs inside an array: y lies in the second element of list.
    const VariableCode y = AttributeCode("list[1].y");
    ASSERT_NE(y, 0u);
    EXPECT_STREQ(entity_->GetVariableName(y), "y");
    int32_t value = 0;
    entity_->GetValue(y, &value);
    EXPECT_EQ(value, 7);
    // The caller's indices join the path's: "arr" with [1] is the second element.
    const uint16_t one = 1;
    int status = -1;
    EXPECT_EQ(entity_->ResolveVariablePath("arr", 0, 1, &one, &status),
              entity_->GetElementCode(AttributeCode("arr"), 1));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(entity_->ResolveVariablePath("points", 0, 1, &one, &status), 0xD4108001u);
}

TEST_F(VariableCodes, ValuesWrittenThroughCodesReadBackWithTheirMarks)
{
    // One float of a component vector.
    const float two_and_a_half = 2.5f;
    entity_->SetValue(AttributeCode("position[1]"), &two_and_a_half);
    float position[3] = {};
    entity_->GetValue(AttributeCode("position"), position);
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(position[1], 2.5f);
    // The slot's change mark (flag 17 + slot) and the instance's changed bit.
    EXPECT_TRUE(entity_->GetFlag(17));
    EXPECT_FALSE(entity_->GetFlag(18));
    // An element of a component array of vectors.
    const float minus_one = -1.0f;
    entity_->SetValue(AttributeCode("points[2][0]"), &minus_one);
    float point[3] = {};
    entity_->GetValue(AttributeCode("points[2]"), point);
    EXPECT_EQ(point[0], -1.0f);
    EXPECT_EQ(point[1], 0.5f);
    EXPECT_TRUE(entity_->GetFlag(18));
    // While the build is read, no marks; the changed bit is still set.
    ComponentType* camera = world_->GetComponentType(4);
    camera->SetChanged(0, false);
    world_->SetBuildReading(true);
    const float far_plane = 500.0f;
    entity_->SetValue(AttributeCode("far"), &far_plane);
    world_->SetBuildReading(false);
    EXPECT_FALSE(entity_->GetFlag(19));
    EXPECT_TRUE(camera->IsChanged(0));
    // An attribute write sets the entry's modified bit.
    const VariableCode a = AttributeCode("a");
    const int32_t nine = 9;
    entity_->SetValue(a, &nine);
    EXPECT_NE(entity_->GetRecord()[a & 0xFFFF] & 0x40, 0);
    int32_t read = 0;
    entity_->GetValue(a, &read);
    EXPECT_EQ(read, 9);
    // Strings and entity references.
    const VariableCode name = entity_->AddAttribute("name", VARIABLE_STRING, nullptr, 0);
    EngineString text("hello");
    entity_->SetValue(name, &text);
    EngineString back;
    entity_->GetValue(name, &back);
    EXPECT_EQ(back, "hello");
    const VariableCode target = entity_->AddAttribute("target", VARIABLE_ENTITY_ID, nullptr, 0);
    EntityIdValue reference;
    reference.handle = 0x7FFF0001u; // names nothing: found again from the path
    reference.path = "Thing";
    entity_->SetValue(target, &reference);
    EntityIdValue found;
    entity_->GetValue(target, &found);
    EXPECT_EQ(found.handle, entity_->GetHandle());
    EXPECT_EQ(found.path, "Thing");
    // The flags by their codes: the own setting.
    uint8_t present = 7;
    entity_->GetValue(0x89000000u, &present);
    EXPECT_EQ(present, 1);
    std::vector<EngineString> names;
    entity_->CollectAttributeNames(names, false, "", 0, 0);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "name");
    EXPECT_EQ(names[2], "target");
}

TEST_F(VariableCodes, InitialCopiesAreStoredAtPlayAndPutBackAtStop)
{
    const int32_t nine = 9;
    const float far_plane = 500.0f;
    world_->Play(false);
    entity_->SetValue(AttributeCode("a"), &nine);
    entity_->SetValue(AttributeCode("far"), &far_plane);
    const float point[3] = {9, 9, 9};
    entity_->EditComponentArray(AttributeCode("points"), point, 0, ARRAY_APPEND);
    EngineString text("changed");
    world_->SetVariable(entity_->GetHandle(), "s.x", &far_plane);
    entity_->SetFlag(4, false);
    world_->Stop(false);
    int32_t a = 0;
    float far_value = 0.0f;
    float x = 1.0f;
    entity_->GetValue(AttributeCode("a"), &a);
    entity_->GetValue(AttributeCode("far"), &far_value);
    entity_->GetValue(AttributeCode("s.x"), &x);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(far_value, 100.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(entity_->GetElementCount(AttributeCode("points")), 4u);
    EXPECT_TRUE(entity_->GetFlag(4));
    EXPECT_TRUE(entity_->GetFlag(5));
}

TEST_F(VariableCodes, ListsAreWalkedEntryByEntrySkippingPackMemberships)
{
    entity_->AddPack(3);
    const VariableCode a = AttributeCode("a");
    EXPECT_EQ(entity_->GetNextVariableCode(a), AttributeCode("arr"));
    EXPECT_EQ(entity_->GetNextVariableCode(AttributeCode("v")), 0u);
    EXPECT_EQ(entity_->GetElementCount(0), 5u); // a, arr, s, list, v
    EXPECT_EQ(entity_->GetElementCode(0, 0), a);
    EXPECT_EQ(entity_->GetElementCount(AttributeCode("arr")), 2u);
    EXPECT_EQ(entity_->GetElementCount(AttributeCode("points")), 4u);
    EXPECT_EQ(entity_->GetNextVariableCode(0xD4108002u), 0xD4108003u);
    EXPECT_EQ(entity_->GetNextVariableCode(0xD4108003u), 0u);
    EXPECT_STREQ(entity_->GetVariableName(0x8A000000u), "active");
    EXPECT_STREQ(entity_->GetVariableName(AttributeCode("points")), "points");
    EXPECT_EQ(entity_->GetVariableName(0), nullptr);
    EXPECT_EQ(entity_->FindVariableCode("x", AttributeCode("s")), AttributeCode("s.x"));
    // A removed container takes its elements and leaves the rest readable.
    entity_->RemoveAttribute(AttributeCode("list"));
    EXPECT_EQ(AttributeCode("list"), 0u);
    int32_t value = 0;
    entity_->GetValue(AttributeCode("a"), &value);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(entity_->HasPack(3));
    entity_->RemoveAllAttributes(0);
    EXPECT_EQ(entity_->GetElementCount(0), 0u);
    EXPECT_TRUE(entity_->HasPack(3));
}

} // namespace
