#pragma once

// The script interpreter fuzz target's input: a few code objects that call each other by name, how many
// rounds they run, how the machine carries them out, and the rewrites the world makes of their bytes between
// rounds and at the writes of entity variables while they run.
//
// Layout (little-endian):
//   byte 0: bits 0-1 objects - 1; bits 2-3 rounds - 1; bit 4 decoded forms off; bit 5 leaf calls off;
//           bit 6 deferred blocks off; bit 7 handler objects registered again after a rewrite of them
//   byte 1: two bits per object (object 0 lowest): where it lives and whether it is wrapped (ObjectPlace)
//   per object: a 16-bit length, then that many bytes (cut at the input's end)
//   then rewrites to the end, each: a byte (bits 0-1 object, bits 2-3 RewriteWay, bit 4 at a write instead
//           of between rounds), a byte when (the round after which it is made, modulo the rounds; or the
//           number of the write at which it is made), a 16-bit offset, a byte n, then n bytes
// A wrapped object gets the header, the target's names (script_interpreter_input.cpp) and, for a handler
// script, a slot for every kind in front of its bytes, which are then its instructions; a raw object is its
// bytes as they stand.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_script
{

const int MOST_OBJECTS = 4;
const int MOST_ROUNDS = 4;

enum ObjectPlace
{
    RAW_FUNCTION = 0,     // the function "f<k>" of the entity Game
    RAW_HANDLER = 1,      // the "_main" of the entity "E<k>"
    WRAPPED_FUNCTION = 2, // as RAW_FUNCTION, its bytes the instructions of a function script
    WRAPPED_HANDLER = 3,  // as RAW_HANDLER, its bytes the instructions of a handler script
};

enum RewriteWay
{
    POKE = 0,   // bytes written over in place: the object stays at its address
    ASSIGN = 1, // the object given new bytes of its length through the variable it lives in
    MOVE = 2,   // the same bytes put elsewhere and the old ones freed
    RESIZE = 3, // the object cut at the offset and the bytes put after it, elsewhere, the old ones freed
};

struct Object
{
    ObjectPlace place = RAW_FUNCTION;
    std::vector<uint8_t> bytes;
    // Where a rewrite's offset counts from: the instructions of a wrapped object, 0 for a raw one.
    size_t code_start = 0;
};

struct Rewrite
{
    int object = 0;
    RewriteWay way = POKE;
    bool at_write = false;
    uint32_t when = 0;
    uint32_t offset = 0;
    std::vector<uint8_t> data;
};

struct Input
{
    int rounds = 1;
    bool decoded_forms = true;
    bool leaf_calls = true;
    bool deferred_blocks = true;
    bool register_again = false;
    std::vector<Object> objects;
    std::vector<Rewrite> rewrites;
};

Input ReadInput(const uint8_t* data, size_t size);

// A wrapped object: the header, the names and the slots of the layout the assembler writes, then code.
Object WrapCode(bool handler, const uint8_t* code, size_t size);

// The rewrite made of bytes, which an object of code_start lives in.
void ApplyRewrite(const Rewrite& rewrite, size_t code_start, std::vector<uint8_t>& bytes);

} // namespace fuzz_script
