// The task player on a real World: passes are run directly at a chosen game step.

#include "engine/world/task_player.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Records the code tasks that come due and the parameters freed; a test may act inside the call.
class RecordingShell : public GameShellLink
{
  public:
    void StartTaskCode(EntityHandle target, uint32_t code, uint16_t entry, uint32_t parameter) override
    {
        // Noted before the callback runs, so a test acting inside it already finds this entry in
        // the list.
        started.push_back(entry);
        (void)target;
        (void)code;
        (void)parameter;
        if (on_start)
            on_start(entry);
    }
    void FreeTaskParameter(uint32_t parameter) override { freed.push_back(parameter); }

    std::vector<int32_t> started;
    std::vector<uint32_t> freed;
    // Empty unless a test sets it. It runs in the middle of the pass, where it may add or remove
    // tasks.
    std::function<void(int32_t)> on_start;
};

// Puts one entity, Hero, below the root as the target of the tasks, and moves time only through
// Pass.
class TaskPlayerTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
            return;
        shell_ = new RecordingShell();
        // The world owns the shell from here on. The raw pointer kept for the tests is valid only
        // while the world holds it.
        world_->SetGameShell(std::unique_ptr<GameShellLink>(shell_));
        hero_ = world_->GetRoot()->AddChild("Hero");
        handle_ = hero_->GetHandle();
    }

    // Adds the attribute to Hero with its first value and returns the code by which tasks address
    // it.
    VariableCode Attribute(const char* name, uint32_t type, const void* value)
    {
        hero_->AddAttribute(name, type, value, 0);
        return hero_->FindVariableCode(name, 0);
    }
    // Advances the game by the given milliseconds and runs the tasks once. Steps add up over the
    // calls, so two passes of 400 and 100 reach a start time of 500.
    void Pass(int step_ms)
    {
        world_->SetGameStep(static_cast<uint32_t>(step_ms));
        world_->GetTaskPlayer()->RunPass();
    }
    float Float(VariableCode code)
    {
        float value = 0;
        hero_->GetValue(code, &value);
        return value;
    }
    int32_t Int(VariableCode code)
    {
        int32_t value = 0;
        hero_->GetValue(code, &value);
        return value;
    }
    // An id that is unknown or already gone has kind 0.
    bool Exists(uint32_t id) { return world_->GetTaskKind(id) != 0; }

    RecordingShell* shell_ = nullptr;
    Entity* hero_ = nullptr;
    EntityHandle handle_ = 0;
};

TEST_F(TaskPlayerTest, SetTaskWritesAtItsStartAndIsGoneAfterThatPass)
{
    const int32_t zero = 0;
    const VariableCode code = Attribute("score", VARIABLE_INTEGER, &zero);
    const int32_t nine = 9;
    // The last argument chooses components by bit, and 15 sets all four bits. Parent 1 is the
    // group that is there from the start, so new ids begin at 2.
    const uint32_t id = world_->AddTaskSet(1, "s", handle_, code, 500, &nine, 15);
    ASSERT_GE(id, 2u);
    Pass(400);
    EXPECT_EQ(Int(code), 0);
    EXPECT_TRUE(Exists(id));
    // 400 + 100 reaches the start at 500 exactly, which is enough to run the set and remove the
    // task in the same pass.
    Pass(100);
    EXPECT_EQ(Int(code), 9);
    EXPECT_FALSE(Exists(id));
}

TEST_F(TaskPlayerTest, OverTimeTasksInterpolateAndEndOnTheLastValue)
{
    struct Case
    {
        uint32_t kind;
        float from, to;
        std::vector<int> steps;
        std::vector<float> expected;
    };
    // The set goes from 0 to 10: at 250 of 1000 it is 2.5, and at 1300 it stops at 10 without
    // overshooting. The add treats 7 as the amount: 3 + 3.5 = 6.5 at half time, then 3 + 7 = 10.
    const Case cases[] = {
        {TASK_KIND_SET_OVER_TIME, 0, 10, {250, 1050}, {2.5f, 10.0f}},
        {TASK_KIND_ADD_OVER_TIME, 3, 7, {500, 500}, {6.5f, 10.0f}},
    };
    for (const Case& c : cases)
    {
        // Both cases share one Hero, so each needs an attribute name of its own.
        const VariableCode code =
            Attribute(c.kind == TASK_KIND_SET_OVER_TIME ? "f" : "g", VARIABLE_FLOAT, &c.from);
        const uint32_t id = c.kind == TASK_KIND_SET_OVER_TIME
                                ? world_->AddTaskSetOverTime(1, "", handle_, code, 0, 1000, &c.to, 15)
                                : world_->AddTaskAddOverTime(1, "", handle_, code, 0, 1000, &c.to, 15);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            Pass(c.steps[i]);
            EXPECT_FLOAT_EQ(Float(code), c.expected[i]) << "kind " << c.kind << " step " << i;
        }
        EXPECT_FALSE(Exists(id));
    }
}

TEST_F(TaskPlayerTest, IntegerAddOverTimeTruncatesTowardZero)
{
    const int32_t three = 3;
    const VariableCode code = Attribute("coins", VARIABLE_INTEGER, &three);
    const int32_t seven = 7;
    const uint32_t id = world_->AddTaskAddOverTime(1, "", handle_, code, 0, 1000, &seven, 15);
    Pass(500);
    EXPECT_EQ(Int(code), 6); // 6.5
    EXPECT_TRUE(Exists(id));
    Pass(600);
    // The full 3 + 7 arrives although 6.5 was stored as 6, so the fraction cut off on the way is
    // not lost. Adding the second half to the stored 6 would give 9.5 and end on 9.
    EXPECT_EQ(Int(code), 10);
    EXPECT_FALSE(Exists(id));
}

TEST_F(TaskPlayerTest, MaskedSetChangesOnlyTheChosenComponents)
{
    const float start[3] = {1, 2, 3};
    const VariableCode code = Attribute("where", VARIABLE_VECTOR3, start);
    const float target[3] = {7, 8, 9};
    // Mask 2 has only the second bit set, so just the second component takes its target, 8.
    world_->AddTaskSet(1, "", handle_, code, 0, target, 2);
    Pass(20);
    float value[3] = {0, 0, 0};
    hero_->GetValue(code, value);
    EXPECT_FLOAT_EQ(value[0], 1);
    EXPECT_FLOAT_EQ(value[1], 8);
    EXPECT_FLOAT_EQ(value[2], 3);
}

TEST_F(TaskPlayerTest, PlayTasksHandTheResourceToThePlaybackAndLoopsEndAtOnce)
{
    hero_->AddComponent("Playback");
    hero_->AddComponent("Billboard2D");
    EntityHandle status_owner = handle_;
    const uint32_t group = world_->AddTaskGroup(1, "g");
    const uint32_t forever = world_->AddTaskPlay(group, "p", handle_, 0, "a.eia", 0.0f, false, 1.0f);
    // This play has no end, which is reported as the largest int32 value.
    EXPECT_EQ(world_->GetTaskDuration(forever), 0x7FFFFFFF);
    for (int i = 0; i < 3; ++i)
        Pass(1000);
    EXPECT_TRUE(Exists(forever));
    // A group stays while a task in it does, so the endless play keeps its group too.
    EXPECT_TRUE(Exists(group));
    int32_t status = 0;
    world_->GetVariable(status_owner, "status", &status);
    // The status reads 301 after a plain play and 302 after a looping one.
    EXPECT_EQ(status, 301);
    EngineString image;
    world_->GetVariable(status_owner, "image", &image);
    EXPECT_STREQ(image.CStr(), "a.eia");

    const uint32_t loop = world_->AddTaskPlay(1, "l", handle_, 0, "b.eia", 1.0f, true, 1.0f);
    Pass(20);
    world_->GetVariable(status_owner, "status", &status);
    EXPECT_EQ(status, 302);
    // A looping play is finished once it has handed over its resource, so its task is gone after
    // one pass while the status stays at 302.
    EXPECT_FALSE(Exists(loop));
}

TEST_F(TaskPlayerTest, APlayTaskWithoutResourceLastsOneUnitAfterItsStart)
{
    hero_->AddComponent("Playback");
    hero_->AddComponent("Sound");
    // The start is at 100, so the first pass, at 60, leaves the task waiting. The second, at 120,
    // is past both the start and the single unit it lasts, and the task goes.
    const uint32_t id = world_->AddTaskPlay(1, "", handle_, 100, "missing.esa", 1.0f, false, 0.5f);
    Pass(60);
    EXPECT_TRUE(Exists(id));
    Pass(60);
    EXPECT_FALSE(Exists(id));
    float volume = 0;
    world_->GetVariable(handle_, "volume", &volume);
    // The volume is applied even though the resource is missing.
    EXPECT_FLOAT_EQ(volume, 0.5f);
}

TEST_F(TaskPlayerTest, GroupsLastAsLongAsTheirTasksAndEndThePassAfterTheLast)
{
    const int32_t zero = 0;
    const VariableCode code = Attribute("n", VARIABLE_INTEGER, &zero);
    const uint32_t group = world_->AddTaskGroup(1, "A");
    const int32_t one = 1;
    const int32_t two = 2;
    world_->AddTaskSet(group, "first", handle_, code, 100, &one, 15);
    const uint32_t second = world_->AddTaskSet(group, "B", handle_, code, 300, &two, 15);
    // A group lasts until its latest task is due: 300, and not the sum of 100 and 300.
    EXPECT_EQ(world_->GetTaskDuration(group), 300);
    // A task's name is put behind its group's name with a dot. Group 1 has an empty name and adds
    // no prefix, so the group is plain "A".
    EXPECT_STREQ(world_->GetTaskName(second).CStr(), "A.B");
    EXPECT_STREQ(world_->GetTaskName(group).CStr(), "A");
    EXPECT_STREQ(world_->GetTaskName(1).CStr(), "");
    // Both sets come due in this one pass, and the value left is that of the later start.
    Pass(300);
    EXPECT_EQ(Int(code), 2);
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(group));
    // With its tasks gone the group is still there for one more pass and reports the lowest int32
    // value as its duration.
    EXPECT_EQ(world_->GetTaskDuration(group), static_cast<int32_t>(0x80000000u));
    Pass(20);
    EXPECT_FALSE(Exists(group));
}

TEST_F(TaskPlayerTest, ASuspendedGroupKeepsItsTimeAndGoesOnAfterResuming)
{
    const float zero = 0;
    const VariableCode code = Attribute("f", VARIABLE_FLOAT, &zero);
    const uint32_t group = world_->AddTaskGroup(1, "A");
    const float ten = 10;
    const uint32_t id = world_->AddTaskSetOverTime(group, "", handle_, code, 0, 1000, &ten, 15);
    Pass(200);
    EXPECT_FLOAT_EQ(Float(code), 2);
    world_->SuspendTask(group);
    // Only the group was suspended, but a task inside it reports the same.
    EXPECT_TRUE(world_->IsTaskSuspended(id));
    Pass(5000);
    EXPECT_FLOAT_EQ(Float(code), 2);
    world_->ResumeTask(group);
    // The 5000 spent suspended do not count: 200 + 300 gives half of the 1000, so the value is 5.
    Pass(300);
    EXPECT_FLOAT_EQ(Float(code), 5);
}

TEST_F(TaskPlayerTest, RefusedAddsAndUnknownIdsGiveNeutralResults)
{
    const int32_t zero = 0;
    const VariableCode code = Attribute("n", VARIABLE_INTEGER, &zero);
    // One bad argument at a time: an unknown parent, no entity, no variable code. Each add returns
    // id 0, which no task has.
    EXPECT_EQ(world_->AddTaskSet(999, "", handle_, code, 0, &zero, 15), 0u);
    EXPECT_EQ(world_->AddTaskSet(1, "", 0, code, 0, &zero, 15), 0u);
    EXPECT_EQ(world_->AddTaskSet(1, "", handle_, 0, 0, &zero, 15), 0u);
    EXPECT_EQ(world_->AddTaskPlay(1, "", 0, 0, "x", 1, false, 1), 0u);
    EXPECT_EQ(world_->AddTaskCode(1, "", handle_, 0, 0, 0, 0), 0u);
    EXPECT_EQ(world_->AddTaskGroup(999, "g"), 0u);
    EXPECT_EQ(world_->GetTaskDuration(999), 0);
    EXPECT_EQ(world_->GetTaskKind(999), 0u);
    EXPECT_STREQ(world_->GetTaskName(999).CStr(), "");
    // Group 1 can't be removed, as its unchanged kind below shows, and removing an unknown id does
    // nothing.
    world_->RemoveTask(1);
    world_->RemoveTask(999);
    EXPECT_EQ(world_->GetTaskKind(1), 11u);
    EXPECT_FALSE(world_->EntityHasComponent(handle_, "Sound"));
    hero_->AddComponent("Sound");
    EXPECT_TRUE(world_->EntityHasComponent(handle_, "Sound"));
    EXPECT_FALSE(world_->EntityHasComponent(0, "Sound"));
}

TEST_F(TaskPlayerTest, CodeTasksRunOnceEvenWhenMoreFinishThanTheListHolds)
{
    const VariableCode code = 0x30000000u; // any non-zero code value
    const int count = 2100;
    // The entry is the task's index, so the order of the starts can be checked, and the parameter
    // is one higher, so that none is zero.
    for (int i = 0; i < count; ++i)
        world_->AddTaskCode(1, "", handle_, code, 0, i, static_cast<uint32_t>(i + 1));
    Pass(20);
    // The second pass gives tasks that the first could not finish a chance to go. The exact counts
    // below would show a code started twice or a parameter freed twice.
    Pass(20);
    ASSERT_EQ(shell_->started.size(), static_cast<size_t>(count));
    EXPECT_EQ(shell_->started.front(), 0);
    EXPECT_EQ(shell_->started.back(), count - 1);
    EXPECT_EQ(shell_->freed.size(), static_cast<size_t>(count));
    EXPECT_EQ(world_->GetTaskPlayer()->GetTaskCount(), 0u);
}

TEST_F(TaskPlayerTest, CodeThatRemovesOrAddsTasksDuringAPass)
{
    const int32_t zero = 0;
    const VariableCode counter = Attribute("n", VARIABLE_INTEGER, &zero);
    const VariableCode code = 0x30000000u;
    const uint32_t group = world_->AddTaskGroup(1, "G");
    world_->AddTaskCode(1, "", handle_, code, 0, 1, 0);
    const int32_t one = 1;
    // Added after the code task and due in the same pass, so the code runs while this set is still
    // waiting.
    const uint32_t victim = world_->AddTaskSet(group, "", handle_, counter, 0, &one, 15);
    uint32_t added = 0;
    // Holds references to this test's locals, so it must not be called once the test body has
    // ended.
    shell_->on_start = [&](int32_t entry)
    {
        // The task added below calls back as well, with entry 2. Without this test it would add
        // another one in every pass.
        if (entry != 1)
            return;
        // The group goes with its set task before the set could run; a new task waits for the next pass.
        world_->RemoveTask(group);
        added = world_->AddTaskCode(1, "", handle_, code, 0, 2, 0);
    };
    Pass(20);
    EXPECT_FALSE(Exists(victim));
    EXPECT_EQ(Int(counter), 0);
    // The new task's start time, 0, has already been reached, yet it is not run in the pass that
    // added it.
    EXPECT_EQ(shell_->started, (std::vector<int32_t>{1}));
    EXPECT_TRUE(Exists(added));
    Pass(20);
    EXPECT_EQ(shell_->started, (std::vector<int32_t>{1, 2}));
}

TEST_F(TaskPlayerTest, StoppingTheWorldDropsEveryTaskAndFreesItsParameters)
{
    world_->Play(false);
    // The code task sits inside a group and is due at 1000, but no pass is run here. Its parameter
    // 77 must therefore be freed by the stop itself, without the code having started.
    world_->AddTaskCode(world_->AddTaskGroup(1, "G"), "", handle_, 0x30000000u, 1000, 0, 77);
    world_->Stop(true);
    EXPECT_EQ(world_->GetTaskPlayer()->GetTaskCount(), 0u);
    EXPECT_EQ(shell_->freed, (std::vector<uint32_t>{77}));
}

} // namespace
