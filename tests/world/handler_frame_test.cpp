// The frame every built-in handler shares: which messages reach Apply, and the field accessors.

#include "engine/world/handlers/handler_kind.h"
#include "world/world_fixture.h"

#include <string>
#include <vector>

namespace
{

// Logs each Apply call as text and counts the calls in the instance's own @state, so a test can
// check which messages got through and also that the field accessors reach the instance data.
class CountingKind : public KindHandler
{
  public:
    CountingKind(World& world, bool needs_node)
        : KindHandler(world, "Counting", 0x0124), needs_node_(needs_node)
    {
        const float level = 2.5f;
        AddVariable("level", VARIABLE_FLOAT, &level, false);
        // No default is passed here; the first test expects the count to start at 0, since it
        // reads 4 after four applied messages.
        AddVariable("@state", VARIABLE_INTEGER, nullptr, true);
    }

    std::vector<std::string> applied;

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override
    {
        (void)owner;
        // Message, event kind, instance index (the handle's low 16 bits) and level: a forced
        // refresh of instance 0 gives 1/0/0/2.500000.
        applied.push_back(std::to_string(message) + "/" + std::to_string(event_kind) + "/" +
                          std::to_string(handle & 0xFFFF) + "/" + std::to_string(ReadFloat(data, "level")));
        WriteInt(data, "@state", ReadInt(data, "@state") + 1);
    }
    bool RequiresRenderNode() const override { return needs_node_; }

  private:
    bool needs_node_;
};

class HandlerFrameTest : public WorldFixture
{
  protected:
    // The world takes ownership through the unique_ptr; the returned pointer only borrows the kind
    // and must not be deleted by the test.
    CountingKind* AddKind(bool needs_node)
    {
        CountingKind* kind = new CountingKind(*world_, needs_node);
        world_->RegisterComponentKind(std::unique_ptr<ComponentType>(kind), 50);
        return kind;
    }
};

TEST_F(HandlerFrameTest, AppliesChangedOrForcedNoticesAndEveryPresentOrUnpresent)
{
    CountingKind* kind = AddKind(false);
    Entity* owner = world_->GetRoot()->AddChild("Owner");
    const ComponentHandle handle = owner->AddComponent("Counting");
    const ComponentHandle instance0 = handle & 0xFFFF0000u;
    // Starts from a cleared changed bit, so that the first plain notice has nothing to apply.
    kind->SetChanged(handle, false);

    kind->OnMessage(MSG_NOTICE, handle, nullptr);  // unchanged: nothing
    kind->OnMessage(MSG_REFRESH, handle, nullptr); // forced
    kind->SetChanged(handle, true);
    WorldEvent frame(EVENT_CALL, "", "", 0, 0);
    kind->OnMessage(MSG_NOTICE, COMPONENT_NONE, &frame); // the frame event reaches the changed instance once
    kind->OnMessage(MSG_NOTICE, COMPONENT_NONE, &frame); // its bit was cleared
    WorldEvent present(EVENT_PRESENT, "", "", 0, 0);
    kind->OnMessage(MSG_NOTICE, handle, &present);
    WorldEvent key(EVENT_KEY, "", "", 0, 0);
    kind->OnMessage(MSG_NOTICE, handle, &key); // input is not the shared frame's
    WorldEvent unpresent(EVENT_UNPRESENT, "", "", 0, 0);
    kind->OnMessage(MSG_NOTICE, handle, &unpresent);

    // In order: the refresh, the frame event on the changed instance, present and unpresent. The
    // refresh carries no event and is logged with event kind 0.
    const std::vector<std::string> expected = {"1/0/0/2.500000", "0/0/0/2.500000", "0/1/0/2.500000",
                                               "0/2/0/2.500000"};
    EXPECT_EQ(kind->applied, expected);
    EXPECT_FALSE(kind->IsChanged(instance0));
    int32_t state = 0;
    kind->GetInstanceValue(0, kind->FindVariable("@state"), &state, 0);
    EXPECT_EQ(state, 4);
}

TEST_F(HandlerFrameTest, SkipsInstancesWithoutOwnerOrRenderNode)
{
    // This kind demands a render node and the owner is given none, so even a forced refresh must
    // not reach Apply.
    CountingKind* kind = AddKind(true);
    Entity* owner = world_->GetRoot()->AddChild("Owner");
    const ComponentHandle handle = owner->AddComponent("Counting");
    kind->OnMessage(MSG_REFRESH, handle, nullptr);
    kind->OnMessage(MSG_REFRESH, COMPONENT_NONE, nullptr);
    // Sets the low 16 bits to 0x7FFF, an index far past the one instance added here.
    kind->OnMessage(MSG_REFRESH, handle | 0x7FFF, nullptr);
    EXPECT_TRUE(kind->applied.empty());
}

} // namespace
