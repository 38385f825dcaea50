#include "engine/script/machine/leaf_shape.h"

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/evaluation_stack.h"
#include "engine/script/machine/script_process.h"

#include <cstring>

namespace
{
// The loads and pushes of a name.
bool NamesAVariable(uint8_t op)
{
    return op == opcode::PUSH_VAR16 || op == opcode::PUSH_VAR8 || op == opcode::LOAD16 || op == opcode::LOAD8;
}

// The text of a name index of the built table, or null when its entry or text does not lie inside it.
const char* NameText(const uint8_t* table, size_t table_size, uint32_t count, int64_t name)
{
    if (name < 0 || name >= count || 4 * static_cast<size_t>(count) > table_size)
        return nullptr;
    uint16_t offset;
    std::memcpy(&offset, table + 4 * name, sizeof(offset));
    if (offset >= table_size || std::memchr(table + offset, '\0', table_size - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(table + offset);
}

uint32_t JumpTarget(const DecodedInstruction& in)
{
    const int64_t distance = in.info->number == opcode::HEADER_SKIP ? in.operands[1] : in.operands[0];
    return static_cast<uint16_t>(in.ip + in.length + static_cast<int16_t>(distance));
}
} // namespace

bool ReadLeafShape(const uint8_t* data, uint32_t size, const uint8_t* table, size_t table_size,
                   uint32_t count, LeafShape& out)
{
    out = LeafShape();
    DecodedInstruction in;
    if (!DecodeInstruction(data, size, 0, in) || in.info->number != opcode::HEADER_SKIP)
        return false;
    uint32_t ip = JumpTarget(in);
    out.header_count = 1;
    const char* texts[LeafShape::MOST_PARAMETERS] = {};

    // The parameters' names, the first one's pushed last, and their binding.
    int32_t pushed[LeafShape::MOST_PARAMETERS];
    int pushes = 0;
    uint32_t at = ip;
    while (pushes < LeafShape::MOST_PARAMETERS && DecodeInstruction(data, size, at, in) &&
           (in.info->number == opcode::PUSH_VAR16 || in.info->number == opcode::PUSH_VAR8))
    {
        pushed[pushes++] = static_cast<int32_t>(in.operands[0]);
        at += in.length;
    }
    if (pushes > 0 && DecodeInstruction(data, size, at, in) && in.info->number == opcode::BIND_PARAMETERS &&
        in.operands[0] == pushes)
    {
        out.binds = true;
        out.params = pushes;
        for (int i = 0; i < pushes; ++i)
        {
            const int32_t name = pushed[pushes - 1 - i];
            texts[i] = NameText(table, table_size, count, name);
            if (texts[i] == nullptr || name >= LOCAL_NAME_SLOTS)
                return false;
            const size_t length = std::strlen(texts[i]);
            if (length >= static_cast<size_t>(EvaluationStack::IDENT_BUFFER_SIZE))
                return false;
            out.names[i] = name;
            out.offsets[i] = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(texts[i]) - table);
            out.lengths[i] = static_cast<int32_t>(length);
            if (out.longest_name < out.lengths[i] + 1)
                out.longest_name = out.lengths[i] + 1;
        }
        // Name order, as the insertions of the binding sort them; a text given twice is bound otherwise.
        for (int i = 0; i < pushes; ++i)
        {
            int place = 0;
            for (int j = 0; j < pushes; ++j)
            {
                const int order = std::strcmp(texts[j], texts[i]);
                if (j != i && order == 0)
                    return false;
                place += order < 0 ? 1 : 0;
            }
            out.index[place] = static_cast<int16_t>(i);
        }
        out.header_count = static_cast<uint8_t>(out.header_count + pushes + 1);
        ip = at + in.length;
    }
    if (ip >= size)
        return false;
    out.body_ip = static_cast<uint16_t>(ip);

    // Every instruction the body can reach, from its first on.
    std::vector<bool> seen(size, false);
    std::vector<uint32_t> pending(1, ip);
    while (!pending.empty())
    {
        const uint32_t next = pending.back();
        pending.pop_back();
        if (next >= size)
            return false;
        if (seen[next])
            continue;
        seen[next] = true;
        // Only instructions whose decoded forms change nothing but the running record (its stack, its
        // locals and its ip) and the struct-member flag; each runs only from its form, which refuses what
        // it cannot carry out, and the call is then made the ordinary way.
        if (!DecodeInstruction(data, size, next, in) || !opcode::LeafMayHold(in.info->number))
            return false;
        const uint8_t op = in.info->number;
        if (NamesAVariable(op))
        {
            const char* text = NameText(table, table_size, count, in.operands[0]);
            if (text == nullptr || in.operands[0] >= LOCAL_NAME_SLOTS)
                return false;
            int parameter = -1;
            for (int i = 0; i < out.params; ++i)
                if (std::strcmp(texts[i], text) == 0)
                    parameter = i;
            // Any other name is an entity variable or a new local.
            if (parameter < 0)
                return false;
            bool known = false;
            for (const LeafShape::NameSlot& slot : out.name_slots)
                known = known || slot.name == in.operands[0];
            if (!known)
                out.name_slots.push_back(
                    {static_cast<int32_t>(in.operands[0]), static_cast<uint16_t>(parameter)});
        }
        if (op == opcode::END)
            continue;
        if (op == opcode::JUMP || op == opcode::HEADER_SKIP || op == opcode::JUMP_IF_ZERO)
        {
            const uint32_t target = JumpTarget(in);
            if (target >= size)
                return false;
            pending.push_back(target);
            if (op != opcode::JUMP_IF_ZERO)
                continue;
        }
        pending.push_back(next + in.length);
    }
    for (int i = 0; i < out.params; ++i)
    {
        bool known = false;
        for (const LeafShape::NameSlot& slot : out.name_slots)
            known = known || slot.name == out.names[i];
        if (!known)
            out.name_slots.push_back({out.names[i], static_cast<uint16_t>(i)});
    }
    ReadLeafBody(data, size, out, out.body);
    return true;
}
