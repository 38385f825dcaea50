// print and format: a format text applied to script values, one conversion at a time. Formats come from
// build files, so a conversion is only ever handed the one value it was checked against: a length modifier,
// a "*" width or a "%n" never reaches the C library.

#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const size_t RESULT_SIZE = 4096;

bool IsStringType(int32_t type)
{
    return type == VALUE_STRING || type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING;
}

void Append(std::string& out, const char* text, size_t length)
{
    const size_t room = RESULT_SIZE - 1 - out.size();
    out.append(text, length < room ? length : room);
}

// Formats the values into out; false (with the message written) when a value or a conversion does not fit.
bool FormatValues(ScriptMachine& m, std::string format, const StackEntry* values, int count, std::string& out)
{
    out.clear();
    if (count == 0)
    {
        Append(out, format.c_str(), format.size());
        return true;
    }
    for (int i = 0; i < count; ++i)
    {
        const int32_t type = values[i].type;
        if (type != VALUE_INT && type != VALUE_FLOAT && !IsStringType(type))
        {
            m.Printer().ScriptPrint("format text error: invalid stack");
            return false;
        }
    }
    size_t position = 0;
    for (int i = 0; i < count; ++i)
    {
        const StackEntry& value = values[i];
        size_t percent = format.find('%', position);
        // A "%%" before the next conversion is a plain "%" and takes no value.
        while (percent != std::string::npos && percent + 1 < format.size() && format[percent + 1] == '%')
        {
            Append(out, format.c_str() + position, percent + 1 - position);
            position = percent + 2;
            percent = format.find('%', position);
        }
        if (percent == std::string::npos)
        {
            m.Printer().ScriptPrint("format text error: no format specification");
            return false;
        }
        size_t scan = percent + 1;
        char conversion = 0;
        std::string spec = "%";
        for (;; ++scan)
        {
            if (scan >= format.size())
            {
                m.Printer().ScriptPrint("format text error: bad format specification");
                return false;
            }
            char c = format[scan];
            if (c == '?')
            {
                c = value.type == VALUE_INT ? 'd' : value.type == VALUE_FLOAT ? 'f' : 's';
                format[scan] = c;
            }
            if (std::strchr("eEfgG", c))
            {
                if (value.type != VALUE_FLOAT)
                {
                    m.Printer().ScriptPrint("format text error: float argument expected");
                    return false;
                }
            }
            else if (c == 's' || c == 'S')
            {
                if (!IsStringType(value.type))
                {
                    m.Printer().ScriptPrint("format text error: string argument expected");
                    return false;
                }
                c = 's';
            }
            // A "%c" takes an INT and shows its character, as the C library does: stepping over the "c"
            // would check the value against some later letter of the text instead.
            else if (std::strchr("diouxXc", c))
            {
                if (value.type != VALUE_INT)
                {
                    m.Printer().ScriptPrint("format text error: int argument expected");
                    return false;
                }
            }
            else
            {
                // Flags, width and precision are kept; anything that would read another argument or write
                // through one is refused.
                if (std::strchr("-+ #0123456789.", c) != nullptr)
                    spec += c;
                else if (std::strchr("hlLqjzt", c) == nullptr)
                {
                    m.Printer().ScriptPrint("format text error: bad format specification");
                    return false;
                }
                continue;
            }
            conversion = c;
            spec += c;
            break;
        }
        Append(out, format.c_str() + position, percent - position);
        char piece[RESULT_SIZE];
        int written = 0;
        if (value.type == VALUE_INT)
            written = std::snprintf(piece, sizeof(piece), spec.c_str(), value.value.i);
        else if (value.type == VALUE_FLOAT)
            written = std::snprintf(piece, sizeof(piece), spec.c_str(), static_cast<double>(value.value.f));
        else
            written = std::snprintf(piece, sizeof(piece), spec.c_str(), value.value.text ? value.value.text : "");
        (void)conversion;
        if (written < 0)
        {
            m.Printer().ScriptPrint("format text error: unknown error");
            return true;
        }
        Append(out, piece, std::strlen(piece));
        position = scan + 1;
    }
    // The text after the last checked conversion is laid out as the C library would: "%%" gives "%".
    for (size_t i = position; i < format.size(); ++i)
    {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%')
            ++i;
        Append(out, &format[i], 1);
    }
    return true;
}

// Pops the format and the n - 1 values below it; false when the format is missing.
bool FormatFromStack(ScriptMachine& m, int32_t n, std::string& out)
{
    out.clear();
    EvaluationStack& stack = m.Stack();
    PoppedText format(m);
    if (m.Error() != ERROR_NONE)
        return false;
    // The inline count is unsigned: a count of 0 (no room even for the format) or one with the top bit set
    // asks for more values than any stack holds, and fails as the stack does for too deep a drop.
    const uint32_t values = static_cast<uint32_t>(n) - 1u;
    if (values > static_cast<uint32_t>(stack.Top()))
    {
        stack.drop_n(stack.Top() + 1);
        return false;
    }
    const int count = static_cast<int>(values);
    bool formatted = true;
    if (format.Text() != nullptr && *format.Text() != '\0')
        formatted = FormatValues(m, format.Text(), count > 0 ? &stack.At(count) : nullptr, count, out);
    stack.drop_n(count);
    if (!formatted)
        out.clear();
    return format.Text() != nullptr;
}

int Print(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t n = m.OperandI32(p);
    std::string text;
    FormatFromStack(m, n, text);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    if (text.empty())
    {
        m.SetError(ERROR_PARAMETER);
        return CONTINUE_RUNNING;
    }
    m.Printer().PrintText(0, text.c_str());
    return CONTINUE_RUNNING;
}

int Format(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t n = m.OperandI32(p);
    std::string text;
    FormatFromStack(m, n, text);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    m.Stack().push_string(text.c_str());
    if (text.empty())
        m.SetError(ERROR_PARAMETER);
    return CONTINUE_RUNNING;
}
} // namespace

void InstallTextOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::PRINT, Print);
    m.RegisterOpcode(opcode::FORMAT, Format);
}
