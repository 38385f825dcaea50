// Relations, arithmetic, the integer operators, increments and the compound assignments.

#include "engine/host/base/name_id.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/value_rules.h"

#include <cstring>

namespace
{
using value_rules::Number;

// Handlers for the script operators, which take their operands from the machine's evaluation stack
// and leave the result in their place. Depth 1 is the top of that stack, so a right operand sits
// at 1 and its left operand at 2. The handlers check types and the number of entries and raise the
// errors, while the computing itself is left to value_rules. The binary, step and compound
// handlers are templates on the opcode; HandlerOf picks one by the opcode's family and
// InstallOperatorOpcodes registers it. A handler returns CONTINUE_RUNNING even after raising an
// error, so a failure is known only from the machine's error state.
bool IsNumber(int32_t type)
{
    return type == VALUE_INT || type == VALUE_FLOAT;
}

// The caller must have checked the entry with IsNumber: a type other than INT is read as a FLOAT,
// whatever it holds.
Number NumberOf(const StackEntry& entry)
{
    return entry.type == VALUE_INT ? value_rules::IntNumber(entry.value.i)
                                   : value_rules::FloatNumber(entry.value.f);
}

// Replaces the two operands on top by one INT.
void ReplaceTwoByInt(EvaluationStack& stack, int32_t value)
{
    stack.drop_n(2);
    stack.push_int(value);
}

// Tries the pairings from the commonest layout down: two INTs in place, then mixed numbers, then
// texts and ids. The last two are first reduced to an order (negative, 0 or positive), which
// FromOrder turns into the answer of the operator.
template <uint8_t OP> int Relation(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    // At(1) and At(2) may be read only when two entries exist, so a short stack is left to drop_n
    // and no result is pushed.
    if (stack.Top() < 2)
    {
        stack.drop_n(2);
        return CONTINUE_RUNNING;
    }
    // Both are references into the stack, so they must not be used after the entries are dropped.
    StackEntry& right = stack.At(1);
    StackEntry& left = stack.At(2);
    if (left.type == VALUE_INT && right.type == VALUE_INT)
    {
        // The result overwrites the left operand, and dropping the right one brings it to the top:
        // of 7 and 4, the 7 is replaced and the 4 goes. The returned flag is ignored because a
        // relation has no divisor.
        value_rules::Int<OP>(left.value.i, right.value.i, &left.value.i);
        stack.drop();
        return CONTINUE_RUNNING;
    }
    // The types are fetched while the operands are still on the stack, because the error message
    // names them after both are dropped.
    const int32_t right_type = stack.top_type(1);
    const int32_t left_type = stack.top_type(2);
    // Ids can only be equal or different. With < or > a pair holding an id therefore falls through
    // to the type error.
    const bool equality = OP == opcode::EQ || OP == opcode::NE;
    int order = 0;
    if (IsNumber(left_type) && IsNumber(right_type))
    {
        Number result;
        value_rules::Numbers(OP, NumberOf(left), NumberOf(right), &result);
        // A relation answers in the integer field, also when both operands are FLOAT.
        ReplaceTwoByInt(stack, result.i);
        return CONTINUE_RUNNING;
    }
    else if (left_type == VALUE_STRING && right_type == VALUE_STRING)
    {
        // A text entry may hold a null pointer, which counts as the empty text here because strcmp
        // must not be given null. The order is by byte, so upper and lower case differ.
        order = std::strcmp(left.value.text ? left.value.text : "", right.value.text ? right.value.text : "");
    }
    else if (equality && left_type == VALUE_RESOURCEID && right_type == VALUE_RESOURCEID)
    {
        // The 1 means only "different" and says nothing about which id is larger.
        order = left.value.id == right.value.id ? 0 : 1;
    }
    else if (equality && ((left_type == VALUE_RESOURCEID && right_type == VALUE_STRING) ||
                          (left_type == VALUE_STRING && right_type == VALUE_RESOURCEID)))
    {
        // One side is an id and the other a text, in either order. The text is hashed by HashName,
        // so the two match when the id is the hash of the text.
        const uint32_t id = left_type == VALUE_RESOURCEID ? left.value.id : right.value.id;
        const char* text = left_type == VALUE_STRING ? left.value.text : right.value.text;
        order = id == HashName(text) ? 0 : 1;
    }
    else
    {
        // Both operands go and nothing is pushed. The message names the right operand's type
        // first.
        stack.drop_n(2);
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types in relation (%s,%s).", ValueTypeName(right_type),
                           ValueTypeName(left_type));
        return CONTINUE_RUNNING;
    }
    // The operands are dropped only now, since the comparison above read texts through their
    // entries.
    ReplaceTwoByInt(stack, value_rules::FromOrder(OP, order));
    return CONTINUE_RUNNING;
}

// Two INTs give an INT, a pair with a FLOAT in it gives a FLOAT, and ADD also joins two texts.
// After an error both operands are gone and no result takes their place.
template <uint8_t OP> int Arithmetic(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    if (stack.Top() < 2)
    {
        stack.drop_n(2);
        return CONTINUE_RUNNING;
    }
    StackEntry& right = stack.At(1);
    StackEntry& left = stack.At(2);
    if (left.type == VALUE_INT && right.type == VALUE_INT)
    {
        // False only for a divisor 0.
        if (!value_rules::Int<OP>(left.value.i, right.value.i, &left.value.i))
        {
            // The operands are still on the stack at this point, so both are removed by hand
            // before the error is raised.
            stack.drop_n(2);
            m.RaiseScriptError(ERROR_DIVISION, "division by zero.");
            return CONTINUE_RUNNING;
        }
        stack.drop();
        return CONTINUE_RUNNING;
    }
    const int32_t right_type = stack.top_type(1);
    const int32_t left_type = stack.top_type(2);
    if (IsNumber(left_type) && IsNumber(right_type))
    {
        Number result;
        // NumberOf copies both operands, so they can be dropped before the outcome is looked at.
        // Pairs of INTs have already returned above, which is why the result is always pushed as a
        // FLOAT: 1 + 0.5 pushes 1.5.
        const bool computed = value_rules::Numbers(OP, NumberOf(left), NumberOf(right), &result);
        stack.drop_n(2);
        if (!computed)
            m.RaiseScriptError(ERROR_DIVISION, "division by zero.");
        else
            stack.push_float(result.f);
        return CONTINUE_RUNNING;
    }
    if (OP == opcode::ADD && left_type == VALUE_STRING && right_type == VALUE_STRING)
    {
        // The joined text is built in a local buffer before the drop, because both sources are
        // reached through the entries. The extra byte is for the terminator, and JoinTexts is told
        // the full size.
        char joined[EvaluationStack::TEXT_LIMIT + 1];
        value_rules::JoinTexts(left.value.text ? left.value.text : "",
                               right.value.text ? right.value.text : "", joined, sizeof(joined));
        stack.drop_n(2);
        stack.push_string(joined);
        return CONTINUE_RUNNING;
    }
    // No pairing fits. OP is fixed for each instantiation, so the switch only selects the wording;
    // ADD lists the right operand's type first, the others the left one's.
    stack.drop_n(2);
    switch (OP)
    {
    case opcode::ADD:
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types (%s, %s) in add operation.",
                           ValueTypeName(right_type), ValueTypeName(left_type));
        break;
    case opcode::DIV:
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types (%s, %s) in division.", ValueTypeName(left_type),
                           ValueTypeName(right_type));
        break;
    default:
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types in operation (%s, %s).",
                           ValueTypeName(left_type), ValueTypeName(right_type));
        break;
    }
    return CONTINUE_RUNNING;
}

// A pop that fails has written its line, set its error and given its neutral value (-1 for a wrong type, 0
// for too few entries): the instruction finishes with it and leaves its result, which the process hands to a
// caller waiting for it when the error ends the process at the next instruction.
template <uint8_t OP> int IntegerBinary(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    // The right operand is on top and comes off first: for 7 % 4, b is 4 and a is 7. The pops
    // check the types themselves, so there is no type test here.
    const int32_t b = stack.pop();
    const int32_t a = stack.pop();
    int32_t result = 0;
    // False only for a divisor 0 of %.
    if (!value_rules::Int<OP>(a, b, &result))
    {
        // Only a divisor of the script's own is reported: after a failed pop its error stands, and the
        // remainder is the neutral -1.
        if (m.Error() == ERROR_NONE)
        {
            m.RaiseScriptError(ERROR_DIVISION, "division by zero\n");
            return CONTINUE_RUNNING;
        }
        // An empty stack leads here: both pops give 0, the divisor of % is then 0, and the error
        // of the pops is already set.
        result = -1;
    }
    stack.push_int(result);
    return CONTINUE_RUNNING;
}

// As the binary ones, with a failed pop's neutral value.
int Complement(ScriptMachine& m, ScriptProcess&)
{
    const int32_t a = m.Stack().pop();
    m.Stack().push_int(value_rules::Complement(a));
    return CONTINUE_RUNNING;
}

// Pushes a result after a failed pop too, just as Complement does.
int Not(ScriptMachine& m, ScriptProcess&)
{
    const int32_t a = m.Stack().pop();
    m.Stack().push_int(value_rules::LogicalNot(a));
    return CONTINUE_RUNNING;
}

// Changes the top entry in place, so an INT stays an INT and a FLOAT stays a FLOAT. The lowest INT
// has no positive counterpart, which is why that case is left to NegateInt instead of a plain
// minus.
int Negate(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    if (stack.Top() < 1)
    {
        stack.drop();
        return CONTINUE_RUNNING;
    }
    StackEntry& entry = stack.At(1);
    if (entry.type == VALUE_INT)
        entry.value.i = value_rules::NegateInt(entry.value.i);
    else if (entry.type == VALUE_FLOAT)
        entry.value.f = -entry.value.f;
    else
    {
        // Read before the drop; afterwards depth 1 would be the entry underneath.
        const int32_t type = stack.top_type(1);
        stack.drop();
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid type (%s) right of -.", ValueTypeName(type));
    }
    return CONTINUE_RUNNING;
}

// The messages of a step's refusals: a variable reached through a struct member, one that holds no INT.
struct StepMessages
{
    // Both texts are formats with exactly one %s, which Step fills with the variable's name.
    const char* struct_member;
    const char* not_int;
};

// The default stands for POST_DEC, the one step operator without a case of its own.
StepMessages StepMessagesOf(uint8_t op)
{
    switch (op)
    {
    case opcode::PRE_INC:
        return {"Unsupported ++ prefix to array of structs %s", "expected int in ++%s"};
    case opcode::PRE_DEC:
        return {"Unsupported -- prefix to array of structs %s", "expected int in --%s."};
    case opcode::POST_INC:
        return {"Unsupported ++ postfix to array of structs %s", "expected int in %s++"};
    default:
        return {"Unsupported -- postfix to array of structs %s", "expected int in %s--"};
    }
}

// ++x --x x++ x--: the variable must hold an INT.
template <uint8_t OP> int Step(ScriptMachine& m, ScriptProcess&)
{
    // The variable comes off the stack as a name index with an optional list of array indexes.
    // From pop_var on the list belongs to this method, so each way out has to pass through
    // FreeIndexes.
    EvaluationStack& stack = m.Stack();
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name = stack.pop_var(&count, &list);
    if (m.Error() != ERROR_NONE)
    {
        m.Stack().FreeIndexes(list);
        return CONTINUE_RUNNING;
    }
    // Goes in as the type wanted and comes back as the type found, which is why it is compared
    // with INT again below.
    int32_t type = VALUE_INT;
    // When this gives null, nothing is pushed or stored and no message is added here.
    void* value = m.ResolveValue(name, &type, count, list, false, LOCAL_NONE, nullptr);
    const char* text = stack.name_text(name);
    // The struct test comes first, so a struct member is refused even when it holds an INT.
    if (value != nullptr && m.StructMemberFlag())
        m.RaiseScriptError(ERROR_VARIABLE, StepMessagesOf(OP).struct_member, text ? text : "");
    else if (value != nullptr && type != VALUE_INT)
        m.RaiseScriptError(ERROR_VARIABLE, StepMessagesOf(OP).not_int, text ? text : "");
    else if (value != nullptr)
    {
        int32_t old_value;
        // The old value is copied out before the store, since a postfix step still needs it
        // afterwards.
        std::memcpy(&old_value, value, sizeof(old_value));
        const int32_t new_value = value_rules::Stepped(OP, old_value);
        // With x at 5, ++x pushes 6 and x++ pushes 5, while both store 6.
        stack.push_int(value_rules::StepPushes(OP, old_value, new_value));
        // The store goes through SetVariable with the same name and indexes, not through the
        // resolved pointer, so the list may be freed only after this call.
        m.SetVariable(name, &new_value, VALUE_INT, count, list);
    }
    m.Stack().FreeIndexes(list);
    return CONTINUE_RUNNING;
}

// For error messages: a current process that can't be found gives an empty name, so the %s still
// gets a text.
const char* ProcessNameOf(ScriptMachine& m)
{
    const ScriptProcess* process = m.GetProcess(m.CurrentProcess());
    return process ? process->name.CStr() : "";
}

// The refusal of a variable reached through a struct member, by the assignment's operator.
const char* StructMemberMessage(uint8_t combines)
{
    switch (combines)
    {
    case opcode::ADD:
        return "Unsupported add assignment to array of structs %s";
    // SUB and MUL share one wording here and in RaiseTypeRefusal.
    case opcode::SUB:
    case opcode::MUL:
        return "Unsupported num assignment to array of structs %s";
    case opcode::DIV:
        return "Unsupported div assignment to array of structs %s";
    case opcode::MOD:
        return "Unsupported moddiv assignment to array of structs %s";
    // Reached by the integer operators other than MOD, whichever of them it was.
    default:
        return "Unsupported int assignment (+=) to array of structs %s";
    }
}

// The refusal of a pairing of the variable's type with the value's, by the assignment's operator.
void RaiseTypeRefusal(ScriptMachine& m, uint8_t combines, const char* name, int32_t variable_type,
                      int32_t value_type)
{
    // Each format has its own number and order of arguments, so a changed text needs its argument
    // list changed with it.
    switch (combines)
    {
    case opcode::ADD:
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid add assignment type of %s (%s instead %s) in %s", name,
                           ValueTypeName(variable_type), ValueTypeName(value_type), ProcessNameOf(m));
        break;
    case opcode::SUB:
    case opcode::MUL:
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid num assignment type (%s) of %s in %s",
                           ValueTypeName(value_type), name, ProcessNameOf(m));
        break;
    case opcode::DIV:
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid div assignment type of %s (%s instead %s).", name,
                           ValueTypeName(variable_type), ValueTypeName(value_type));
        break;
    case opcode::MOD:
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid moddiv assignment type (%s) of %s.",
                           ValueTypeName(value_type), name);
        break;
    default:
        m.RaiseScriptError(ERROR_VARIABLE, "Invalid int assignment type (%s) of %s.",
                           ValueTypeName(value_type), name);
        break;
    }
}

// Expects the variable's identifier on top and the value below it. The value is read in place and
// is still on the stack after the store; only the refusal of a struct member and the missing value
// path drop it.
template <uint8_t OP> int CompoundAssign(ScriptMachine& m, ScriptProcess&)
{
    // The plain operator inside the compound one, such as ADD for +=. It selects the accepted
    // types and the messages, while the computation below is given OP itself.
    constexpr uint8_t COMBINES = opcode::CompoundOperator(OP);
    EvaluationStack& stack = m.Stack();
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name_index = stack.pop_var(&count, &list);
    // After the identifier is popped, one more entry must be left as the value. The drop for a
    // missing one is made only if pop_var has not already set an error.
    if (m.Error() != ERROR_NONE || stack.Top() < 1)
    {
        m.Stack().FreeIndexes(list);
        if (m.Error() == ERROR_NONE)
            stack.drop();
        return CONTINUE_RUNNING;
    }
    const char* name = stack.name_text(name_index);
    if (name == nullptr)
        name = "";
    // + - * / take a variable of any type (a FLOAT, a text for +), the integer operators an INT.
    int32_t variable_type = opcode::FamilyOf(COMBINES) == opcode::Family::ARITHMETIC ? VALUE_ANY : VALUE_INT;
    // The type goes in as the one accepted and comes back as the variable's own, on which the
    // cases below depend.
    void* variable = m.ResolveValue(name_index, &variable_type, count, list, false, LOCAL_NONE, nullptr);
    if (variable == nullptr)
    {
        m.Stack().FreeIndexes(list);
        return CONTINUE_RUNNING;
    }
    if (m.StructMemberFlag())
    {
        stack.drop();
        m.RaiseScriptError(ERROR_VARIABLE, StructMemberMessage(COMBINES), name);
        m.Stack().FreeIndexes(list);
        return CONTINUE_RUNNING;
    }
    // A reference into the stack, valid because nothing is pushed or dropped until the value has
    // been used.
    const StackEntry& value = stack.At(1);
    const int32_t value_type = stack.top_type(1);
    if (COMBINES == opcode::ADD && (variable_type == VALUE_STRING || variable_type == VALUE_TABLE_STRING) &&
        value_type == VALUE_STRING)
    {
        // The variable's text is both a source and the target, so the result is built aside and
        // stored afterwards: "ab" += "cd" stores "abcd".
        char joined[EvaluationStack::TEXT_LIMIT + 1];
        value_rules::JoinTexts(static_cast<const char*>(variable), value.value.text ? value.value.text : "",
                               joined, sizeof(joined));
        m.SetVariable(name_index, joined, VALUE_STRING, count, list);
        m.Stack().FreeIndexes(list);
        return CONTINUE_RUNNING;
    }
    // Only INT, BOOLEAN and FLOAT variables have their four bytes copied in. For other types the
    // number stays 0 and the type alone lets Compound refuse the pairing.
    Number current{variable_type, 0, 0.0f};
    if (variable_type == VALUE_INT || variable_type == VALUE_BOOLEAN)
        std::memcpy(&current.i, variable, 4);
    if (variable_type == VALUE_FLOAT)
        std::memcpy(&current.f, variable, 4);
    // Both number fields are filled whatever the value is; value_type tells which of them counts.
    const Number combined{value_type, value.value.i, value.value.f};
    Number result;
    // Compound returns false for two reasons. This flag tells a refused pairing of types from a
    // division by zero, so it has to start as false.
    bool type_refused = false;
    if (value_rules::Compound(OP, current, combined, &result, &type_refused))
    {
        // The type of the result decides how it is stored, not the type the variable had.
        if (result.type == VALUE_INT)
            m.SetVariable(name_index, &result.i, VALUE_INT, count, list);
        else
            m.SetVariable(name_index, &result.f, VALUE_FLOAT, count, list);
    }
    else if (type_refused)
        RaiseTypeRefusal(m, COMBINES, name, variable_type, value_type);
    else
        m.RaiseScriptError(ERROR_DIVISION, "division by zero in assignment %s.", name);
    m.Stack().FreeIndexes(list);
    return CONTINUE_RUNNING;
}

// Each operator family's handler, for the rows of the opcode list.
template <uint8_t OP, opcode::Family FAMILY = opcode::FamilyOf(OP)> struct HandlerOf
{
    // The general case for opcodes of other families: no handler, so the installation skips them.
    static OpcodeHandler Get() { return nullptr; }
};
// FAMILY is filled in from the opcode, so HandlerOf<opcode::ADD> becomes the ARITHMETIC
// specialization and yields Arithmetic<ADD>. A further operator family needs a specialization
// here, or its opcodes are passed over without a message.
template <uint8_t OP> struct HandlerOf<OP, opcode::Family::RELATION>
{
    static OpcodeHandler Get() { return &Relation<OP>; }
};
template <uint8_t OP> struct HandlerOf<OP, opcode::Family::ARITHMETIC>
{
    static OpcodeHandler Get() { return &Arithmetic<OP>; }
};
template <uint8_t OP> struct HandlerOf<OP, opcode::Family::INTEGER>
{
    static OpcodeHandler Get() { return &IntegerBinary<OP>; }
};
template <uint8_t OP> struct HandlerOf<OP, opcode::Family::STEP>
{
    static OpcodeHandler Get() { return &Step<OP>; }
};
template <uint8_t OP> struct HandlerOf<OP, opcode::Family::COMPOUND>
{
    static OpcodeHandler Get() { return &CompoundAssign<OP>; }
};
} // namespace

void InstallOperatorOpcodes(ScriptMachine& m)
{
    // Every relation, arithmetic, integer, step and compound opcode of the list.
#define VELMOTH_INSTALL_OPERATOR(number, id, ...)                                                            \
    if (OpcodeHandler handler = HandlerOf<opcode::id>::Get())                                                \
        m.RegisterOpcode(opcode::id, handler);
    // Expands to one if statement for each row of the list. The handler variable lives only within
    // its own if, so the rows can all use the same name.
    VELMOTH_OPCODES(VELMOTH_INSTALL_OPERATOR)
#undef VELMOTH_INSTALL_OPERATOR
    m.RegisterOpcode(opcode::NOT, Complement);
    // The unary operators have plain functions instead of templates and are therefore registered
    // by name.
    m.RegisterOpcode(opcode::LNOT, Not);
    m.RegisterOpcode(opcode::NEG, Negate);
}
