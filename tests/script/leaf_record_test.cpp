// A leaf call leaves the record it ran on as the spawn, the run and the release would have left it, field by
// field, also where it skips writing what the last leaf call of the same place already left there. Each
// program runs on the four machines of FormsAlikeFixture; besides their lines, every record of the table
// (free ones included) must end the same on the fixture's machine as on the one that spawns every callee.

#include "forms_alike_fixture.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{

// Every field a call leaves in a record, as text. The names a leaf call leaves remembered in a free record
// (by_name) are left out: the spawn forgets them first.
std::string RecordText(const ScriptProcess& p)
{
    std::ostringstream out;
    out << "state " << p.state << " kind " << p.kind << " entity " << p.entity << " source " << p.source
        << " code " << p.code << " ip " << p.ip << " entry " << p.entry_ip << " top " << p.stack_top
        << " written " << p.stack_written << " task " << p.task_group << " table "
        << (p.name_table != nullptr) << " names " << p.name_count << " args " << (p.call_arguments != nullptr)
        << " " << int(p.call_argument_count) << " received " << int(p.received_argument_count) << " record "
        << (p.parameter_record != nullptr) << " caller " << p.caller << " callee " << p.callee << " kill "
        << int(p.kill_flag) << " nesting " << p.disable_nesting << " frames " << p.frames_to_wait << " until "
        << int(p.wait_until_flag) << " " << p.wait_until_time << " interrupt " << p.interrupt_request
        << " mouse " << p.mouse_x << "," << p.mouse_y << " event " << (p.event_text != nullptr) << " sender "
        << (p.sender ? p.sender : "-") << " plan " << p.plan_stamp << " serial " << p.serial << " name "
        << p.name.CStr() << " code name " << p.code_name.CStr() << " deferred " << p.deferred_table
        << p.deferred_sender << int(p.deferred_locals) << " bound " << (p.bound_code.data != nullptr) << " "
        << p.bound_code.size << " locals " << p.locals.count;
    for (int i = 0; i < p.stack_written && i < STACK_SIZE; ++i)
        out << " [" << p.stack[i].type << " " << p.stack[i].value.i << " " << p.stack[i].index_count << " "
            << (p.stack[i].index_list != nullptr) << "]";
    for (int i = 0; i < 4 && p.locals.records != nullptr; ++i)
    {
        const LocalVariable& local = p.locals.records[i];
        out << " {" << (local.name ? local.name : "-") << " " << local.type << " " << local.value.i << " "
            << local.first << " " << local.second << " " << local.is_array << " " << p.locals.index[i] << "}";
    }
    return out.str();
}
} // namespace

class LeafRecordTest : public FormsAlikeFixture
{
  protected:
    // The records of the table, numbered.
    static Lines Records(ScriptMachine& machine)
    {
        Lines lines;
        for (int i = 0; i < PROCESS_COUNT; ++i)
            lines.push_back(std::to_string(i) + ": " + RecordText(*machine.GetProcess(i)));
        return lines;
    }

    // Runs the program on every machine, with between() called at every entity write the program makes
    // (given the machine that runs it): the lines must be alike, and the records alike on the fixture's
    // machine and the spawning one. The fixture's run, its records after it, and its leaf calls.
    Lines RunRecorded(const std::string& name, const CodeBuilder& code,
                      const std::function<void(ScriptMachine&)>& between, uint64_t* leaves)
    {
        AddFunction("Game", name, code);
        ScriptMachine* machines[] = {machine_.get(), &plain_, &taken_, &spawning_};
        Lines runs[4];
        Lines records[4];
        const uint64_t before = machine_->LeafCallsCarried();
        for (int m = 0; m < 4; ++m)
        {
            ScriptMachine& machine = *machines[m];
            host_.on_write = [&between, &machine] { between(machine); };
            runs[m] = RunMeasured(machine, name);
            records[m] = Records(machine);
        }
        host_.on_write = nullptr;
        *leaves = machine_->LeafCallsCarried() - before;
        for (int m = 1; m < 4; ++m)
            EXPECT_EQ(runs[0], runs[m]) << name << " machine " << m;
        EXPECT_EQ(records[0], records[3]) << name;
        return records[0];
    }

    // Calls callee (a, b) = (k, 2) turns times from one place, with the callee named between before it at
    // each turn; then writes Game.flag, at which between() acts, and calls it once more from the same place.
    static CodeBuilder Loop(const std::string& callee, int turns, const std::string& other)
    {
        CodeBuilder code;
        const int k = code.Name("k");
        const int total = code.Name("total");
        const int name = code.Name("Game." + callee);
        const int flag = code.Name("Game.flag");
        const int format = code.Name("total %d");
        code.PushInt(0).Store(total).PushInt(turns).Store(k);
        const size_t top = code.Here();
        if (!other.empty())
        {
            code.Op(PUSH_DUMMY).Load(k).PushInt(2).PushString(code.Name("Game." + other)).Op(TO_IDENT);
            code.Op(CALL).I32(2).Op(POP_PARAMS).Var(total).Op(ADD_ASSIGN).Op(POP);
        }
        // The same place at every turn: the write comes on the last turn, between two of its calls.
        code.Load(k).PushInt(1).Op(SUBTRACT);
        const size_t to_write = code.Jump(BRANCH_IF_ZERO);
        const size_t to_call = code.Jump(JUMP);
        code.Land(to_write);
        code.PushInt(1).Store(flag);
        code.Land(to_call);
        code.Op(PUSH_DUMMY).Load(k).PushInt(2).PushString(name).Op(TO_IDENT);
        code.Op(CALL).I32(2).Op(POP_PARAMS);
        Take(code, callee, total);
        code.Var(k).Op(PRE_DECREMENT);
        const size_t exit = code.Jump(BRANCH_IF_ZERO);
        code.JumpBack(JUMP, top);
        code.Land(exit);
        code.Load(total).Print(format, 1).End();
        return code;
    }

    // The value the call left on the stack added to total; a FLOAT, or the place holder when it gives
    // nothing, taken off.
    static void Take(CodeBuilder& code, const std::string& callee, int total)
    {
        if (callee == "gives_nothing" || callee == "halves")
            code.Op(POP);
        else
            code.Var(total).Op(ADD_ASSIGN).Op(POP);
    }

    LeafRecordTest()
    {
        host_.SetInt("Game.flag", 0);
        CodeBuilder sum;
        const int a = sum.Name("a");
        const int b = sum.Name("b");
        sum.Var(b).Var(a).Op(BIND_PARAMS).I32(2).Load(a).Load(b).Op(ADD);
        AddFunction("Game", "sum", sum.End());
        CodeBuilder minus;
        const int x = minus.Name("x");
        const int y = minus.Name("y");
        minus.Var(y).Var(x).Op(BIND_PARAMS).I32(2).Load(x).Load(y).Op(SUBTRACT);
        AddFunction("Game", "minus", minus.End());
        // A FLOAT given back, nothing given back, a parameter written before the value is made.
        CodeBuilder halves;
        const int h = halves.Name("h");
        halves.Var(halves.Name("g")).Var(h).Op(BIND_PARAMS).I32(2).Load(h).PushFloat(0.5f).Op(MULTIPLY);
        AddFunction("Game", "halves", halves.End());
        CodeBuilder nothing;
        nothing.Var(nothing.Name("n")).Var(nothing.Name("m")).Op(BIND_PARAMS).I32(2);
        AddFunction("Game", "gives_nothing", nothing.End());
        CodeBuilder written;
        const int w = written.Name("w");
        const int v = written.Name("v");
        written.Var(v).Var(w).Op(BIND_PARAMS).I32(2).PushInt(5).Var(w).Op(ADD_ASSIGN).Op(POP).Load(w).Load(v);
        written.Op(ADD);
        AddFunction("Game", "written", written.End());
        // Spawned at every call: it makes a local of its own.
        CodeBuilder spawned;
        const int c = spawned.Name("c");
        const int d = spawned.Name("d");
        spawned.Var(d).Var(c).Op(BIND_PARAMS).I32(2).Load(c).Store(spawned.Name("e")).Load(d);
        AddFunction("Game", "spawned", spawned.End());
        // Run from outside: a function of other names, with a local; one that calls two leaves.
        CodeBuilder nested;
        nested.PushInt(4).Store(nested.Name("q")).PushInt(1).Store(nested.Name("r"));
        AddFunction("Game", "nested", nested.End());
        CodeBuilder nested_leaves;
        for (const char* leaf : {"Game.minus", "Game.sum"})
        {
            nested_leaves.Op(PUSH_DUMMY)
                .PushInt(8)
                .PushInt(3)
                .PushString(nested_leaves.Name(leaf))
                .Op(TO_IDENT);
            nested_leaves.Op(CALL).I32(2).Op(POP_PARAMS).Op(POP);
        }
        AddFunction("Game", "nested_leaves", nested_leaves.End());
    }
};

// A leaf called again and again from one place leaves its record as the spawning machine does, whatever
// reaches the record, the table or the pool between two of its calls: another leaf or a spawned call taking
// the same record, the machine writing the record's mouse or sender, killing it, running other functions
// on it from outside, dumping the processes or the pool.
TEST_F(LeafRecordTest, WhatComesBetweenTwoCallsOfOnePlaceIsLeftAsTheSpawnsLeaveIt)
{
    struct Case
    {
        const char* title;
        const char* other; // called before the leaf at every turn
        std::function<void(ScriptMachine&)> between;
    };
    const auto nothing = [](ScriptMachine&) {};
    // The record the next call takes: the first free one.
    const auto free_record = [](ScriptMachine& machine)
    {
        for (int i = 0; i < PROCESS_COUNT; ++i)
            if (machine.GetProcess(i)->state == FREE)
                return i;
        return -1;
    };
    // A function run to its end from outside the running one, as a world event runs its handlers: it takes
    // the record the next call takes, spawned and released there.
    const auto nested_run = [this](const char* name)
    {
        return [this, name](ScriptMachine& machine)
        {
            ScriptMachine::NestedRun nested(machine);
            uint32_t code = 0;
            const EntityHandle entity = host_.ResolveCodeName(name, &code);
            machine.ExecuteProcess(machine.SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr));
        };
    };
    // A spawn of the running function on the record the next call takes, released again without running,
    // within the stretch: the place's next call finds its record written by someone else.
    const auto spawn_given_up = [](ScriptMachine& machine)
    {
        const ScriptProcess running = *machine.GetProcess(machine.CurrentProcess());
        ScriptMachine::NestedRun nested(machine);
        const int16_t index =
            machine.SpawnProcess(running.entity, running.code, 0, FUNCTION_CALL, 0, nullptr);
        if (index >= 0)
            machine.FreeProcess(*machine.GetProcess(index));
    };
    const Case cases[] = {
        {"alone", "", nothing},
        {"another leaf", "minus", nothing},
        {"a spawned call", "spawned", nothing},
        {"the mouse", "",
         [&](ScriptMachine& machine) { machine.SetProcessMouse(free_record(machine), 7, 9); }},
        {"a sender", "",
         [&](ScriptMachine& machine) { machine.SetProcessSender(free_record(machine), "someone"); }},
        {"a kill", "", [&](ScriptMachine& machine) { machine.KillProcess(free_record(machine)); }},
        {"a nested run", "", nested_run("Game.nested")},
        {"a spawn given up", "", spawn_given_up},
        {"a nested run calling leaves", "", nested_run("Game.nested_leaves")},
        {"a dump of the processes", "", [](ScriptMachine& machine) { machine.DumpProcessTable(0); }},
        {"a dump of the pool", "", [](ScriptMachine& machine) { machine.Memory().Dump(0, "between"); }},
        {"a block taken and given back", "",
         [](ScriptMachine& machine) { machine.Memory().Free(machine.Memory().Alloc(40)); }},
    };
    int number = 0;
    for (const char* leaf : {"sum", "halves", "gives_nothing", "written"})
        for (const Case& each : cases)
        {
            uint64_t leaves = 0;
            RunRecorded("between" + std::to_string(number++), Loop(leaf, 12, each.other), each.between,
                        &leaves);
            EXPECT_GE(leaves, 5u) << leaf << " " << each.title;
        }
}
