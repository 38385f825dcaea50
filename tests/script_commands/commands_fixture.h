#pragma once

// A World with a script machine on it, for commands run as small assembled scripts: the test loads an XML
// build it writes, assembles a function into an entity's script-code variable, runs it and reads the lines it
// printed to the script log.

#include "engine/script/machine/script_machine.h"
#include "engine/script/shell/world_script_host.h"
#include "world/world_fixture.h"

#include <memory>
#include <string>
#include <vector>

class CommandsFixture : public WorldFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the build below the scratch folder and loads it.
    void LoadXml(const std::string& xml);
    // Makes the entity at path (its parent) the scene the primary viewport shows.
    void ShowScene(const char* camera_path);

    // Assembles source into the variable "run" of the entity "Runner" (made when missing) and runs it until
    // it ends; the event text, when given, is the process's input text. The process's result state.
    int Run(const std::string& source, const char* event_text = nullptr);
    // Runs the code with a print of one value pushed by the code: the printed line ("" when none).
    // names are the source's name declarations.
    std::string Print(const std::string& names, const std::string& code, const char* format = "%d",
                      const char* event_text = nullptr);

    // The lines written since the last ClearScriptLog.
    std::vector<std::string> ScriptLines();
    bool Logged(const std::string& line);
    // Whether the process ended with that interpreter error ("PARAMETER ERROR" ...).
    bool EndedWithError(const std::string& error_name);
    void ClearScriptLog();

    Entity* Find(const char* path) const { return world_->FindEntityByPath(path); }
    void Vector(const char* path, float out[3]);
    // The vector variable at path is (x, y, z), to a thousandth.
    void ExpectVector(const char* path, float x, float y, float z);

    std::unique_ptr<WorldScriptHost> host_;
    std::unique_ptr<ScriptMachine> machine_;
    size_t seen_lines_ = 0;
};
