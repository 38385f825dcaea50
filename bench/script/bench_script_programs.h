#pragma once

// The programs of the call and loop shapes that the script benchmark times beyond its split loops: calls of
// functions that are no leaves (one that calls itself, one that makes a local and branches, one that calls
// another, four parameters, FLOAT arguments, a called handler) and loops off the INT forms (nested FLOAT
// loops, an INT array read and written by index, twelve INT locals). Each is written twice, for the script
// machine and for Lua 5.4, doing the same calls and reads, and leaves one whole number that the benchmark
// checks equal on both sides.

#include <string>
#include <vector>

namespace bench_script
{

// A code object a program calls: a function of Game, or with entity set, the "_main" handler script of that
// entity, registered before the rounds. The programs also call Game.add, the benchmark's own function of two
// arguments, which the chunk of Lua twins defines as add.
struct CalledCode
{
    const char* entity; // null for a function of Game
    const char* name;
    const char* source;
};

struct Program
{
    const char* title; // what the program does, for the printout
    const char* label; // its ratio line's name
    std::string
        source; // the script machine's program, a function of Game that leaves its number in Game.result
    const char* lua_name; // the Lua function that does the same and returns the number
};

// The functions and handlers the programs call.
const std::vector<CalledCode>& CalledCodes();
const std::vector<Program>& Programs();
// The Lua twins of both, a chunk that defines them.
const char* LuaSource();

} // namespace bench_script
