// The interpreter loop around the opcodes, its error end, the end of a call, and the registration scan.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/script_machine.h"

#include <cstdio>

namespace
{
// A registration program only defines handlers and imports; one that has not ended after this many
// instructions loops, and would hang the start of every game.
const int REGISTRATION_STEP_LIMIT = 100000;
const int SCRIPT_ERROR_BUFFER = 1024;
} // namespace

void ScriptMachine::BindProcess(ScriptProcess& process)
{
    stack_.bind_stack(&process.stack_top, process.stack, process.name_table, process.name_count,
                      &process.stack_written);
    locals_ = &process.locals;
}

void ScriptMachine::KeepBinding(ScriptProcess& process, const ScriptCode& code)
{
    // Without a name table every name is refused, which the ordinary dispatch reports.
    const bool decoded = decoded_forms_ && process.name_table != nullptr && !code.IsNull();
    // A record spawned again for the object it was bound to in this stretch keeps its sites: an object
    // decoded since would have begun another stretch. A function called in a loop takes the same record.
    if (process.bound_stretch == code_stretch_ && process.bound_code.data == code.data &&
        process.bound_code.size == code.size && decoded && process.bound_decoded != nullptr)
        return;
    const uint32_t made = decoded_codes_.Made();
    process.bound_decoded = decoded ? decoded_codes_.For(code.data, code.size) : nullptr;
    // An object decoded anew may have pushed out the decoded sites another record keeps.
    if (decoded_codes_.Made() != made)
        NewCodeStretch();
    process.bound_code = code;
    process.bound_stretch = code.IsNull() ? 0 : code_stretch_;
}

bool ScriptMachine::BindRunningProcess(ScriptProcess& process)
{
    BindProcess(process);
    if (process.bound_stretch != code_stretch_)
        KeepBinding(process, GetProcessCode(process, false));
    code_ = process.bound_code;
    decoded_ = process.bound_decoded;
    if (!code_.IsNull())
        return true;
    printer_.ScriptPrint("Cannot find source script in %s", process.name.CStr());
    error_ = ERROR_GENERIC;
    return false;
}

ScriptMachine::NestedRun::NestedRun(ScriptMachine& machine)
    : machine_(machine), interrupted_(machine.current_), standing_in_(machine.stand_in_bound_),
      error_(machine.error_), struct_member_(machine.struct_member_), opcode_ip_(machine.opcode_ip_)
{
    if (interrupted_ >= 0)
    {
        serial_ = machine_.processes_[interrupted_].serial;
        stack_top_ = machine_.processes_[interrupted_].stack_top;
    }
    machine_.current_ = -1;
}

ScriptMachine::NestedRun::~NestedRun()
{
    machine_.current_ = -1;
    if (interrupted_ < 0 && !standing_in_)
        return;
    machine_.error_ = error_;
    machine_.struct_member_ = struct_member_;
    machine_.opcode_ip_ = opcode_ip_;
    if (standing_in_)
    {
        machine_.BindProcess(machine_.stand_in_);
        return;
    }
    ScriptProcess& process = machine_.processes_[interrupted_];
    if (!StillRuns(process, serial_))
    {
        // The process is gone, and its record may be another's: nothing of the rest of its instruction
        // reaches either, and the interpreter stops it before its next instruction.
        machine_.BindStandIn(stack_top_);
        return;
    }
    machine_.current_ = interrupted_;
    // The code is looked up again: the world may have given the variable new bytes meanwhile (a reset
    // restores the initial values).
    machine_.BindRunningProcess(process);
}

void ScriptMachine::BindStandIn(int16_t stack_top)
{
    ReleaseStandIn();
    stand_in_.stack_top = stack_top;
    stand_in_.stack_written = stack_top;
    BindProcess(stand_in_);
    code_ = ScriptCode();
    decoded_ = nullptr;
    stand_in_bound_ = true;
}

void ScriptMachine::ReleaseStandIn()
{
    if (!stand_in_bound_)
        return;
    stack_.release_entries(stand_in_.stack, stand_in_.stack_top);
    ClearWrittenStack(stand_in_);
    stand_in_bound_ = false;
}

void ScriptMachine::ToggleInterpreterStop()
{
    printer_.ScriptPrint("toggle");
    DumpProcessTable(0);
    interpreter_stopped_ = true;
}

void ScriptMachine::RaiseScriptError(int32_t code, const char* format, ...)
{
    char message[SCRIPT_ERROR_BUFFER];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(message, sizeof(message), format, args) < 0)
        message[0] = '\0';
    va_end(args);
    printer_.PrintText(0, message);
    error_ = code;
}

int ScriptMachine::ErrorEnd(ScriptProcess& process, uint16_t ip)
{
    printer_.ScriptPrint("%s encountered at addr %04x in object '%s'\n", InterpreterErrorName(error_), ip,
                         process.name.CStr());
    process.state = ERROR;
    return DONE;
}

void ScriptMachine::ResumeCaller(ScriptProcess& process)
{
    if (process.kind != FUNCTION_CALL && process.kind != CALLED_HANDLER)
        return;
    ScriptProcess* caller = GetProcess(process.caller);
    if (caller == nullptr || caller->state != PROTECTED)
        return;
    caller->state = ACTIVE;
    ReturnValueToCaller(*caller, process);
    caller->callee = NO_PROCESS;
    process.caller = NO_PROCESS;
}

void ScriptMachine::ReturnValueToCaller(ScriptProcess& caller, ScriptProcess& callee)
{
    if (callee.stack_top < 1)
        return;
    const int placeholder = caller.stack_top - caller.call_argument_count - 1;
    if (placeholder < 0 || placeholder >= caller.stack_top || caller.stack[placeholder].type != VALUE_DUMMY)
        return;
    StackEntry& value = callee.stack[callee.stack_top - 1];
    if (value.type == VALUE_INT && value.index_list == nullptr)
    {
        // Most functions give a number.
        GiveIntBack(caller.stack[placeholder], callee);
        return;
    }
    const int16_t saved_top = caller.stack_top;
    caller.stack_top = static_cast<int16_t>(placeholder);
    stack_.bind_stack(&caller.stack_top, caller.stack, caller.name_table, caller.name_count,
                      &caller.stack_written);
    switch (value.type)
    {
    case VALUE_INT:
        stack_.push_int(value.value.i);
        break;
    case VALUE_FLOAT:
        stack_.push_float(value.value.f);
        break;
    case VALUE_STRING:
    case VALUE_TABLE_STRING:
    case VALUE_VAR_STRING:
        stack_.push_string(value.value.text);
        break;
    default:
        printer_.ScriptPrint("push_param stack invalid type (%s)\n", ValueTypeName(value.type));
        caller.stack_top = static_cast<int16_t>(placeholder + 1);
        break;
    }
    caller.stack_top = saved_top;
    stack_.bind_stack(&callee.stack_top, callee.stack, callee.name_table, callee.name_count,
                      &callee.stack_written);
    --callee.stack_top;
    stack_.release_popped();
}

int ScriptMachine::InterpretProcess(ScriptProcess& process)
{
    const uint64_t serial = process.serial;
    error_ = ERROR_NONE;
    if (interpreter_stopped_)
        return PS_CTXSW;
    if (process.frames_to_wait != 0)
    {
        --process.frames_to_wait;
        return PS_CTXSW;
    }
    if (process.wait_until_flag)
    {
        if (process.wait_until_time > host_.GameTime())
            return PS_CTXSW;
        process.wait_until_flag = 0;
    }
    if (!BindRunningProcess(process))
    {
        opcode_ip_ = process.ip;
        const int result = ErrorEnd(process, process.ip);
        ResumeCaller(process);
        return result;
    }

    // Set when the forms stopped before an instruction that has none, or whose form cannot carry it out
    // this time: after the checks, that instruction goes to the ordinary dispatch without asking again.
    bool ordinary_next = false;
    for (;;)
    {
        if (error_ != ERROR_NONE)
        {
            const int result = ErrorEnd(process, opcode_ip_);
            ResumeCaller(process);
            return result;
        }
        if (process.frames_to_wait != 0 || process.wait_until_flag)
            return PS_CTXSW;
        if (++opcode_counter_ >= F12_POLL_INTERVAL)
        {
            if (PollF12())
                ToggleInterpreterStop();
            opcode_counter_ = 0;
        }
        if (interpreter_stopped_)
            return PS_CTXSW;
        // The specialised forms run one after the other while the poll is not due among their
        // instructions (this one is counted already): they neither wait nor stop the interpreter, and fail
        // only in a read of an entity variable, which ends their run, so the checks above hold for each of
        // them, and F12 is polled before the same instructions as the byte form would poll it. When none
        // runs, the ordinary dispatch does.
        if (decoded_ != nullptr && !ordinary_next)
        {
            const int counted = opcode_counter_ - 1;
            DecodedCode::Stop stop;
            const int after = decoded_->Run(*this, process, counted, F12_POLL_INTERVAL, code_stretch_, &stop);
            if (error_ != ERROR_NONE)
            {
                // A form's read of an entity variable raised an error: the load counts as the dispatch counts
                // it, and the check above ends the process at its address.
                opcode_counter_ = after + 1;
                continue;
            }
            if (after != counted || stop.carried)
            {
                opcode_counter_ = after;
                // A call or an end, which the runner acts on as it does for the instruction itself. The
                // sites have asked for a call to be carried out as a leaf call already (CarryLeafCall):
                // one that leaves here was not, and asking again would poll F12 again.
                if (stop.leave != 0)
                    return stop.leave;
                // After a leaf call carried among the sites ordinary is false.
                ordinary_next = stop.ordinary;
                continue;
            }
        }
        ordinary_next = false;
        const int result = DispatchOne(process);
        // A process that the instruction started (through an event) may have ended this one, and a spawn
        // may have taken its record: the process stops here, whatever its instruction went on to do.
        if (!StillRuns(process, serial))
        {
            ReleaseStandIn();
            return result == PS_QUIT ? PS_QUIT : PS_NOP;
        }
        if (result != CONTINUE_RUNNING)
        {
            // A call the forms did not run (the F12 poll fell among its instructions) may still be a leaf's.
            if ((result == PS_CALL || result == PS_CALLNOWAIT) && call_handler_kind_ == 0 && RunLeafCall(process))
                continue;
            return result;
        }
    }
}

DecodedCode::LeafCallEnd ScriptMachine::CarryLeafCall(ScriptProcess& process, const DecodedCode& code,
                                                      uint64_t stretch, int* counter)
{
    // As the runner takes a call site's leave: with no error raised, the counter where the sites left it.
    // A call not carried leaves the counter as it was, for whoever runs these sites (a leaf's own sites
    // run inside a leaf call, whose counter is not yet the machine's, and refuse every call).
    if (call_handler_kind_ != 0 || error_ != ERROR_NONE)
        return DecodedCode::LeafCallEnd::NOT_CARRIED;
    const int before = opcode_counter_;
    opcode_counter_ = *counter;
    if (!RunLeafCall(process))
    {
        opcode_counter_ = before;
        return DecodedCode::LeafCallEnd::NOT_CARRIED;
    }
    *counter = opcode_counter_;
    // The runner's checks before its next instruction, which the caller's sites may run at once when none
    // of them is due: no error, no wait, the interpreter not stopped, and the caller's sites still those of
    // the same stretch. An F12 poll due at the next instruction needs no test: the sites then run none.
    if (error_ == ERROR_NONE && process.frames_to_wait == 0 && !process.wait_until_flag &&
        !interpreter_stopped_ && decoded_ == &code && code_stretch_ == stretch)
        return DecodedCode::LeafCallEnd::GO_ON;
    return DecodedCode::LeafCallEnd::CARRIED;
}

int ScriptMachine::DispatchOne(ScriptProcess& process)
{
    opcode_ip_ = process.ip;
    // Objects come from build files: an instruction whose operands would run past the object's end is never
    // carried out, and neither is anything after it. The lengths are the opcode table's, copied into the
    // machine once so that the check costs one load per instruction.
    const uint32_t length = process.ip < code_.size ? instruction_length_[code_.data[process.ip]] : 0;
    if (length == 0 || length > code_.size - process.ip)
    {
        if (process.ip < code_.size && FindOpcode(code_.data[process.ip]) == nullptr)
        {
            printer_.ScriptPrint("Invalid opcode (%d) encountered in object %s\n", code_.data[process.ip],
                                 process.name.CStr());
        }
        else
        {
            printer_.ScriptPrint("Code past the end of object %s at %04x\n", process.name.CStr(), process.ip);
        }
        error_ = ERROR_INVALID_OPCODE;
        return CONTINUE_RUNNING;
    }
    const uint8_t opcode = code_.data[process.ip++];
    if (ends_code_stretch_[opcode])
        NewCodeStretch();
    const OpcodeHandler handler = handlers_[opcode];
    if (handler == nullptr)
    {
        const OpcodeInfo* info = FindOpcode(opcode);
        if (info != nullptr && info->running == RunningUse::HandlerDefinition)
            printer_.ScriptPrint("Handler definition in handler or function");
        else
            printer_.ScriptPrint("Invalid opcode (%d) encountered in object %s\n", opcode,
                                 process.name.CStr());
        error_ = ERROR_INVALID_OPCODE;
        return CONTINUE_RUNNING;
    }
    return handler(*this, process);
}

int ScriptMachine::ScanObjectCode(ScriptProcess& process)
{
    error_ = ERROR_NONE;
    // The scan writes handler slots into the object.
    NewCodeStretch();
    const ScriptCode owner = GetCodeObject(process.entity, process.code);
    code_ = process.source != process.entity ? GetCodeObject(process.source, 0) : owner;
    decoded_ = nullptr;
    BindProcess(process);
    if (code_.IsNull() || !IsCodeObjectSound(code_))
    {
        printer_.ScriptPrint("Invalid script object %s.", process.name.CStr());
        error_ = ERROR_INVALID_OPCODE;
        return ErrorEnd(process, process.ip);
    }
    for (int steps = 0;; ++steps)
    {
        opcode_ip_ = process.ip;
        if (steps == REGISTRATION_STEP_LIMIT)
        {
            printer_.ScriptPrint("Registration of %s does not end\n", process.name.CStr());
            error_ = ERROR_GENERIC;
            return ErrorEnd(process, opcode_ip_);
        }
        const OpcodeInfo* info = process.ip < code_.size ? FindOpcode(code_.data[process.ip]) : nullptr;
        if (InstructionLengthAt(code_.data, code_.size, process.ip) == 0 || info == nullptr ||
            !info->registration)
        {
            if (process.ip < code_.size && (info == nullptr || !info->registration))
                printer_.ScriptPrint("Invalid opcode (%d) encountered in object %s\n", code_.data[process.ip],
                                     process.name.CStr());
            else
                printer_.ScriptPrint("Code past the end of object %s at %04x\n", process.name.CStr(),
                                     process.ip);
            error_ = ERROR_INVALID_OPCODE;
            return ErrorEnd(process, opcode_ip_);
        }
        const uint8_t opcode = code_.data[process.ip++];
        // The header skip, the jumps, the end, the identifier conversion and the process name are the
        // running code's own instructions; the pushes of names take any index here, unchecked.
        switch (opcode)
        {
        case opcode::PUSH_VAR16:
            stack_.push_var(OperandI16(process), 0, nullptr);
            break;
        case opcode::PUSH_VAR8:
            stack_.push_var(OperandI8(process), 0, nullptr);
            break;
        case opcode::IMPORT:
        {
            const char* name = stack_.pop_ident(nullptr, nullptr, false);
            if (error_ != ERROR_NONE)
                break;
            SetResultText(name);
            return PS_IMPORT;
        }
        default:
        {
            if (info->family != opcode::Family::DEFINITION)
            {
                const int result = handlers_[opcode](*this, process);
                if (result != CONTINUE_RUNNING)
                    return result;
                break;
            }
            const int16_t distance = OperandI16(process);
            SetHandlerSlot(owner, info->handlerKind, process.ip, process.source);
            process.ip = static_cast<uint16_t>(process.ip + distance);
            break;
        }
        }
        if (error_ != ERROR_NONE)
            return ErrorEnd(process, opcode_ip_);
    }
}

ScriptCode ScriptMachine::GetCodeObjectByName(const char* name)
{
    uint32_t code = 0;
    const EntityHandle entity = host_.ResolveCodeName(name, &code);
    return GetCodeObject(entity, code);
}
