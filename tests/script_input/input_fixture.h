#pragma once

// The script system's input side on a real World: a machine on the world's script host, with the cursor
// registers and the input dispatch wired in as the game shell wires them, a game time and a frame counter the
// test steps, and scripts written in the assembler's source form.

#include "engine/script/input/cursor_registers.h"
#include "engine/script/input/input_dispatch.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/shell/world_script_host.h"
#include "world/world_fixture.h"

#include <memory>
#include <string>
#include <vector>

// The world's script host on a game time and frame counter of the test's own.
class SteppedScriptHost : public WorldScriptHost
{
  public:
    explicit SteppedScriptHost(World& world) : WorldScriptHost(world, nullptr) {}
    uint32_t GameTime() override { return game_time; }
    uint32_t game_time = 0;
};

class InputFixture : public WorldFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // An entity at a dotted path below the root; the missing levels are made on the way.
    Entity* Add(const std::string& path);
    // Assembles a handler script into the entity's "_main" and registers its handlers.
    void AddHandlers(Entity* entity, const std::string& source);
    // Assembles a function script into a script-code variable of the entity.
    void AddFunction(Entity* entity, const char* name, const std::string& source);
    void SetText(Entity* entity, const char* name, const char* text);
    void SetInt(Entity* entity, const char* name, int32_t value);
    // Spawns the function and runs it until it yields; its process index, or -1.
    int Run(const char* path);
    // One scheduler pass in a new frame.
    void NextFrame();
    // The non-empty lines of "Script.log".
    std::vector<std::string> ScriptLines();
    // The lines written since the last call.
    std::vector<std::string> NewLines();

    // A handler script whose handlers of the given kinds (USE, INFO ...) each print
    // "<kind> <sender> <x>,<y>".
    static std::string Reporting(std::initializer_list<const char*> kinds);

    std::unique_ptr<SteppedScriptHost> host_;
    std::unique_ptr<ScriptMachine> machine_;
    std::unique_ptr<CursorRegisters> cursor_;
    std::unique_ptr<InputDispatch> input_;
    uint32_t frame_ = 0;
    size_t lines_seen_ = 0;
};
