// Cursor registers, the user-disable commands around cut scenes, the object on the mouse and the input group.

#include "engine/script/commands/script_commands.h"
#include "engine/script/input/cursor_registers.h"
#include "engine/script/input/input_dispatch.h"
#include "engine/script/input/tell_values.h"
#include "engine/script/input/typed_entity_variables.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/world.h"

namespace
{
// The game's optional function of that name runs as a call of the command's process.
int CallSysFunction(ScriptMachine& m, const char* name)
{
    uint32_t code = 0;
    // A game without the function is no error: the command simply goes on without a call.
    if (m.Host().ResolveCodeName(name, &code) == 0 || code == 0)
        return CONTINUE_RUNNING;
    // The call is not made here. The name is left as the machine's result and PS_CALL is returned
    // for the machine to act on.
    m.SetResult(name, 0);
    return PS_CALL;
}

// The process's own count goes up before the input dispatch is asked, so it counts the command
// even on a host without one. The script function runs only when BeginUserDisable returns true.
int DisableBegin(ScriptMachine& m, ScriptProcess& p)
{
    ++p.disable_nesting;
    InputDispatch* input = m.Host().GetInputDispatch();
    if (input == nullptr || !input->BeginUserDisable())
        return CONTINUE_RUNNING;
    return CallSysFunction(m, "_Sys.disable_begin");
}

// Counterpart of DisableBegin: the count goes down first, whatever EndUserDisable then answers.
int DisableEnd(ScriptMachine& m, ScriptProcess& p)
{
    --p.disable_nesting;
    InputDispatch* input = m.Host().GetInputDispatch();
    if (input == nullptr || !input->EndUserDisable())
        return CONTINUE_RUNNING;
    return CallSysFunction(m, "_Sys.disable_end");
}

int ShowCursorOp(ScriptMachine& m, ScriptProcess&)
{
    if (CursorRegisters* cursor = m.Host().GetCursorRegisters())
        cursor->ShowCursor();
    return CONTINUE_RUNNING;
}

int HideCursorOp(ScriptMachine& m, ScriptProcess&)
{
    if (CursorRegisters* cursor = m.Host().GetCursorRegisters())
        cursor->HideCursor();
    return CONTINUE_RUNNING;
}

// Pushes "" when nothing is on the mouse or the host has no cursor registers, so the script finds
// a string on the stack in either case.
int OnMouseName(ScriptMachine& m, ScriptProcess&)
{
    CursorRegisters* cursor = m.Host().GetCursorRegisters();
    const EntityHandle object = cursor ? cursor->GetObjectOnMouse() : 0;
    m.Stack().push_string(object ? m.Host().EntityPath(object).CStr() : "");
    return CONTINUE_RUNNING;
}

int HotspotName(ScriptMachine& m, ScriptProcess&)
{
    CursorRegisters* cursor = m.Host().GetCursorRegisters();
    m.Stack().push_string(cursor ? cursor->GetHotspotName().CStr() : "");
    return CONTINUE_RUNNING;
}

int GroupName(ScriptMachine& m, ScriptProcess&)
{
    PoppedText group(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // A null text becomes "", so neither of the two receivers below is handed a null pointer.
    const char* text = group.Text() ? group.Text() : "";
    m.SetInputGroup(text);
    // The machine has its group by now; the World's copy in group_name is written only when the
    // host has a World.
    if (World* world = m.Host().GetWorld())
        WriteTextVariable(*world, FindSysEntity(*world), "group_name", text);
    return CONTINUE_RUNNING;
}
} // namespace

// The handlers are local to this file, so a command can be reached only through its line here.
void InstallCursorOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::DISABLE_BEGIN, DisableBegin);
    m.RegisterOpcode(opcode::DISABLE_END, DisableEnd);
    m.RegisterOpcode(opcode::ON_MOUSE_NAME, OnMouseName);
    m.RegisterOpcode(opcode::HOTSPOT_NAME, HotspotName);
    m.RegisterOpcode(opcode::GROUP_NAME, GroupName);
    m.RegisterOpcode(opcode::SHOW_CURSOR, ShowCursorOp);
    m.RegisterOpcode(opcode::HIDE_CURSOR, HideCursorOp);
}
