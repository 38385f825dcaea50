// The task commands in assembled scripts on a running World: the frame steps the task player and runs one
// scheduler pass of a machine that serves the World's code tasks.

#include "engine/script/commands/script_commands.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/shell/world_script_host.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "tools/script_assembler/script_assembler.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The World's game shell as far as tasks go: code tasks run on the machine, a frame is one scheduler pass.
class TaskShell : public GameShellLink
{
  public:
    explicit TaskShell(ScriptMachine& machine) : machine_(machine) {}
    void Tick() override { machine_.SchedulerPass(); }
    // The World hands back only the number under which the parameters are kept; the machine looks
    // up the held value before it starts the code.
    void StartTaskCode(EntityHandle target, uint32_t code, uint16_t entry, uint32_t parameter) override
    {
        machine_.StartTaskCode(target, code, static_cast<uint16_t>(entry),
                               machine_.HeldTaskParameter(parameter));
    }
    void FreeTaskParameter(uint32_t parameter) override { machine_.FreeTaskParameter(parameter); }

  private:
    // Only a reference, so the shell must be gone from the World before the machine is destroyed;
    // TearDown sees to that order.
    ScriptMachine& machine_;
};

// Gives each test a playing World with an entity Hero, a machine and the shell that joins them.
// Tests add attributes to Hero, run a script once with Run, then let time pass with Frame and read
// the attributes or the script log.
class TaskCommands : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
            return;
        // The machine works on the host, and the shell on the machine, so they are built in this
        // order. Play comes last, when the shell is already in place for the first frame.
        host_ = std::make_unique<WorldScriptHost>(*world_, [] { return false; });
        machine_ = std::make_unique<ScriptMachine>(*host_);
        InstallScriptCommands(*machine_);
        world_->SetGameShell(std::unique_ptr<GameShellLink>(new TaskShell(*machine_)));
        hero_ = world_->GetRoot()->AddChild("Hero");
        world_->Play(false);
    }
    // Takes things down in the reverse order: the World is stopped and drops its shell while the
    // machine still exists, then the machine goes, and the host it refers to after it.
    void TearDown() override
    {
        if (world_ != nullptr)
        {
            world_->Stop(false);
            world_->SetGameShell(nullptr);
        }
        machine_.reset();
        host_.reset();
        WorldFixture::TearDown();
    }

    // The value is passed on by address together with a type constant, so the compiler cannot
    // check that T fits the type. Name T outright, as the tests do: a bare 0 for a boolean would
    // otherwise be passed as an int.
    template <typename T> VariableCode Attribute(const char* name, uint32_t type, const T& value)
    {
        hero_->AddAttribute(name, type, &value, 0);
        return hero_->FindVariableCode(name, 0);
    }
    // T must fit the attribute's type here as well, because GetValue writes through a plain
    // pointer.
    template <typename T> T Value(const char* name)
    {
        T value = T();
        hero_->GetValue(hero_->FindVariableCode(name, 0), &value);
        return value;
    }

    // Assembles the body (a function on Hero) with the names given; the state of its first run.
    int Run(const std::string& names, const std::string& body, const char* variable = "script")
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        EXPECT_TRUE(script_asm::Assemble(names + "\n" + body, bytes, errors)) << errors;
        // The code is kept in an attribute of Hero and the process is spawned from that attribute.
        // Tests that run several scripts mostly give each its own attribute name, so an earlier
        // process keeps its code.
        const ScriptCodeValue value = StoreScriptCode(bytes);
        hero_->AddAttribute(variable, VARIABLE_SCRIPT_CODE, &value, 0);
        const int16_t index = machine_->SpawnProcess(hero_->GetHandle(), hero_->FindVariableCode(variable, 0),
                                                     0, FUNCTION_CALL, 0, nullptr);
        // Runs the process at once, without a frame. DONE means that it ended in this first run,
        // also through a script error; PS_CTXSW means that it gave up its turn and goes on in a
        // later scheduler pass.
        return machine_->ExecuteProcess(index);
    }
    void Frame()
    {
        // The clock counts microseconds: 20 ms a frame. It must move before the World runs the
        // frame, which measures the time gone by.
        clock_->Advance(20000);
        world_->Frame(true);
    }
    std::vector<std::string> ScriptLines() { return LogLines("Script.log"); }

    bool Logged(const std::string& line)
    {
        const std::vector<std::string> lines = ScriptLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts by prefix because the error lines go on with an address that depends on the assembled
    // code.
    int LinesStartingWith(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : ScriptLines())
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }
    // A process that ended is freed by the next scheduler pass: its state is read through the log instead.
    bool Ran(const std::string& marker) { return Logged(marker); }

    std::unique_ptr<WorldScriptHost> host_;
    std::unique_ptr<ScriptMachine> machine_;
    Entity* hero_ = nullptr;
};

TEST_F(TaskCommands, SetValuesAreTakenByTheTargetsType)
{
    struct Case
    {
        const char* what;
        const char* value; // the instruction that pushes the value
        bool accepted;
    };
    Attribute<uint8_t>("open", VARIABLE_BOOLEAN, 0);
    Attribute<float>("speed", VARIABLE_FLOAT, 0.0f);
    Attribute<int32_t>("count", VARIABLE_INTEGER, 0);
    Attribute<EngineString>("title", VARIABLE_STRING, EngineString());
    const std::string names =
        ".name open \"Hero.open\"\n.name speed \"Hero.speed\"\n.name count \"Hero.count\"\n"
        ".name title \"Hero.title\"\n.literal t \"t\"\n.literal text \"Hall\"\n";
    // The four operands are the task's name, its target, the delay and the value. The command
    // leaves the task's id on the stack, and pop drops it.
    const std::string tail = "\nadd_task_set 4\npop\nend\n";
    // The value is converted to the target's type: 5 becomes 1 in a boolean and 3 becomes 3.0 in a
    // float. The delay is 0, but the values are read only after a frame, since the task player
    // does the writing.
    EXPECT_EQ(Run(names, "push_string t\npush_var8 open\npush_int8 0\npush_int8 5" + tail, "a"), DONE);
    EXPECT_EQ(Run(names, "push_string t\npush_var8 speed\npush_int8 0\npush_int8 3" + tail, "b"), DONE);
    EXPECT_EQ(Run(names, "push_string t\npush_var8 title\npush_int8 0\npush_string text" + tail, "c"), DONE);
    // A text into a float and a float into an integer are refused, and the process ends.
    Run(names, "push_string t\npush_var8 speed\npush_int8 0\npush_string text" + tail, "d");
    Run(names, "push_string t\npush_var8 count\npush_int8 0\npush_float 2.5" + tail, "e");
    Frame();
    EXPECT_EQ(Value<uint8_t>("open"), 1);
    EXPECT_FLOAT_EQ(Value<float>("speed"), 3.0f);
    EXPECT_STREQ(Value<EngineString>("title").CStr(), "Hall");
    EXPECT_EQ(Value<int32_t>("count"), 0);
    EXPECT_TRUE(Logged("Unexpected variable type of Hero.speed in add_task_set"));
    EXPECT_TRUE(Logged("Unexpected variable type of Hero.count in add_task_set"));
    // The refusal is an error that ends each process.
    EXPECT_EQ(LinesStartingWith("VARIABLE ERROR encountered at addr "), 2);
    // The three accepted tasks are finished and the two refused ones were never added.
    EXPECT_EQ(world_->GetTaskPlayer()->GetTaskCount(), 0u);
}

TEST_F(TaskCommands, OverTimeAndSourceFormsWithAMask)
{
    const float from[3] = {1, 2, 3};
    const float to[3] = {0, 0, 0};
    hero_->AddAttribute("from", VARIABLE_VECTOR3, from, 0);
    hero_->AddAttribute("to", VARIABLE_VECTOR3, to, 0);
    Attribute<int32_t>("coins", VARIABLE_INTEGER, 3);
    const std::string names = ".name from \"Hero.from\"\n.name to \"Hero.to\"\n.name coins \"Hero.coins\"\n"
                              ".name nothing \"Hero.nothing\"\n.literal t \"t\"\n";
    // With mask_y as fifth operand only y is copied from the source: to becomes (0, 2, 0). The
    // second command adds 7 to coins over 1000 ms, from 3 to 10. The third names a variable that
    // does not exist; unlike a wrong type this only logs a line, and the process still reaches its
    // end.
    EXPECT_EQ(Run(names,
                  "push_string t\npush_var8 to\npush_int8 0\npush_var8 from\nmask_y\nadd_task_set 5\npop\n"
                  "push_string t\npush_var8 coins\npush_int8 0\npush_int16 1000\npush_int8 7\n"
                  "add_task_add_over 5\npop\n"
                  "push_string t\npush_var8 nothing\npush_int8 0\npush_int8 1\nadd_task_set 4\npop\nend"),
              DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"Unknown variable 'Hero.nothing' in add_task_set"});
    // The first frame after the adds measured the step that Play set up; these are 20 ms each.
    Frame();
    // Some 26 frames make about half of the 1000 ms, so coins must be strictly between 3 and 10.
    // The 30 frames further down carry the time past the end, where the sum must be exact.
    for (int i = 0; i < 25; ++i)
        Frame();
    // Starts at 9, a value that neither vector holds, so a read that wrote nothing would show.
    float value[3] = {9, 9, 9};
    hero_->GetValue(hero_->FindVariableCode("to", 0), value);
    EXPECT_FLOAT_EQ(value[0], 0);
    EXPECT_FLOAT_EQ(value[1], 2);
    EXPECT_FLOAT_EQ(value[2], 0);
    const int32_t coins = Value<int32_t>("coins");
    EXPECT_GT(coins, 3);
    EXPECT_LT(coins, 10);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Value<int32_t>("coins"), 10);
}

TEST_F(TaskCommands, WaitTaskWaitsForAnExistingTaskOnly)
{
    Attribute<int32_t>("n", VARIABLE_INTEGER, 0);
    const std::string names = ".name n \"Hero.n\"\n.literal t \"t\"\n.literal after \"after\"\n";
    // An id that never existed: on at once.
    EXPECT_EQ(Run(names, "push_int16 999\nwait_task\npush_string after\nprint 1\nend", "a"), DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"after"});
    // There is no pop after add_task_set, so wait_task takes the new task's id from the stack.
    EXPECT_EQ(Run(names,
                  "push_string t\npush_var8 n\npush_int8 100\npush_int8 1\nadd_task_set 4\n"
                  "wait_task\npush_string after\nprint 1\nend",
                  "b"),
              PS_CTXSW);
    int frames = 0;
    // The first script has already logged one line, so the second one marks the end of the wait.
    // The limit of 20 frames ends the loop if the process never wakes.
    while (ScriptLines().size() < 2 && frames < 20)
    {
        // As long as the script still waits, n must be unset. The task's write and the waking of
        // the process therefore have to fall in the same frame; waking one frame later would fail
        // here.
        EXPECT_EQ(Value<int32_t>("n"), 0);
        Frame();
        ++frames;
    }
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"after", "after"}));
    EXPECT_EQ(Value<int32_t>("n"), 1);
    EXPECT_GE(frames, 5); // 100 ms at 20 ms a frame
}

TEST_F(TaskCommands, GroupsNamesEndTimesAndUnknownTasks)
{
    Attribute<int32_t>("n", VARIABLE_INTEGER, 0);
    const std::string names = ".name n \"Hero.n\"\n.literal a \"A\"\n.literal b \"B\"\n.literal s \"[%s]\"\n"
                              ".literal d \"%d\"\n";
    // Each dup keeps the task's id for the next command. The task is added inside group A, so its
    // name comes out as A.B, and its end time is the delay of 300, as no frame has run yet. For
    // the unknown id 77 the name is empty and task_exists gives 0, but task_end_time is an error
    // that ends the process.
    EXPECT_EQ(Run(names, "push_string a\ntask_group\n"
                         "push_string b\npush_var8 n\npush_int16 300\npush_int8 1\nadd_task_set 4\n"
                         "dup\ntask_name\npush_string s\nprint 2\n"
                         "dup\ntask_exists\npush_string d\nprint 2\n"
                         "task_end_time\npush_string d\nprint 2\n"
                         "task_group_end\n"
                         "push_int8 77\ntask_name\npush_string s\nprint 2\n"
                         "push_int8 77\ntask_exists\npush_string d\nprint 2\n"
                         "push_int8 77\ntask_end_time\nend"),
              DONE);
    const std::vector<std::string> expected = {"[A.B]", "1", "300", "[]", "0", "Task '77' not found"};
    std::vector<std::string> lines = ScriptLines();
    // Drops the error lines after the sixth. If there were fewer lines, the padding with empty
    // strings would make the comparison fail.
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(LinesStartingWith("VARIABLE ERROR encountered at addr "), 1);
    // Task 1 is the parent of the groups added here, so its first subtask is group A.
    EXPECT_STREQ(world_->GetTaskName(world_->GetFirstSubtask(1)).CStr(), "A");
}

TEST_F(TaskCommands, CodeTasksRunTheirBlockWhenDueAndFreeTheirParameters)
{
    const std::string names = ".literal t \"later\"\n.literal ran \"ran\"\n.literal on \"on\"\n";
    // Taken before the script runs, to show at the end that the memory in use has come back to the
    // same level.
    const uint32_t busy = machine_->Memory().BusyCount();
    // The code between add_task_code and the label is the task's block. The script itself jumps to
    // after, so it prints "on" at once, and "ran" appears only when the task is due. The two
    // values pushed after the delay are held as the block's parameters.
    EXPECT_EQ(Run(names, "push_string t\npush_int16 100\npush_int8 7\npush_string on\n"
                         "add_task_code 2 after\n"
                         "push_string ran\nprint 1\nend\n"
                         "after:\npop\npush_string on\nprint 1\nend"),
              DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"on"});
    const uint32_t task = world_->GetFirstSubtask(1);
    EXPECT_EQ(world_->GetTaskKind(task), 10u);
    EXPECT_STREQ(world_->GetTaskName(task).CStr(), "later");
    // 200 ms in all, enough for the delay of 100. The block must have run just once by then, and
    // the finished task's id reports kind 0.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"on", "ran"}));
    EXPECT_EQ(world_->GetTaskKind(task), 0u);
    // An ended process is freed only by the next scheduler pass, so the count is compared one
    // frame later.
    Frame();
    EXPECT_EQ(machine_->Memory().BusyCount(), busy);
}

TEST_F(TaskCommands, PlayOnAMissingEntityPushesZero)
{
    const std::string names = ".name nobody \"Nobody\"\n.literal t \"t\"\n.literal r \"walk.eia\"\n"
                              ".literal d \"%d\"\n";
    // The missing entity is logged and 0 is pushed as the task's id. The stack stays as deep as
    // after a success, so the script can go on and print that 0.
    EXPECT_EQ(Run(names, "push_string t\npush_var8 nobody\npush_int8 0\npush_string r\npush_float 2.0\n"
                         "push_int8 1\nadd_task_play 6\npush_string d\nprint 2\nend"),
              DONE);
    const std::vector<std::string> expected = {"Entity 'Nobody' not found in add_task_play", "0"};
    EXPECT_EQ(ScriptLines(), expected);
}

TEST_F(TaskCommands, AModalBlockWaitsForItsGroupAndClearsTheEntity)
{
    Attribute<int32_t>("modal_task", VARIABLE_INTEGER, 0);
    Attribute<int32_t>("modal_task_suspended", VARIABLE_INTEGER, 0);
    Attribute<int32_t>("n", VARIABLE_INTEGER, 0);
    // A previous modal group still running is removed first.
    const uint32_t previous = world_->AddTaskGroup(1, "old");
    // Due only after 5000 ms, so the old group still has a waiting task when the script opens its
    // own.
    world_->AddTaskSet(previous, "", hero_->GetHandle(), hero_->FindVariableCode("n", 0), 5000, &previous,
                       15);
    hero_->SetValue(hero_->FindVariableCode("modal_task", 0), &previous);
    const std::string names = ".name hero \"Hero\"\n.name n \"Hero.n\"\n.literal m \"M\"\n.literal t \"t\"\n"
                              ".literal done \"done\"\n";
    // modal_task opens group M and notes its id in Hero's modal_task; the task added next belongs
    // to it. modal_task_end then makes the process wait until the group is finished, hence
    // PS_CTXSW.
    EXPECT_EQ(Run(names, "push_var8 hero\npush_string m\nmodal_task\n"
                         "push_string t\npush_var8 n\npush_int16 100\npush_int8 5\nadd_task_set 4\npop\n"
                         "modal_task_end\npush_string done\nprint 1\nend"),
              PS_CTXSW);
    // The old group is already gone after the first run, before any frame.
    EXPECT_EQ(world_->GetTaskKind(previous), 0u);
    const int32_t group = Value<int32_t>("modal_task");
    EXPECT_STREQ(world_->GetTaskName(static_cast<uint32_t>(group)).CStr(), "M");
    for (int i = 0; i < 20 && !Ran("done"); ++i)
    {
        // The attribute must name the group for as long as the script waits. It is cleared in the
        // same frame that logs "done", so a caller never sees the script past its block with the
        // old id still set.
        EXPECT_EQ(Value<int32_t>("modal_task"), group);
        Frame();
    }
    EXPECT_EQ(Value<int32_t>("n"), 5);
    EXPECT_EQ(Value<int32_t>("modal_task"), 0);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"done"});
}

TEST_F(TaskCommands, ANestedSuspendIsRefusedAndTheFirstResumes)
{
    Attribute<int32_t>("modal_task", VARIABLE_INTEGER, 0);
    Attribute<int32_t>("modal_task_suspended", VARIABLE_INTEGER, 0);
    const uint32_t group = world_->AddTaskGroup(1, "G");
    const uint32_t inner = world_->AddTaskGroup(group, "inner");
    hero_->SetValue(hero_->FindVariableCode("modal_task", 0), &group);
    const std::string names = ".name hero \"Hero\"\n.literal d \"%d\"\n";
    // The first suspend leaves Hero and a flag of 1 on the stack, the refused second one Hero and
    // 0. The print shows that 0, and suspend_modal_task_end takes the inner pair and resumes
    // nothing. The two pops throw the outer pair away, so the script ends with the group still
    // suspended.
    EXPECT_EQ(Run(names, "push_var8 hero\nsuspend_modal_task\n"
                         "push_var8 hero\nsuspend_modal_task\n"
                         "dup\npush_string d\nprint 2\n"
                         "suspend_modal_task_end\n"
                         "pop\npop\nend"),
              DONE);
    // The first suspension stands: the entity and its flag are still on the stack for the outer end.
    EXPECT_TRUE(world_->IsTaskSuspended(inner));
    EXPECT_EQ(Value<int32_t>("modal_task"), 0);
    EXPECT_EQ(Value<int32_t>("modal_task_suspended"), static_cast<int32_t>(group));
    const std::vector<std::string> expected = {"ERROR: Nested suspend_modal_task (Hero, G)", "0"};
    EXPECT_EQ(ScriptLines(), expected);

    // Pushes by hand the pair that a successful suspend leaves, Hero and 1. With that flag the end
    // command wakes the group and moves its id back.
    EXPECT_EQ(Run(names, "push_var8 hero\npush_int8 1\nsuspend_modal_task_end\nend", "resume"), DONE);
    EXPECT_FALSE(world_->IsTaskSuspended(inner));
    EXPECT_EQ(Value<int32_t>("modal_task"), static_cast<int32_t>(group));
    EXPECT_EQ(Value<int32_t>("modal_task_suspended"), 0);
}

} // namespace
