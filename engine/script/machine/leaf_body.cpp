#include "engine/script/machine/leaf_body.h"

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/leaf_shape.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/site_operators.h"
#include "engine/script/machine/value_rules.h"

namespace
{
// The body on the record, which its binding has left with the parameters as its first locals, under the
// names the body loads them by: the operator's site (two INT locals, room for two pushes, an operator that
// gives a result) and then the end's.
template <uint8_t OP> bool Evaluate(ScriptMachine& machine, const LeafBody& body, ScriptProcess& record)
{
    const LocalVariable& x = record.locals.records[body.left];
    const LocalVariable& y = record.locals.records[body.right];
    int32_t result;
    if (x.type != VALUE_INT || y.type != VALUE_INT || x.is_array || y.is_array ||
        record.stack_top > STACK_SIZE - 2 || !value_rules::Int<OP>(x.value.i, y.value.i, &result))
        return false;
    // The operator's site: its value pushed, and the variable access's flag cleared.
    site_operators::Push(record, result);
    machine.ClearStructMember();
    // The end's: the process done at the ip after it (with nobody to resume).
    machine.SetOpcodeIp(body.end_ip);
    record.ip = body.next_ip;
    record.state = DONE;
    return true;
}

struct EvaluatorFor
{
    template <uint8_t OP> static LeafBody::Evaluator For() { return &Evaluate<OP>; }
    static LeafBody::Evaluator None() { return nullptr; }
};

// The parameter a load names, or -1 for an instruction that is no load of one.
int LoadedParameter(const DecodedInstruction& in, const LeafShape& shape)
{
    if (in.info->number != opcode::LOAD16 && in.info->number != opcode::LOAD8)
        return -1;
    for (const LeafShape::NameSlot& slot : shape.name_slots)
        if (slot.name == in.operands[0])
            return slot.parameter;
    return -1;
}
} // namespace
void ReadLeafBody(const uint8_t* data, uint32_t size, const LeafShape& shape, LeafBody& out)
{
    out = LeafBody();
    if (!shape.binds)
        return;
    DecodedInstruction in[LeafBody::COUNT];
    uint32_t ips[LeafBody::COUNT + 1];
    ips[0] = shape.body_ip;
    for (int k = 0; k < LeafBody::COUNT; ++k)
    {
        if (!DecodeInstruction(data, size, ips[k], in[k]))
            return;
        ips[k + 1] = ips[k] + in[k].length;
    }
    const int left = LoadedParameter(in[0], shape);
    const int right = LoadedParameter(in[1], shape);
    const uint8_t op = in[2].info->number;
    // The three instructions before the end make one site, whose form applies the operator to two locals
    // it reads by the names the leaf call remembers for its parameters.
    if (left < 0 || right < 0 || !opcode::IsBinary(op) || in[3].info->number != opcode::END ||
        ips[3] - ips[0] > DecodedCode::MAX_SPAN || ips[4] > UINT16_MAX)
        return;
    out.evaluate = value_rules::ForBinary<EvaluatorFor>(op);
    out.left = static_cast<uint8_t>(left);
    out.right = static_cast<uint8_t>(right);
    out.end_ip = static_cast<uint16_t>(ips[3]);
    out.next_ip = static_cast<uint16_t>(ips[4]);
}

int RunLeafBody(ScriptMachine& machine, const LeafBody& body, DecodedCode& decoded, ScriptProcess& record,
                int counter, int limit, uint64_t stretch, DecodedCode::Stop* stop)
{
    // Only while the poll is due at none of the body's instructions, and with no caller for the end to
    // resume. The common way, laid out as the leaf call's straight path: taken as the unlikely one, it was
    // placed far from it, and the call took longer.
    if (__builtin_expect(body.evaluate != nullptr && counter + LeafBody::COUNT < limit &&
                             record.caller == NO_PROCESS && body.evaluate(machine, body, record),
                         1))
    {
        stop->leave = DONE;
        stop->ordinary = true;
        return counter + LeafBody::COUNT;
    }
    return decoded.Run(machine, record, counter, limit, stretch, stop);
}
