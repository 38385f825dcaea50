// One loop, two machines, one run: 100,000 iterations of integer arithmetic, a call of a two-argument
// function and a read of an entity variable, in the script machine and in Lua 5.4. Both read the entity
// variable through the same host (the tests' small world), so the figure compares the machines, not the
// look-ups. Prints each time and the ratio script time / Lua time (below 1: the script machine is faster).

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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int ITERATIONS = 100000;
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

const char* const LOOP_SOURCE = R"(
.literal i "i"
.literal sum "sum"
.literal score "Game.score"
.literal add "Game.add"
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
    load16 score
    push_var16 sum
    add_assign
    pop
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

const char* const LUA_SOURCE = R"(
local function add(a, b) return a + b end
function run()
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
)";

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

std::vector<uint8_t> Assemble(const char* source)
{
    std::vector<uint8_t> bytes;
    std::string errors;
    if (!script_asm::Assemble(source, bytes, errors))
        std::fprintf(stderr, "%s", errors.c_str());
    return bytes;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename F> double Seconds(F run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    SetLogLevel(LOG_CHANNEL_SCRIPT, -128);
    TestScriptHost host;
    host.log_level = -1;
    host.SetInt("Game.score", 2);
    host.SetInt("Game.result", 0);
    const EntityHandle game = host.AddEntity("Game");
    host.AddCode(game, "add", Assemble(ADD_SOURCE));
    const uint32_t loop = host.AddCode(game, "loop", Assemble(LOOP_SOURCE));
    ScriptMachine machine(host);

    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    g_lua_host = &host;
    lua_register(lua, "get_var", LuaGetVar);
    if (luaL_dostring(lua, LUA_SOURCE) != LUA_OK)
    {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(lua, -1));
        return 1;
    }

    long long script_sum = 0;
    long long lua_sum = 0;
    std::vector<double> script_times;
    std::vector<double> lua_times;
    for (int round = 0; round < ROUNDS; ++round)
    {
        script_times.push_back(Seconds([&] {
            const int16_t index = machine.SpawnProcess(game, loop, 0, FUNCTION_CALL, 0, nullptr);
            machine.ExecuteProcess(index);
        }));
        lua_times.push_back(Seconds([&] {
            lua_getglobal(lua, "run");
            lua_call(lua, 0, 1);
            lua_sum = lua_tointeger(lua, -1);
            lua_pop(lua, 1);
        }));
    }
    script_sum = host.Find("Game.result")->i;
    lua_close(lua);

    const double script = Median(script_times);
    const double lua_time = Median(lua_times);
    std::printf("loop of %d iterations (arithmetic, a function call, an entity-variable read)\n", ITERATIONS);
    std::printf("script machine: %.3f ms (sum %lld)\n", script * 1000.0, script_sum);
    std::printf("Lua 5.4:        %.3f ms (sum %lld)\n", lua_time * 1000.0, lua_sum);
    std::printf("ratio script machine / Lua 5.4 = %.2f\n", script / lua_time);
    return 0;
}
