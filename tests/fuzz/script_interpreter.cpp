// Feeds arbitrary bytes to the script machine as compiled objects: run as a function with a few scheduler
// passes, then registered as an entity's handler script whose handlers are spawned and run. Each object is
// held in a heap block of exactly its size. A stuck script is stopped the way a developer stops one, by
// holding F12, so every input ends. One machine serves every input and is reset between them as a game's
// end resets it: a fresh 8 MB pool per input would spend the run on page faults.

#include "engine/host/base/engine_log.h"
#include "engine/script/script_machine.h"
#include "script/script_test_host.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
class FuzzHost : public TestScriptHost
{
  public:
    // F12 is "held" once the interpreter has polled it this many times.
    int polls_left = 0;
    bool IsF12Down() override { return --polls_left < 0; }
};

void RunPasses(ScriptMachine& machine, FuzzHost& host)
{
    for (int pass = 0; pass < 4; ++pass)
    {
        host.polls_left = 50;
        machine.SetInterpreterStopped(false);
        host.game_time += 500;
        if (machine.InterpreterPass() != 0)
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        SetLogLevel(LOG_CHANNEL_SCRIPT, -128);
        return true;
    }();
    (void)quiet;

    static FuzzHost host;
    static ScriptMachine machine(host);
    host.Clear();
    host.game_time = 0;
    host.log_level = 5;
    host.SetInt("Game.score", 3);
    host.SetString("Game.title", "fuzz");
    const EntityHandle game = host.AddEntity("Game");
    const EntityHandle door = host.AddEntity("Door");
    const uint32_t function = host.AddCode(game, "f", std::vector<uint8_t>(data, data + size));
    host.AddCode(door, "_main", std::vector<uint8_t>(data, data + size));

    host.polls_left = 50;
    machine.SetInterpreterStopped(false);
    const int16_t index = machine.SpawnProcess(game, function, 0, FUNCTION_CALL, 0, nullptr);
    machine.ExecuteProcess(index);
    RunPasses(machine, host);
    machine.ResetProcessTable();

    host.polls_left = 50;
    machine.SetInterpreterStopped(false);
    machine.RegisterObject(door, 0, 0);
    for (uint32_t kind = 1; kind <= 65536; kind <<= 1)
    {
        host.polls_left = 50;
        machine.SetInterpreterStopped(false);
        machine.ExecuteProcess(machine.SpawnHandler(door, kind));
    }
    RunPasses(machine, host);
    machine.ResetProcessTable();
    machine.SetInputGroup("");
    machine.Memory().Reset();
    return 0;
}
