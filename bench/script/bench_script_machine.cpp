// Loops of 100,000 iterations, two machines, one run: the script machine against Lua 5.4. The bench loop
// mixes integer arithmetic, a call of a two-argument function and a read of an entity variable; the split
// loops time each of those alone, and a call of an empty handler, so that a ratio points at its own cost.
// Programs of further call and loop shapes follow (bench_script_programs.h), with the geometric mean of their
// ratios. Both machines read the entity variable through the same host (the tests' small world) and through
// the same kept resolution (resolved once, read through it while the host's names stand), so the figures
// compare the machines, not the look-ups. Every program leaves a number on both sides, checked equal after
// every round: a mismatch is written to stderr and the run exits with 1. Rounds alternate between the two
// machines and are timed on the thread's CPU clock (bench_rounds.h). Prints each median time and the ratio
// script time / Lua time (below 1: the script machine is faster).

#include "bench/bench_rounds.h"
#include "bench/script/bench_script_programs.h"
#include "engine/host/base/engine_log.h"
#include "engine/script/machine/script_machine.h"
#include "script/script_test_host.h"
#include "tools/script_assembler/script_assembler.h"

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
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
local score = resolve_var("Game.score")
function run_loop()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + (i * 3 + 7) % 11
    sum = sum + add(3, 1)
    sum = sum + read_kept(score)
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
    sum = sum + read_kept(score)
    i = i + 1
  end
  return sum
end
)";

struct Case
{
    const char* title;    // what the program does, for the printout
    const char* label;    // the ratio line's name for it; null for the bench loop, whose line stays bare
    std::string source;   // the script machine's program, a function of Game
    const char* lua_name; // the Lua function that does the same
    bool in_mean;         // one of the call and loop programs whose ratios the geometric mean takes
};

TestScriptHost* g_lua_host = nullptr;

// Lua's read of an entity variable, as the machine reads one by name: the path resolved once and kept with
// the host's count of name changes, resolved again when the count moved, and read through the resolution.
struct KeptRead
{
    std::string path;
    uint32_t name_changes = 0;
    EntityHandle entity = 0;
    uint32_t code = 0;
};
std::vector<KeptRead> g_kept_reads;

// resolve_var(path): a number naming the kept resolution of path.
int LuaResolveVar(lua_State* state)
{
    KeptRead kept;
    kept.path = luaL_checkstring(state, 1);
    g_kept_reads.push_back(kept);
    lua_pushinteger(state, static_cast<lua_Integer>(g_kept_reads.size() - 1));
    return 1;
}

// read_kept(number): the INT the kept resolution reads, 0 when it reads none.
int LuaReadKept(lua_State* state)
{
    const lua_Integer number = luaL_checkinteger(state, 1);
    int32_t result = 0;
    if (number >= 0 && static_cast<size_t>(number) < g_kept_reads.size())
    {
        KeptRead& kept = g_kept_reads[static_cast<size_t>(number)];
        const uint32_t changes = g_lua_host->NameChanges();
        bool resolved = kept.name_changes == changes;
        if (!resolved && g_lua_host->ResolveVariableForReads(kept.path.c_str(), &kept.entity, &kept.code))
        {
            kept.name_changes = changes;
            resolved = true;
        }
        void* value = nullptr;
        int32_t type = VALUE_ANY;
        if (resolved && g_lua_host->ReadResolvedVariable(kept.entity, kept.code, &value, &type, true) == 1 &&
            type == VALUE_INT)
            std::memcpy(&result, value, 4);
    }
    lua_pushinteger(state, result);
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
    // A word on the command line runs only the programs whose title holds it, for a profiler's run.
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
    std::vector<EntityHandle> handlers = {door};
    for (const bench_script::CalledCode& called : bench_script::CalledCodes())
    {
        if (called.entity == nullptr)
        {
            host.AddCode(game, called.name, Assemble(called.source));
            continue;
        }
        const EntityHandle entity = host.AddEntity(called.entity);
        host.AddCode(entity, called.name, Assemble(called.source));
        handlers.push_back(entity);
    }

    std::vector<Case> cases = {
        {"loop of 100000 iterations (arithmetic, a function call, an entity-variable read)", nullptr,
         LOOP_HEAD + std::string(ARITHMETIC_BODY) + CALL_BODY + VARIABLE_BODY + LOOP_TAIL, "run_loop", false},
        {"arithmetic on locals", "arithmetic on locals", LOOP_HEAD + std::string(ARITHMETIC_BODY) + LOOP_TAIL,
         "run_arithmetic", false},
        {"a function call of two arguments", "function call", LOOP_HEAD + std::string(CALL_BODY) + LOOP_TAIL,
         "run_call", false},
        {"call_handler of an empty handler", "call_handler",
         LOOP_HEAD + std::string(HANDLER_BODY) + LOOP_TAIL, "run_handler", false},
        {"an entity-variable read", "entity-variable read",
         LOOP_HEAD + std::string(VARIABLE_BODY) + LOOP_TAIL, "run_variable", false},
    };
    for (const bench_script::Program& program : bench_script::Programs())
        cases.push_back({program.title, program.label, program.source, program.lua_name, true});
    std::vector<uint32_t> loops;
    for (const Case& loop : cases)
    {
        const std::vector<uint8_t> bytes = Assemble(loop.source);
        if (bytes.empty())
        {
            std::fprintf(stderr, "the program of '%s' did not assemble\n", loop.title);
            return 1;
        }
        loops.push_back(host.AddCode(game, loop.lua_name, bytes));
    }

    ScriptMachine machine(host);
    for (const EntityHandle handler : handlers)
        if (!machine.RegisterObject(handler, 0, 0))
        {
            std::fprintf(stderr, "a handler script did not register\n");
            return 1;
        }

    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    g_lua_host = &host;
    lua_register(lua, "resolve_var", LuaResolveVar);
    lua_register(lua, "read_kept", LuaReadKept);
    if (luaL_dostring(lua, LUA_SOURCE) != LUA_OK || luaL_dostring(lua, bench_script::LuaSource()) != LUA_OK)
    {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(lua, -1));
        return 1;
    }

    // The result variable, set apart before each round of the script machine so that a round that ends
    // early leaves no result of the one before. Written in place: a variable set anew would count as a
    // change of names and make the machine resolve its kept names again.
    const long long UNSET = -123456789;
    int32_t& result = const_cast<TestScriptHost::Variable*>(host.Find("Game.result"))->i;
    bool mismatch = false;
    double log_sum = 0.0;
    int in_mean = 0;
    for (size_t c = 0; c < cases.size(); ++c)
    {
        const Case& loop = cases[c];
        if (only != nullptr && std::strstr(loop.title, only) == nullptr)
            continue;
        long long lua_sum = 0;
        long long script_sum = 0;
        std::vector<double> script_times;
        std::vector<double> lua_times;
        const uint64_t leaves_before = machine.LeafCallsCarried();
        for (int round = 0; round < ROUNDS; ++round)
        {
            result = static_cast<int32_t>(UNSET);
            script_times.push_back(Seconds(
                [&]
                {
                    const int16_t index = machine.SpawnProcess(game, loops[c], 0, FUNCTION_CALL, 0, nullptr);
                    machine.ExecuteProcess(index);
                }));
            script_sum = result;
            lua_times.push_back(Seconds(
                [&]
                {
                    lua_getglobal(lua, loop.lua_name);
                    lua_call(lua, 0, 1);
                    lua_sum = lua_isinteger(lua, -1) ? lua_tointeger(lua, -1) : UNSET - 1;
                    lua_pop(lua, 1);
                }));
            if (script_sum != lua_sum)
            {
                std::fprintf(stderr, "MISMATCH in '%s', round %d: script machine %lld, Lua 5.4 %lld\n",
                             loop.title, round, script_sum, lua_sum);
                mismatch = true;
            }
        }
        // A call the machine stops running inline shows here before it shows in the times.
        const uint64_t leaves = (machine.LeafCallsCarried() - leaves_before) / ROUNDS;
        const double script = bench::Median(script_times);
        const double lua_time = bench::Median(lua_times);
        const double ratio = script / lua_time;
        std::printf("%s%s\n", c == 0 ? "" : "\n", loop.title);
        std::printf("script machine: %.3f ms (sum %lld)\n", script * 1000.0, script_sum);
        std::printf("Lua 5.4:        %.3f ms (sum %lld)\n", lua_time * 1000.0, lua_sum);
        std::printf("leaf calls a round: %llu\n", static_cast<unsigned long long>(leaves));
        if (loop.label == nullptr)
            std::printf("ratio script machine / Lua 5.4 = %.2f\n", ratio);
        else
            std::printf("ratio script machine / Lua 5.4, %s = %.2f\n", loop.label, ratio);
        if (loop.in_mean)
        {
            log_sum += std::log(ratio);
            ++in_mean;
        }
    }
    if (in_mean > 0)
        std::printf(
            "\nratio script machine / Lua 5.4, geometric mean of the %d call and loop programs = %.2f\n",
            in_mean, std::exp(log_sum / in_mean));
    lua_close(lua);
    if (mismatch)
    {
        std::fprintf(stderr, "the script machine and Lua 5.4 left different results: the figures compare "
                             "different work\n");
        return 1;
    }
    return 0;
}
