// Control flow, constants, waiting, and the result codes handed to the process runner.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"

#include <cstring>

// Control handlers act on the running process in one of three ways: they move its ip, push a
// constant, name or state onto the stack, or return a result code that hands a request to the
// runner. Reading an operand moves the ip past it, so jump distances count from the end of the
// operands. Requests that carry a name or number leave it with SetResult before returning their
// code. Waits are only noted in the process record, and a failed pop is tested through m.Error()
// before its value is used.
uint16_t* PopIndexes(ScriptMachine& m, int32_t count)
{
    uint16_t* list = m.Stack().TakeIndexes(count);
    // The last index lies on top, so the list is filled from its end: for indexes 2 and 5, the
    // first pop gives 5 for list[1] and the next gives 2 for list[0].
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const int32_t value = m.Stack().pop();
        // Popping goes on without a list, so the indexes still leave the stack.
        if (list)
            list[i] = static_cast<uint16_t>(value);
    }
    if (m.Error() == ERROR_NONE)
        return list;
    // After an error the list goes back to the stack's keeping here, so callers have nothing to
    // free.
    m.Stack().FreeIndexes(list);
    return nullptr;
}

namespace
{
// The distance is signed: from ip 100, a distance of -30 leads to 70. The sum is cut back to 16
// bits, the width of an ip.
int Jump(ScriptProcess& p, int16_t distance)
{
    p.ip = static_cast<uint16_t>(p.ip + distance);
    return CONTINUE_RUNNING;
}

int HeaderSkip(ScriptMachine& m, ScriptProcess& p)
{
    // The first operand is read only to step over it; the second is the distance, counted from the
    // end of both.
    m.OperandI16(p);
    return Jump(p, m.OperandI16(p));
}

int JumpIfZero(ScriptMachine& m, ScriptProcess& p)
{
    // The distance is read before the pop and the test, so the ip is past the operand when the
    // jump is not taken.
    const int16_t distance = m.OperandI16(p);
    const int32_t value = m.Stack().pop();
    // The error test keeps a value from a failed pop from being taken for a zero condition.
    if (m.Error() == ERROR_NONE && value == 0)
        Jump(p, distance);
    return CONTINUE_RUNNING;
}

int JumpAlways(ScriptMachine& m, ScriptProcess& p)
{
    return Jump(p, m.OperandI16(p));
}

int Discard(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().drop();
    return CONTINUE_RUNNING;
}

int Duplicate(ScriptMachine& m, ScriptProcess&)
{
    const int32_t value = m.Stack().top(1);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(value);
    return CONTINUE_RUNNING;
}

int End(ScriptMachine& m, ScriptProcess& p)
{
    // The process is already DONE when ResumeCaller receives it.
    p.state = DONE;
    m.ResumeCaller(p);
    return DONE;
}

// Leaves the process record as it is, so the ip stays just after this instruction.
int Yield(ScriptMachine&, ScriptProcess&)
{
    return PS_CTXSW;
}

int PushInt32(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_int(m.OperandI32(p));
    return CONTINUE_RUNNING;
}

int PushInt16(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_int(m.OperandI16(p));
    return CONTINUE_RUNNING;
}

// The byte is signed: 0xFF pushes -1. Larger values need the wider forms.
int PushInt8(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_int(m.OperandI8(p));
    return CONTINUE_RUNNING;
}

int PushFloat(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_float(m.OperandF32(p));
    return CONTINUE_RUNNING;
}

// Name operands come from the object: an index past the process's name table is refused, never followed.
bool CheckName(ScriptMachine& m, ScriptProcess& p, int64_t index)
{
    // The index is 64 bits wide so that signed and unsigned operands compare alike: -1 and
    // 0xFFFFFFFF are both refused, and with 5 names only 0 to 4 pass.
    if (index >= 0 && index < static_cast<int64_t>(p.name_count))
        return true;
    m.RaiseScriptError(ERROR_VARIABLE, "Invalid name index %lld in %s", static_cast<long long>(index),
                       p.name.CStr());
    return false;
}

int PushTableString(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t index = m.OperandU32(p);
    if (CheckName(m, p, index))
        m.Stack().push_table_string(m.Stack().name_text(static_cast<int32_t>(index)));
    return CONTINUE_RUNNING;
}

int PushVar16(ScriptMachine& m, ScriptProcess& p)
{
    const int16_t index = m.OperandI16(p);
    if (CheckName(m, p, index))
        m.Stack().push_var(index, 0, nullptr);
    return CONTINUE_RUNNING;
}

// The operand is a signed byte, so this form reaches names 0 to 127 at most; 0x80 reads as -128
// and is refused.
int PushVar8(ScriptMachine& m, ScriptProcess& p)
{
    const int8_t index = m.OperandI8(p);
    if (CheckName(m, p, index))
        m.Stack().push_var(index, 0, nullptr);
    return CONTINUE_RUNNING;
}

int PushVarIndexed(ScriptMachine& m, ScriptProcess& p)
{
    // Both operands are read before any check, so each early return leaves the ip at the next
    // instruction.
    const int32_t count = m.OperandI32(p);
    const int32_t index = m.OperandI32(p);
    if (count <= 0)
    {
        m.RaiseScriptError(ERROR_PARAMETER, "Invalid number of indices");
        return CONTINUE_RUNNING;
    }
    if (!CheckName(m, p, index))
        return CONTINUE_RUNNING;
    EvaluationStack& stack = m.Stack();
    if (count > stack.Top())
    {
        stack.drop_n(count);
        return CONTINUE_RUNNING;
    }
    // On success the list is handed on with the variable entry; on an error PopIndexes has freed
    // it already, and nothing is pushed.
    uint16_t* list = PopIndexes(m, count);
    if (m.Error() == ERROR_NONE)
        stack.push_var(index, static_cast<uint16_t>(count), list);
    return CONTINUE_RUNNING;
}

// Opcodes whose result names something: the identifier's text goes with the result code.
int ResultWithName(ScriptMachine& m, int code)
{
    // A null name sends no request: the process simply runs on. SetOnMouse does its own pop
    // because there a null name has a meaning.
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE || name == nullptr)
        return CONTINUE_RUNNING;
    m.SetResult(name, 0);
    return code;
}

int AddObjectOp(ScriptMachine& m, ScriptProcess&)
{
    return ResultWithName(m, PS_ADDOBJECT);
}

int HideObjectOp(ScriptMachine& m, ScriptProcess&)
{
    return ResultWithName(m, PS_HIDEOBJECT);
}

int RunScene(ScriptMachine& m, ScriptProcess&)
{
    return ResultWithName(m, PS_RUNSCENE);
}

int CallScene(ScriptMachine& m, ScriptProcess&)
{
    return ResultWithName(m, PS_CALLSCENE);
}

int ReturnScene(ScriptMachine&, ScriptProcess&)
{
    return PS_RETURNSCENE;
}

int SetOnMouse(ScriptMachine& m, ScriptProcess&)
{
    // A null identifier (a name index that names nothing) takes the object off the mouse.
    const char* name = m.Stack().pop_ident(nullptr, nullptr, false);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    m.SetResult(name ? name : "", 0);
    return PS_SETONMOUSE;
}

int LoadGame(ScriptMachine& m, ScriptProcess&)
{
    const int32_t slot = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // The slot number travels as the result's second value, with an empty name.
    m.SetResult("", static_cast<uint32_t>(slot));
    return PS_LOADGAME;
}

int Quit(ScriptMachine& m, ScriptProcess&)
{
    m.Host().StopWorld();
    return PS_QUIT;
}

int NewGame(ScriptMachine&, ScriptProcess&)
{
    return PS_NEWGAME;
}

int LoadNode(ScriptMachine& m, ScriptProcess&)
{
    // The value on top is first made an identifier, which ResultWithName then pops like any other
    // name.
    m.Stack().stack_to_ident(0, nullptr);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    return ResultWithName(m, PS_LOADNODE);
}

int UserEnabled(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_int(m.Host().IsUserEnabled() ? 1 : 0);
    return CONTINUE_RUNNING;
}

int MouseX(ScriptMachine& m, ScriptProcess& p)
{
    // The position comes from the process record, not from the host.
    m.Stack().push_int(p.mouse_x);
    return CONTINUE_RUNNING;
}

int MouseY(ScriptMachine& m, ScriptProcess& p)
{
    m.Stack().push_int(p.mouse_y);
    return CONTINUE_RUNNING;
}

int WaitFrames(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t frames = m.Stack().pop();
    // Zero and negative counts both store 0.
    if (m.Error() == ERROR_NONE)
        p.frames_to_wait = frames > 0 ? static_cast<uint32_t>(frames) : 0;
    return CONTINUE_RUNNING;
}

int WaitTime(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t milliseconds = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // The wait is kept as a point in game time: at 10000, a wait of 250 stores 10250. The flag
    // says that a time is set, since the number alone cannot tell.
    p.wait_until_time = m.Host().GameTime() + static_cast<uint32_t>(milliseconds);
    p.wait_until_flag = 1;
    return CONTINUE_RUNNING;
}

int FrameCounter(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_int(static_cast<int32_t>(m.Host().FrameCounter()));
    return CONTINUE_RUNNING;
}
} // namespace

void InstallControlOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::HEADER_SKIP, HeaderSkip);
    m.RegisterOpcode(opcode::JUMP_IF_ZERO, JumpIfZero);
    m.RegisterOpcode(opcode::JUMP, JumpAlways);
    m.RegisterOpcode(opcode::POP, Discard);
    m.RegisterOpcode(opcode::DUP, Duplicate);
    m.RegisterOpcode(opcode::END, End);
    m.RegisterOpcode(opcode::YIELD, Yield);
    m.RegisterOpcode(opcode::PUSH_INT32, PushInt32);
    m.RegisterOpcode(opcode::PUSH_INT16, PushInt16);
    m.RegisterOpcode(opcode::PUSH_INT8, PushInt8);
    m.RegisterOpcode(opcode::PUSH_FLOAT, PushFloat);
    m.RegisterOpcode(opcode::PUSH_STRING, PushTableString);
    m.RegisterOpcode(opcode::PUSH_VAR16, PushVar16);
    m.RegisterOpcode(opcode::PUSH_VAR8, PushVar8);
    m.RegisterOpcode(opcode::PUSH_VAR_INDEXED, PushVarIndexed);
    m.RegisterOpcode(opcode::ADD_OBJECT, AddObjectOp);
    m.RegisterOpcode(opcode::HIDE_OBJECT, HideObjectOp);
    m.RegisterOpcode(opcode::RUN_SCENE, RunScene);
    m.RegisterOpcode(opcode::CALL_SCENE, CallScene);
    m.RegisterOpcode(opcode::RETURN_SCENE, ReturnScene);
    m.RegisterOpcode(opcode::LOAD_GAME, LoadGame);
    m.RegisterOpcode(opcode::QUIT, Quit);
    m.RegisterOpcode(opcode::NEW_GAME, NewGame);
    m.RegisterOpcode(opcode::SET_ON_MOUSE, SetOnMouse);
    m.RegisterOpcode(opcode::LOAD_NODE, LoadNode);
    m.RegisterOpcode(opcode::IS_USER_ENABLED, UserEnabled);
    m.RegisterOpcode(opcode::MOUSE_X, MouseX);
    m.RegisterOpcode(opcode::MOUSE_Y, MouseY);
    m.RegisterOpcode(opcode::WAIT_FRAMES, WaitFrames);
    m.RegisterOpcode(opcode::WAIT_TIME, WaitTime);
    m.RegisterOpcode(opcode::FRAME_COUNTER, FrameCounter);
}
