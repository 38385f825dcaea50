// Loading and storing variables, local arrays, and the identifier conversions.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

namespace
{
// Pushes the value a name resolves to: a local STRING as a reference to its text, anything else by type.
void Load(ScriptMachine& m, int32_t name_index, uint16_t count, uint16_t* list)
{
    EvaluationStack& stack = m.Stack();
    const char* name = stack.name_text(name_index);
    // Without a text there is no name to look up or to report, so the message carries the index.
    if (name == nullptr)
    {
        m.RaiseScriptError(ERROR_VARIABLE, "Variable %d used before definition\n", name_index);
        return;
    }
    int32_t type = VALUE_ANY;
    // A negative record means that no local has this name, and the lookup below then goes without
    // one.
    const int record = m.FindNamedLocal(name_index, name);
    const bool local = record >= 0;
    // Short way for a plain local without indexes: true means the value has already been pushed.
    // Otherwise the general lookup follows.
    if (local && count == 0 && m.PushIntLocal(record))
        return;
    // Hands on the record found above. type goes in as VALUE_ANY and comes back as the type found,
    // which selects the push below.
    void* value = m.ResolveValue(name_index, &type, count, list, false,
                                 local ? static_cast<uint16_t>(record) : LOCAL_NONE, name);
    if (value == nullptr)
        return;
    if (local && type == VALUE_STRING)
        stack.push_var_string(static_cast<char*>(value));
    else
        stack.push(value, type);
}

// Load only reads the index list, so it is freed here, after the load and also when pop_var
// failed.
int LoadVar(ScriptMachine& m, ScriptProcess&)
{
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name = m.Stack().pop_var(&count, &list);
    if (m.Error() == ERROR_NONE)
        Load(m, name, count, list);
    m.Stack().FreeIndexes(list);
    return CONTINUE_RUNNING;
}

// The name index is part of the instruction, signed with 16 bits here and unsigned with 8 bits (0
// to 255) in Load8. Neither form can carry array indexes.
int Load16(ScriptMachine& m, ScriptProcess& p)
{
    Load(m, m.OperandI16(p), 0, nullptr);
    return CONTINUE_RUNNING;
}

int Load8(ScriptMachine& m, ScriptProcess& p)
{
    Load(m, m.OperandU8(p), 0, nullptr);
    return CONTINUE_RUNNING;
}

// The value word of an entry as SetVariable takes it: the address of a number, the text of a string kind.
const void* ValueOf(const StackEntry& entry)
{
    switch (entry.type)
    {
    case VALUE_INT:
    case VALUE_FLOAT:
    case VALUE_RESOURCEID:
        // Points into the entry itself, so the entry must be passed by reference and stay on the
        // stack until the value is stored.
        return &entry.value;
    default:
        return entry.value.text;
    }
}

// The identifier is on top and the value below it; both are gone afterwards.
int Assign(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name = stack.pop_var(&count, &list);
    if (m.Error() != ERROR_NONE || stack.Top() < 1)
    {
        m.Stack().FreeIndexes(list);
        // The drop for a missing value is made only while no error stands, so a failed pop_var
        // keeps its own.
        if (m.Error() == ERROR_NONE)
            stack.drop();
        return CONTINUE_RUNNING;
    }
    // The value stays on the stack while it is stored, so a text it refers to lives until it is copied.
    const StackEntry& value = stack.At(1);
    m.SetVariable(name, ValueOf(value), stack.top_type(1), count, list);
    m.Stack().FreeIndexes(list);
    stack.drop();
    return CONTINUE_RUNNING;
}

// Serves a chain of targets above one value, storing into the top target only. With 5, a, b and b
// on top, k stops at 3, b receives 5, and 5, a remain for the next assignment.
int AssignChained(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    int k = 2;
    while (k <= stack.Top() && stack.At(k).type == VALUE_VAR)
        ++k;
    if (k > stack.Top())
    {
        // Only identifiers were found and no value below them. k is then greater than the number
        // of entries.
        stack.drop_n(k);
        return CONTINUE_RUNNING;
    }
    if (stack.At(k).type == VALUE_DUMMY)
    {
        // A DUMMY in the place of the value means there is nothing to store, so the whole chain
        // goes with it.
        stack.drop_n(k);
        return CONTINUE_RUNNING;
    }
    uint16_t count = 0;
    uint16_t* list = nullptr;
    // Reads the identifier without removing it. It must stay until SetVariable is done, or the
    // value would no longer be at depth k.
    const int32_t target = stack.top_var(1, &count, &list);
    const StackEntry& value = stack.At(k);
    m.SetVariable(target, ValueOf(value), stack.top_type(k), count, list);
    stack.drop();
    return CONTINUE_RUNNING;
}

int Exists(ScriptMachine& m, ScriptProcess&)
{
    const bool exists = m.IdentifierExists();
    m.Stack().push_int(exists ? 1 : 0);
    return CONTINUE_RUNNING;
}

int AssignToIdentifier(ScriptMachine& m, ScriptProcess&)
{
    m.AssignTop();
    return CONTINUE_RUNNING;
}

int PushValueOf(ScriptMachine& m, ScriptProcess&)
{
    m.PushVariableValue();
    return CONTINUE_RUNNING;
}

// Expects the array's name on top, with the dimensions already popped by Array1 or Array2.
void CreateArray(ScriptMachine& m, int32_t first, int32_t second, bool two_dimensions)
{
    EvaluationStack& stack = m.Stack();
    const int32_t name_index = stack.pop_var(nullptr, nullptr);
    if (m.Error() != ERROR_NONE)
        return;
    const char* name = stack.name_text(name_index);
    // With two dimensions the first must be at least 2, so 1 by 5 is refused while 2 by 1 is
    // accepted. A single dimension may be 1.
    const bool valid = two_dimensions ? first > 1 && second >= 1 : first >= 1;
    // The limit has to be tested before the casts below: 65536 would become 0 in 16 bits.
    if (name == nullptr || !valid || first > 65535 || second > 65535)
    {
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid array dimension %s", name ? name : "");
        return;
    }
    const uint16_t record =
        m.CreateLocal(name, VALUE_ARRAY, static_cast<uint16_t>(first), static_cast<uint16_t>(second));
    // The record number doubles as the failure report, with one reserved value for a name already
    // taken and one for no room left.
    if (record == LOCAL_EXISTS)
        m.RaiseScriptError(ERROR_VARIABLE, "Variable for array %s already exists", name);
    else if (record == LOCAL_NONE)
        m.RaiseScriptError(ERROR_VARIABLE, "Too many local variables\n");
}

int Array1(ScriptMachine& m, ScriptProcess&)
{
    const int32_t size = m.Stack().pop();
    // A single dimension is stored as size by 1.
    if (m.Error() == ERROR_NONE)
        CreateArray(m, size, 1, false);
    return CONTINUE_RUNNING;
}

int Array2(ScriptMachine& m, ScriptProcess&)
{
    // The last dimension is on top: for 3 by 4 the 4 comes off first.
    const int32_t second = m.Stack().pop();
    const int32_t first = m.Stack().pop();
    if (m.Error() == ERROR_NONE)
        CreateArray(m, first, second, true);
    return CONTINUE_RUNNING;
}

int ToIdent(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().stack_to_ident(0, nullptr);
    return CONTINUE_RUNNING;
}

int ToVarIdent(ScriptMachine& m, ScriptProcess&)
{
    m.StackToVarIdent();
    return CONTINUE_RUNNING;
}

int PushProcessName(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_ident(p.name.CStr(), 0, nullptr, false);
    return CONTINUE_RUNNING;
}

// The operand n counts the name together with its indexes, so 3 means a name with two indexes
// above it.
int ToIndexedIdent(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t n = m.OperandI32(p);
    EvaluationStack& stack = m.Stack();
    if (n == 1)
    {
        stack.stack_to_ident(0, nullptr);
        return CONTINUE_RUNNING;
    }
    // Compared before subtracting: n - 1 of the lowest count would overflow.
    if (n < 2 || n - 1 >= stack.Top())
    {
        // The name lies below the indexes, so the stack must hold more entries than there are
        // indexes: two indexes need at least three entries.
        m.RaiseScriptError(ERROR_PARAMETER, "Invalid number of indices");
        return CONTINUE_RUNNING;
    }
    const int32_t indexes = n - 1;
    // The indexes have to come off first, as only then is the name on top for stack_to_ident.
    uint16_t* list = PopIndexes(m, indexes);
    if (m.Error() == ERROR_NONE)
        stack.stack_to_ident(static_cast<uint16_t>(indexes), list);
    return CONTINUE_RUNNING;
}

int ToStringOp(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().to_string();
    return CONTINUE_RUNNING;
}
} // namespace

void InstallVariableOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::LOAD, LoadVar);
    m.RegisterOpcode(opcode::LOAD16, Load16);
    m.RegisterOpcode(opcode::LOAD8, Load8);
    m.RegisterOpcode(opcode::ASSIGN, Assign);
    m.RegisterOpcode(opcode::ASSIGN_DOWN, AssignChained);
    m.RegisterOpcode(opcode::IDENTIFIER_EXISTS, Exists);
    m.RegisterOpcode(opcode::ASSIGN_TOP, AssignToIdentifier);
    m.RegisterOpcode(opcode::PUSH_VARIABLE_VALUE, PushValueOf);
    m.RegisterOpcode(opcode::NEW_ARRAY, Array1);
    m.RegisterOpcode(opcode::NEW_ARRAY2D, Array2);
    m.RegisterOpcode(opcode::STACK_TO_IDENT, ToIdent);
    // Both opcodes do the same conversion and share one handler.
    m.RegisterOpcode(opcode::STACK_TO_IDENT2, ToIdent);
    m.RegisterOpcode(opcode::STACK_TO_VARIDENT, ToVarIdent);
    m.RegisterOpcode(opcode::PROCESS_NAME, PushProcessName);
    m.RegisterOpcode(opcode::STACK_TO_IDENT_INDEXED, ToIndexedIdent);
    m.RegisterOpcode(opcode::IDENT_TO_STRING, ToStringOp);
}
