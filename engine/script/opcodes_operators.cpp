// Relations, arithmetic, the integer operators, increments and the compound assignments.

#include "engine/host/base/name_id.h"
#include "engine/script/opcode_families.h"
#include "engine/script/script_machine.h"

#include <climits>
#include <cstring>

namespace
{
bool IsNumber(int32_t type)
{
    return type == VALUE_INT || type == VALUE_FLOAT;
}

// Call only after IsNumber has accepted the type: whatever is not an INT is read as a float. Large
// integers are rounded, so 16777217 becomes 16777216.0.
float AsFloat(const StackEntry& entry)
{
    return entry.type == VALUE_INT ? static_cast<float>(entry.value.i) : entry.value.f;
}

// Replaces the two operands on top by one INT.
void ReplaceTwoByInt(EvaluationStack& stack, int32_t value)
{
    // Anything needed from the two operands must be read before this call, as references to their
    // entries no longer describe them afterwards.
    stack.drop_n(2);
    stack.push_int(value);
}

// Turns a three-way order into the 0 or 1 of one relation. Only the sign of order counts, so the
// result of strcmp can be passed as it is. The default stands for 31 (le), so any other number
// would also be treated as that.
int32_t Compare(int opcode, int order)
{
    switch (opcode)
    {
    case 26:
        return order == 0;
    case 27:
        return order != 0;
    case 28:
        return order > 0;
    case 29:
        return order < 0;
    case 30:
        return order >= 0;
    default:
        return order <= 0;
    }
}

template <typename T> int Order(T left, T right)
{
    // Comparing instead of subtracting avoids overflow: INT_MIN minus 1 does not fit an int, but
    // this still gives -1. A NaN would come out as 0, which is why Relation deals with it
    // beforehand.
    return left < right ? -1 : (right < left ? 1 : 0);
}

// Reduces each permitted pair of types to an order and lets Compare turn that into the INT that
// replaces both operands. Numbers and pairs of strings accept all six relations; pairs with a
// resource id accept only equal and not equal. Mismatched types drop both operands and raise an
// error without leaving a result.
int Relation(ScriptMachine& m, int opcode)
{
    EvaluationStack& stack = m.Stack();
    if (stack.Top() < 2)
    {
        // With too few entries the drop is still asked for the full two, so the stack deals with
        // the shortage; no result is pushed.
        stack.drop_n(2);
        return CONTINUE_RUNNING;
    }
    // The right operand was pushed last and so lies on top; for 3 < 5, At(1) holds 5 and At(2)
    // holds 3.
    StackEntry& right = stack.At(1);
    StackEntry& left = stack.At(2);
    if (left.type == VALUE_INT && right.type == VALUE_INT)
    {
        // Two INTs are compared as integers, which keeps large values exact. The result overwrites
        // the left entry, so a single drop completes the operation.
        left.value.i = Compare(opcode, Order(left.value.i, right.value.i));
        stack.drop();
        return CONTINUE_RUNNING;
    }
    const int32_t right_type = stack.top_type(1);
    const int32_t left_type = stack.top_type(2);
    int order = 0;
    if (IsNumber(left_type) && IsNumber(right_type))
    {
        const float a = AsFloat(left);
        const float b = AsFloat(right);
        // An unordered pair (NaN) is neither less, greater nor equal.
        if (a != a || b != b)
        {
            // Only 27 (ne) is true for a NaN, even when both sides are the same NaN.
            ReplaceTwoByInt(stack, opcode == 27 ? 1 : 0);
            return CONTINUE_RUNNING;
        }
        order = Order(a, b);
    }
    else if (left_type == VALUE_STRING && right_type == VALUE_STRING)
    {
        order = std::strcmp(left.value.text ? left.value.text : "", right.value.text ? right.value.text : "");
    }
    else if ((opcode == 26 || opcode == 27) && left_type == VALUE_RESOURCEID && right_type == VALUE_RESOURCEID)
    {
        // Ids have no meaningful order, so any difference is 1; the branch admits only 26 and 27,
        // for which the sign does not matter.
        order = left.value.id == right.value.id ? 0 : 1;
    }
    else if ((opcode == 26 || opcode == 27) &&
             ((left_type == VALUE_RESOURCEID && right_type == VALUE_STRING) ||
              (left_type == VALUE_STRING && right_type == VALUE_RESOURCEID)))
    {
        // The id may stand on either side. Hashing the text puts both in the same form, so the
        // comparison is between ids and not between names.
        const uint32_t id = left_type == VALUE_RESOURCEID ? left.value.id : right.value.id;
        const char* text = left_type == VALUE_STRING ? left.value.text : right.value.text;
        order = id == HashName(text) ? 0 : 1;
    }
    else
    {
        stack.drop_n(2);
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types in relation (%s,%s).", ValueTypeName(right_type),
                           ValueTypeName(left_type));
        return CONTINUE_RUNNING;
    }
    ReplaceTwoByInt(stack, Compare(opcode, order));
    return CONTINUE_RUNNING;
}

// Gives the shared function the signature of a handler and fixes the opcode at compile time, since
// the machine does not pass the number to the handler.
template <int OPCODE> int RelationOp(ScriptMachine& m, ScriptProcess&)
{
    return Relation(m, OPCODE);
}

// Adds, subtracts and multiplies as unsigned, where overflow wraps by definition: 2147483647 + 1
// gives -2147483648. The default divides and cuts toward zero, so -7 / 2 is -3; the caller must
// already have ruled out a divisor of 0.
int32_t WrapInt(int opcode, int32_t a, int32_t b)
{
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (opcode)
    {
    case 32:
        return static_cast<int32_t>(ua + ub);
    case 33:
        return static_cast<int32_t>(ua - ub);
    case 34:
        return static_cast<int32_t>(ua * ub);
    default:
        // The one quotient that does not fit wraps as the hardware would.
        return a == INT_MIN && b == -1 ? INT_MIN : a / b;
    }
}

float FloatResult(int opcode, float a, float b)
{
    switch (opcode)
    {
    case 32:
        return a + b;
    case 33:
        return a - b;
    case 34:
        return a * b;
    default:
        return a / b;
    }
}

// Handles 32 to 35. Two INTs give an INT, a mixed or float pair gives a FLOAT, and two strings can
// only be joined by 32. An error removes both operands and pushes nothing, yet still returns
// CONTINUE_RUNNING; the failure travels through the machine's error state.
int Arithmetic(ScriptMachine& m, int opcode)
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
        // Checked before WrapInt, because an integer division by zero is undefined in C++.
        if (opcode == 35 && right.value.i == 0)
        {
            stack.drop_n(2);
            m.RaiseScriptError(ERROR_DIVISION, "division by zero.");
            return CONTINUE_RUNNING;
        }
        left.value.i = WrapInt(opcode, left.value.i, right.value.i);
        stack.drop();
        return CONTINUE_RUNNING;
    }
    const int32_t right_type = stack.top_type(1);
    const int32_t left_type = stack.top_type(2);
    if (IsNumber(left_type) && IsNumber(right_type))
    {
        // An INT zero divisor is refused for a float on the left too, and so is 0.0 under an INT.
        // A float divided by a float 0.0 is not stopped here and follows the float division.
        if (opcode == 35 && ((right_type == VALUE_INT && right.value.i == 0) ||
                             (left_type == VALUE_INT && right_type == VALUE_FLOAT && right.value.f == 0.0f)))
        {
            stack.drop_n(2);
            m.RaiseScriptError(ERROR_DIVISION, "division by zero.");
            return CONTINUE_RUNNING;
        }
        // Computed before the drop, since left and right refer to the entries being removed.
        const float result = FloatResult(opcode, AsFloat(left), AsFloat(right));
        stack.drop_n(2);
        stack.push_float(result);
        return CONTINUE_RUNNING;
    }
    if (opcode == 32 && left_type == VALUE_STRING && right_type == VALUE_STRING)
    {
        const char* a = left.value.text ? left.value.text : "";
        const char* b = right.value.text ? right.value.text : "";
        // The join is built in a local buffer because a and b point at the operands' texts, which
        // must stay until both are copied.
        char joined[EvaluationStack::TEXT_LIMIT + 1];
        const size_t la = std::strlen(a);
        const size_t lb = std::strlen(b);
        // The left text takes its space first and the right one gets what remains. With room for
        // 10 characters, 8 and 5 would give 8 and 2. The last byte is kept for the terminator, so
        // a text that is too long is cut without an error.
        const size_t take_a = la < sizeof(joined) - 1 ? la : sizeof(joined) - 1;
        const size_t take_b = lb < sizeof(joined) - 1 - take_a ? lb : sizeof(joined) - 1 - take_a;
        std::memcpy(joined, a, take_a);
        std::memcpy(joined + take_a, b, take_b);
        joined[take_a + take_b] = '\0';
        stack.drop_n(2);
        stack.push_string(joined);
        return CONTINUE_RUNNING;
    }
    stack.drop_n(2);
    switch (opcode)
    {
    case 32:
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid types (%s, %s) in add operation.",
                           ValueTypeName(right_type), ValueTypeName(left_type));
        break;
    case 35:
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

template <int OPCODE> int ArithmeticOp(ScriptMachine& m, ScriptProcess&)
{
    return Arithmetic(m, OPCODE);
}

// A pop that fails has written its line, set its error and given its neutral value (-1 for a wrong type, 0
// for too few entries): the instruction finishes with it and leaves its result, which the process hands to a
// caller waiting for it when the error ends the process at the next instruction.
int IntegerBinary(ScriptMachine& m, int opcode)
{
    EvaluationStack& stack = m.Stack();
    // The right operand comes off first. Swapping these two lines would reverse the remainder and
    // the shifts.
    const int32_t b = stack.pop();
    const int32_t a = stack.pop();
    int32_t result = 0;
    switch (opcode)
    {
    case 36:
        if (b == 0)
        {
            // Only a divisor of the script's own is reported: after a failed pop its error stands, and the
            // remainder is the neutral -1.
            if (m.Error() == ERROR_NONE)
            {
                m.RaiseScriptError(ERROR_DIVISION, "division by zero\n");
                return CONTINUE_RUNNING;
            }
            result = -1;
            break;
        }
        // A remainder by -1 is 0 for each dividend, and answering it directly avoids INT_MIN % -1,
        // which overflows. Otherwise the sign follows the dividend: -7 % 3 is -1.
        result = b == -1 ? 0 : a % b;
        break;
    case 37:
        result = a & b;
        break;
    case 38:
        result = a | b;
        break;
    case 39:
        result = a ^ b;
        break;
    case 41:
        // The mask keeps the count between 0 and 31, as a shift by 32 or more is undefined; a
        // count of 33 shifts by 1. The unsigned cast lets bits move into and past the sign bit.
        result = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
        break;
    case 42:
        result = a >> (b & 31);
        break;
    case 43:
        // Both operands were evaluated and popped before this point, so no short circuit happens
        // here; any value other than 0 counts as true.
        result = a && b;
        break;
    default:
        result = a || b;
        break;
    }
    stack.push_int(result);
    return CONTINUE_RUNNING;
}

template <int OPCODE> int IntegerOp(ScriptMachine& m, ScriptProcess&)
{
    return IntegerBinary(m, OPCODE);
}

// As the binary ones, with a failed pop's neutral value.
int Complement(ScriptMachine& m, ScriptProcess&)
{
    const int32_t a = m.Stack().pop();
    m.Stack().push_int(~a);
    return CONTINUE_RUNNING;
}

// Logical, unlike Complement: 5 becomes 0 here, while ~5 is -6.
int Not(ScriptMachine& m, ScriptProcess&)
{
    const int32_t a = m.Stack().pop();
    m.Stack().push_int(a == 0 ? 1 : 0);
    return CONTINUE_RUNNING;
}

int Negate(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    if (stack.Top() < 1)
    {
        stack.drop();
        return CONTINUE_RUNNING;
    }
    // The entry is changed in place, so a success leaves the stack depth as it was; a type that
    // cannot be negated is dropped with no result.
    StackEntry& entry = stack.At(1);
    if (entry.type == VALUE_INT)
        entry.value.i = static_cast<int32_t>(0u - static_cast<uint32_t>(entry.value.i));
    else if (entry.type == VALUE_FLOAT)
        entry.value.f = -entry.value.f;
    else
    {
        const int32_t type = stack.top_type(1);
        stack.drop();
        m.RaiseScriptError(ERROR_STACK_INVALIDTYPE, "Invalid type (%s) right of -.", ValueTypeName(type));
    }
    return CONTINUE_RUNNING;
}

// ++x --x x++ x--: the variable must hold an INT.
int Step(ScriptMachine& m, int opcode)
{
    static const char* const STRUCT_MESSAGES[] = {
        "Unsupported ++ prefix to array of structs %s", "Unsupported -- prefix to array of structs %s",
        "Unsupported ++ postfix to array of structs %s", "Unsupported -- postfix to array of structs %s"};
    static const char* const TYPE_MESSAGES[] = {"expected int in ++%s", "expected int in --%s.",
                                                "expected int in %s++", "expected int in %s--"};
    // Both message tables are in opcode order from 47 to 50: 49, the postfix ++, picks entry 2.
    const int which = opcode - 47;
    EvaluationStack& stack = m.Stack();
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name = stack.pop_var(&count, &list);
    if (m.Error() != ERROR_NONE)
    {
        m.Memory().Free(list);
        return CONTINUE_RUNNING;
    }
    // Passed by address, so the type can be changed by ResolveValue; the checks below look at it
    // again before the storage is read as an INT.
    int32_t type = VALUE_INT;
    void* value = m.ResolveValue(name, &type, count, list, false, LOCAL_NONE, nullptr);
    // Fetched for the error messages only; the variable itself is addressed by its name index.
    const char* text = stack.name_text(name);
    // This test must come before the plain INT case, or a member of an array of structs would be
    // stepped like a single variable. When value is null none of the branches runs, and nothing is
    // pushed.
    if (value != nullptr && m.StructMemberFlag())
        m.RaiseScriptError(ERROR_VARIABLE, STRUCT_MESSAGES[which], text ? text : "");
    else if (value != nullptr && type != VALUE_INT)
        m.RaiseScriptError(ERROR_VARIABLE, TYPE_MESSAGES[which], text ? text : "");
    else if (value != nullptr)
    {
        int32_t old_value;
        // Copied out before the store. The bytes are copied because value is an untyped address
        // whose alignment is not known here.
        std::memcpy(&old_value, value, sizeof(old_value));
        const bool up = opcode == 47 || opcode == 49;
        // Adding 0xFFFFFFFF modulo 2^32 is the same as subtracting 1: 0 becomes -1 and INT_MIN
        // becomes INT_MAX, without signed overflow.
        const int32_t new_value = static_cast<int32_t>(static_cast<uint32_t>(old_value) + (up ? 1u : 0xFFFFFFFFu));
        // The prefix forms 47 and 48 give the new value, the postfix forms the old one. With x at
        // 5, 47 pushes 6 and 49 pushes 5, and both store 6.
        stack.push_int(opcode <= 48 ? new_value : old_value);
        m.SetVariable(name, &new_value, VALUE_INT, count, list);
    }
    m.Memory().Free(list);
    return CONTINUE_RUNNING;
}

template <int OPCODE> int StepOp(ScriptMachine& m, ScriptProcess&)
{
    return Step(m, OPCODE);
}

// Takes the variable reference off the top and reads the right-hand value beneath it without
// popping. On success that value stays on the stack, not the variable's new content: with x at 5,
// x += 2 stores 7 and leaves 2. The type of the variable decides the type of the result, and index
// lists are freed on all paths.
int CompoundAssign(ScriptMachine& m, int opcode)
{
    EvaluationStack& stack = m.Stack();
    uint16_t count = 0;
    uint16_t* list = nullptr;
    const int32_t name_index = stack.pop_var(&count, &list);
    // A failed pop_var has already set the error, so the drop below is only asked for when the
    // reference was good but no value lies under it.
    if (m.Error() != ERROR_NONE || stack.Top() < 1)
    {
        m.Memory().Free(list);
        if (m.Error() == ERROR_NONE)
            stack.drop();
        return CONTINUE_RUNNING;
    }
    const char* name = stack.name_text(name_index);
    if (name == nullptr)
        name = "";
    // Opcodes 53 to 57 work on several types and so accept any; 58 to 63 ask for an INT.
    // ResolveValue can write the actual type back, and the checks below use that one.
    int32_t variable_type = opcode <= 57 ? VALUE_ANY : VALUE_INT;
    void* variable = m.ResolveValue(name_index, &variable_type, count, list, false, LOCAL_NONE, nullptr);
    if (variable == nullptr)
    {
        m.Memory().Free(list);
        return CONTINUE_RUNNING;
    }
    if (m.StructMemberFlag())
    {
        static const char* const MESSAGES[] = {
            "Unsupported add assignment to array of structs %s", "Unsupported num assignment to array of structs %s",
            "Unsupported div assignment to array of structs %s", "Unsupported moddiv assignment to array of structs %s",
            "Unsupported int assignment (+=) to array of structs %s"};
        // Groups the opcodes by message: 53 and 54 share the first, 55 and 56 the second, 57 and
        // 58 have their own, and 59 to 63 take the last.
        const int which = opcode <= 54 ? 0 : opcode <= 56 ? 1 : opcode == 57 ? 2 : opcode == 58 ? 3 : 4;
        // This path removes the right-hand value itself, unlike the type errors further down,
        // which leave it in place.
        stack.drop();
        m.RaiseScriptError(ERROR_VARIABLE, MESSAGES[which], name);
        m.Memory().Free(list);
        return CONTINUE_RUNNING;
    }
    // A reference into the stack, so the entry must not be dropped while the cases below still
    // read it.
    const StackEntry& value = stack.At(1);
    const int32_t value_type = stack.top_type(1);
    int32_t ivar = 0;
    float fvar = 0.0f;
    if (variable_type == VALUE_INT || variable_type == VALUE_BOOLEAN)
        std::memcpy(&ivar, variable, 4);
    if (variable_type == VALUE_FLOAT)
        std::memcpy(&fvar, variable, 4);
    // The pairs are not symmetric: a FLOAT variable accepts an INT value, but an INT variable
    // refuses a FLOAT. So f += 2 works, while i += 1.5 raises the type error instead of cutting
    // the fraction.
    const bool int_int = variable_type == VALUE_INT && value_type == VALUE_INT;
    const bool float_float = variable_type == VALUE_FLOAT && value_type == VALUE_FLOAT;
    const bool float_int = variable_type == VALUE_FLOAT && value_type == VALUE_INT;
    // Meaningful only when the value is a number; the branches that use it have checked this
    // through float_float or float_int.
    const float fvalue = value_type == VALUE_FLOAT ? value.value.f : static_cast<float>(value.value.i);

    switch (opcode)
    {
    case 53:
    case 54:
        // Appending is allowed to both kinds of text variable, and the result is handed to
        // SetVariable as a plain VALUE_STRING.
        if ((variable_type == VALUE_STRING || variable_type == VALUE_TABLE_STRING) && value_type == VALUE_STRING)
        {
            // Joined outside the variable, since a points straight into the storage that
            // SetVariable is about to write. The text already there takes precedence, and the
            // appended part is cut at TEXT_LIMIT.
            char joined[EvaluationStack::TEXT_LIMIT + 1];
            const char* a = static_cast<const char*>(variable);
            const char* b = value.value.text ? value.value.text : "";
            const size_t la = std::strlen(a) < sizeof(joined) - 1 ? std::strlen(a) : sizeof(joined) - 1;
            std::memcpy(joined, a, la);
            const size_t lb = std::strlen(b) < sizeof(joined) - 1 - la ? std::strlen(b) : sizeof(joined) - 1 - la;
            std::memcpy(joined + la, b, lb);
            joined[la + lb] = '\0';
            m.SetVariable(name_index, joined, VALUE_STRING, count, list);
        }
        else if (int_int)
        {
            // Wraps through unsigned like the plain addition, so INT_MAX += 1 stores INT_MIN.
            const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(ivar) + static_cast<uint32_t>(value.value.i));
            m.SetVariable(name_index, &result, VALUE_INT, count, list);
        }
        else if (float_float || float_int)
        {
            const float result = fvar + fvalue;
            m.SetVariable(name_index, &result, VALUE_FLOAT, count, list);
        }
        else
        {
            m.RaiseScriptError(ERROR_VARIABLE, "Invalid add assignment type of %s (%s instead %s) in %s", name,
                               ValueTypeName(variable_type), ValueTypeName(value_type),
                               m.GetProcess(m.CurrentProcess()) ? m.GetProcess(m.CurrentProcess())->name.CStr() : "");
        }
        break;
    case 55:
    case 56:
        if (int_int)
        {
            const uint32_t a = static_cast<uint32_t>(ivar);
            const uint32_t b = static_cast<uint32_t>(value.value.i);
            // One branch serves both opcodes: with a at 3 and b at 5, 55 stores -2 and 56 stores
            // 15.
            const int32_t result = static_cast<int32_t>(opcode == 55 ? a - b : a * b);
            m.SetVariable(name_index, &result, VALUE_INT, count, list);
        }
        else if (float_float || float_int)
        {
            const float result = opcode == 55 ? fvar - fvalue : fvar * fvalue;
            m.SetVariable(name_index, &result, VALUE_FLOAT, count, list);
        }
        else
        {
            m.RaiseScriptError(ERROR_VARIABLE, "Invalid num assignment type (%s) of %s in %s", ValueTypeName(value_type),
                               name,
                               m.GetProcess(m.CurrentProcess()) ? m.GetProcess(m.CurrentProcess())->name.CStr() : "");
        }
        break;
    case 57:
        // Both pairs have an INT on the right, so reading value.i is valid. This must come first,
        // ahead of the branch that divides integers.
        if ((int_int || float_int) && value.value.i == 0)
        {
            m.RaiseScriptError(ERROR_DIVISION, "division by zero in assignment %s.", name);
        }
        else if (int_int)
        {
            // The quotient of INT_MIN and -1 is one more than INT_MAX, so it is kept at INT_MIN,
            // as in WrapInt.
            const int32_t result = ivar == INT_MIN && value.value.i == -1 ? INT_MIN : ivar / value.value.i;
            m.SetVariable(name_index, &result, VALUE_INT, count, list);
        }
        else if (float_float || float_int)
        {
            const float result = fvar / fvalue;
            m.SetVariable(name_index, &result, VALUE_FLOAT, count, list);
        }
        else
        {
            m.RaiseScriptError(ERROR_VARIABLE, "Invalid div assignment type of %s (%s instead %s).", name,
                               ValueTypeName(variable_type), ValueTypeName(value_type));
        }
        break;
    default:
    {
        // Covers 58 to 63, which have no float form. A mismatch leaves the variable untouched and
        // breaks out to the common Free at the end.
        if (!int_int)
        {
            if (opcode == 58)
                m.RaiseScriptError(ERROR_VARIABLE, "Invalid moddiv assignment type (%s) of %s.",
                                   ValueTypeName(value_type), name);
            else
                m.RaiseScriptError(ERROR_VARIABLE, "Invalid int assignment type (%s) of %s.",
                                   ValueTypeName(value_type), name);
            break;
        }
        const int32_t b = value.value.i;
        int32_t result = 0;
        switch (opcode)
        {
        case 58:
            if (b == 0)
            {
                m.RaiseScriptError(ERROR_DIVISION, "division by zero in assignment %s.", name);
                // This return skips the common end of the function, so the list has to be freed
                // here as well.
                m.Memory().Free(list);
                return CONTINUE_RUNNING;
            }
            // The same rule for -1 as in IntegerBinary: the remainder is 0, and INT_MIN % -1 is
            // never evaluated.
            result = b == -1 ? 0 : ivar % b;
            break;
        case 59:
            result = static_cast<int32_t>(static_cast<uint32_t>(ivar) << (b & 31));
            break;
        case 60:
            // Shifts the signed value, so the sign is carried along on the usual compilers: -8 >>
            // 1 gives -4. The count is masked as for the left shift.
            result = ivar >> (b & 31);
            break;
        case 61:
            result = ivar & b;
            break;
        case 62:
            result = ivar | b;
            break;
        default:
            result = ivar ^ b;
            break;
        }
        // Shared by the six integer operators; the zero divisor has already returned, so result is
        // valid whenever this is reached.
        m.SetVariable(name_index, &result, VALUE_INT, count, list);
        break;
    }
    }
    m.Memory().Free(list);
    return CONTINUE_RUNNING;
}

template <int OPCODE> int CompoundOp(ScriptMachine& m, ScriptProcess&)
{
    return CompoundAssign(m, OPCODE);
}
} // namespace

// Binds each number to its handler. The number registered and the template argument must agree:
// the shared functions send unlisted opcodes to their default branch, so a mismatch would run
// another operator without any error.
void InstallOperatorOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(26, RelationOp<26>);
    m.RegisterOpcode(27, RelationOp<27>);
    m.RegisterOpcode(28, RelationOp<28>);
    m.RegisterOpcode(29, RelationOp<29>);
    m.RegisterOpcode(30, RelationOp<30>);
    m.RegisterOpcode(31, RelationOp<31>);
    m.RegisterOpcode(32, ArithmeticOp<32>);
    m.RegisterOpcode(33, ArithmeticOp<33>);
    m.RegisterOpcode(34, ArithmeticOp<34>);
    m.RegisterOpcode(35, ArithmeticOp<35>);
    m.RegisterOpcode(36, IntegerOp<36>);
    m.RegisterOpcode(37, IntegerOp<37>);
    m.RegisterOpcode(38, IntegerOp<38>);
    m.RegisterOpcode(39, IntegerOp<39>);
    // The unary operators have functions of their own, since they take one operand and would not
    // fit the two pops of IntegerBinary.
    m.RegisterOpcode(40, Complement);
    m.RegisterOpcode(41, IntegerOp<41>);
    m.RegisterOpcode(42, IntegerOp<42>);
    m.RegisterOpcode(43, IntegerOp<43>);
    m.RegisterOpcode(44, IntegerOp<44>);
    m.RegisterOpcode(45, Not);
    m.RegisterOpcode(46, Negate);
    m.RegisterOpcode(47, StepOp<47>);
    m.RegisterOpcode(48, StepOp<48>);
    m.RegisterOpcode(49, StepOp<49>);
    m.RegisterOpcode(50, StepOp<50>);
    // Numbers 51 and 52, the plain assignments, are not bound here; the compound ones start at 53,
    // where 53 and 54 behave alike.
    m.RegisterOpcode(53, CompoundOp<53>);
    m.RegisterOpcode(54, CompoundOp<54>);
    m.RegisterOpcode(55, CompoundOp<55>);
    m.RegisterOpcode(56, CompoundOp<56>);
    m.RegisterOpcode(57, CompoundOp<57>);
    m.RegisterOpcode(58, CompoundOp<58>);
    m.RegisterOpcode(59, CompoundOp<59>);
    m.RegisterOpcode(60, CompoundOp<60>);
    m.RegisterOpcode(61, CompoundOp<61>);
    m.RegisterOpcode(62, CompoundOp<62>);
    m.RegisterOpcode(63, CompoundOp<63>);
}
