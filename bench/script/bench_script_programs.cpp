/*
 * Builds, as assembler text, the programs that the benchmark runs on the script machine, and holds
 * the Lua chunk that does the same work. Small string builders fit together: a head declares names
 * and clears the sum, a loop wraps a body, a call is added to the sum, and a tail stores the sum
 * where the benchmark reads it. The functions and handler being called are fixed texts, handed out
 * apart from the programs, because they have to be added to the host under the names the programs
 * push. The sides meet only through names and numbers in text, so a change to one program needs
 * the same change in its Lua twin, or the results differ and the run fails.
 */
#include "bench/script/bench_script_programs.h"

namespace bench_script
{
namespace
{

// The loops below run 100,000 turns, and the Lua twins count them alike: while i < N do ... i = i + 1 end.
const char* const TURNS = "100000";

// A while loop over an INT counter from 0 to limit, around body; tag keeps its labels apart from another
// loop's in the same program.
std::string IntLoop(const std::string& tag, const std::string& counter, const std::string& limit,
                    const std::string& body)
{
    // The test stands before the body, so the counter equals limit when the loop ends. The body
    // has to leave the stack as it found it, since the jump back to the top repeats it 100,000
    // times. The counter's name must already be declared as a literal: Head does so for i, other
    // counters come in through its names.
    return "    push_int8 0\n    push_var16 " + counter + "\n    assign\n" + tag + "_top:\n    load16 " +
           counter + "\n    push_int32 " + limit + "\n    lt\n    jz " + tag + "_done\n" + body +
           "    push_var16 " + counter + "\n    post_inc\n    pop\n    jmp " + tag + "_top\n" + tag +
           "_done:\n";
}

// The same over a FLOAT counter that steps by 1.0.
std::string FloatLoop(const std::string& tag, const std::string& counter, const std::string& limit,
                      const std::string& body)
{
    // The limit is pasted behind push_float, so callers write it as "400.0". Steps of 1.0 are
    // exact in a FLOAT at these sizes, so a limit of 400.0 gives exactly 400 turns.
    return "    push_float 0.0\n    push_var16 " + counter + "\n    assign\n" + tag + "_top:\n    load16 " +
           counter + "\n    push_float " + limit + "\n    lt\n    jz " + tag + "_done\n" + body +
           "    push_float 1.0\n    push_var16 " + counter + "\n    add_assign\n    pop\n    jmp " + tag +
           "_top\n" + tag + "_done:\n";
}

// A program's head (its names, and sum set to 0 or 0.0) and its tail (sum, a whole number, into Game.result).
std::string Head(const std::string& names, bool float_sum)
{
    // The code follows names directly, so names must be whole .literal lines, each with its own
    // line end. Pass the same float_sum to Tail, which picks the conversion by it.
    return ".literal i \"i\"\n.literal sum \"sum\"\n.literal result \"Game.result\"\n" + names +
           (float_sum ? "    push_float 0.0\n" : "    push_int8 0\n") + "    push_var16 sum\n    assign\n";
}

std::string Tail(bool float_sum)
{
    // The benchmark reads Game.result through its integer field, so a FLOAT sum has to become an
    // INT before it is assigned.
    return std::string("    load16 sum\n") + (float_sum ? "    to_int\n" : "") +
           "    push_var16 result\n    assign\n    end\n";
}

// sum += the value the call leaves in place of its place holder, for a call of function with the arguments
// pushed by arguments (count of them).
std::string CallInto(const std::string& function, const std::string& arguments, int count)
{
    // The place holder goes in first, beneath the arguments, and the function's name comes last,
    // just before the call. Here function is the name of a literal, such as pick, not the path
    // "Game.pick", so the program's Head must declare it.
    return "    push_dummy\n" + arguments + "    push_string " + function +
           "\n    stack_to_ident\n    call " + std::to_string(count) +
           "\n    pop_params\n    push_var16 sum\n    add_assign\n    pop\n";
}

// i & mask, pushed as an argument.
std::string LowBitsOfI(int mask)
{
    // Yields 0 to mask for masks of the form 2^n - 1: with 7, i = 10 gives 2. The mask travels as
    // an int8, so it can be 127 at most.
    return "    load16 i\n    push_int8 " + std::to_string(mask) + "\n    and\n";
}

// The first call's result waits on the stack while the second call runs, and n is loaded again
// after the first returns, so each activation needs its own n. For n = 3 the calls give fib(2) = 1
// and fib(1) = 1, and the add leaves 2.
const char* const FIB_SOURCE = R"(
.literal n "n"
.literal fib "Game.fib"
    push_var16 n
    bind_params 1
    load16 n
    push_int8 2
    lt
    jz recurse
    load16 n
    end
recurse:
    push_dummy
    load16 n
    push_int8 1
    sub
    push_string fib
    stack_to_ident
    call 1
    pop_params
    push_dummy
    load16 n
    push_int8 2
    sub
    push_string fib
    stack_to_ident
    call 1
    pop_params
    add
    end
)";

// |a * b - c|, through a local and a branch.
const char* const PICK_SOURCE = R"(
.literal a "a"
.literal b "b"
.literal c "c"
.literal t "t"
    push_var16 c
    push_var16 b
    push_var16 a
    bind_params 3
    load16 a
    load16 b
    mul
    push_var16 t
    assign
    load16 t
    load16 c
    gt
    jz below
    load16 t
    load16 c
    sub
    end
below:
    load16 c
    load16 t
    sub
    end
)";

// inner(x) + 1.
const char* const OUTER_SOURCE = R"(
.literal x "x"
.literal inner "Game.inner"
    push_var16 x
    bind_params 1
    push_dummy
    load16 x
    push_string inner
    stack_to_ident
    call 1
    pop_params
    push_int8 1
    add
    end
)";

// Gives x * 2. The caller above adds 1, so outer(15) is 31.
const char* const INNER_SOURCE = R"(
.literal x "x"
    push_var16 x
    bind_params 1
    load16 x
    push_int8 2
    mul
    end
)";

// The parameter names are pushed last to first, d down to a, while the caller pushes its values
// first to last. With 7, 1, 2, 3 the result is 13.
const char* const SUM4_SOURCE = R"(
.literal a "a"
.literal b "b"
.literal c "c"
.literal d "d"
    push_var16 d
    push_var16 c
    push_var16 b
    push_var16 a
    bind_params 4
    load16 a
    load16 b
    add
    load16 c
    add
    load16 d
    add
    end
)";

// A handler that makes a local and gives a number back: k = 3; k * 2 + 1.
const char* const LAMP_SOURCE = R"(
.kind handler
.literal k "k"
on TRAPOUT
    push_int8 3
    push_var16 k
    assign
    load16 k
    push_int8 2
    mul
    push_int8 1
    add
    end
end_on
    end
)";

std::string FibProgram()
{
    // One call from outside and no loop, so neither Head nor Tail is used and the value goes
    // straight into the result: fib(22) = 17711.
    return ".literal result \"Game.result\"\n.literal fib \"Game.fib\"\n    push_dummy\n    push_int8 22\n"
           "    push_string fib\n    stack_to_ident\n    call 1\n    pop_params\n    push_var16 result\n"
           "    assign\n    end\n";
}

std::string PickProgram()
{
    // With b = 3 and c = 10, i & 7 from 0 to 3 gives products up to 9 and takes the below branch,
    // 4 to 7 gives 12 to 21 and takes the other, so both run equally often. Eight turns add 10 + 7
    // + 4 + 1 + 2 + 5 + 8 + 11 = 48, and 100,000 turns leave 600000.
    return Head(".literal pick \"Game.pick\"\n", false) +
           IntLoop("loop", "i", TURNS,
                   CallInto("pick", LowBitsOfI(7) + "    push_int8 3\n    push_int8 10\n", 3)) +
           Tail(false);
}

std::string OuterProgram()
{
    // Only outer is declared here, because inner is a literal of the callee's own text. Sixteen
    // turns add the odd numbers 1 to 31, which is 256, so the sum ends at 1600000.
    return Head(".literal outer \"Game.outer\"\n", false) +
           IntLoop("loop", "i", TURNS, CallInto("outer", LowBitsOfI(15), 1)) + Tail(false);
}

std::string Sum4Program()
{
    // Each turn adds (i & 7) + 6. Eight turns make 76 and the whole loop 950000.
    return Head(".literal sum4 \"Game.sum4\"\n", false) +
           IntLoop(
               "loop", "i", TURNS,
               CallInto("sum4", LowBitsOfI(7) + "    push_int8 1\n    push_int8 2\n    push_int8 3\n", 4)) +
           Tail(false);
}

// Only the sum and the arguments are FLOAT; the counter stays an INT. Each turn adds 0.75, which
// binary floating point holds exactly, so the sum reaches 75000 without rounding and converts to a
// whole number.
std::string FaddProgram()
{
    // Game.add, the benchmark's function of two arguments (a + b).
    return Head(".literal add \"Game.add\"\n", true) +
           IntLoop("loop", "i", TURNS, CallInto("add", "    push_float 0.5\n    push_float 0.25\n", 2)) +
           Tail(true);
}

std::string HandlerProgram()
{
    // The place holder is needed because this handler gives a number back, 7 a turn, for 700000 in
    // the end. There are no arguments, hence no pop_params after the call.
    return Head(".literal lamp \"Lamp\"\n", false) +
           IntLoop("loop", "i", TURNS,
                   "    push_dummy\n    push_string lamp\n    stack_to_ident\n    call_handler TRAPOUT\n"
                   "    push_var16 sum\n    add_assign\n    pop\n") +
           Tail(false);
}

// 250 x 400 turns: acc = acc + (x * 0.5 + y * 0.25) over x, then sum = sum + acc. Every partial sum is a
// multiple of 0.25 below 2^22 or a whole number below 2^24, so FLOAT and Lua's double agree exactly.
std::string FloatLoopsProgram()
{
    // One turn's term: x = 3 and y = 2 add 1.5 + 0.5 = 2.0 to acc.
    const std::string inner = "    load16 x\n    push_float 0.5\n    mul\n    load16 y\n    push_float 0.25\n"
                              "    mul\n    add\n    push_var16 acc\n    add_assign\n    pop\n";
    // acc restarts at 0.0 on each turn of y, as the Lua twin's local does. For one y it ends at
    // 39900 + 100 * y, so the total is 13087500, still below 2^24.
    const std::string outer = "    push_float 0.0\n    push_var16 acc\n    assign\n" +
                              FloatLoop("inner", "x", "400.0", inner) +
                              "    load16 acc\n    push_var16 sum\n    add_assign\n    pop\n";
    return Head(".literal x \"x\"\n.literal y \"y\"\n.literal acc \"acc\"\n", true) +
           FloatLoop("outer", "y", "250.0", outer) + Tail(true);
}

// a[i % 100] = a[i % 100] + i % 7, after setting the 100 elements to 0; then the sum of the elements.
std::string ArrayProgram()
{
    // Pushes the element a[k] itself, not its value: followed by load it is read, followed by
    // assign it is written.
    const std::string element = "    load16 k\n    push_var_indexed 1 a\n";
    const std::string clear = "    push_int8 0\n    load16 k\n    push_var_indexed 1 a\n    assign\n";
    // k is set first because both uses of the element index by it. For i = 205, k is 5 and the
    // element grows by 205 % 7 = 2.
    const std::string body = "    load16 i\n    push_int8 100\n    mod\n    push_var16 k\n    assign\n" +
                             element + "    load\n    load16 i\n    push_int8 7\n    mod\n    add\n" +
                             element + "    assign\n";
    const std::string gather = element + "    load\n    push_var16 sum\n    add_assign\n    pop\n";
    // The array is made before the clearing loop writes to it. The clearing and gathering loops
    // both count with k, which works because they run one after the other and each starts k at 0.
    // The size 100 appears in new_array, in both limits and in the mod, and these must agree. The
    // sum is 299995.
    return Head(".literal a \"a\"\n.literal k \"k\"\n", false) +
           "    push_var16 a\n    push_int8 100\n    new_array\n" + IntLoop("clear", "k", "100", clear) +
           IntLoop("loop", "i", TURNS, body) + IntLoop("gather", "k", "100", gather) + Tail(false);
}

// l0 += 1, then l(n) += l(n-1) & 7 for l1 to l11; then the sum of the twelve.
std::string LocalsProgram()
{
    std::string names;
    std::string clear;
    // l0 has no predecessor, so its step is written here and the loop below adds the other eleven.
    std::string body = "    push_int8 1\n    push_var16 l0\n    add_assign\n    pop\n";
    std::string gather;
    for (int n = 0; n < 12; ++n)
    {
        const std::string local = "l" + std::to_string(n);
        names += ".literal " + local + " \"" + local + "\"\n";
        clear += "    push_int8 0\n    push_var16 " + local + "\n    assign\n";
        // The steps are appended in rising order, so each local reads its predecessor's value from
        // the same turn, as in the Lua twin. After turn one every local is 1; in turn two l0
        // becomes 2, l1 becomes 1 + 2 = 3 and l2 becomes 1 + 3 = 4.
        if (n > 0)
            body += "    load16 l" + std::to_string(n - 1) + "\n    push_int8 7\n    and\n    push_var16 " +
                    local + "\n    add_assign\n    pop\n";
        gather += "    load16 " + local + "\n    push_var16 sum\n    add_assign\n    pop\n";
    }
    // The clearing code must precede the loop, whose add_assign reads each local before writing
    // it.
    return Head(names, false) + clear + IntLoop("loop", "i", TURNS, body) + gather + Tail(false);
}

// The run_ functions are globals because the benchmark fetches them by name. The FLOAT twins end
// in math.tointeger, since the benchmark accepts only a Lua integer and counts a float result as a
// mismatch, even a whole one.
const char* const LUA_SOURCE = R"(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local function pick(a, b, c) local t = a * b if t > c then return t - c end return c - t end
local function inner(x) return x * 2 end
local function outer(x) return inner(x) + 1 end
local function sum4(a, b, c, d) return a + b + c + d end
local function add(a, b) return a + b end
Lamp = { TRAPOUT = function() local k = 3 return k * 2 + 1 end }
function run_fib()
  return fib(22)
end
function run_pick()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + pick(i & 7, 3, 10)
    i = i + 1
  end
  return sum
end
function run_outer()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + outer(i & 15)
    i = i + 1
  end
  return sum
end
function run_sum4()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + sum4(i & 7, 1, 2, 3)
    i = i + 1
  end
  return sum
end
function run_fadd()
  local sum = 0.0
  local i = 0
  while i < 100000 do
    sum = sum + add(0.5, 0.25)
    i = i + 1
  end
  return math.tointeger(sum)
end
function run_lamp()
  local sum = 0
  local i = 0
  while i < 100000 do
    sum = sum + Lamp.TRAPOUT()
    i = i + 1
  end
  return sum
end
function run_float_loops()
  local sum = 0.0
  local y = 0.0
  while y < 250.0 do
    local acc = 0.0
    local x = 0.0
    while x < 400.0 do
      acc = acc + (x * 0.5 + y * 0.25)
      x = x + 1.0
    end
    sum = sum + acc
    y = y + 1.0
  end
  return math.tointeger(sum)
end
function run_array()
  local sum = 0
  local a = {}
  local k = 0
  while k < 100 do
    a[k] = 0
    k = k + 1
  end
  local i = 0
  while i < 100000 do
    k = i % 100
    a[k] = a[k] + i % 7
    i = i + 1
  end
  k = 0
  while k < 100 do
    sum = sum + a[k]
    k = k + 1
  end
  return sum
end
function run_locals()
  local sum = 0
  local l0, l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11 = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
  local i = 0
  while i < 100000 do
    l0 = l0 + 1
    l1 = l1 + (l0 & 7)
    l2 = l2 + (l1 & 7)
    l3 = l3 + (l2 & 7)
    l4 = l4 + (l3 & 7)
    l5 = l5 + (l4 & 7)
    l6 = l6 + (l5 & 7)
    l7 = l7 + (l6 & 7)
    l8 = l8 + (l7 & 7)
    l9 = l9 + (l8 & 7)
    l10 = l10 + (l9 & 7)
    l11 = l11 + (l10 & 7)
    i = i + 1
  end
  return l0 + l1 + l2 + l3 + l4 + l5 + l6 + l7 + l8 + l9 + l10 + l11
end
)";

} // namespace

const std::vector<CalledCode>& CalledCodes()
{
    // Each function's name must match the path in the literals that call it: "pick" under Game is
    // "Game.pick".
    static const std::vector<CalledCode> codes = {
        {nullptr, "fib", FIB_SOURCE},     {nullptr, "pick", PICK_SOURCE}, {nullptr, "outer", OUTER_SOURCE},
        {nullptr, "inner", INNER_SOURCE}, {nullptr, "sum4", SUM4_SOURCE}, {"Lamp", "_main", LAMP_SOURCE},
    };
    return codes;
}

const std::vector<Program>& Programs()
{
    // The texts are built once, on the first call, and kept, so the title and label pointers and
    // the returned reference stay valid for the whole run. The last field of each entry must name
    // a global function of the Lua chunk. The 57313 calls of fib(22) include the outermost one: 2
    // * fib(23) - 1 = 2 * 28657 - 1.
    static const std::vector<Program> programs = {
        {"a function that calls itself (fib(22), 57313 calls)", "recursive function", FibProgram(),
         "run_fib"},
        {"a three-parameter callee that makes a local and branches", "callee with a local and a branch",
         PickProgram(), "run_pick"},
        {"a callee that calls another", "callee that calls another", OuterProgram(), "run_outer"},
        {"a callee of four parameters", "four parameters", Sum4Program(), "run_sum4"},
        {"a two-parameter callee given FLOATs", "callee given FLOATs", FaddProgram(), "run_fadd"},
        {"call_handler of a handler that makes a local and gives a number back", "handler call",
         HandlerProgram(), "run_lamp"},
        {"nested FLOAT loops (250 x 400)", "nested FLOAT loops", FloatLoopsProgram(), "run_float_loops"},
        {"an INT array read and written by index", "indexed INT array", ArrayProgram(), "run_array"},
        {"a loop of twelve INT locals", "twelve INT locals", LocalsProgram(), "run_locals"},
    };
    return programs;
}

const char* LuaSource()
{
    return LUA_SOURCE;
}

} // namespace bench_script
