// The packed entity record, the entity table and the limits of both.

#include "engine/host/base/engine_log.h"
#include "engine/world/variable_value.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class EntityRecord : public WorldFixture
{
  protected:
    std::string LogText() { return Read("Engine.log"); }
};

TEST_F(EntityRecord, ATreeBuiltInMixedOrderHasExactlyThePackedLayout)
{
    Entity* entity = world_->GetRoot()->AddChild("E");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetHandle(), 0x00020002u);
    entity->AddAttribute("s", VARIABLE_STRUCT, nullptr, 0);
    Entity* child = entity->AddChild("c");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetHandle(), 0x00030003u);
    const int32_t five = 5;
    EXPECT_EQ(entity->AddAttribute("i", VARIABLE_INTEGER, &five, 0), (1u << 26) + 22u);
    // The child list moved the struct: its code is resolved again.
    const VariableCode s = entity->FindVariableCode("s", 0);
    EXPECT_EQ(s, (7u << 26) + 17u);
    const float one_and_a_half = 1.5f;
    EXPECT_EQ(entity->AddAttribute("x", VARIABLE_FLOAT, &one_and_a_half, s), (3u << 26) + 34u);

    const std::vector<uint8_t> expected = {
        0xBF, 0x00, 0x01,       // flags 0-7 (present, active, shown and their inherited flags, child list), copies, marks
        0x01, 0x00,             // parent slot 1
        0x02, 0x00, 0x02, 0x00, // handle 0x00020002: generation, then slot
        0x31, 0x00,             // 49 bytes
        0x00,                   // no components
        0x2D, 0x00,             // the child list at 45
        0x01, 'E', 0x00,        // the name
        0x07, 0x21, 0x00, 's', 0x00,                                     // struct s, its list at 33
        0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'i', 0x00, // integer i = 5, copy 0
        0x80,                                                            // s's nested list
        0x03, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0x00, 'x', 0x00, // float x = 1.5 inside s
        0x80, 0x01, 0x03, 0x00,                                          // one child, slot 3
    };
    EXPECT_EQ(entity->GetRecord(), expected);
    EXPECT_EQ(entity->GetRecordLength(), expected.size());

    // A second child appends its slot; the count word reads 0x8002.
    Entity* second = entity->AddChild("d");
    const std::vector<uint8_t>& record = entity->GetRecord();
    ASSERT_EQ(record.size(), expected.size() + 2);
    EXPECT_EQ(record[45], 0x80);
    EXPECT_EQ(record[46], 0x02);
    EXPECT_EQ(record[49] | (record[50] << 8), static_cast<int>(second->GetHandle() >> 16));

    // All three regions stay readable.
    float x = 0.0f;
    entity->GetValue(entity->FindVariableCode("x", entity->FindVariableCode("s", 0)), &x);
    EXPECT_EQ(x, 1.5f);
    int32_t i = 0;
    entity->GetValue(entity->FindVariableCode("i", 0), &i);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(entity->GetChildCount(), 2u);
    EXPECT_EQ(entity->GetChild(0), child);
    EXPECT_EQ(entity->GetChild(1), second);
    EXPECT_EQ(entity->FindChild("d"), second);
    EXPECT_EQ(child->GetParent(), entity);
}

TEST_F(EntityRecord, ChildrenAppendedAtTheRecordEndLeaveTheTopListWhereLaterEntriesGo)
{
    // Without a struct or array the child list ends the record and each child's slot is appended there;
    // an attribute added afterwards still goes at the end of the top-level list, before the child list.
    Entity* parent = world_->GetRoot()->AddChild("P");
    ASSERT_NE(parent, nullptr);
    std::vector<Entity*> children;
    for (const char* name : {"a", "b", "c"})
    {
        children.push_back(parent->AddChild(name));
        ASSERT_NE(children.back(), nullptr);
    }
    const int32_t seven = 7;
    parent->AddAttribute("i", VARIABLE_INTEGER, &seven, 0);
    const std::vector<uint8_t> expected = {
        0xBF, 0x00, 0x01,       // flags with the child list, copies, marks
        0x01, 0x00,             // parent slot 1
        0x02, 0x00, 0x02, 0x00, // handle 0x00020002
        0x24, 0x00,             // 36 bytes
        0x00,                   // no components
        0x1C, 0x00,             // the child list at 28
        0x01, 'P', 0x00,        // the name
        0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'i', 0x00, // integer i = 7, copy 0
        0x80, 0x03, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00,                  // three children, slots 3 to 5
    };
    EXPECT_EQ(parent->GetRecord(), expected);
    EXPECT_EQ(parent->GetChildCount(), 3u);
    for (uint32_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(parent->GetChild(i), children[i]);
    }
    int32_t value = 0;
    parent->GetValue(parent->FindVariableCode("i", 0), &value);
    EXPECT_EQ(value, 7);
}

TEST_F(EntityRecord, TheTableGrowsBy256AndAFreedSlotIsTakenWithANewGeneration)
{
    EXPECT_EQ(world_->GetEntitySlotCount(), 256u);
    std::vector<std::unique_ptr<Entity>> entities;
    for (int i = 2; i <= 255; ++i)
    {
        entities.emplace_back(new Entity(*world_, "E", nullptr));
    }
    EXPECT_EQ(world_->GetEntitySlotCount(), 256u);
    entities.emplace_back(new Entity(*world_, "E", nullptr));
    EXPECT_EQ(entities.back()->GetHandle() >> 16, 256u);
    EXPECT_EQ(world_->GetEntitySlotCount(), 512u);

    const EntityHandle freed = entities[10]->GetHandle();
    entities[10].reset();
    EXPECT_EQ(world_->GetEntity(freed), nullptr);
    Entity newer(*world_, "Newer", nullptr);
    EXPECT_EQ(newer.GetHandle() >> 16, freed >> 16);
    EXPECT_NE(newer.GetHandle() & 0xFFFF, freed & 0xFFFF);
    // A handle whose slot holds a newer entity finds the newer one.
    EXPECT_EQ(world_->GetEntity(freed), &newer);
}

TEST_F(EntityRecord, TreeQueriesAndPaths)
{
    Entity* root = world_->GetRoot();
    Entity* scene = root->AddChild("Scene");
    Entity* door = scene->AddChild("Door");
    Entity* window = scene->AddChild("Window");
    struct Case
    {
        const char* path;
        Entity* found;
    };
    for (const Case& c : {Case{"Scene", scene}, Case{"Scene.Door", door}, Case{"Scene.Window", window},
                          Case{"Scene.Nothing", nullptr}, Case{"", nullptr}, Case{"Scene..Door", nullptr},
                          Case{".Scene", nullptr}, Case{"Scene.", nullptr}, Case{"scene", nullptr}})
    {
        EXPECT_EQ(root->FindChildByPath(c.path), c.found) << c.path;
    }
    EXPECT_EQ(root->FindChild(""), nullptr);
    EXPECT_EQ(root->FindChild(nullptr), nullptr);
    EXPECT_STREQ(world_->BuildEntityPath(door).CStr(), "Scene.Door");
    EXPECT_STREQ(world_->BuildEntityPath(scene).CStr(), "Scene");
    EXPECT_STREQ(world_->BuildEntityPath(root).CStr(), "");
    EXPECT_STREQ(world_->BuildEntityPath(nullptr).CStr(), "");
}

TEST_F(EntityRecord, LimitsAreRefusedWithALogLineInsteadOfWrapping)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    Entity* root = world_->GetRoot();

    // A name over 255 bytes is cut.
    const std::string long_name(300, 'n');
    Entity* named = root->AddChild(long_name.c_str());
    EXPECT_STREQ(named->GetName().CStr(), long_name.substr(0, 255).c_str());
    EXPECT_NE(LogText().find("cut to 255"), std::string::npos);

    // A record may not pass 65535 bytes: the attribute that would is refused, the record is untouched.
    Entity* big = root->AddChild("Big");
    const std::string huge(65000, 'a');
    EXPECT_NE(big->AddAttribute(huge.c_str(), VARIABLE_INTEGER, nullptr, 0), 0u);
    const std::vector<uint8_t> before = big->GetRecord();
    EXPECT_EQ(big->AddAttribute(huge.c_str(), VARIABLE_INTEGER, nullptr, 0), 0u);
    EXPECT_EQ(big->GetRecord(), before);
    EXPECT_NE(LogText().find("record of"), std::string::npos);

    // No more than 255 components.
    Entity* busy = root->AddChild("Busy");
    for (int i = 0; i < 255; ++i)
    {
        ASSERT_NE(busy->AddComponent("GeometryGrid"), COMPONENT_NONE) << i;
    }
    EXPECT_EQ(busy->AddComponent("GeometryGrid"), COMPONENT_NONE);
    EXPECT_EQ(busy->GetComponentCount(), 255u);
    EXPECT_EQ(world_->FindComponentType("GeometryGrid")->GetInstanceCount(), 255u);
    EXPECT_NE(LogText().find("no more than 255 components"), std::string::npos);
}

TEST_F(EntityRecord, TheTableHoldsNoMoreThan65535Entities)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    std::vector<std::unique_ptr<Entity>> entities;
    while (world_->GetEntitySlotCount() < 0x10000 || world_->GetEntity(0xFFFF0000u) == nullptr)
    {
        entities.emplace_back(new Entity(*world_, "E", nullptr));
        ASSERT_NE(entities.back()->GetHandle(), 0u);
    }
    EXPECT_EQ(world_->GetEntitySlotCount(), 0x10000u);
    EXPECT_EQ(world_->GetRoot()->AddChild("OneTooMany"), nullptr);
    EXPECT_EQ(world_->GetRoot()->GetChildCount(), 0u);
    EXPECT_NE(LogText().find("Entity table full"), std::string::npos);
}

} // namespace
