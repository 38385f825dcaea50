#pragma once

// The shape of a function that only works on its own numbers: it binds the numbers its caller passed, reads
// and writes them, does arithmetic and branches on them, and ends, giving at most one number back. Nothing it
// does can be seen by anyone while it runs (no call, wait, yield, log line, text, entity variable or new
// local), so the machine may run such a call on the record it would spawn without spawning it (see
// ScriptMachine::RunLeafCall).

#include "engine/script/machine/leaf_body.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct LeafShape
{
    static const int MOST_PARAMETERS = 8;

    // The ip of the first instruction after the parameters' binding, and the number of instructions before
    // it (the header skip, the pushes of the parameters' names and the bind).
    uint16_t body_ip = 0;
    uint8_t header_count = 0;
    // Whether the function binds parameters; it then binds exactly params of them, all named by distinct
    // texts.
    bool binds = false;
    int params = 0;
    // Parameter i: the name index its name was pushed by, its text's place and length, and the name's
    // place in name order (index[k] is the parameter whose name sorts k-th).
    int32_t names[MOST_PARAMETERS] = {};
    uint32_t offsets[MOST_PARAMETERS] = {}; // of the name's text in the built table
    int32_t lengths[MOST_PARAMETERS] = {};
    int16_t index[MOST_PARAMETERS] = {};
    // Every name index the function names, with the parameter whose text it holds.
    struct NameSlot
    {
        int32_t name;
        uint16_t parameter;
    };
    std::vector<NameSlot> name_slots;
    // The longest parameter name's block, its terminator included.
    int32_t longest_name = 0;
    // The body, when it is one the leaf call evaluates at once.
    LeafBody body;
};

// Reads the function in data (size bytes) whose name indexes resolve in the built name table table
// (table_size bytes, count entries {u16 text offset from the table, u16 flags}, then the texts); true when
// it has the shape above, with out filled.
bool ReadLeafShape(const uint8_t* data, uint32_t size, const uint8_t* table, size_t table_size,
                   uint32_t count, LeafShape& out);
