#pragma once

// A script machine with the decoded forms (the fixture's) beside one without them over the same world: a
// program run on both must write the same lines (prints, errors with their addresses, F12 dumps) and leave
// the same results.

#include "script_fixture.h"

class FormsAlikeFixture : public ScriptFixture
{
  protected:
    FormsAlikeFixture() { plain_.SetDecodedForms(false); }

    // Runs the function of Game on the machine until it ends, going on after each F12 stop: the stops, the
    // result and the log lines written meanwhile.
    std::vector<std::string> RunOn(ScriptMachine& machine, const std::string& name)
    {
        std::vector<std::string> run;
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
        if (!log_.is_open())
            log_.open(folder_ / "Script.log");
        log_.clear();
        for (std::string line; std::getline(log_, line);)
            run.push_back(line);
        return run;
    }

    // The lines of the run with the forms, after checking that the run without them wrote the same.
    std::vector<std::string> RunAlike(const std::string& name, const CodeBuilder& code)
    {
        AddFunction("Game", name, code);
        const std::vector<std::string> with_forms = RunOn(*machine_, name);
        EXPECT_EQ(with_forms, RunOn(plain_, name)) << name;
        EXPECT_EQ(machine_->Memory().BusyCount(), 0u) << name;
        return with_forms;
    }

    static bool Holds(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    ScriptMachine plain_{host_};
    std::ifstream log_;
};
