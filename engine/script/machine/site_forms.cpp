// The specialised forms of the instructions that loops run at every turn: integer values of locals and
// constants, their arithmetic and relations, branches on them, and stores and steps of one-INT locals.
// Each form does what the run of instructions it stands for would do, when its conditions hold: the values
// are INTs, the locals exist and hold one INT, the stack has room for what the run would push, a divisor is
// not 0. Otherwise it changes nothing and the instructions run one by one the ordinary way, which also
// reports whatever is wrong. A form raises no error of its own; a load of an entity variable reports the
// read's, as the load does, and ends the forms' run.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/decoded_code.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/site_decoder.h"
#include "engine/script/machine/site_operators.h"
#include "engine/script/machine/value_rules.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
using opcode::CompoundOperator;
using opcode::IsBinary;
using opcode::IsCompound;
using opcode::IsStep;
using site_operators::ClearEntry;
using site_operators::Push;
using site_operators::PushEntry;
using value_rules::AsFloat;
using value_rules::Int;
using value_rules::IntAny;
using value_rules::Number;
using value_rules::Numbers;
using value_rules::StoreNumber;

// ---- Running ----

// The local of a name index when it holds one value (no array); null otherwise (not made yet, an index
// outside the process's names). The name index was checked against the remembered range at decode. IntLocal:
// the same when it holds one INT.
LocalVariable* ScalarLocal(ScriptProcess& p, int32_t name)
{
    if (static_cast<uint32_t>(name) >= p.name_count)
        return nullptr;
    const uint16_t record = p.locals.by_name[name];
    if (record >= static_cast<uint16_t>(p.locals.count))
        return nullptr;
    LocalVariable& local = p.locals.records[record];
    return local.is_array ? nullptr : &local;
}

LocalVariable* IntLocal(ScriptProcess& p, int32_t name)
{
    LocalVariable* local = ScalarLocal(p, name);
    return local != nullptr && local->type == VALUE_INT ? local : nullptr;
}

// An INT value: a constant, or a local that holds one INT; false for a FLOAT constant (real).
bool Value(ScriptProcess& p, bool local, bool real, int32_t operand, int32_t* out)
{
    if (!local)
    {
        if (real)
            return false;
        *out = operand;
        return true;
    }
    const LocalVariable* variable = IntLocal(p, operand);
    if (variable == nullptr)
        return false;
    *out = variable->value.i;
    return true;
}

// Room for n pushes.
bool HasRoom(const ScriptProcess& p, int n)
{
    return p.stack_top <= STACK_SIZE - n;
}

// The entry k from the top when it is an INT that owns nothing, as the integer operations take it.
StackEntry* TopInt(ScriptProcess& p, int k)
{
    if (p.stack_top < k)
        return nullptr;
    StackEntry& entry = p.stack[p.stack_top - k];
    return entry.type == VALUE_INT && entry.index_list == nullptr ? &entry : nullptr;
}

// An entry that owns nothing (no text, no array, no index list): taking it off frees nothing.
bool OwnsNothing(const StackEntry& entry)
{
    return entry.index_list == nullptr && entry.type != VALUE_STRING && entry.type != VALUE_IDENT &&
           entry.type != VALUE_IDENT_STRUCT && entry.type != VALUE_ARRAY;
}

// Takes n entries that own nothing off the top, as releasing them would leave them.
void Drop(ScriptProcess& p, int n)
{
    for (int k = 0; k < n; ++k)
    {
        StackEntry& entry = p.stack[--p.stack_top];
        entry.type = VALUE_UNKNOWN;
        entry.value.block = nullptr;
        entry.index_count = 0;
    }
}

// The site's further steps on value (each pushes its value on top of it and combines the two).
bool Chain(ScriptProcess& p, const DecodedSite& s, int32_t* value)
{
    for (int k = 0; k < s.step_count; ++k)
    {
        const DecodedSite::Step& step = s.steps[k];
        int32_t y;
        if (!Value(p, step.local, step.real, step.operand, &y) || !IntAny(step.op, *value, y, value))
            return false;
    }
    return true;
}

// ---- FLOAT values ----
// When an INT form meets a FLOAT among its values, the same run is carried out on numbers of either type
// as the arithmetic and relation instructions take them.

// A constant (a FLOAT's bits with real set), or a local that holds one INT or one FLOAT.
bool NumberValue(ScriptProcess& p, bool local, bool real, int32_t operand, Number* out)
{
    if (!local)
    {
        out->type = real ? VALUE_FLOAT : VALUE_INT;
        out->i = operand;
        std::memcpy(&out->f, &operand, sizeof(out->f));
        return true;
    }
    const LocalVariable* variable = ScalarLocal(p, operand);
    if (variable == nullptr || (variable->type != VALUE_INT && variable->type != VALUE_FLOAT))
        return false;
    out->type = variable->type;
    out->i = variable->value.i;
    out->f = variable->value.f;
    return true;
}

// The entry k from the top when it holds a number and owns nothing.
StackEntry* TopNumber(ScriptProcess& p, int k, Number* out)
{
    if (p.stack_top < k)
        return nullptr;
    StackEntry& entry = p.stack[p.stack_top - k];
    if (entry.index_list != nullptr || (entry.type != VALUE_INT && entry.type != VALUE_FLOAT))
        return nullptr;
    out->type = entry.type;
    out->i = entry.value.i;
    out->f = entry.value.f;
    return &entry;
}

// The entry made the number, as a push of it would leave it.
void SetNumber(StackEntry& entry, const Number& n)
{
    entry.type = n.type;
    entry.value.block = nullptr;
    entry.index_count = 0;
    if (n.type == VALUE_INT)
        entry.value.i = n.i;
    else
        entry.value.f = n.f;
}

// Chain on numbers.
bool ChainNumber(ScriptProcess& p, const DecodedSite& s, Number* value)
{
    for (int k = 0; k < s.step_count; ++k)
    {
        const DecodedSite::Step& step = s.steps[k];
        Number y;
        if (!NumberValue(p, step.local, step.real, step.operand, &y) || !Numbers(step.op, *value, y, value))
            return false;
    }
    return true;
}

// The site's operator on its two values, then its steps.
bool NumberOnValues(ScriptProcess& p, const DecodedSite& s, Number* result)
{
    Number x, y;
    return HasRoom(p, 2) && NumberValue(p, s.a_local, s.a_real, s.a, &x) &&
           NumberValue(p, s.b_local, s.b_real, s.b, &y) && Numbers(s.op, x, y, result);
}

// The local of a name index when it holds one INT or one FLOAT.
LocalVariable* NumberLocal(ScriptProcess& p, int32_t name)
{
    LocalVariable* local = ScalarLocal(p, name);
    return local != nullptr && (local->type == VALUE_INT || local->type == VALUE_FLOAT) ? local : nullptr;
}

// The end of a run that wrote a local.
bool StoredLocal(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    m.ClearStructMember();
    p.ip = s.next_ip;
    return true;
}

// The end of a run: one that read a local did what every variable access does first.
bool Done(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    if (s.touches_local)
        return StoredLocal(m, p, s);
    p.ip = s.next_ip;
    return true;
}

// Steps the local as ++x, --x, x++ or x-- (op); the value the instruction pushes.
int32_t StepValue(uint8_t op, LocalVariable* local)
{
    const int32_t old_value = local->value.i;
    local->value.i = value_rules::Stepped(op, old_value);
    return value_rules::StepPushes(op, old_value, local->value.i);
}

// load or push of a constant.
bool PushValue(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    Number value;
    if (!HasRoom(p, 1) || !NumberValue(p, s.a_local, s.a_real, s.a, &value))
        return false;
    SetNumber(PushEntry(p, value.type), value);
    return Done(m, p, s);
}

// load of a name alone: a local that holds one INT, a name known to be no local of the process (with as
// many locals as it has now), which the load reads as an entity variable, or a local that holds one FLOAT.
bool LoadName(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    if (!HasRoom(p, 1))
        return false;
    if (const LocalVariable* local = IntLocal(p, s.a))
    {
        Push(p, local->value.i);
        return Done(m, p, s);
    }
    if (static_cast<uint32_t>(s.a) < p.name_count &&
        p.locals.by_name[s.a] == (LOCAL_NAME_MISS | static_cast<uint16_t>(p.locals.count)))
    {
        // The read's error, when it raises one, is reported at the load, and ends the forms' run with the
        // load not done (InterpretProcess ends the process on it).
        m.SetOpcodeIp(s.leave_ip);
        if (!m.LoadKeptVariable(s.a, s.kept) || m.Error() != ERROR_NONE)
            return false;
        p.ip = s.next_ip;
        return true;
    }
    Number value;
    if (!NumberValue(p, true, false, s.a, &value))
        return false;
    SetNumber(PushEntry(p, value.type), value);
    return Done(m, p, s);
}

// The operator on the site's two values (they are pushed and taken off again by the instructions); false
// when the run cannot be carried out.
template <uint8_t OP> bool OnValues(ScriptProcess& p, const DecodedSite& s, int32_t* result)
{
    int32_t x, y;
    return HasRoom(p, 2) && Value(p, s.a_local, s.a_real, s.a, &x) &&
           Value(p, s.b_local, s.b_real, s.b, &y) && Int<OP>(x, y, result);
}

// The operator on the top (left) and the site's second value; the top entry, or null when the run cannot be
// carried out.
template <uint8_t OP> StackEntry* OnTopAndValue(ScriptProcess& p, const DecodedSite& s, int32_t* result)
{
    StackEntry* top = TopInt(p, 1);
    int32_t y;
    return top != nullptr && HasRoom(p, 1) && Value(p, s.b_local, s.b_real, s.b, &y) &&
                   Int<OP>(top->value.i, y, result)
               ? top
               : nullptr;
}

bool Branch(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s, int32_t condition)
{
    Done(m, p, s);
    if (condition == 0)
        p.ip = s.jump_ip;
    return true;
}

// a b op: the result pushed.
struct PushResult
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t result;
        // Most runs have no steps (a + b): the test keeps the call of Chain off their way.
        if (OnValues<OP>(p, s, &result) && (s.step_count == 0 || Chain(p, s, &result)))
        {
            Push(p, result);
            return Done(m, p, s);
        }
        Number value;
        if (!NumberOnValues(p, s, &value) || !ChainNumber(p, s, &value))
            return false;
        SetNumber(PushEntry(p, value.type), value);
        return Done(m, p, s);
    }
};

// b op: the top combined with b in place.
struct CombineTop
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t result;
        StackEntry* top = OnTopAndValue<OP>(p, s, &result);
        if (top != nullptr && (s.step_count == 0 || Chain(p, s, &result)))
        {
            top->value.i = result;
            return Done(m, p, s);
        }
        Number x, y;
        top = TopNumber(p, 1, &x);
        if (top == nullptr || !HasRoom(p, 1) || !NumberValue(p, s.b_local, s.b_real, s.b, &y) ||
            !Numbers(s.op, x, y, &x) || !ChainNumber(p, s, &x))
            return false;
        SetNumber(*top, x);
        return Done(m, p, s);
    }
};

// a b op jz.
struct BranchOnValues
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t result;
        if (OnValues<OP>(p, s, &result))
            return Branch(m, p, s, result);
        // jz takes only an INT.
        Number value;
        return NumberOnValues(p, s, &value) && value.type == VALUE_INT && Branch(m, p, s, value.i);
    }
};

// b op jz: the top compared with b, then taken off.
struct BranchOnTopAndValue
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        int32_t result;
        if (OnTopAndValue<OP>(p, s, &result) == nullptr)
        {
            Number x, y;
            if (TopNumber(p, 1, &x) == nullptr || !HasRoom(p, 1) ||
                !NumberValue(p, s.b_local, s.b_real, s.b, &y) || !Numbers(s.op, x, y, &x) ||
                x.type != VALUE_INT)
                return false;
            result = x.i;
        }
        --p.stack_top;
        return Branch(m, p, s, result);
    }
};

// op jz: the two top entries, taken off.
struct BranchOnTopTwo
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        StackEntry* right = TopInt(p, 1);
        StackEntry* left = TopInt(p, 2);
        int32_t result;
        if (right == nullptr || left == nullptr || !Int<OP>(left->value.i, right->value.i, &result))
        {
            Number x, y;
            if (TopNumber(p, 1, &y) == nullptr || TopNumber(p, 2, &x) == nullptr ||
                !Numbers(s.op, x, y, &x) || x.type != VALUE_INT)
                return false;
            result = x.i;
        }
        p.stack_top = static_cast<int16_t>(p.stack_top - 2);
        return Branch(m, p, s, result);
    }
};

// jz.
bool BranchOnTop(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    StackEntry* top = TopInt(p, 1);
    if (top == nullptr)
        return false;
    --p.stack_top;
    return Branch(m, p, s, top->value.i);
}

bool JumpAlways(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    p.ip = s.jump_ip;
    return true;
}

// pop of an entry that owns nothing.
bool Discard(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    if (p.stack_top < 1)
        return false;
    if (!OwnsNothing(p.stack[p.stack_top - 1]))
        return false;
    Drop(p, 1);
    p.ip = s.next_ip;
    return true;
}

// push_var x; op=: x combined with the top, which stays; with a pop after it, taken off.
template <bool POP> struct AssignOpTop
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        StackEntry* top = TopInt(p, 1);
        LocalVariable* local = IntLocal(p, s.target);
        int32_t result;
        if (top == nullptr || local == nullptr || !HasRoom(p, 1) ||
            !Int<OP>(local->value.i, top->value.i, &result))
            return false;
        local->value.i = result;
        if (POP)
            Drop(p, 1);
        return StoredLocal(m, p, s);
    }
};

// b push_var x; op=; pop: x combined with b.
struct AssignOpValue
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        LocalVariable* local = IntLocal(p, s.target);
        int32_t y, result;
        if (local == nullptr || !HasRoom(p, 2) || !Value(p, s.b_local, s.b_real, s.b, &y) ||
            !Int<OP>(local->value.i, y, &result))
            return false;
        local->value.i = result;
        return StoredLocal(m, p, s);
    }
};

// push_var x; ++x, --x, x++ or x--; with a pop after it nothing is left.
template <bool POP> bool StepLocal(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    LocalVariable* local = IntLocal(p, s.target);
    if (local == nullptr || !HasRoom(p, 1))
        return false;
    const int32_t value = StepValue(s.op, local);
    if (!POP)
        Push(p, value);
    return StoredLocal(m, p, s);
}

// b push_var x; assign.
bool StoreValue(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    LocalVariable* local = IntLocal(p, s.target);
    int32_t value;
    if (local != nullptr && HasRoom(p, 2) && Value(p, s.b_local, s.b_real, s.b, &value))
    {
        local->value.i = value;
        return StoredLocal(m, p, s);
    }
    Number number;
    local = NumberLocal(p, s.target);
    if (local == nullptr || !HasRoom(p, 2) || !NumberValue(p, s.b_local, s.b_real, s.b, &number) ||
        !StoreNumber(*local, number))
        return false;
    return StoredLocal(m, p, s);
}

// push_var x; assign: the top stored and taken off.
bool StoreTop(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    StackEntry* top = TopInt(p, 1);
    LocalVariable* local = IntLocal(p, s.target);
    if (top != nullptr && local != nullptr && HasRoom(p, 1))
    {
        local->value.i = top->value.i;
    }
    else
    {
        Number number;
        local = NumberLocal(p, s.target);
        if (TopNumber(p, 1, &number) == nullptr || local == nullptr || !HasRoom(p, 1) ||
            !StoreNumber(*local, number))
            return false;
    }
    Drop(p, 1);
    return StoredLocal(m, p, s);
}

// ---- Calls ----

// [push_dummy] values... name call n: the place holder for the function's value, the INT values and the
// called name pushed, the name taken off again by the call, which leaves the top n entries as the arguments
// and the interpreter with its result code for the runner. The name is the text of a name index, pushed as
// a VAR or as a string turned into an identifier. A call without the wait, which would turn name-table
// texts among its arguments into copies, is carried out only on the arguments it pushes itself. There is
// one form for each shape of the run (with or without the place holder, how many values), so that a loop's
// call writes its entries without counting them out.
template <bool DUMMY, int VALUES, bool LOCALS>
bool CallOf(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    constexpr int PUSHES = (DUMMY ? 1 : 0) + VALUES + 1;
    const int top = p.stack_top;
    const int arguments = s.b;
    // Room for the pushes, the arguments among the entries the call leaves, a name of the process's. (A
    // call without the wait of more arguments than the run pushes is not decoded as one.)
    if (top > STACK_SIZE - PUSHES || arguments > top + PUSHES - 1 ||
        static_cast<uint32_t>(s.target) >= p.name_count)
        return false;
    // The values are INT constants or locals (the decoder takes no other): a local must hold one INT. Its
    // value is read again below, once nothing can fail, so that the entries are written in one go.
    if (LOCALS)
        for (int k = 0; k < VALUES; ++k)
            if (s.steps[k].local && IntLocal(p, s.steps[k].operand) == nullptr)
                return false;
    const char* name = m.Stack().name_text(s.target);
    if (name == nullptr)
        return false;
    StackEntry* entry = &p.stack[top];
    if (DUMMY)
        ClearEntry(*entry++, VALUE_DUMMY);
    for (int k = 0; k < VALUES; ++k)
    {
        const DecodedSite::Step& step = s.steps[k];
        ClearEntry(*entry, VALUE_INT);
        entry->value.i = LOCALS && step.local ? IntLocal(p, step.operand)->value.i : step.operand;
        ++entry;
    }
    // The name's entry, pushed and released again by the call.
    ClearEntry(*entry, VALUE_UNKNOWN);
    if (top + PUSHES > p.stack_written)
        p.stack_written = static_cast<int16_t>(top + PUSHES);
    const int after = top + PUSHES - 1;
    p.stack_top = static_cast<int16_t>(after);
    p.call_arguments = arguments > 0 ? &p.stack[after - arguments] : nullptr;
    p.call_argument_count = static_cast<uint8_t>(arguments);
    m.SetOpcodeIp(s.leave_ip);
    // A run that reads a local does what every variable access does first.
    if (LOCALS)
        m.ClearStructMember();
    p.ip = s.next_ip;
    // Last: a name kept from the call before needs nothing more, the common way in a loop.
    m.SetCallResult(p, s.target, name, 0);
    return true;
}

// The form for the site's shape: with or without the place holder, how many values, any of them a local.
SiteForm CallFunction(const DecodedSite& s)
{
    static const SiteForm FORMS[2][2][DecodedSite::MAX_STEPS + 1] = {
        {{CallOf<false, 0, false>, CallOf<false, 1, false>, CallOf<false, 2, false>, CallOf<false, 3, false>},
         {CallOf<false, 0, true>, CallOf<false, 1, true>, CallOf<false, 2, true>, CallOf<false, 3, true>}},
        {{CallOf<true, 0, false>, CallOf<true, 1, false>, CallOf<true, 2, false>, CallOf<true, 3, false>},
         {CallOf<true, 0, true>, CallOf<true, 1, true>, CallOf<true, 2, true>, CallOf<true, 3, true>}},
    };
    bool locals = false;
    for (int k = 0; k < s.step_count; ++k)
        locals = locals || s.steps[k].local;
    return FORMS[s.pushes_dummy ? 1 : 0][locals ? 1 : 0][s.step_count];
}

// push_string name; stack_to_ident; call_handler kind: the name pushed as an identifier and taken off again
// by the call, which leaves the interpreter with its result code for the runner.
bool CallHandlerByName(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    if (!HasRoom(p, 1) || static_cast<uint32_t>(s.target) >= p.name_count)
        return false;
    const char* name = m.Stack().name_text(s.target);
    if (name == nullptr)
        return false;
    PushEntry(p, VALUE_UNKNOWN);
    --p.stack_top;
    m.SetCallResult(p, s.target, name, static_cast<uint32_t>(s.b));
    m.SetOpcodeIp(s.leave_ip);
    return Done(m, p, s);
}

// pop_params of arguments that own nothing.
bool RemoveArguments(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    const int arguments = p.call_argument_count;
    if (arguments > p.stack_top)
        return false;
    for (int k = 1; k <= arguments; ++k)
        if (!OwnsNothing(p.stack[p.stack_top - k]))
            return false;
    Drop(p, arguments);
    p.call_arguments = nullptr;
    p.call_argument_count = 0;
    p.ip = s.next_ip;
    return true;
}

// end: the process is done, and a caller that waits for it goes on with its value.
bool EndProcess(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    m.SetOpcodeIp(s.leave_ip);
    p.ip = s.next_ip;
    p.state = DONE;
    m.ResumeCaller(p);
    return true;
}

// ---- One instruction alone (while the F12 poll is due among a run's instructions) ----

// push_var x.
bool PushVarRef(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    if (!HasRoom(p, 1) || static_cast<uint32_t>(s.target) >= p.name_count)
        return false;
    PushEntry(p, VALUE_VAR).value.i = s.target;
    p.ip = s.next_ip;
    return true;
}

// push_var x; push_var y ...: the names of a function's parameters, pushed before they are bound.
bool PushVarRefs(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    if (!HasRoom(p, s.step_count))
        return false;
    for (int k = 0; k < s.step_count; ++k)
        if (static_cast<uint32_t>(s.steps[k].operand) >= p.name_count)
            return false;
    for (int k = 0; k < s.step_count; ++k)
        PushEntry(p, VALUE_VAR).value.i = s.steps[k].operand;
    p.ip = s.next_ip;
    return true;
}

// push_var x; push_var y ...; bind_params n: the names of a function's parameters bound to the numbers its
// caller passed, without pushing them.
bool BindParameters(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    // The last name pushed is the first parameter's.
    int32_t names[DecodedSite::MAX_STEPS];
    for (int k = 0; k < s.step_count; ++k)
        names[k] = s.steps[s.step_count - 1 - k].operand;
    if (!m.BindNamedParameters(p, names, s.step_count))
        return false;
    p.ip = s.next_ip;
    return true;
}

// push_dummy.
bool PushDummy(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
{
    if (!HasRoom(p, 1))
        return false;
    PushEntry(p, VALUE_DUMMY);
    p.ip = s.next_ip;
    return true;
}

// The local named by the VAR on top (without indexes) when it holds one INT.
// The name index of the VAR on top (without indexes); -1 for none.
int32_t VarName(const ScriptProcess& p)
{
    if (p.stack_top < 1)
        return -1;
    const StackEntry& entry = p.stack[p.stack_top - 1];
    if (entry.type != VALUE_VAR || entry.index_list != nullptr || entry.index_count != 0 ||
        entry.value.i < 0 || entry.value.i >= LOCAL_NAME_SLOTS)
        return -1;
    return entry.value.i;
}

LocalVariable* VarLocal(ScriptProcess& p)
{
    const int32_t name = VarName(p);
    return name < 0 ? nullptr : IntLocal(p, name);
}

// op on the two top entries.
struct BinaryTopTwo
{
    template <uint8_t OP> static bool Run(ScriptMachine&, ScriptProcess& p, const DecodedSite& s)
    {
        StackEntry* right = TopInt(p, 1);
        StackEntry* left = TopInt(p, 2);
        int32_t result;
        if (right != nullptr && left != nullptr && Int<OP>(left->value.i, right->value.i, &result))
        {
            left->value.i = result;
        }
        else
        {
            Number x, y;
            left = TopNumber(p, 2, &x);
            if (TopNumber(p, 1, &y) == nullptr || left == nullptr || !Numbers(s.op, x, y, &x))
                return false;
            SetNumber(*left, x);
        }
        Drop(p, 1);
        p.ip = s.next_ip;
        return true;
    }
};

// assign with the VAR on top.
bool VarStore(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    LocalVariable* local = VarLocal(p);
    const StackEntry* value = TopInt(p, 2);
    if (local != nullptr && value != nullptr)
    {
        local->value.i = value->value.i;
    }
    else
    {
        const int32_t name = VarName(p);
        Number number;
        local = name < 0 ? nullptr : NumberLocal(p, name);
        if (local == nullptr || TopNumber(p, 2, &number) == nullptr || !StoreNumber(*local, number))
            return false;
    }
    Drop(p, 2);
    return StoredLocal(m, p, s);
}

// op= with the VAR on top: the value below it stays.
struct VarAssignOp
{
    template <uint8_t OP> static bool Run(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
    {
        LocalVariable* local = VarLocal(p);
        const StackEntry* value = TopInt(p, 2);
        int32_t result;
        if (local == nullptr || value == nullptr || !Int<OP>(local->value.i, value->value.i, &result))
            return false;
        local->value.i = result;
        Drop(p, 1);
        return StoredLocal(m, p, s);
    }
};

// ++x, --x, x++ or x-- with the VAR on top, which the value pushed replaces.
bool VarStep(ScriptMachine& m, ScriptProcess& p, const DecodedSite& s)
{
    LocalVariable* local = VarLocal(p);
    if (local == nullptr)
        return false;
    StackEntry& entry = p.stack[p.stack_top - 1];
    entry.type = VALUE_INT;
    entry.value.i = StepValue(s.op, local);
    return StoredLocal(m, p, s);
}

// ---- Decoding ----

// The form's function for a binary operator.
template <typename FORM> struct FormFor
{
    template <uint8_t OP> static SiteForm For() { return &FORM::template Run<OP>; }
    static SiteForm None() { return nullptr; }
};

template <typename FORM> SiteForm ForOperator(uint8_t op)
{
    return value_rules::ForBinary<FormFor<FORM>>(op);
}

using Instruction = SiteInstruction;

// A call run from in[0]: [push_dummy] up to MAX_STEPS values, the name (push_var, or push_string and
// stack_to_ident), then call or call without the wait; the number of its instructions, 0 for none (site
// unchanged).
int DecodeCall(const Instruction* in, int count, DecodedSite& site)
{
    DecodedSite s;
    int n = 0;
    s.pushes_dummy = in[0].op == opcode::PUSH_DUMMY;
    if (s.pushes_dummy)
        ++n;
    bool local = false;
    bool real = false;
    int32_t operand = 0;
    // The arguments it pushes are INTs only: a FLOAT constant ends the values.
    while (n < count && s.step_count < DecodedSite::MAX_STEPS &&
           IsValueSource(in[n], &local, &real, &operand) && !real)
    {
        s.steps[s.step_count++] = {0, local, false, operand};
        ++n;
    }
    if (n + 1 < count && in[n].op == opcode::PUSH_STRING && in[n + 1].op == opcode::STACK_TO_IDENT &&
        in[n].operand <= INT_MAX)
    {
        s.target = static_cast<int32_t>(in[n].operand);
        n += 2;
    }
    else if (n < count && (in[n].op == opcode::PUSH_VAR16 || in[n].op == opcode::PUSH_VAR8))
    {
        s.target = static_cast<int32_t>(in[n].operand);
        ++n;
    }
    else
    {
        return 0;
    }
    if (n >= count || (in[n].op != opcode::CALL && in[n].op != opcode::CALL_NOWAIT) || in[n].operand > 255)
        return 0;
    s.b = in[n].operand < 0 ? 0 : static_cast<int32_t>(in[n].operand);
    s.leave = in[n].op == opcode::CALL ? PS_CALL : PS_CALLNOWAIT;
    // A call without the wait takes only the arguments the run pushes itself (see CallOf).
    if (s.leave == PS_CALLNOWAIT && s.b > s.step_count)
        return 0;
    s.leave_ip = static_cast<uint16_t>(in[n - 1].next);
    site = s;
    return n + 1;
}
// push_string name; stack_to_ident; call_handler kind.
int DecodeHandlerCall(const Instruction* in, int count, DecodedSite& site)
{
    if (count < 3 || in[0].op != opcode::PUSH_STRING || in[1].op != opcode::STACK_TO_IDENT ||
        in[2].op != opcode::CALL_HANDLER || in[0].operand > INT_MAX || in[2].operand < 0 ||
        in[2].operand > UINT32_MAX)
        return 0;
    DecodedSite s;
    s.target = static_cast<int32_t>(in[0].operand);
    s.b = static_cast<int32_t>(static_cast<uint32_t>(in[2].operand));
    s.leave = PS_CALL;
    s.leave_ip = static_cast<uint16_t>(in[1].next);
    site = s;
    return 3;
}
} // namespace

bool DecodeSiteForm(const uint8_t* data, uint32_t size, uint16_t ip, DecodedSite& s, uint32_t* length,
                    bool single)
{
    // Whole instructions inside the object and within one span: as many as the loop idioms look at, of
    // which the runs below take up to eight.
    Instruction in[LOOP_SITE_INSTRUCTIONS];
    const int read =
        ReadSiteRun(data, size, ip, DecodedCode::MAX_SPAN, in, single ? 1 : LOOP_SITE_INSTRUCTIONS);
    if (read == 0)
        return false;
    // The loop idioms of several runs each, before the runs they begin with.
    if (!single && DecodeLoopSiteForm(data, size, ip, in, read, s, length))
        return true;
    const int count = read < 8 ? read : 8;
    auto take = [&](int n, SiteForm form, bool branch = false)
    {
        s.form = form;
        s.next_ip = static_cast<uint16_t>(in[n - 1].next);
        // A jump right after the run is taken with it: the run goes on where the jump leads. A branch that
        // jumps skips that jump, which then does not count; where both lead to the same ip the ip cannot
        // tell which ran, so such a jump is left to a site of its own.
        if (n < count && in[n].op == opcode::JUMP && form != JumpAlways && s.leave == 0 &&
            !(branch && JumpTarget(in[n]) == s.jump_ip))
        {
            s.next_ip = JumpTarget(in[n]);
            s.jump_skips_last = branch;
            ++n;
        }
        s.count = static_cast<uint8_t>(n);
        *length = in[n - 1].next - ip;
        if (form == LoadName)
            s.leave_ip = ip;
        s.touches_local = s.a_local || s.b_local;
        for (int k = 0; k < s.step_count; ++k)
            s.touches_local = s.touches_local || s.steps[k].local;
        return true;
    };
    auto op = [&](int i) { return i < count ? in[i].op : uint8_t{0}; };
    // Takes the pairs of a value and an operator from instruction n on as further steps; the instruction
    // after them.
    auto chain = [&](int n)
    {
        bool local = false;
        bool real = false;
        int32_t operand = 0;
        while (s.step_count < DecodedSite::MAX_STEPS && n + 1 < count &&
               IsValueSource(in[n], &local, &real, &operand) && IsBinary(in[n + 1].op))
        {
            s.steps[s.step_count++] = {in[n + 1].op, local, real, operand};
            n += 2;
        }
        return n;
    };

    bool first_local = false;
    bool first_real = false;
    int32_t first = 0;
    if (single)
    {
        const uint8_t first_op = in[0].op;
        if (IsValueSource(in[0], &first_local, &first_real, &first))
        {
            s.a_local = first_local;
            s.a_real = first_real;
            s.a = first;
            return take(1, first_local ? LoadName : PushValue);
        }
        s.target = static_cast<int32_t>(in[0].operand);
        s.op = first_op;
        if (IsVarPush(in[0]))
            return take(1, PushVarRef);
        if (IsBinary(first_op))
            return take(1, ForOperator<BinaryTopTwo>(first_op));
        if (first_op == opcode::ASSIGN)
            return take(1, VarStore);
        if (IsCompound(first_op))
            return take(1, ForOperator<VarAssignOp>(CompoundOperator(first_op)));
        if (IsStep(first_op))
            return take(1, VarStep);
        if (first_op == opcode::PUSH_DUMMY)
            return take(1, PushDummy);
        if (first_op == opcode::POP_PARAMS)
            return take(1, RemoveArguments);
        if (first_op == opcode::END)
        {
            s.leave = DONE;
            s.leave_ip = ip;
            return take(1, EndProcess);
        }
        // A jump, a branch or a pop: the forms below.
    }
    else if (const int call = DecodeCall(in, count, s))
    {
        return take(call, CallFunction(s));
    }
    else if (const int call = DecodeHandlerCall(in, count, s))
    {
        return take(call, CallHandlerByName);
    }
    else if (IsValueSource(in[0], &first_local, &first_real, &first))
    {
        bool second_local = false;
        bool second_real = false;
        int32_t second = 0;
        if (count > 1 && IsValueSource(in[1], &second_local, &second_real, &second))
        {
            s.a_local = first_local;
            s.a_real = first_real;
            s.a = first;
            s.b_local = second_local;
            s.b_real = second_real;
            s.b = second;
            s.op = op(2);
            if (IsBinary(op(2)) && op(3) == opcode::JUMP_IF_ZERO)
            {
                s.jump_ip = JumpTarget(in[3]);
                return take(4, ForOperator<BranchOnValues>(s.op), true);
            }
            if (IsBinary(op(2)))
                return take(chain(3), ForOperator<PushResult>(s.op));
        }
        s.a_real = false;
        s.b_local = first_local;
        s.b_real = first_real;
        s.b = first;
        if (IsBinary(op(1)) && op(2) == opcode::JUMP_IF_ZERO)
        {
            s.op = op(1);
            s.jump_ip = JumpTarget(in[2]);
            return take(3, ForOperator<BranchOnTopAndValue>(s.op), true);
        }
        if (IsBinary(op(1)))
        {
            s.op = op(1);
            return take(chain(2), ForOperator<CombineTop>(s.op));
        }
        if (count > 1 && IsVarPush(in[1]) && op(2) == opcode::ASSIGN)
        {
            s.target = static_cast<int32_t>(in[1].operand);
            return take(3, StoreValue);
        }
        if (count > 1 && IsVarPush(in[1]) && IsCompound(op(2)) && op(3) == opcode::POP)
        {
            s.target = static_cast<int32_t>(in[1].operand);
            s.op = CompoundOperator(op(2));
            return take(4, ForOperator<AssignOpValue>(s.op));
        }
        s.b_local = false;
        s.b_real = false;
        s.b = 0;
        s.a_local = first_local;
        s.a_real = first_real;
        s.a = first;
        return take(1, first_local ? LoadName : PushValue);
    }
    if (IsBinary(op(0)) && op(1) == opcode::JUMP_IF_ZERO)
    {
        s.op = op(0);
        s.jump_ip = JumpTarget(in[1]);
        return take(2, ForOperator<BranchOnTopTwo>(s.op), true);
    }
    if (op(0) == opcode::JUMP_IF_ZERO)
    {
        s.jump_ip = JumpTarget(in[0]);
        return take(1, BranchOnTop, true);
    }
    if (op(0) == opcode::JUMP)
    {
        s.jump_ip = JumpTarget(in[0]);
        return take(1, JumpAlways);
    }
    // The skip over a function's header, the first instruction of every call.
    if (op(0) == opcode::HEADER_SKIP)
    {
        s.jump_ip = JumpTarget(in[0]);
        return take(1, JumpAlways);
    }
    if (op(0) == opcode::POP)
        return take(1, Discard);
    if (IsVarPush(in[0]))
    {
        s.target = static_cast<int32_t>(in[0].operand);
        if (IsCompound(op(1)))
        {
            s.op = CompoundOperator(op(1));
            return op(2) == opcode::POP ? take(3, ForOperator<AssignOpTop<true>>(s.op))
                                        : take(2, ForOperator<AssignOpTop<false>>(s.op));
        }
        if (IsStep(op(1)))
        {
            s.op = op(1);
            return op(2) == opcode::POP ? take(3, StepLocal<true>) : take(2, StepLocal<false>);
        }
        if (op(1) == opcode::ASSIGN)
            return take(2, StoreTop);
        // Several in a row; the last stays apart when a store, step or compound assignment follows it.
        int pushes = 0;
        while (pushes < count && pushes < DecodedSite::MAX_STEPS && IsVarPush(in[pushes]))
            ++pushes;
        const uint8_t after = op(pushes);
        // A function's parameter names and their binding.
        if (after == opcode::BIND_PARAMETERS && in[pushes].operand == pushes &&
            pushes <= ScriptMachine::MAX_NAMED_PARAMETERS)
        {
            for (int k = 0; k < pushes; ++k)
                s.steps[s.step_count++] = {0, false, false, static_cast<int32_t>(in[k].operand)};
            return take(pushes + 1, BindParameters);
        }
        if (pushes < count && (after == opcode::ASSIGN || IsCompound(after) || IsStep(after)))
            --pushes;
        if (pushes >= 2)
        {
            for (int k = 0; k < pushes; ++k)
                s.steps[s.step_count++] = {0, false, false, static_cast<int32_t>(in[k].operand)};
            return take(pushes, PushVarRefs);
        }
    }
    // No run begins here: the instruction alone, when it has a form.
    if (single)
        return false;
    s = DecodedSite();
    return DecodeSiteForm(data, size, ip, s, length, true);
}
