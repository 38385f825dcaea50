#pragma once

// The push of a result as the instruction sites and the leaf bodies write it: one home for clearing a new
// stack entry, so that a fast path's push leaves the entry as the ordinary push does.

#include "engine/script/machine/script_process.h"

#include <cstdint>

namespace site_operators
{
// An entry of the type, cleared as a push clears it.
inline void ClearEntry(StackEntry& entry, int32_t type)
{
    entry.type = type;
    entry.value.block = nullptr;
    entry.index_count = 0;
    entry.index_list = nullptr;
}

// A new top entry of the type, cleared as a push clears it; the caller has checked the room.
inline StackEntry& PushEntry(ScriptProcess& p, int32_t type)
{
    StackEntry& entry = p.stack[p.stack_top++];
    if (p.stack_top > p.stack_written)
        p.stack_written = p.stack_top;
    ClearEntry(entry, type);
    return entry;
}

inline void Push(ScriptProcess& p, int32_t value)
{
    PushEntry(p, VALUE_INT).value.i = value;
}
} // namespace site_operators
