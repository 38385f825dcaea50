// Function and handler calls, parameters, and the opcodes that look at or kill other processes.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

#include <cstdio>

namespace
{
// Each handler takes its immediate operands from the code and its identifier from the stack, then
// either finishes the work and lets the process run on or leaves a name through SetResult and
// returns a code that asks for a call. Stack errors show in m.Error(), so it is tested after a pop
// and before the popped value is used. A call records its arguments in the process, and the opcode
// that removes them later depends on that record.
int BindParameters(ScriptMachine& m, ScriptProcess& p)
{
    m.BindCallParameters(p, m.OperandI32(p));
    return CONTINUE_RUNNING;
}

int Call(ScriptMachine& m, ScriptProcess& p, bool wait)
{
    const int32_t n = m.OperandI32(p);
    EvaluationStack& stack = m.Stack();
    const char* name = stack.pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE || name == nullptr)
        return CONTINUE_RUNNING;
    // A negative operand counts as 0: with n = -3 the call still goes out, with null arguments.
    const int32_t count = n < 0 ? 0 : n;
    // call_argument_count is a uint8_t, so 256 would be stored as 0 and RemoveArguments would then
    // leave the arguments behind. On this path no result is set and no call starts.
    if (count > stack.Top() || count > 255)
    {
        stack.drop_n(count);
        return CONTINUE_RUNNING;
    }
    // The name is taken before the arguments are: it may lie in the identifier buffer.
    m.SetResult(name, 0);
    p.call_arguments = count > 0 ? (wait ? stack.args_for_call_raw(count) : stack.args_for_call(count)) : nullptr;
    p.call_argument_count = static_cast<uint8_t>(count);
    return wait ? PS_CALL : PS_CALLNOWAIT;
}

int CallWait(ScriptMachine& m, ScriptProcess& p)
{
    return Call(m, p, true);
}

int CallNoWait(ScriptMachine& m, ScriptProcess& p)
{
    return Call(m, p, false);
}

int PushDummy(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_dummy();
    return CONTINUE_RUNNING;
}

// Drops as many entries as the last Call of this process recorded, so it must run before another
// call overwrites the count. Clearing the record keeps a second run from dropping entries that
// belong to someone else.
int RemoveArguments(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().drop_n(p.call_argument_count);
    p.call_arguments = nullptr;
    p.call_argument_count = 0;
    return CONTINUE_RUNNING;
}

// Finds parameter i as a local whose name is built from the process's name: in a process named
// door, i = 2 looks up door.__param002.
int ExtraParameter(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t i = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    char name[EvaluationStack::IDENT_BUFFER_SIZE];
    std::snprintf(name, sizeof(name), "%s.__param%03d", p.name.CStr(), i);
    const int record = m.FindLocal(name);
    if (record < 0)
    {
        m.RaiseScriptError(ERROR_PARAMETER, "Invalid param index %d", i);
        return CONTINUE_RUNNING;
    }
    const LocalVariable& local = m.Locals()->records[record];
    switch (local.type)
    {
    // These three kinds are pushed straight from the local's value with its own type; both text
    // kinds below go through push_string.
    case VALUE_INT:
    case VALUE_FLOAT:
    case VALUE_RESOURCEID:
        m.Stack().push(&local.value, local.type);
        return CONTINUE_RUNNING;
    case VALUE_STRING:
    case VALUE_TABLE_STRING:
        if (local.value.text != nullptr)
        {
            m.Stack().push_string(local.value.text);
            return CONTINUE_RUNNING;
        }
        // A null text leaves the switch and ends in the same error as a type that cannot be
        // pushed.
        break;
    default:
        break;
    }
    m.RaiseScriptError(ERROR_PARAMETER, "Parameter %d not found", i);
    return CONTINUE_RUNNING;
}

// Returns the same PS_CALL as a waiting Call; the handler kind goes as SetResult's second value,
// where Call gives 0. No arguments are recorded.
int CallHandler(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t kind = m.OperandU32(p);
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE || name == nullptr)
        return CONTINUE_RUNNING;
    m.SetResult(name, kind);
    return PS_CALL;
}

// The name pushed depends on how the process was started; one entry is pushed for each kind,
// unknown kinds included.
int Starter(ScriptMachine& m, ScriptProcess& p)
{
    EvaluationStack& stack = m.Stack();
    switch (p.kind)
    {
    case FUNCTION_CALL:
    case CALLED_HANDLER:
    {
        const ScriptProcess* caller = m.GetProcess(p.caller);
        // A caller that is gone has left no name: the sender the call was made with stands in.
        stack.push_string(caller ? caller->name.CStr() : (p.sender ? p.sender : "unknown"));
        break;
    }
    case SYSTEM_HANDLER:
    case TASK_CODE:
        stack.push_string("system");
        break;
    case USER_HANDLER:
        // Without a sender, a user handler names itself.
        stack.push_string(p.sender ? p.sender : p.name.CStr());
        break;
    default:
        stack.push_string("unknown");
        break;
    }
    return CONTINUE_RUNNING;
}

int HasHandler(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t kind = m.OperandU32(p);
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    const ScriptCode code = name ? m.GetCodeObjectByName(name) : ScriptCode();
    // Soundness is tested first, so the slots of a damaged object are not searched. A null name,
    // an unsound object, a missing slot and a slot with entry 0 all answer 0 without raising an
    // error here.
    const uint8_t* slot = IsCodeObjectSound(code) ? FindHandlerSlot(code, kind) : nullptr;
    m.Stack().push_int(slot != nullptr && SlotEntryIp(slot) != 0 ? 1 : 0);
    return CONTINUE_RUNNING;
}

int KillHandler(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t kind = m.OperandU32(p);
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() == ERROR_NONE && name != nullptr)
    {
        // The popped name may lie in the identifier buffer, so it is put in a string of its own
        // before the machine goes through its processes.
        const EngineString target = name;
        m.KillProcessOf(target.CStr(), kind);
    }
    return CONTINUE_RUNNING;
}

int HandlerRunning(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t kind = m.OperandU32(p);
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    const EngineString target = name;
    m.Stack().push_int(name != nullptr && m.FindProcess(target.CStr(), kind) >= 0 ? 1 : 0);
    return CONTINUE_RUNNING;
}

int RequestInterrupt(ScriptMachine&, ScriptProcess& p)
{
    p.interrupt_request = 1;
    return CONTINUE_RUNNING;
}

int ClearInterrupt(ScriptMachine&, ScriptProcess& p)
{
    p.interrupt_request = 0;
    return CONTINUE_RUNNING;
}

int ReceivedCount(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_int(p.received_argument_count);
    return CONTINUE_RUNNING;
}

int KillInterrupted(ScriptMachine& m, ScriptProcess&)
{
    m.KillInterruptedProcesses();
    return CONTINUE_RUNNING;
}
} // namespace

// The handlers are local to this file, so one added above is reached only once it is registered
// here.
void InstallCallOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::BIND_PARAMETERS, BindParameters);
    m.RegisterOpcode(opcode::CALL, CallWait);
    m.RegisterOpcode(opcode::PUSH_DUMMY, PushDummy);
    m.RegisterOpcode(opcode::POP_PARAMS, RemoveArguments);
    m.RegisterOpcode(opcode::PARAM, ExtraParameter);
    m.RegisterOpcode(opcode::CALL_HANDLER, CallHandler);
    m.RegisterOpcode(opcode::CALLER_NAME, Starter);
    m.RegisterOpcode(opcode::HAS_HANDLER, HasHandler);
    m.RegisterOpcode(opcode::KILL_HANDLER, KillHandler);
    m.RegisterOpcode(opcode::HANDLER_RUNNING, HandlerRunning);
    m.RegisterOpcode(opcode::SET_INTERRUPT, RequestInterrupt);
    m.RegisterOpcode(opcode::CLEAR_INTERRUPT, ClearInterrupt);
    m.RegisterOpcode(opcode::CALL_NOWAIT, CallNoWait);
    m.RegisterOpcode(opcode::PARAM_COUNT, ReceivedCount);
    m.RegisterOpcode(opcode::KILL_INTERRUPTED, KillInterrupted);
}
