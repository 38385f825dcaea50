#pragma once

// A script machine over the test world, with "Script.log" written into a fresh folder the test reads back.

#include "code_builder.h"
#include "engine/host/base/engine_log.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/script_machine.h"
#include "platform/temp_folder.h"
#include "script/script_test_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The lowest byte value inside the opcode range that no instruction has (0 when the range has no gap): what
// a program holds to run into an invalid opcode.
inline uint8_t ByteNoInstructionHas()
{
    for (int value = kFirstOpcode; value <= kLastOpcode; ++value)
        if (FindOpcode(static_cast<uint8_t>(value)) == nullptr)
            return static_cast<uint8_t>(value);
    return 0;
}

class ScriptFixture : public ::testing::Test
{
  protected:
    ScriptFixture()
    {
        ResetLogs();
        SetLogFolder(folder_.Path().c_str());
        machine_ = std::make_unique<ScriptMachine>(host_);
        InstallScriptCommands(*machine_);
    }
    ~ScriptFixture() override
    {
        machine_.reset();
        ResetLogs();
        SetLogFolder(nullptr);
    }

    // Every line written to "Script.log" so far.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream file(folder_ / "Script.log");
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    // The non-empty lines, for checks of what a script printed.
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : LogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Adds a function script to an entity (created when new) and returns its code value.
    uint32_t AddFunction(const std::string& entity, const std::string& name, const CodeBuilder& code)
    {
        EntityHandle handle = host_.FindEntity(entity.c_str());
        if (handle == 0)
            handle = host_.AddEntity(entity);
        return host_.AddCode(handle, name, code.Build());
    }
    // Spawns a function as a top-level call and runs it until it yields or ends.
    int Run(const std::string& entity, const std::string& name, int16_t* index = nullptr)
    {
        uint32_t code = 0;
        const EntityHandle handle = host_.ResolveCodeName((entity + "." + name).c_str(), &code);
        const int16_t spawned = machine_->SpawnProcess(handle, code, 0, FUNCTION_CALL, 0, nullptr);
        if (index)
            *index = spawned;
        return spawned < 0 ? -1 : machine_->ExecuteProcess(spawned);
    }

    TempFolder folder_;
    TestScriptHost host_;
    std::unique_ptr<ScriptMachine> machine_;
};
