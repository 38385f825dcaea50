// Values, strings and arithmetic functions that need no command behind them.

#include "engine/host/base/name_id.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Handlers for value functions: time, random numbers, text, ids, conversions and mathematics.
// Arguments come off the stack last one first, and where one is popped the result is pushed only
// if the machine shows no error. PoppedText serves the handlers that take a text: it pops the text
// and, when it owns it, frees it once the handler returns. InstallValueOpcodes binds the handlers
// to their opcodes.
PoppedText::PoppedText(ScriptMachine& machine) : machine_(machine)
{
    // The raw type has to be read before the pop, which removes the entry. Only a plain STRING is
    // owned; a text of another kind is merely referred to and must not be freed here.
    owned_ = machine.Stack().top_raw_type(1) == VALUE_STRING;
    text_ = machine.Stack().pop_string();
    if (text_ == nullptr)
        owned_ = false;
}

// Runs when the handler returns, so the text stays valid while the result is computed and pushed.
PoppedText::~PoppedText()
{
    if (owned_)
        machine_.Memory().Free(text_);
}

namespace
{
int GameTime(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_int(static_cast<int32_t>(m.Host().GameTime()));
    return CONTINUE_RUNNING;
}

// Gives 0 to n - 1, so 6 yields 0 to 5. An n of 0 or less gives 0, which also keeps % from
// dividing by zero.
int Random(ScriptMachine& m, ScriptProcess&)
{
    const int32_t n = m.Stack().pop();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(n <= 0 ? 0 : std::rand() % n);
    return CONTINUE_RUNNING;
}

// Counts bytes up to the terminator, so a character stored in several bytes counts several times.
// A null text has length 0.
int Length(ScriptMachine& m, ScriptProcess&)
{
    PoppedText text(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(text.Text() ? static_cast<int32_t>(std::strlen(text.Text())) : 0);
    return CONTINUE_RUNNING;
}

// The instruction's operand k is the number of parameters. With 2 there is no count on the stack
// and the rest of the text is taken; otherwise the count is on top, then the start, then the text.
int Substring(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t k = m.OperandI32(p);
    EvaluationStack& stack = m.Stack();
    const int32_t count = k == 2 ? INT_MAX : stack.pop();
    const int32_t start = stack.pop();
    PoppedText text(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // A count below 1 prints a line and gives an empty text, but sets no error, so the script goes
    // on.
    if (k != 2 && count < 1)
    {
        m.Printer().ScriptPrint("Third parameter of substr must be greater than zero");
        stack.push_string("");
        return CONTINUE_RUNNING;
    }
    const size_t length = text.Text() ? std::strlen(text.Text()) : 0;
    // A start at or behind the end gives an empty text. Past this test start is below length, so
    // the subtraction can't wrap.
    if (text.Text() == nullptr || start < 0 || static_cast<size_t>(start) >= length)
    {
        stack.push_string("");
        return CONTINUE_RUNNING;
    }
    const size_t available = length - static_cast<size_t>(start);
    // Limits the count to what is left: "abcdef" with start 4 and count 5 has 2 bytes available
    // and gives "ef".
    const size_t take = static_cast<size_t>(count) < available ? static_cast<size_t>(count) : available;
    char part[EvaluationStack::TEXT_LIMIT + 1];
    // Anything longer than the buffer is cut, with one byte kept for the terminator.
    const size_t kept = take < sizeof(part) - 1 ? take : sizeof(part) - 1;
    std::memcpy(part, text.Text() + start, kept);
    part[kept] = '\0';
    stack.push_string(part);
    return CONTINUE_RUNNING;
}

int Hash(ScriptMachine& m, ScriptProcess&)
{
    PoppedText text(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_resourceid(HashName(text.Text()));
    return CONTINUE_RUNNING;
}

int IdText(ScriptMachine& m, ScriptProcess&)
{
    const uint32_t id = m.Stack().pop_resourceid();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // The name made here is a temporary that lives until the end of this statement, so its text
    // must be pushed within the same expression. Id 0 has no name and gives an empty text.
    m.Stack().push_string(id == 0 ? "" : MakeIdName(static_cast<int32_t>(id)).CStr());
    return CONTINUE_RUNNING;
}

int NoId(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_resourceid(0);
    return CONTINUE_RUNNING;
}

int TextOfId(ScriptMachine& m, ScriptProcess&)
{
    // The column was pushed last and comes off before the id.
    const int32_t column = m.Stack().pop();
    const uint32_t id = m.Stack().pop_resourceid();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_string(m.Host().GetText(id, column).CStr());
    return CONTINUE_RUNNING;
}

int TextValue(ScriptMachine& m, ScriptProcess&)
{
    const uint32_t id = m.Stack().pop_resourceid();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_resourceid(m.Host().GetTextValue(id));
    return CONTINUE_RUNNING;
}

int TextToInt(ScriptMachine& m, ScriptProcess&)
{
    PoppedText text(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    int value = 0;
    // Reads leading digits only: "12abc" gives 12. Without a number at the start sscanf does not
    // return 1 and the result is 0.
    if (text.Text() == nullptr || std::sscanf(text.Text(), "%d", &value) != 1)
        value = 0;
    m.Stack().push_int(value);
    return CONTINUE_RUNNING;
}

// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
int Truncate(ScriptMachine& m, ScriptProcess&)
{
    const double value = m.Stack().pop_number();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // Values beyond the integer range (and NaN) are held at its ends instead of being undefined.
    int32_t result = 0;
    if (value >= 2147483647.0)
        result = INT_MAX;
    else if (value <= -2147483648.0)
        result = INT_MIN;
    else if (value == value)
        result = static_cast<int32_t>(value);
    // NaN fails all three comparisons above, so it arrives here as the initial 0.
    m.Stack().push_int(result);
    return CONTINUE_RUNNING;
}

int Fraction(ScriptMachine& m, ScriptProcess&)
{
    const double value = m.Stack().pop_number();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_float(ScriptMachine::SplitFloat(static_cast<float>(value), nullptr));
    return CONTINUE_RUNNING;
}

// Drops two entries and pushes a copy of the INT below them, which itself stays: 7, 8, 9 with 9 on
// top becomes 7, 7.
int KeepDeeperInt(ScriptMachine& m, ScriptProcess&)
{
    EvaluationStack& stack = m.Stack();
    stack.drop_n(2);
    const int32_t value = stack.top(1);
    if (m.Error() == ERROR_NONE)
        stack.push_int(value);
    return CONTINUE_RUNNING;
}

// Removes one INT and pushes nothing; two opcodes share it.
int TakeInt(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().pop();
    return CONTINUE_RUNNING;
}

int EditorQuery(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_int(0);
    return CONTINUE_RUNNING;
}

// One body for the functions of one argument. They compute in double, and the result is narrowed
// to the FLOAT of the stack.
template <double (*FUNCTION)(double)> int Math(ScriptMachine& m, ScriptProcess&)
{
    const double value = m.Stack().pop_number();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_float(static_cast<float>(FUNCTION(value)));
    return CONTINUE_RUNNING;
}

// These wrappers give Math a plain double(double) function, as the std ones are overloaded. Angles
// are in radians.
double Sine(double x)
{
    return std::sin(x);
}
double Cosine(double x)
{
    return std::cos(x);
}
double Tangent(double x)
{
    return std::tan(x);
}
double ArcTangent(double x)
{
    return std::atan(x);
}
// A negative argument gives NaN, which is pushed like any other result.
double SquareRoot(double x)
{
    return std::sqrt(x);
}

int ArcTangent2(ScriptMachine& m, ScriptProcess&)
{
    // x is on top and y below it, the argument order of atan2(y, x): y 1 and x 0 give about
    // 1.5708.
    const double x = m.Stack().pop_number();
    const double y = m.Stack().pop_number();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_float(static_cast<float>(std::atan2(y, x)));
    return CONTINUE_RUNNING;
}

int Platform(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_string("PC");
    return CONTINUE_RUNNING;
}
} // namespace

void InstallValueOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::GET_TIME, GameTime);
    m.RegisterOpcode(opcode::RANDOM, Random);
    m.RegisterOpcode(opcode::STRLEN, Length);
    m.RegisterOpcode(opcode::SUBSTR, Substring);
    m.RegisterOpcode(opcode::HASH_NAME, Hash);
    m.RegisterOpcode(opcode::ID_NAME, IdText);
    m.RegisterOpcode(opcode::NULL_ID, NoId);
    m.RegisterOpcode(opcode::GET_TEXT, TextOfId);
    m.RegisterOpcode(opcode::GET_TEXT_VALUE, TextValue);
    m.RegisterOpcode(opcode::TEXT_TO_INT, TextToInt);
    m.RegisterOpcode(opcode::TO_INT, Truncate);
    m.RegisterOpcode(opcode::FRAC, Fraction);
    // In spite of their names, the NOOP opcodes here change the stack, so their handlers can't be
    // left out.
    m.RegisterOpcode(opcode::NOOP_176, KeepDeeperInt);
    m.RegisterOpcode(opcode::NOOP_177, TakeInt);
    m.RegisterOpcode(opcode::EDITOR_QUERY, EditorQuery);
    m.RegisterOpcode(opcode::SIN, Math<Sine>);
    m.RegisterOpcode(opcode::COS, Math<Cosine>);
    m.RegisterOpcode(opcode::TAN, Math<Tangent>);
    m.RegisterOpcode(opcode::ATAN, Math<ArcTangent>);
    m.RegisterOpcode(opcode::ATAN2, ArcTangent2);
    m.RegisterOpcode(opcode::SQRT, Math<SquareRoot>);
    // The component-mask constants are the task commands' (InstallTaskOpcodes).
    m.RegisterOpcode(opcode::NOOP_219, TakeInt);
    m.RegisterOpcode(opcode::PLATFORM_NAME, Platform);
}
