// Questions scripts ask about entities, names, variables, resources and keys.

#include "engine/host/base/name_id.h"
#include "engine/script/commands/opcodes_entity_args.h"
#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/relative_name.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/entity.h"
#include "engine/world/enum_names.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
// A null World finds nothing, so callers can pass on CommandWorld's result unchecked.
Entity* FindEntity(World* world, const std::string& path)
{
    return world ? world->FindEntityByPath(path.c_str()) : nullptr;
}

// After a failed pop no answer is pushed, and the error stays set in the machine. The other
// questions below follow the same rule.
int EntityExists(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(FindEntity(CommandWorld(m), path) != nullptr ? 1 : 0);
    return CONTINUE_RUNNING;
}

// A missing entity answers 0 just like one without the flag, and no message is printed.
int IsPresent(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    Entity* entity = FindEntity(CommandWorld(m), path);
    m.Stack().push_int(entity != nullptr && entity->GetFlag(FLAG_PRESENT_INHERITED) ? 1 : 0);
    return CONTINUE_RUNNING;
}

// Arguments come off the stack last first: the component name lies above the entity path.
int HasComponent(ScriptMachine& m, ScriptProcess&)
{
    const std::string kind = PopText(m);
    const std::string path = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    Entity* entity = FindEntity(CommandWorld(m), path);
    m.Stack().push_int(entity != nullptr && entity->FindComponentByName(kind.c_str()) != COMPONENT_NONE ? 1
                                                                                                        : 0);
    return CONTINUE_RUNNING;
}

int ScriptExists(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // Only the lookup's return value counts; the code it writes is dropped.
    uint32_t code = 0;
    m.Stack().push_int(m.Host().ResolveCodeName(path.c_str(), &code) != 0 ? 1 : 0);
    return CONTINUE_RUNNING;
}

int ResourceExists(ScriptMachine& m, ScriptProcess&)
{
    const std::string name = PopName(m);
    const int32_t kind = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // The script's number is translated before the World is asked. An unknown kind is printed and
    // answered with 0, so the script still finds a value on the stack.
    const int world_kind = WorldResourceKind(kind);
    if (world_kind == 0)
    {
        m.Printer().ScriptPrint("Unknown resource type %d", kind);
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    World* world = CommandWorld(m);
    m.Stack().push_int(world != nullptr && world->ResourceExists(world_kind, HashName(name.c_str())) ? 1 : 0);
    return CONTINUE_RUNNING;
}

int EnumValue(ScriptMachine& m, ScriptProcess&)
{
    EngineString name(PopText(m).c_str());
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // A copy of the text as the script gave it, for the message, kept apart from the object that
    // LookupEnumValue works on.
    const EngineString given = name;
    int32_t value = 0;
    if (!LookupEnumValue(name, value))
    {
        // The error is raised and a 0 is still pushed below, so the stack is as deep as after a
        // successful lookup.
        m.RaiseScriptError(ERROR_PARAMETER, "Unknown enumerate '%s'", given.CStr());
        value = 0;
    }
    m.Stack().push_int(value);
    return CONTINUE_RUNNING;
}

int RelativeNameOf(ScriptMachine& m, ScriptProcess&)
{
    // The base lies on top of the stack, the relative name beneath it; RelativeName takes the two
    // the other way round.
    const std::string base = PopText(m);
    const std::string relative = PopText(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_string(RelativeName(relative.c_str(), base.c_str()).c_str());
    return CONTINUE_RUNNING;
}

// Works on the text alone, by applying ".." to the path, so the entity need not exist.
int ParentName(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_string(RelativeName("..", path.c_str()).c_str());
    return CONTINUE_RUNNING;
}

// An empty prefix gives the bare name without a leading dot: "" and "c" give "c", "a.b" and "c"
// give "a.b.c".
std::string Join(const std::string& prefix, const char* name)
{
    return prefix.empty() ? std::string(name) : prefix + "." + name;
}

// The part of a path before its last "."; "" for a path without one, so that the member of a top-level
// name is named by itself (its path).
std::string PathPrefix(const std::string& path)
{
    // "a.b.c" gives "a.b", and "a" gives "".
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// Searches the children from index from onwards for the first with the present flag, or takes the
// one at from itself when all is set. A null parent or an index past the last child gives null,
// which the caller takes as no such member.
Entity* FirstShown(Entity* parent, uint32_t from, bool all)
{
    for (uint32_t i = from; parent != nullptr && i < parent->GetChildCount(); ++i)
    {
        Entity* child = parent->GetChild(i);
        if (all || child->GetFlag(FLAG_PRESENT_INHERITED))
            return child;
    }
    return nullptr;
}

// Finds the child by its pointer. One that is not among the children gives the child count, and
// the + 1 in MemberName then starts the search past the end, where nothing is found.
uint32_t ChildIndex(const Entity* parent, const Entity* child)
{
    for (uint32_t i = 0; i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == child)
            return i;
    return parent->GetChildCount();
}

// first_name (next false) and next_name (next true) of a variable or an entity path.
std::string MemberName(World& world, ScriptMachine& m, const std::string& path, bool next, bool all)
{
    EntityHandle handle = 0;
    VariableCode code = 0;
    if (world.ResolvePath(path.c_str(), &handle, &code, 0, nullptr) != RESOLVE_OK || handle == 0)
    {
        m.Printer().ScriptPrint("Object/variable (%s) not found", path.c_str());
        return std::string();
    }
    Entity* entity = world.GetEntity(handle);
    // A non-zero code means that the path names a variable; with code 0 it names the entity
    // itself, which is handled further down.
    if (code != 0)
    {
        // next_name goes on to the variable code after this one, first_name steps into element 0
        // of the variable. A code of 0 means there is none and ends as an empty string.
        const VariableCode member =
            next ? entity->GetNextVariableCode(code) : entity->GetElementCode(code, 0);
        const char* name = member ? entity->GetVariableName(member) : nullptr;
        if (name == nullptr)
            return std::string();
        // A following member shares the path's prefix, a first member hangs below the path: for
        // "a.b" and the name "c", next gives "a.c" and first gives "a.b.c".
        return Join(next ? PathPrefix(path) : path, name);
    }
    // An entity without a parent has no next one here: found stays null and the answer is "", the
    // same as after the last child.
    Entity* found = nullptr;
    if (!next)
        found = FirstShown(entity, 0, all);
    else if (Entity* parent = entity->GetParent())
        found = FirstShown(parent, ChildIndex(parent, entity) + 1, all);
    if (found == nullptr)
        return std::string();
    return Join(next ? PathPrefix(path) : path, found->GetName().CStr());
}

// Shared body of first_name and next_name. With operand 2 a flag lies above the path, and a
// non-zero value also admits children without the present flag; with another operand only present
// children are named. The flag plays no part when the path names a variable.
int Member(ScriptMachine& m, ScriptProcess& p, bool next)
{
    const int32_t k = m.OperandI32(p);
    const bool all = k == 2 ? m.Stack().pop() != 0 : false;
    const std::string path = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    m.Stack().push_string(world ? MemberName(*world, m, path, next, all).c_str() : "");
    return CONTINUE_RUNNING;
}

int FirstName(ScriptMachine& m, ScriptProcess& p)
{
    return Member(m, p, false);
}

int NextName(ScriptMachine& m, ScriptProcess& p)
{
    return Member(m, p, true);
}

// Counts the elements of a variable or the children of an entity, depending on what the path
// resolves to. A path that resolves to neither is printed and answered with 0.
int GetCount(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = CommandWorld(m);
    EntityHandle handle = 0;
    VariableCode code = 0;
    if (world == nullptr || world->ResolvePath(path.c_str(), &handle, &code, 0, nullptr) != RESOLVE_OK ||
        handle == 0)
    {
        m.Printer().ScriptPrint("Object/variable (%s) not found", path.c_str());
        m.Stack().push_int(0);
        return CONTINUE_RUNNING;
    }
    // Children without the present flag are counted too, so a walk with first_name and next_name
    // can name fewer of them unless it sets its flag.
    const uint32_t count =
        code != 0 ? world->GetAttributeCount(handle, code) : world->GetEntity(handle)->GetChildCount();
    m.Stack().push_int(static_cast<int32_t>(count));
    return CONTINUE_RUNNING;
}

// Component variables show in the code itself whether they are arrays; for the rest the value type
// found from the code carries the array bit.
bool IsArrayCode(VariableCode code)
{
    return variable_code::IsComponent(code) ? variable_code::IsArray(code)
                                            : (ValueTypeOfCode(code) & VARIABLE_ARRAY) != 0;
}

// The size of dimension d, counted from 0. A negative d or a level the World variable does not
// reach gives -1; a name that is not found or a World variable that is no array gives 0.
int32_t Dimension(ScriptMachine& m, const std::string& name, int32_t d)
{
    if (d < 0)
    {
        m.Printer().ScriptPrint("Dimension %d of variable %s not found.", d, name.c_str());
        return -1;
    }
    // Locals are asked first, so a local hides a World variable of the same name.
    if (m.FindLocal(name.c_str()) >= 0)
        return m.GetLocalDimension(name.c_str(), d);
    World* world = CommandWorld(m);
    EntityHandle handle = 0;
    VariableCode code = 0;
    if (world == nullptr || world->ResolvePath(name.c_str(), &handle, &code, 0, nullptr) != RESOLVE_OK ||
        code == 0)
    {
        m.Printer().ScriptPrint("Variable %s not found.", name.c_str());
        return 0;
    }
    if (!IsArrayCode(code))
        return 0;
    Entity* entity = world->GetEntity(handle);
    // Each level steps into element 0, and the code reached last is counted, so the first element
    // speaks for its whole level. With d = 0 the loop does not run and the variable itself is
    // counted; with d = 1 it is the size of element 0.
    for (int32_t level = 0; level < d; ++level)
    {
        code = entity->GetElementCode(code, 0);
        if (code == 0)
        {
            m.Printer().ScriptPrint("Dimension %d of variable %s not found.", d, name.c_str());
            return -1;
        }
    }
    return static_cast<int32_t>(world->GetAttributeCount(handle, code));
}

int GetDimension(ScriptMachine& m, ScriptProcess& p)
{
    // With operand 2 the dimension lies above the name; with another operand dimension 0 is asked
    // for.
    const int32_t k = m.OperandI32(p);
    const int32_t d = k == 2 ? m.Stack().pop() : 0;
    const std::string name = PopName(m);
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(Dimension(m, name, d));
    return CONTINUE_RUNNING;
}

int NotifyEntity(ScriptMachine& m, ScriptProcess&)
{
    const std::string path = PopName(m);
    World* world = CommandWorld(m);
    // A missing entity or a failed pop is passed over silently. FindEntity returns null for a null
    // World, so world needs no test of its own inside.
    if (Entity* entity = m.Error() == ERROR_NONE ? FindEntity(world, path) : nullptr)
        world->NotifyEntity(entity->GetHandle());
    return CONTINUE_RUNNING;
}

// The word of the input text that stands for a key name after "VK_".
std::string KeyWord(const std::string& key)
{
    if (key == "VK_LBUTTON")
        return "MOUSELEFT_";
    if (key == "VK_RBUTTON")
        return "MOUSERIGHT_";
    if (key == "VK_MBUTTON")
        return "MOUSEMIDDLE_";
    if (key == "VK_CONTROL")
        return "LCONTROL_";
    // "VK_F1" becomes "F1_"; the closing underscore keeps it from matching "F10_". The caller has
    // checked for the "VK_" prefix, so the text has at least the three characters that substr
    // skips.
    return key.substr(3) + "_";
}

// 1 down, 2 up, 3 double click, 0 otherwise or when the word does not start a word of the text.
int32_t KeyStateIn(const char* text, const std::string& word)
{
    // strstr also finds the word inside longer ones, so a hit counts only at the start of the text
    // or after a space. For the word "A_" in "BA_DOWN A_UP" the hit at offset 1 follows a "B" and
    // is skipped; the next one follows a space and gives 2.
    for (const char* at = std::strstr(text, word.c_str()); at != nullptr;
         at = std::strstr(at + 1, word.c_str()))
    {
        if (at != text && at[-1] != ' ')
            continue;
        // The first hit that starts a word decides: with an unknown state behind it the answer is
        // 0, and later hits are not looked at.
        const char* state = at + word.size();
        if (std::strncmp(state, "DOWN", 4) == 0)
            return 1;
        if (std::strncmp(state, "UP", 2) == 0)
            return 2;
        if (std::strncmp(state, "DOUBLE_CLICK", 12) == 0)
            return 3;
        return 0;
    }
    return 0;
}

// Looks the key up in the event text of the calling process. A name without "VK_" and a process
// without an event text each raise an error and also push -1, which KeyStateIn does not return, so
// it cannot be mistaken for a key state.
int KeyStateCommand(ScriptMachine& m, ScriptProcess& p)
{
    const std::string key = PopName(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    if (key.compare(0, 3, "VK_") != 0)
    {
        m.RaiseScriptError(ERROR_PARAMETER, "Unknown key in key_state.");
        m.Stack().push_int(-1);
        return CONTINUE_RUNNING;
    }
    if (p.event_text == nullptr)
    {
        m.RaiseScriptError(ERROR_GENERIC, "Unknown key state.");
        m.Stack().push_int(-1);
        return CONTINUE_RUNNING;
    }
    m.Stack().push_int(KeyStateIn(p.event_text, KeyWord(key)));
    return CONTINUE_RUNNING;
}
} // namespace

void InstallEntityOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::IS_PRESENT, IsPresent);
    m.RegisterOpcode(opcode::KEY_STATE, KeyStateCommand);
    m.RegisterOpcode(opcode::ENUM_VALUE, EnumValue);
    m.RegisterOpcode(opcode::PARENT_NAME, ParentName);
    m.RegisterOpcode(opcode::GET_DIMENSION, GetDimension);
    m.RegisterOpcode(opcode::ENTITY_EXISTS, EntityExists);
    m.RegisterOpcode(opcode::SCRIPT_EXISTS, ScriptExists);
    m.RegisterOpcode(opcode::HAS_COMPONENT, HasComponent);
    m.RegisterOpcode(opcode::RELATIVE_NAME, RelativeNameOf);
    m.RegisterOpcode(opcode::FIRST_NAME, FirstName);
    m.RegisterOpcode(opcode::NEXT_NAME, NextName);
    m.RegisterOpcode(opcode::RESOURCE_EXISTS, ResourceExists);
    m.RegisterOpcode(opcode::GET_COUNT, GetCount);
    m.RegisterOpcode(opcode::NOTIFY_ENTITY, NotifyEntity);
    // The transform and region commands are installed from here as well, so one call to this
    // function covers all three groups.
    InstallTransformOpcodes(m);
    InstallRegionOpcodes(m);
}
