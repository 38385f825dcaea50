#pragma once

// A script machine with the decoded forms (the fixture's) beside one without them, one whose calls take every
// block for real and one whose calls all spawn their callees (no leaf calls), over the same world: a program
// run on all four must write the same lines (prints,
// errors with their addresses, F12 dumps, memory dumps by item number), leave the same results, peaks and
// busy counts, and leave the pool's free ring in the same order, which the blocks taken after the run show.

#include "script_fixture.h"

#include <cstdio>
#include <cstring>
#include <regex>

// The instructions around a call, which the programs of these tests are made of.
const uint8_t CALL = opcode::CALL;
const uint8_t CALL_NO_WAIT = opcode::CALL_NOWAIT;
const uint8_t PUSH_DUMMY = opcode::PUSH_DUMMY;
const uint8_t POP_PARAMS = opcode::POP_PARAMS;
const uint8_t BIND_PARAMS = opcode::BIND_PARAMETERS;
const uint8_t TO_IDENT = opcode::STACK_TO_IDENT;
const uint8_t PUSH_VAR8 = opcode::PUSH_VAR8;
// And those the called functions and the loops around the calls are made of.
const uint8_t YIELD = opcode::YIELD;
const uint8_t DUMP_PROCESSES = opcode::DUMP_PROCESSES;
const uint8_t ADD = opcode::ADD;
const uint8_t SUBTRACT = opcode::SUB;
const uint8_t MULTIPLY = opcode::MUL;
const uint8_t PRE_DECREMENT = opcode::PRE_DEC;
const uint8_t ADD_ASSIGN = opcode::ADD_ASSIGN;
const uint8_t POP = opcode::POP;
const uint8_t BRANCH_IF_ZERO = opcode::JUMP_IF_ZERO;
const uint8_t JUMP = opcode::JUMP;

class FormsAlikeFixture : public ScriptFixture
{
  protected:
    FormsAlikeFixture()
    {
        for (ScriptMachine* machine : {&plain_, &taken_, &spawning_})
            InstallScriptCommands(*machine);
        plain_.SetDecodedForms(false);
        taken_.SetDeferredBlocks(false);
        spawning_.SetLeafCalls(false);
    }

    // Runs the function of Game on the machine until it ends, going on after each F12 stop: the stops, the
    // result and the log lines written meanwhile.
    std::vector<std::string> RunOn(ScriptMachine& machine, const std::string& name)
    {
        return RunLines(machine, name, 0, false);
    }
    // The same with the number of F12 polls, the pool's figures after the run and a dump of blocks taken
    // after it; held blocks are taken from the pool before the run and given back after it.
    std::vector<std::string> RunMeasured(ScriptMachine& machine, const std::string& name, int held = 0)
    {
        return RunLines(machine, name, held, true);
    }

    std::vector<std::string> RunLines(ScriptMachine& machine, const std::string& name, int held,
                                      bool measured)
    {
        std::vector<std::string> run;
        std::vector<void*> holding;
        for (int i = 0; i < held; ++i)
            holding.push_back(machine.Memory().Alloc(8));
        const int polls = host_.f12_polls;
        uint32_t code = 0;
        const EntityHandle entity = host_.ResolveCodeName(("Game." + name).c_str(), &code);
        const int16_t index = machine.SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr);
        int result = index < 0 ? -1 : machine.ExecuteProcess(index);
        for (int stop = 0; result == PS_CTXSW && machine.GetProcess(index) != nullptr && stop < 20; ++stop)
        {
            run.push_back("stopped at " + std::to_string(machine.GetProcess(index)->ip));
            machine.SetInterpreterStopped(false);
            result = machine.ExecuteProcess(index);
        }
        run.push_back("result " + std::to_string(result));
        ScriptMemory& memory = machine.Memory();
        for (void* block : holding)
            memory.Free(block);
        ReadLog(memory, run);
        if (measured)
        {
            run.push_back("F12 polled " + std::to_string(host_.f12_polls - polls) + " times");
            Measure(memory, run);
            ReadLog(memory, run);
        }
        return run;
    }

    // The lines written since the last read.
    void ReadLog(const ScriptMemory& memory, std::vector<std::string>& run)
    {
        if (!log_.is_open())
            log_.open(folder_ / "Script.log");
        log_.clear();
        for (std::string line; std::getline(log_, line);)
            run.push_back(Comparable(memory, line));
    }

    void Measure(ScriptMemory& memory, std::vector<std::string>& run)
    {
        run.push_back("peak " + std::to_string(memory.Peak()) + " busy " +
                      std::to_string(memory.BusyCount()) + " largest " + std::to_string(memory.MaxSize()));
        // Blocks are taken in the order they were given back: taking every free one shows the free ring's
        // order, the last ones taken those given back last, with what each still holds from before.
        std::vector<char*> taken;
        while (memory.BusyCount() < ScriptMemory::BLOCK_COUNT - 1)
            taken.push_back(static_cast<char*>(memory.Alloc(1)));
        std::string last = "last taken";
        for (size_t i = taken.size() > LAST_TAKEN ? taken.size() - LAST_TAKEN : 0; i < taken.size(); ++i)
        {
            const auto word =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(taken[i] - ItemList::HEADER_SIZE));
            last += " #" + std::to_string(memory.ItemNumber(word)) + " \"" +
                    std::string(taken[i], strnlen(taken[i], 64)) + "\"";
        }
        run.push_back(last);
        for (char* block : taken)
            memory.Free(block);
    }

    // The lines of the run with the forms, after checking that the runs without them, without deferred
    // blocks and without leaf calls wrote the same.
    std::vector<std::string> RunAlike(const std::string& name, const CodeBuilder& code, int held = 0)
    {
        AddFunction("Game", name, code);
        const std::vector<std::string> with_forms = RunMeasured(*machine_, name, held);
        EXPECT_EQ(with_forms, RunMeasured(plain_, name, held)) << name;
        EXPECT_EQ(with_forms, RunMeasured(taken_, name, held)) << name;
        EXPECT_EQ(with_forms, RunMeasured(spawning_, name, held)) << name;
        EXPECT_EQ(machine_->Memory().BusyCount(), 0u) << name;
        return with_forms;
    }

    // At every entity write from here on, the world gives the object the replacement's bytes: in place, or
    // moved elsewhere with the old ones freed.
    void ReplaceAtWrites(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& replacement, bool moved)
    {
        host_.on_write = [&bytes, replacement, moved]
        {
            std::vector<uint8_t> fresh = replacement;
            if (moved)
                bytes.swap(fresh);
            else
                bytes = fresh;
        };
    }

    static bool Holds(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The line with a dump's item address as the item's number, and a heap address left out: the machines'
    // pools and the heap lie at different addresses.
    static std::string Comparable(const ScriptMemory& memory, const std::string& line)
    {
        static const std::regex item("^item +([0-9]+): ([0-9a-f]+) (.*)$");
        static const std::regex heap("ptr=[0-9a-f]+");
        std::smatch parts;
        if (std::regex_match(line, parts, item))
        {
            const uint32_t word = static_cast<uint32_t>(std::stoul(parts[2].str(), nullptr, 16));
            return "item " + parts[1].str() + ": #" + std::to_string(memory.ItemNumber(word)) + " " +
                   parts[3].str();
        }
        return std::regex_replace(line, heap, "ptr=?");
    }

    static const size_t LAST_TAKEN = 24;
    ScriptMachine plain_{host_};
    ScriptMachine taken_{host_};
    ScriptMachine spawning_{host_};
    std::ifstream log_;
};
