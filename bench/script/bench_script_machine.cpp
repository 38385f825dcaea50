// Loops of 100,000 iterations, two machines, one run: the script machine against Lua 5.4. The bench loop
// mixes integer arithmetic, a call of a two-argument function and a read of an entity variable; the split
// loops time each of those alone, and a call of an empty handler, so that a ratio points at its own cost.
// Both machines read the entity variable through the same host (the tests' small world), so the figures
// compare the machines, not the look-ups. Rounds alternate between the two machines and are timed on the
// thread's CPU clock (bench_rounds.h). Prints each median time and the ratio script time / Lua time (below 1:
// the script machine is faster).

#include "bench/bench_rounds.h"
#include "engine/host/base/engine_log.h"
#include "engine/script/script_machine.h"
#include "script/script_test_host.h"
#include "tools/script_assembler/script_assembler.h"

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int ROUNDS = 7;

const char* const ADD_SOURCE = R"(
.literal a "a"
.literal b "b"
    push_var16 b
    push_var16 a
    bind_params 2
    load16 a
    load16 b
    add
    end
)";

const char* const EMPTY_HANDLER_SOURCE = R"(
.kind handler
on TRAPIN
    end
end_on
    end
)";

// The loop around every case: sum and i start at 0, the body runs while i < 100000, and the sum is left in
// Game.result, which the benchmark prints beside Lua's so that a wrong loop shows.
const char* const LOOP_HEAD = R"(
.literal i "i"
.literal sum "sum"
.literal score "Game.score"
.literal add "Game.add"
.literal door "Door"
.literal result "Game.result"
    push_int8 0
    push_var16 sum
    assign
    push_int8 0
    push_var16 i
    assign
top:
    load16 i
    push_int32 100000
    lt
    jz done
)";

const char* const LOOP_TAIL = R"(
    push_var16 i
    post_inc
    pop
    jmp top
done:
    load16 sum
    push_var16 result
    assign
    end
)";

const char* const ARITHMETIC_BODY = R"(
    load16 i
    push_int8 3
    mul
    push_int8 7
    add
    push_int8 11
    mod
    push_var16 sum
    add_assign
    pop
)";

const char* const CALL_BODY = R"(
    push_dummy
    push_int8 3
    push_int8 1
    push_string add
    stack_to_ident
    call 2
    pop_params
    push_var16 sum
    add_assign
    pop
)";

const char* const HANDLER_BODY = R"(
    push_string door
    stack_to_ident
    call_handler TRAPIN
)";

const char* const VARIABLE_BODY = R"(
    load16 score
    push_var16 sum
    add_assign
    pop
)";

const char* const LUA_SOURCE = R"(
local function add(a, b) return a + b end
Door = { TRAPIN = function() end }
function run_loop()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + (i * 3 + 7) % 11
    sum = sum + add(3, 1)
    sum = sum + get_var("Game.score")
    i = i + 1
  end
  return sum
end
function run_arithmetic()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + (i * 3 + 7) % 11
    i = i + 1
  end
  return sum
end
function run_call()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + add(3, 1)
    i = i + 1
  end
  return sum
end
function run_handler()
  local sum = 0
  local i = 0
  while i < 100000 do
    Door.TRAPIN()
    i = i + 1
  end
  return sum
end
function run_variable()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + get_var("Game.score")
    i = i + 1
  end
  return sum
end
)";

struct LoopCase
{
    const char* title;    // what the loop does, for the printout
    const char* label;    // the ratio line's name for it; null for the bench loop, whose line stays bare
    std::string body;     // the script machine's loop body
    const char* lua_name; // the Lua function that runs the same loop
};

TestScriptHost* g_lua_host = nullptr;

int LuaGetVar(lua_State* state)
{
    void* value = nullptr;
    int32_t type = VALUE_ANY;
    EntityHandle entity = 0;
    uint32_t code = 0;
    if (g_lua_host->ReadVariable(luaL_checkstring(state, 1), &value, &type, 0, nullptr, &entity, &code, true) == 1 &&
        type == VALUE_INT)
    {
        int32_t number;
        std::memcpy(&number, value, 4);
        lua_pushinteger(state, number);
    }
    else
    {
        lua_pushinteger(state, 0);
    }
    return 1;
}

std::vector<uint8_t> Assemble(const std::string& source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    if (!script_asm::Assemble(source.c_str(), bytes, errors))
        std::fprintf(stderr, "%s", errors.c_str());
    return bytes;
}

template <typename F> double Seconds(F run)
{
    const double start = bench::ThreadSeconds();
    run();
    return bench::ThreadSeconds() - start;
}
} // namespace

int main(int argc, char** argv)
{
    // A word on the command line runs only the loops whose title holds it, for a profiler's run.
    const char* only = argc > 1 ? argv[1] : nullptr;
    bench::KeepFreedMemory();
    SetLogLevel(LOG_CHANNEL_SCRIPT, -128);
    TestScriptHost host;
    host.log_level = -1;
    host.SetInt("Game.score", 2);
    host.SetInt("Game.result", 0);
    const EntityHandle game = host.AddEntity("Game");
    const EntityHandle door = host.AddEntity("Door");
    host.AddCode(game, "add", Assemble(ADD_SOURCE));
    host.AddCode(door, "_main", Assemble(EMPTY_HANDLER_SOURCE));

    const std::vector<LoopCase> cases = {
        {"loop of 100000 iterations (arithmetic, a function call, an entity-variable read)", nullptr,
         std::string(ARITHMETIC_BODY) + CALL_BODY + VARIABLE_BODY, "run_loop"},
        {"arithmetic on locals", "arithmetic on locals", ARITHMETIC_BODY, "run_arithmetic"},
        {"a function call of two arguments", "function call", CALL_BODY, "run_call"},
        {"call_handler of an empty handler", "call_handler", HANDLER_BODY, "run_handler"},
        {"an entity-variable read", "entity-variable read", VARIABLE_BODY, "run_variable"},
    };
    std::vector<uint32_t> loops;
    for (const LoopCase& loop : cases)
        loops.push_back(host.AddCode(game, loop.lua_name, Assemble(LOOP_HEAD + loop.body + LOOP_TAIL)));

    ScriptMachine machine(host);
    if (!machine.RegisterObject(door, 0, 0))
    {
        std::fprintf(stderr, "the empty handler did not register\n");
        return 1;
    }

    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    g_lua_host = &host;
    lua_register(lua, "get_var", LuaGetVar);
    if (luaL_dostring(lua, LUA_SOURCE) != LUA_OK)
    {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(lua, -1));
        return 1;
    }

    for (size_t c = 0; c < cases.size(); ++c)
    {
        const LoopCase& loop = cases[c];
        if (only != nullptr && std::strstr(loop.title, only) == nullptr)
            continue;
        long long lua_sum = 0;
        std::vector<double> script_times;
        std::vector<double> lua_times;
        const uint64_t leaves_before = machine.LeafCallsCarried();
        for (int round = 0; round < ROUNDS; ++round)
        {
            script_times.push_back(Seconds(
                [&]
                {
                    const int16_t index = machine.SpawnProcess(game, loops[c], 0, FUNCTION_CALL, 0, nullptr);
                    machine.ExecuteProcess(index);
                }));
            lua_times.push_back(Seconds(
                [&]
                {
                    lua_getglobal(lua, loop.lua_name);
                    lua_call(lua, 0, 1);
                    lua_sum = lua_tointeger(lua, -1);
                    lua_pop(lua, 1);
                }));
        }
        const long long script_sum = host.Find("Game.result")->i;
        // A call the machine stops running inline shows here before it shows in the times.
        const uint64_t leaves = (machine.LeafCallsCarried() - leaves_before) / ROUNDS;
        const double script = bench::Median(script_times);
        const double lua_time = bench::Median(lua_times);
        std::printf("%s%s\n", c == 0 ? "" : "\n", loop.title);
        std::printf("script machine: %.3f ms (sum %lld)\n", script * 1000.0, script_sum);
        std::printf("Lua 5.4:        %.3f ms (sum %lld)\n", lua_time * 1000.0, lua_sum);
        std::printf("leaf calls a round: %llu\n", static_cast<unsigned long long>(leaves));
        if (loop.label == nullptr)
            std::printf("ratio script machine / Lua 5.4 = %.2f\n", script / lua_time);
        else
            std::printf("ratio script machine / Lua 5.4, %s = %.2f\n", loop.label, script / lua_time);
    }
    lua_close(lua);
    return 0;
}
