// Two idioms that every loop is made of, each carried out as one site instead of two: a statement that
// combines a computed value into a local (sum += (i * 3 + 7) % 11, x = a - b), and the end of a loop that
// steps its counter and jumps back, taken together with the test at the loop's head that the jump leads to
// (i++ ... while i < n). One site where there were two halves the dispatches of a tight loop and keeps the
// values in registers instead of on the stack.
//
// As every form does, each one carries out its whole run only when its conditions hold (the values are
// INTs, the locals exist and hold one INT, the stack has room for what the run would push, a divisor is not
// 0), and otherwise changes nothing, so that the instructions run the ordinary way, which reports whatever
// is wrong. The operators are the value rules (value_rules.h).

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/decoded_code.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/site_decoder.h"
#include "engine/script/machine/value_rules.h"

#include <cstdint>
#include <cstring>

namespace
{
using opcode::CompoundOperator;
using opcode::IsBinary;
using opcode::IsCompound;
using opcode::IsStep;
using value_rules::Int;
using value_rules::IntAny;

// ---- Running ----

// The INT a local of one INT holds, found by its name index; null when the name has no such local (not
// made yet, an array, a value of another type, or an index outside the process's names).
inline int32_t* IntOfLocal(ScriptProcess& p, int32_t name)
{
    const uint16_t record = static_cast<uint32_t>(name) < p.name_count ? p.locals.by_name[name] : LOCAL_NONE;
    LocalVariable* local = record < static_cast<uint16_t>(p.locals.count) ? &p.locals.records[record] : nullptr;
    return local != nullptr && local->type == VALUE_INT && !local->is_array ? &local->value.i : nullptr;
}

// An operand: a local's INT (LOCAL) or the INT constant itself.
template <bool LOCAL> inline bool Operand(ScriptProcess& p, int32_t operand, int32_t* out)
{
    if (!LOCAL)
    {
        *out = operand;
        return true;
    }
    const int32_t* value = IntOfLocal(p, operand);
    if (value == nullptr)
        return false;
    *out = *value;
    return true;
}

// x op y with its further steps: the value the statement's expression leaves on top.
template <uint8_t OP, bool A_LOCAL, bool B_LOCAL>
inline bool Expression(ScriptProcess& p, const DecodedSite& s, int32_t* value)
{
    int32_t x, y;
    if (!Operand<A_LOCAL>(p, s.a, &x) || !Operand<B_LOCAL>(p, s.b, &y) || !Int<OP>(x, y, value))
        return false;
    for (int k = 0; k < s.step_count; ++k)
    {
        const DecodedSite::Step& step = s.steps[k];
        int32_t operand = step.operand;
        if (step.local && !Operand<true>(p, step.operand, &operand))
            return false;
        if (!IntAny(step.op, *value, operand, value))
            return false;
    }
    return true;
}

// a b op [c op ...] push_var x; op= pop (local_op the compound assignment's operator), or assign (local_op
// 0): the value combined into x, or stored into it. Nothing stays on the stack, which at the deepest held
// two entries more.
struct StatementIntoLocal
{
    template <uint8_t OP, bool A_LOCAL, bool B_LOCAL>
    static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t* local = IntOfLocal(p, s.target);
        int32_t value;
        if (local == nullptr || p.stack_top > STACK_SIZE - 2 || !Expression<OP, A_LOCAL, B_LOCAL>(p, s, &value))
            return false;
        // Sums are the common compound assignment: their rule inlined here, the others through the table.
        if (s.local_op == opcode::ADD)
            Int<opcode::ADD>(*local, value, &value);
        else if (s.local_op != opcode::NONE && !IntAny(s.local_op, *local, value, &value))
            return false;
        *local = value;
        m.ClearStructMember();
        p.ip = s.next_ip;
        return true;
    }
};

// push_var x; step; pop; jmp top, and at top: a b op jz (mostly a relation): x stepped, then the loop's test
// branches on it. The stack, as deep as it was, held two entries more at the deepest.
struct StepAndTest
{
    template <uint8_t OP, bool A_LOCAL, bool B_LOCAL>
    static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t* local = IntOfLocal(p, s.target);
        if (local == nullptr || p.stack_top > STACK_SIZE - 2)
            return false;
        const int32_t before = *local;
        *local = value_rules::Stepped(s.local_op, before);
        // The test mostly reads the counter itself, found already.
        int32_t x = *local;
        int32_t y, condition;
        if ((!(A_LOCAL && s.a == s.target) && !Operand<A_LOCAL>(p, s.a, &x)) ||
            !Operand<B_LOCAL>(p, s.b, &y) || !Int<OP>(x, y, &condition))
        {
            // The test's operands are not INTs, or it divides by 0: nothing was done.
            *local = before;
            return false;
        }
        m.ClearStructMember();
        p.ip = condition != 0 ? s.next_ip : s.jump_ip;
        return true;
    }
};

// load name; push_var x; op=; pop: x combined with the value named, a local's INT or an entity variable's.
// An entity variable whose value the rest cannot take (another type, a divisor 0) is loaded as the load
// instruction loads it, and the site ends after it (stops_early); a read that fails raises its error at
// the load, as the load does.
struct LoadIntoLocal
{
    // The value's kind is known only when the form runs.
    template <uint8_t OP, bool, bool> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s);
};

template <uint8_t OP, bool, bool> bool LoadIntoLocal::Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    int32_t* local = IntOfLocal(p, s.target);
    if (local == nullptr || p.stack_top > STACK_SIZE - 2)
        return false;
    int32_t result;
    if (const int32_t* named = IntOfLocal(p, s.b))
    {
        if (!Int<OP>(*local, *named, &result))
            return false;
    }
    else
    {
        // Only a name known to be no local of the process (with as many locals as it has now) is read.
        if (static_cast<uint32_t>(s.b) >= p.name_count ||
            p.locals.by_name[s.b] != (LOCAL_NAME_MISS | static_cast<uint16_t>(p.locals.count)))
            return false;
        m.SetOpcodeIp(s.leave_ip);
        void* value = nullptr;
        int32_t type = VALUE_ANY;
        if (!m.ReadKeptVariable(s.b, s.kept, &value, &type) || m.Error() != ERROR_NONE)
            return false;
        int32_t number = 0;
        if (value != nullptr && type == VALUE_INT)
            std::memcpy(&number, value, sizeof(number));
        if (value == nullptr || type != VALUE_INT || !Int<OP>(*local, number, &result))
        {
            if (value != nullptr)
                m.Stack().push(value, type);
            p.ip = s.first_next_ip;
            return true;
        }
    }
    *local = result;
    m.ClearStructMember();
    p.ip = s.next_ip;
    return true;
}

// ---- Decoding ----

// The forms of a binary operator for each kind of its two operands, by [a_local][b_local].
struct Kinds
{
    SiteForm forms[2][2];
};

template <typename FORM> struct KindsFor
{
    template <uint8_t OP> static Kinds For()
    {
        return Kinds{{{&FORM::template Run<OP, false, false>, &FORM::template Run<OP, false, true>},
                      {&FORM::template Run<OP, true, false>, &FORM::template Run<OP, true, true>}}};
    }
    static Kinds None() { return Kinds{}; }
};

template <typename FORM> SiteForm ForOperator(uint8_t op, bool a_local, bool b_local)
{
    return value_rules::ForBinary<KindsFor<FORM>>(op).forms[a_local ? 1 : 0][b_local ? 1 : 0];
}

using Decoded = SiteInstruction;

// a b op [c op]...: the two operands and the operator into s, the steps after them; the instruction after
// the expression, 0 for none.
int DecodeExpression(const Decoded* in, int count, DecodedSite& s)
{
    if (count < 3 || !IsIntSource(in[0], &s.a_local, &s.a) || !IsIntSource(in[1], &s.b_local, &s.b) ||
        !IsBinary(in[2].op))
        return 0;
    s.op = in[2].op;
    int n = 3;
    bool local = false;
    int32_t operand = 0;
    while (s.step_count < DecodedSite::MAX_STEPS && n + 1 < count && IsIntSource(in[n], &local, &operand) &&
           IsBinary(in[n + 1].op))
    {
        s.steps[s.step_count++] = {in[n + 1].op, local, false, operand};
        n += 2;
    }
    return n;
}

bool DecodeStatement(const Decoded* in, int count, DecodedSite& s, uint32_t ip, uint32_t* length)
{
    const int n = DecodeExpression(in, count, s);
    if (n == 0 || n + 1 >= count || !IsVarPush(in[n]))
        return false;
    int last = n + 1;
    if (IsCompound(in[last].op) && last + 1 < count && in[last + 1].op == opcode::POP)
    {
        s.local_op = CompoundOperator(in[last].op);
        ++last;
    }
    else if (in[last].op != opcode::ASSIGN)
    {
        return false;
    }
    s.target = static_cast<int32_t>(in[n].operand);
    s.form = ForOperator<StatementIntoLocal>(s.op, s.a_local, s.b_local);
    s.count = static_cast<uint8_t>(last + 1);
    s.next_ip = static_cast<uint16_t>(in[last].next);
    *length = in[last].next - ip;
    s.touches_local = true;
    return s.form != nullptr;
}

bool DecodeLoopEnd(const uint8_t* data, uint32_t size, const Decoded* in, int count, DecodedSite& s,
                   uint32_t ip, uint32_t* length)
{
    if (count < 4 || !IsVarPush(in[0]) || !IsStep(in[1].op) || in[2].op != opcode::POP ||
        in[3].op != opcode::JUMP)
        return false;
    const uint32_t top = JumpTarget(in[3]);
    Decoded head[4];
    if (ReadSiteRun(data, size, top, DecodedCode::MAX_SPAN, head, 4) < 4 ||
        DecodeExpression(head, 3, s) != 3 || head[3].op != opcode::JUMP_IF_ZERO)
        return false;
    const uint32_t tail_length = in[3].next - ip;
    const uint32_t head_length = head[3].next - top;
    if (DecodedSite::WindowsFor(tail_length, head_length) > DecodedSite::WINDOWS)
        return false;
    s.target = static_cast<int32_t>(in[0].operand);
    s.local_op = in[1].op;
    s.form = ForOperator<StepAndTest>(s.op, s.a_local, s.b_local);
    s.count = 8;
    s.next_ip = static_cast<uint16_t>(head[3].next);
    s.jump_ip = static_cast<uint16_t>(JumpTarget(head[3]));
    s.far_ip = static_cast<uint16_t>(top);
    s.far_length = static_cast<uint8_t>(head_length);
    *length = tail_length;
    s.touches_local = true;
    return s.form != nullptr;
}
bool DecodeLoadIntoLocal(const Decoded* in, int count, DecodedSite& s, uint32_t ip, uint32_t* length)
{
    bool local = false;
    if (count < 4 || !IsIntSource(in[0], &local, &s.b) || !local || !IsVarPush(in[1]) ||
        !IsCompound(in[2].op) || in[3].op != opcode::POP)
        return false;
    s.target = static_cast<int32_t>(in[1].operand);
    s.b_local = true;
    s.op = CompoundOperator(in[2].op);
    s.form = ForOperator<LoadIntoLocal>(s.op, true, true);
    s.count = 4;
    s.next_ip = static_cast<uint16_t>(in[3].next);
    s.leave_ip = static_cast<uint16_t>(ip);
    s.stops_early = true;
    s.first_next_ip = static_cast<uint16_t>(in[0].next);
    s.touches_local = true;
    *length = in[3].next - ip;
    return s.form != nullptr;
}
} // namespace

bool DecodeLoopSiteForm(const uint8_t* data, uint32_t size, uint16_t ip, const SiteInstruction* in, int count,
                        DecodedSite& site, uint32_t* length)
{
    DecodedSite s;
    if (!DecodeStatement(in, count, s, ip, length))
    {
        s = DecodedSite();
        if (!DecodeLoopEnd(data, size, in, count, s, ip, length))
        {
            s = DecodedSite();
            if (!DecodeLoadIntoLocal(in, count, s, ip, length))
                return false;
        }
    }
    site = s;
    return true;
}
