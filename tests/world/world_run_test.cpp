// The live world: run states on a stepped clock, the frame's steps in their order, camera changes, and
// handlers that stop the world or change the tree from inside a frame.

#include "engine/host/services/core_render.h"
#include "world/recording_kind.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// A game shell that writes what the World asks of it into the trace.
class RecordingShell : public GameShellLink
{
  public:
    explicit RecordingShell(std::vector<std::string>& trace) : trace_(trace) {}
    void Start(bool was_paused) override { trace_.push_back(was_paused ? "shell start paused" : "shell start"); }
    void Reset() override { trace_.push_back("shell reset"); }
    void HandleEvent(WorldEvent& event) override { trace_.push_back("shell event" + std::to_string(event.kind)); }
    void UpdateCursor() override { trace_.push_back("shell cursor"); }
    void Tick() override { trace_.push_back("shell tick"); }

  private:
    std::vector<std::string>& trace_;
};

class WorldRun : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        // The kinds after Root make way for recording ones at the indices the frame addresses: Playback 1
        // and Viewport 29, an input kind in the first pass and a render kind in the second.
        while (world_->GetComponentTypeCount() > 1)
        {
            world_->DestroyComponentType(world_->GetComponentType(world_->GetComponentTypeCount() - 1));
        }
        AddRecordingKind(*world_, "Playback", 0x0001, 1, trace_);
        while (world_->GetComponentTypeCount() < 29)
        {
            world_->RegisterComponentKind("Filler", 0x0A02, 2);
        }
        AddRecordingKind(*world_, "Viewport", 0x021D, 28, trace_);
        input_ = AddRecordingKind(*world_, "Input", 0x0021, 32, trace_);
        render_ = AddRecordingKind(*world_, "Render", 0x0223, 31, trace_);
        world_->SetGameShell(std::unique_ptr<GameShellLink>(new RecordingShell(trace_)));

        PresentRoot();
        root_ = world_->GetRoot();
        root_->AddComponent("Viewport");
        root_->AddComponent("Playback");
        root_->AddComponent("Input");
        scene_a_ = root_->AddChild("A");
        camera_a_ = scene_a_->AddChild("CamA");
        scene_b_ = root_->AddChild("B");
        scene_b_->SetFlag(0, false);
        camera_b_ = scene_b_->AddChild("CamB");
        camera_b_->AddComponent("Render");
        world_->SetViewport(VIEWPORT_PRIMARY, root_->GetHandle(), camera_a_->GetHandle());
        world_->Frame(true);
        has_mouse_ = world_->GetCore()->GetMouse() != nullptr;
        trace_.clear();
    }

    // The trace lines of one frame while running (first) or paused, as the frame's steps give them.
    std::vector<std::string> FrameLines(bool running)
    {
        std::vector<std::string> lines = {"Viewport 1 0"};
        if (running)
        {
            if (has_mouse_)
            {
                lines.push_back("shell cursor");
            }
            lines.push_back("Playback 0 kind event5");
            lines.push_back("Input 0 kind event5");
            lines.push_back("shell tick");
        }
        lines.push_back("Playback 2 0");
        lines.push_back("Viewport 0 kind event5");
        lines.push_back("Render 0 kind event5");
        return lines;
    }

    std::vector<std::string> trace_;
    RecordingKind* input_ = nullptr;
    RecordingKind* render_ = nullptr;
    Entity* root_ = nullptr;
    Entity* scene_a_ = nullptr;
    Entity* camera_a_ = nullptr;
    Entity* scene_b_ = nullptr;
    Entity* camera_b_ = nullptr;
    bool has_mouse_ = false;
};

TEST_F(WorldRun, PlayFrameCameraChangePauseFrameAndStopRunTheStepsInOrder)
{
    world_->Play(false);
    EXPECT_EQ(trace_, std::vector<std::string>{"shell start"});
    EXPECT_TRUE(world_->IsRunning());

    trace_.clear();
    world_->Frame(false);
    EXPECT_EQ(trace_, FrameLines(true));

    // The primary camera moves into the absent scene B: B and its camera become present through the camera
    // chain, in pre-order, with their group nodes, inside the same frame before the input steps.
    trace_.clear();
    world_->SetViewport(VIEWPORT_PRIMARY, root_->GetHandle(), camera_b_->GetHandle());
    world_->Frame(false);
    std::vector<std::string> expected = {"Viewport 1 0", "shell event1", "Render 0 0 event1 B.CamB",
                                         "shell event1"};
    for (const std::string& line : FrameLines(true))
    {
        if (line != "Viewport 1 0")
        {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(trace_, expected);
    EXPECT_TRUE(scene_b_->GetFlag(6));
    EXPECT_TRUE(camera_b_->GetFlag(6));
    EXPECT_FALSE(scene_b_->GetFlag(0));
    ASSERT_NE(scene_b_->GetNode(), 0);
    ASSERT_NE(camera_b_->GetNode(), 0);
    EXPECT_EQ(getNodeParent(camera_b_->GetNode()), scene_b_->GetNode());
    const NodeHandle b_node = camera_b_->GetNode();

    // Paused: the Viewport messages, the Playback step and the second pass run; the first pass and the
    // scripts do not. Events reach the components but not the shell.
    world_->Pause();
    EXPECT_TRUE(world_->IsPaused());
    EXPECT_FALSE(world_->IsRunning());
    trace_.clear();
    world_->SetViewport(VIEWPORT_PRIMARY, root_->GetHandle(), camera_a_->GetHandle());
    world_->Frame(false);
    expected = {"Viewport 1 0", "Render 0 0 event2 B.CamB"};
    for (const std::string& line : FrameLines(false))
    {
        if (line != "Viewport 1 0")
        {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(trace_, expected);
    EXPECT_EQ(camera_b_->GetNode(), 0);
    EXPECT_EQ(scene_b_->GetNode(), 0);
    EXPECT_FALSE(isNodeValid(b_node));

    // Stop: the shell is reset, values and flags go back to their initial copies, one silent frame runs.
    world_->Play(false);
    const float moved[3] = {1, 2, 3};
    scene_a_->AddAttribute("score", VARIABLE_INTEGER, nullptr, 0);
    const int32_t before = 5;
    world_->SetVariable(root_->GetHandle(), "Input", &before);
    scene_a_->SetFlag(4, false);
    (void)moved;
    trace_.clear();
    world_->Stop(false);
    expected = {"shell reset"};
    for (const std::string& line : FrameLines(false))
    {
        expected.push_back(line);
    }
    EXPECT_EQ(trace_, expected);
    EXPECT_FALSE(world_->IsRunning());
    EXPECT_FALSE(world_->IsPaused());
    EXPECT_TRUE(scene_a_->GetFlag(4));
    EXPECT_TRUE(scene_a_->GetFlag(5));

    // Stopped, Stop and Pause do nothing.
    trace_.clear();
    world_->Stop(false);
    world_->Pause();
    EXPECT_TRUE(trace_.empty());
}

TEST_F(WorldRun, GameTimeStandsStillWhilePaused)
{
    clock_->Advance(1000000); // 1 s before the start
    world_->Play(false);
    const uint32_t start = world_->GetGameTime();
    EXPECT_EQ(world_->GetGameStep(), 1u); // two updates in a row: a zero step becomes 1
    clock_->Advance(100000);
    world_->Frame(false);
    EXPECT_EQ(world_->GetGameTime(), start + 100);
    world_->Pause();
    clock_->Advance(5000000);
    world_->Frame(false);
    EXPECT_EQ(world_->GetGameTime(), start + 100 + 5000); // the frame clock still moves while paused
    world_->Play(false);
    // The pause's wall time is not counted from the resume on.
    const uint32_t resumed = world_->GetGameTime();
    EXPECT_EQ(resumed, start + 100);
    clock_->Advance(40000);
    world_->Frame(false);
    EXPECT_EQ(world_->GetGameTime(), resumed + 40);
    EXPECT_EQ(world_->GetGameStep(), 40u);
}

TEST_F(WorldRun, FrameTimingSleepsAfterShortFramesAndAveragesEightRates)
{
    EXPECT_EQ(world_->GetTimeScale(), 1.0f);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(world_->GetRateRing()[i], 20.0f);
    }
    world_->Play(false);
    clock_->sleeps.clear();
    clock_->Advance(10000); // a 10 ms frame: no sleep
    world_->Frame(false);
    EXPECT_TRUE(clock_->sleeps.empty());
    const float rate = 1000000.0f / (10000.0f + 0.1f);
    EXPECT_NEAR(world_->GetAverageRate(), (rate + 7 * 20.0f) / 8, 0.01f);
    clock_->Advance(2000); // a 2 ms frame sleeps 4 ms before it is measured
    world_->Frame(false);
    EXPECT_EQ(clock_->sleeps, std::vector<uint32_t>{4});
    EXPECT_NEAR(world_->GetRateRing()[1], 1000000.0f / (6000.0f + 0.1f), 0.01f);
    // A frame without drawing neither sleeps nor measures.
    world_->Frame(true);
    EXPECT_EQ(clock_->sleeps.size(), 1u);
    EXPECT_EQ(world_->GetRateRing()[2], 20.0f);
}

TEST_F(WorldRun, TheCounterFollowsTheTickCountWhenTheyDriftApart)
{
    clock_->Advance(1000000);
    EXPECT_EQ(world_->GetTimeMicroseconds(), 1000000u);
    // The counter runs 100 ms ahead of the tick count: within the margin, not corrected.
    clock_->counter += 100000000u;
    EXPECT_EQ(world_->GetTimeMicroseconds(), 1100000u);
    // 101 ms: corrected, by no more than the counter moved since the last reading.
    clock_->counter += 1000000u;
    EXPECT_EQ(world_->GetTimeMicroseconds(), 1100000u);
    clock_->counter += 50000000u;
    clock_->tick_ms += 151;
    EXPECT_EQ(world_->GetTimeMicroseconds(), 1150000u);
}

TEST_F(WorldRun, AHandlerThatStopsTheWorldOrGrowsTheTreeInsideAFrameLeavesItConsistent)
{
    world_->Play(false);
    int added = 0;
    input_->on_message = [&](int, ComponentHandle handle, WorldEvent*) {
        if (handle != COMPONENT_NONE)
        {
            return;
        }
        // New entities with components of the kinds the frame is walking, then a stop.
        Entity* grown = root_->AddChild(("Grown" + std::to_string(added++)).c_str());
        grown->AddComponent("Render");
        grown->AddComponent("Playback");
        grown->AddChild("Leaf")->AddComponent("Input");
        world_->Stop(false);
    };
    trace_.clear();
    world_->Frame(false);
    EXPECT_FALSE(world_->IsRunning());
    EXPECT_EQ(added, 1);
    // The rest of the frame ran over the grown tree: no script pass after the stop.
    EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "shell tick"), 0);
    EXPECT_EQ(trace_.back(), "Render 0 kind event5");
    Entity* grown = root_->FindChild("Grown0");
    ASSERT_NE(grown, nullptr);
    // Every entity's node agrees with its presence, and the present list holds exactly those with nodes.
    std::vector<EntityHandle> with_nodes;
    for (uint32_t slot = 1; slot < world_->GetEntitySlotCount(); ++slot)
    {
        Entity* entity = world_->GetEntity(slot << 16);
        if (entity == nullptr)
        {
            continue;
        }
        EXPECT_EQ(entity->GetNode() != 0, entity->GetFlag(1)) << entity->GetName().CStr();
        if (entity->GetNode() != 0)
        {
            EXPECT_TRUE(isNodeValid(entity->GetNode()));
            with_nodes.push_back(entity->GetHandle());
        }
    }
    EXPECT_EQ(world_->GetPresentList(), with_nodes);
    EXPECT_EQ(world_->GetComponentOwner(grown->GetComponentHandle(0)), grown);
    EXPECT_EQ(world_->GetComponentOwner(grown->GetComponentHandle(1)), grown);
    EXPECT_EQ(root_->FindChildByPath("Grown0.Leaf")->GetParent(), grown);
    input_->on_message = nullptr;
    world_->Play(false);
    world_->Frame(false);
    EXPECT_TRUE(world_->IsRunning());
}

} // namespace
