// Task commands: timed tasks on the World's task player, the process's current task group, and the modal
// task groups through which an entity runs one blocking group at a time. Tasks are named by ids only; every
// command asks the World again, since any task may have ended since the last frame.

#include "engine/script/commands/script_commands.h"
#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/opcode_families.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/entity.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstring>
#include <memory>

namespace
{
// The three set and add commands share one implementation and report under this one name.
const char* const SET_COMMAND = "add_task_set";
// The bits 1, 2, 4 and 8 together, the same value that MASK_ALL pushes.
const uint8_t ALL_COMPONENTS = 15;

// May return null, so callers test it before they use the World.
World* WorldOf(ScriptMachine& m)
{
    return m.Host().GetWorld();
}

// The type of the value a code names: the element type for an element of an array.
uint32_t TypeAt(VariableCode code, bool element)
{
    // A component code gives its type bits, with 16 added for an array. Masking with 0xF removes
    // that flag for a single element: an array of type 5 reads as 21, its element as 5.
    const uint32_t type = variable_code::IsComponent(code) ? variable_code::ComponentTypeBits(code) |
                                                                 (variable_code::IsArray(code) ? 16u : 0u)
                                                           : variable_code::AttributeType(code);
    return element ? (type & 0xF) : type;
}

bool IsText(int32_t type)
{
    return type == VALUE_STRING || type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING;
}

// A popped identifier: its text (copied out of the stack's shared buffer) and its index list.
struct Identifier
{
    // The index members have their defaults before this body runs, and pop_ident then fills them.
    // ok tells a failed pop from an empty identifier, as both leave the text empty.
    explicit Identifier(ScriptMachine& machine) : m(machine)
    {
        const char* popped = m.Stack().pop_ident(&index_count, &indexes, false);
        text = popped != nullptr ? popped : "";
        ok = popped != nullptr;
    }
    // The object owns the popped index list and gives it back here. Copying is deleted because two
    // owners would free the same list.
    ~Identifier() { m.Stack().FreeIndexes(indexes); }
    Identifier(const Identifier&) = delete;
    Identifier& operator=(const Identifier&) = delete;

    ScriptMachine& m;
    EngineString text;
    uint16_t index_count = 0;
    uint16_t* indexes = nullptr;
    bool ok = false;
};

// A task value in the buffer form the World takes for the variable's type.
struct TaskValue
{
    int32_t integer = 0;
    uint8_t boolean = 0;
    float floats[4] = {0, 0, 0, 0};
    EngineString text;
    EntityIdValue entity;

    // Returns a pointer into this object, so the TaskValue must outlive its use. The type must be
    // the one the value was filled for, because each type reads its own member.
    const void* For(uint32_t type)
    {
        if (type == VARIABLE_INTEGER)
            return &integer;
        if (type == VARIABLE_BOOLEAN)
            return &boolean;
        if (type == VARIABLE_FLOAT || IsVectorType(type))
            return floats;
        if (type == VARIABLE_ENTITY_ID)
        {
            // An entity id is held as text until now; the path is filled in when the buffer is
            // asked for.
            entity.path = text;
            return &entity;
        }
        // The remaining case is text for strings and resource ids; ConvertLiteral and
        // ReadSourceValue refuse the types that have no member here.
        return &text;
    }
};

// A literal value taken off the stack before its target's type is known.
struct Literal
{
    // The type decides which field counts: the text for the three text types, raw for the numbers
    // and booleans. Other types keep raw at 0 and are refused by ConvertLiteral.
    int32_t type = VALUE_UNKNOWN;
    int32_t raw = 0; // INT, BOOLEAN and FLOAT bits
    EngineString text;
};

Literal PopLiteral(ScriptMachine& m)
{
    Literal literal;
    // Looks at the top without removing it. Text and raw bits are copied out before the drop
    // below, after which the stack entry may no longer be used.
    const void* top = m.Stack().top_value(1, &literal.type);
    if (IsText(literal.type))
        literal.text = top != nullptr ? static_cast<const char*>(top) : "";
    else if (m.Error() == ERROR_NONE &&
             (literal.type == VALUE_INT || literal.type == VALUE_BOOLEAN || literal.type == VALUE_FLOAT))
        std::memcpy(&literal.raw, &m.Stack().At(1).value, 4);
    m.Stack().drop();
    return literal;
}

// The literal as a value of a variable of the type; false when the combination is refused.
bool ConvertLiteral(const Literal& literal, uint32_t type, TaskValue& value)
{
    switch (type)
    {
    case VARIABLE_INTEGER:
        // The member is written before the type check, so the value means something only when the
        // function returns true.
        value.integer = literal.raw;
        return literal.type == VALUE_INT;
    case VARIABLE_BOOLEAN:
        // Any nonzero integer becomes 1: a literal 7 sets the boolean to true.
        value.boolean = literal.raw != 0 ? 1 : 0;
        return literal.type == VALUE_INT || literal.type == VALUE_BOOLEAN;
    case VARIABLE_FLOAT:
        // An integer is converted by value, 3 to 3.0, while a float literal is already stored as
        // float bits and is copied unchanged.
        if (literal.type == VALUE_INT)
            value.floats[0] = static_cast<float>(literal.raw);
        else
            std::memcpy(&value.floats[0], &literal.raw, 4);
        return literal.type == VALUE_INT || literal.type == VALUE_FLOAT;
    case VARIABLE_STRING:
    case VARIABLE_ENTITY_ID:
    case VARIABLE_RESOURCE_ID:
        value.text = literal.text;
        return IsText(literal.type);
    default:
        // Vectors end here, as there is no literal for them; a vector variable can be set through
        // the source form.
        return false;
    }
}

// Resolves a task variable; 0 (with the message written) when it names nothing.
EntityHandle ResolveTaskVariable(ScriptMachine& m, Identifier& id, VariableCode* code)
{
    // The read is made to learn the entity and the code. The value it returns is not used, and
    // VALUE_ANY leaves the type open.
    void* value = nullptr;
    int32_t type = VALUE_ANY;
    EntityHandle entity = 0;
    *code = 0;
    const int result =
        m.Host().ReadVariable(id.text.CStr(), &value, &type, id.index_count, id.indexes, &entity, code, true);
    if (result == -3)
    {
        m.Printer().ScriptPrint("Invalid array index for %s in %s.", id.text.CStr(), SET_COMMAND);
        return 0;
    }
    // Results 1 and -4 both go on; whether a code came back then decides.
    if (result != 1 && result != -4)
    {
        m.Printer().ScriptPrint("Unknown variable '%s' in %s", id.text.CStr(), SET_COMMAND);
        return 0;
    }
    return *code != 0 ? entity : 0;
}

// The source form: the source variable's current value, with the type rules of the source forms.
bool ReadSourceValue(ScriptMachine& m, World& world, Identifier& target, VariableCode target_code,
                     Identifier& source, TaskValue& value)
{
    // Resolves the source in the same way as the target, then reads the value once, when the
    // command runs; the task gets this copy.
    VariableCode source_code = 0;
    const EntityHandle owner = ResolveTaskVariable(m, source, &source_code);
    if (owner == 0)
        return false;
    // An index on the identifier means one element is meant, so the array flag is dropped and an
    // element can match a plain variable.
    const uint32_t target_type = TypeAt(target_code, target.index_count > 0);
    const uint32_t source_type = TypeAt(source_code, source.index_count > 0);
    // Strings and resource ids may be mixed, since both travel as text. Other types must be equal:
    // an integer source is refused for a float target.
    const bool texts = (target_type == VARIABLE_STRING || target_type == VARIABLE_RESOURCE_ID) &&
                       (source_type == VARIABLE_STRING || source_type == VARIABLE_RESOURCE_ID);
    if (target_type != source_type && !texts)
    {
        m.RaiseScriptError(ERROR_VARIABLE, "Incompatible types in %s", SET_COMMAND);
        return false;
    }
    // Each type is read into the member that TaskValue::For later returns for the matching target
    // type.
    if (source_type == VARIABLE_INTEGER)
        world.GetEntityValue(owner, source_code, &value.integer);
    else if (source_type == VARIABLE_BOOLEAN)
        world.GetEntityValue(owner, source_code, &value.boolean);
    else if (source_type == VARIABLE_FLOAT || IsVectorType(source_type))
        world.GetEntityValue(owner, source_code, value.floats);
    else if (source_type == VARIABLE_STRING || source_type == VARIABLE_RESOURCE_ID)
        world.GetEntityValue(owner, source_code, &value.text);
    else
    {
        // Equal types are not enough: entity ids and whole arrays pass the comparison above but
        // have no read here.
        m.RaiseScriptError(ERROR_VARIABLE, "Unknown types in %s", SET_COMMAND);
        return false;
    }
    return true;
}

// add_task_set, add_task_set_over and add_task_add_over: the value forms (set n = 4, over time n = 5) and the
// source forms (one more).
int AddTaskSetCommand(ScriptMachine& m, ScriptProcess& p, uint32_t kind)
{
    // The same count can mean different forms: 5 operands are the source form of a plain set but
    // the value form of an over-time command.
    const uint32_t n = m.OperandU32(p);
    const bool over_time = kind != TASK_KIND_SET;
    const bool source_form = n == (over_time ? 6u : 5u);
    World* world = WorldOf(m);
    TaskValue value;
    // The value form carries no mask and so covers all components; the source form replaces this
    // with the mask the script pushed.
    uint8_t mask = ALL_COMPONENTS;
    // The top is the value, or the source identifier under its mask; both wait until the target is known.
    std::unique_ptr<Identifier> source;
    Literal literal;
    if (source_form)
    {
        // The stack is unwound from the top: mask and source identifier, or the literal, then
        // duration, time, target and name. Changing this order would mix up the arguments.
        mask = static_cast<uint8_t>(m.Stack().pop());
        source.reset(new Identifier(m));
    }
    else
    {
        literal = PopLiteral(m);
    }
    const int32_t duration = over_time ? m.Stack().pop() : 0;
    const int32_t time = m.Stack().pop();
    Identifier target(m);
    PoppedText name(m);
    uint32_t id = 0;
    VariableCode code = 0;
    // Everything has been popped by now, so a failure leaves no arguments behind. An entity of 0
    // skips the steps below and leaves id at 0.
    const EntityHandle entity =
        m.Error() == ERROR_NONE && world != nullptr && target.ok ? ResolveTaskVariable(m, target, &code) : 0;
    bool have_value = false;
    if (entity != 0 && source_form)
    {
        have_value = ReadSourceValue(m, *world, target, code, *source, value);
    }
    else if (entity != 0)
    {
        // The literal could not be converted earlier because the target's type decides what it may
        // become.
        have_value = ConvertLiteral(literal, TypeAt(code, target.index_count > 0), value);
        if (!have_value)
            m.RaiseScriptError(ERROR_VARIABLE, "Unexpected variable type of %s in %s", target.text.CStr(),
                               SET_COMMAND);
    }
    if (have_value)
    {
        // The buffer points into value, which lives until the function returns and so through the
        // World call.
        const void* buffer = value.For(TypeAt(code, target.index_count > 0));
        const EngineString task_name = name.Text() != nullptr ? name.Text() : "";
        if (kind == TASK_KIND_SET)
            id = world->AddTaskSet(p.task_group, task_name, entity, code, time, buffer, mask);
        else if (kind == TASK_KIND_SET_OVER_TIME)
            id = world->AddTaskSetOverTime(p.task_group, task_name, entity, code, time, duration, buffer,
                                           mask);
        else
            id = world->AddTaskAddOverTime(p.task_group, task_name, entity, code, time, duration, buffer,
                                           mask);
    }
    // A result is pushed on failure as well, so the script finds one value in each case; 0 stands
    // for no task.
    m.Stack().push_int(static_cast<int32_t>(id));
    return CONTINUE_RUNNING;
}

// An opcode handler receives the machine and the process alone, so these three wrappers supply the
// task kind.
int AddTaskSet(ScriptMachine& m, ScriptProcess& p)
{
    return AddTaskSetCommand(m, p, TASK_KIND_SET);
}

int AddTaskSetOver(ScriptMachine& m, ScriptProcess& p)
{
    return AddTaskSetCommand(m, p, TASK_KIND_SET_OVER_TIME);
}

int AddTaskAddOver(ScriptMachine& m, ScriptProcess& p)
{
    return AddTaskSetCommand(m, p, TASK_KIND_ADD_OVER_TIME);
}

// Speed and loop are optional trailing arguments: with 4 operands the speed is 1 and there is no
// loop, with 5 the speed is given, with 6 both are.
int AddTaskPlay(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t n = m.OperandU32(p);
    // The loop argument was pushed last, so it must be popped first. Values above 0 loop.
    const int32_t loop = n >= 6 ? m.Stack().pop() : 0;
    const float speed = n >= 5 ? static_cast<float>(m.Stack().pop_number()) : 1.0f;
    PoppedText resource(m);
    const int32_t time = m.Stack().pop();
    Identifier target(m);
    PoppedText name(m);
    World* world = WorldOf(m);
    uint32_t id = 0;
    if (m.Error() == ERROR_NONE && world != nullptr)
    {
        // The target names an entity here, not one of its variables, so the identifier's text is
        // looked up directly and its indexes are not used.
        const EntityHandle entity = m.Host().FindEntity(target.text.CStr());
        if (entity == 0)
            m.Printer().ScriptPrint("Entity '%s' not found in add_task_play", target.text.CStr());
        else
            id = world->AddTaskPlay(p.task_group, name.Text() ? name.Text() : "", entity, time,
                                    resource.Text() ? resource.Text() : "", speed, loop > 0, 1.0f);
    }
    m.Stack().push_int(static_cast<int32_t>(id));
    return CONTINUE_RUNNING;
}

// Schedules the block that follows this instruction to run later, and moves the process past it.
// The count says how many parameters lie on top of the stack for the block.
int AddTaskCode(ScriptMachine& m, ScriptProcess& p)
{
    const uint32_t count = m.OperandU32(p);
    const int16_t skip = m.OperandI16(p);
    // The block of the task starts right behind the operands.
    const uint16_t entry = p.ip;
    // The parameters lie above time and name, so they are packed into one record first. Until it
    // is handed over, this function owns the record.
    ParameterRecord* record = count > 0 ? m.Stack().pack_params(static_cast<int>(count)) : nullptr;
    const int32_t time = m.Stack().pop();
    PoppedText name(m);
    World* world = WorldOf(m);
    uint32_t id = 0;
    if (m.Error() == ERROR_NONE && world != nullptr)
    {
        uint32_t code = 0;
        const EngineString code_name = m.ProcessCodeName(p);
        const EntityHandle owner = m.Host().ResolveCodeName(code_name.CStr(), &code);
        // A handler runs its entity's "_main", which the name resolves as code 0; the task needs the code
        // variable itself to start the block later.
        Entity* entity = owner != 0 && code == 0 ? world->GetEntity(owner) : nullptr;
        // Replaces the 0 of a handler with its real variable code; a name that resolved to a code
        // of its own is left as it is.
        if (entity != nullptr)
            code = entity->FindVariableCode("_main", 0);
        if (owner == 0)
        {
            m.RaiseScriptError(ERROR_PARAMETER, "Script '%s' not found for add_task_code", code_name.CStr());
        }
        else
        {
            // HoldTaskParameter takes the record over and gives a number for it. Clearing the
            // pointer keeps the release at the end from freeing it a second time.
            const uint32_t parameter = m.HoldTaskParameter(record);
            record = nullptr;
            id = world->AddTaskCode(p.task_group, name.Text() ? name.Text() : "", owner, code, time, entry,
                                    parameter);
            // Without a task nothing would ever release the held parameter, so it is freed here.
            if (id == 0)
                m.FreeTaskParameter(parameter);
        }
    }
    // Still set when an earlier step failed: a stack error, no World or an unknown script.
    if (record != nullptr)
        m.Stack().FreeScriptValue(record);
    m.Stack().push_int(static_cast<int32_t>(id));
    // The jump is relative to the end of the operands and is taken on failure too, so the block
    // does not run inline. With entry 100 and skip 40 the process goes on at 140, while the task
    // starts at 100.
    p.ip = static_cast<uint16_t>(p.ip + skip);
    return CONTINUE_RUNNING;
}

// Opens a group inside the current one and makes it current, so tasks added next go into it. The
// previous group is left on the stack for TaskGroupEnd.
int TaskGroup(ScriptMachine& m, ScriptProcess& p)
{
    PoppedText name(m);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    const char* text = name.Text() ? name.Text() : "";
    const uint32_t group = world != nullptr ? world->AddTaskGroup(p.task_group, text) : 0;
    // Pushed before the result is checked, so the stack holds the saved group even when the group
    // could not be added; the process then keeps its current group.
    m.Stack().push_int(static_cast<int32_t>(p.task_group));
    if (group == 0)
    {
        m.RaiseScriptError(ERROR_GENERIC, "Can't add task group %s", text);
        return CONTINUE_RUNNING;
    }
    p.task_group = group;
    return CONTINUE_RUNNING;
}

// Counterpart of both TaskGroup and EnterTaskGroup: the value on top must be the group they saved,
// so whatever the block pushed must be gone by now.
int TaskGroupEnd(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t saved = m.Stack().pop();
    // A failed pop gives no usable group, so the current one stays.
    if (m.Error() == ERROR_NONE)
        p.task_group = static_cast<uint32_t>(saved);
    return CONTINUE_RUNNING;
}

// Works as TaskGroup does, but with a group id supplied by the script instead of a new group.
int EnterTaskGroup(ScriptMachine& m, ScriptProcess& p)
{
    const int32_t group = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    // The id is popped before the old group is pushed, so the saved group takes its place on the
    // stack.
    m.Stack().push_int(static_cast<int32_t>(p.task_group));
    p.task_group = static_cast<uint32_t>(group);
    return CONTINUE_RUNNING;
}

// A kind of 0 means the World knows no such task. Without a World nothing exists, so a wait ends
// instead of repeating.
bool TaskExists(ScriptMachine& m, uint32_t id)
{
    World* world = WorldOf(m);
    return world != nullptr && world->GetTaskKind(id) != 0;
}

// The opcode runs again in the next frame.
int WaitAndRepeat(ScriptMachine& m, ScriptProcess& p)
{
    // Callers must leave the stack as they found it, because the opcode reads the same arguments
    // again when it is repeated.
    p.ip = m.OpcodeIp();
    return PS_CTXSW;
}

int WaitTask(ScriptMachine& m, ScriptProcess& p)
{
    // The id is read in place, not popped, so it is still there if the opcode has to repeat. It is
    // dropped once the task is gone.
    const int32_t id = m.Stack().top(1);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    if (TaskExists(m, static_cast<uint32_t>(id)))
        return WaitAndRepeat(m, p);
    m.Stack().drop();
    return CONTINUE_RUNNING;
}

int RemoveTask(ScriptMachine& m, ScriptProcess&)
{
    const int32_t id = m.Stack().pop();
    // The add commands give 0 when no task was made, so a script may pass their result on
    // unchecked and nothing happens.
    if (m.Error() == ERROR_NONE && id != 0 && WorldOf(m) != nullptr)
        WorldOf(m)->RemoveTask(static_cast<uint32_t>(id));
    return CONTINUE_RUNNING;
}

int TaskEndTime(ScriptMachine& m, ScriptProcess&)
{
    const int32_t id = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    int32_t end = 0;
    // A missing task raises an error, yet 0 is still pushed so that the stack keeps its shape.
    if (!TaskExists(m, static_cast<uint32_t>(id)))
        m.RaiseScriptError(ERROR_VARIABLE, "Task '%d' not found", id);
    else
        end = WorldOf(m)->GetTaskDuration(static_cast<uint32_t>(id));
    // A negative duration is reported as 0.
    m.Stack().push_int(end < 0 ? 0 : end);
    return CONTINUE_RUNNING;
}

int TaskExistsCommand(ScriptMachine& m, ScriptProcess&)
{
    const int32_t id = m.Stack().pop();
    if (m.Error() == ERROR_NONE)
        m.Stack().push_int(TaskExists(m, static_cast<uint32_t>(id)) ? 1 : 0);
    return CONTINUE_RUNNING;
}

int TaskName(ScriptMachine& m, ScriptProcess&)
{
    const int32_t id = m.Stack().pop();
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    // Without a World the name is empty, so a string is pushed in either case.
    const EngineString name =
        world != nullptr ? world->GetTaskName(static_cast<uint32_t>(id)) : EngineString();
    m.Stack().push_string(name.CStr());
    return CONTINUE_RUNNING;
}

// One handler per constant, chosen at compile time. The masks are bits, so X and Z together are 1
// + 4 = 5; add_task_set and its relatives take them in the source form.
template <int32_t MASK> int PushMask(ScriptMachine& m, ScriptProcess&)
{
    m.Stack().push_int(MASK);
    return CONTINUE_RUNNING;
}

// ---- Modal task groups ----

// An entity's two modal-task variables; valid only when both are integers.
struct ModalVariables
{
    // The constructor stops at the first thing missing, so callers test found before valid and
    // touch the codes only when valid is true. Read and Write do not check this themselves.
    EntityHandle entity = 0;
    VariableCode task = 0;
    VariableCode suspended = 0;
    bool found = false; // the entity exists
    bool valid = false;

    ModalVariables(ScriptMachine& m, World* world, const char* path)
    {
        // A null path or null World leads to found == false, which is why callers may use the
        // World freely once found is true.
        entity = path != nullptr ? m.Host().FindEntity(path) : 0;
        Entity* owner = world != nullptr && entity != 0 ? world->GetEntity(entity) : nullptr;
        found = owner != nullptr;
        if (!found)
            return;
        // Required by the call but not examined; a code of 0 already shows that a variable is
        // missing.
        int status = 0;
        task = owner->ResolveVariablePath("modal_task", 0, 0, nullptr, &status);
        suspended = owner->ResolveVariablePath("modal_task_suspended", 0, 0, nullptr, &status);
        valid = task != 0 && suspended != 0 && TypeAt(task, false) == VARIABLE_INTEGER &&
                TypeAt(suspended, false) == VARIABLE_INTEGER;
    }
    uint32_t Read(World& world, VariableCode code) const
    {
        // Task ids are unsigned, but the script variable is a signed integer. The cast back in
        // Read undoes the one in Write, and 0 means no task.
        int32_t value = 0;
        world.GetEntityValue(entity, code, &value);
        return static_cast<uint32_t>(value);
    }
    void Write(World& world, VariableCode code, uint32_t value) const
    {
        const int32_t stored = static_cast<int32_t>(value);
        world.SetEntityValue(entity, code, &stored);
    }
};

// The identifier at depth k, copied out of the stack.
EngineString IdentifierAt(ScriptMachine& m, int k)
{
    // Looks at the identifier without popping it, so it stays for the opcode that closes the
    // block.
    const char* text = m.Stack().top_ident(k, nullptr, nullptr, false);
    return text != nullptr ? text : "";
}

// Starts a modal block. The entity's path stays on the stack and the saved group goes on top of
// it; ModalTaskEnd relies on exactly these two entries.
int ModalTask(ScriptMachine& m, ScriptProcess& p)
{
    PoppedText name(m);
    const EngineString path = IdentifierAt(m, 1);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    const ModalVariables modal(m, world, path.CStr());
    uint32_t group = 0;
    if (!modal.found)
    {
        m.Printer().ScriptPrint("Entity '%s' not found in modal_task", path.CStr());
    }
    else if (!modal.valid)
    {
        m.Printer().ScriptPrint("Invalid parameter modal_task in '%s' for modal_task", path.CStr());
    }
    else
    {
        // The group that is still running is removed first, so the entity does not keep two modal
        // groups running. The process that waits on the old one finds it gone.
        const uint32_t running = modal.Read(*world, modal.task);
        if (running != 0)
            world->RemoveTask(running);
        group = world->AddTaskGroup(p.task_group, name.Text() ? name.Text() : "");
        // The new id is stored in the entity so that ModalTaskEnd can tell whether its group is
        // still the entity's current one.
        if (group != 0)
            modal.Write(*world, modal.task, group);
    }
    // All three failures meet here. The path is dropped because no saved group will follow it, and
    // the process keeps its group.
    if (group == 0)
    {
        m.Stack().drop();
        m.RaiseScriptError(ERROR_VARIABLE, "Task is empty in modal_task");
        return CONTINUE_RUNNING;
    }
    m.Stack().push_int(static_cast<int32_t>(p.task_group));
    p.task_group = group;
    return CONTINUE_RUNNING;
}

// Whether a code task lies anywhere below the group.
bool HoldsCodeTask(World& world, uint32_t group)
{
    // Searches depth first through nested groups and stops at the first code task; an empty group
    // gives false.
    for (uint32_t id = world.GetFirstSubtask(group); id != 0; id = world.GetNextTask(id))
    {
        if (world.GetTaskKind(id) == TASK_KIND_CODE || HoldsCodeTask(world, id))
            return true;
    }
    return false;
}

// How a modal block stands: -1 no entity or group; 1 running, 2 suspended (both wait); 3 the entity names
// another group; 4 the group ended as the entity's modal task; 5 it ended as its suspended one; 6 gone.
int ClassifyModalEnd(ScriptMachine& m, World& world, const ModalVariables& modal, uint32_t group)
{
    if (!modal.found || !modal.valid || group == 0)
        return -1;
    // Kept apart from gone, which can also become true below when this function removes a finished
    // group itself.
    const bool unknown_at_start = world.GetTaskKind(group) == 0;
    bool gone = unknown_at_start;
    uint32_t current = 0;
    const bool suspended = !gone && world.IsTaskSuspended(group);
    if (suspended)
    {
        // A suspended group has been moved to the other variable, so it is compared with that one.
        current = modal.Read(world, modal.suspended);
    }
    else
    {
        // The group counts as finished when its duration is below 1 and no code task is left in
        // it. It is removed here, so asking how the block stands can also end it.
        if (!gone && world.GetTaskDuration(group) < 1 && !HoldsCodeTask(world, group))
        {
            world.RemoveTask(group);
            gone = true;
        }
        current = modal.Read(world, modal.task);
    }
    if (!gone)
    {
        // The group is alive but the entity names another: both are logged and the caller stops
        // waiting.
        if (current != group)
        {
            m.Printer().ScriptPrint("expected task: %s, %d", world.GetTaskName(group).CStr(),
                                    static_cast<int>(world.GetTaskKind(group)));
            m.Printer().ScriptPrint("found task: %s, %d", world.GetTaskName(current).CStr(),
                                    static_cast<int>(world.GetTaskKind(current)));
            return 3;
        }
        return suspended ? 2 : 1;
    }
    // The variable still names the ended group, so the caller may clear it. If it names a newer
    // group the result is 6 and that id is left alone.
    if (current == group)
        return 4;
    // Reached by a group that vanished while suspended. One removed a few lines above was not
    // suspended, so it does not need this check.
    if (unknown_at_start && modal.Read(world, modal.suspended) == group)
        return 5;
    return 6;
}

// Runs once per frame until the group has ended, then clears the entity's variable and restores
// the process's group.
int ModalTaskEnd(ScriptMachine& m, ScriptProcess& p)
{
    // The saved group lies on top, so the path is at depth 2.
    const EngineString path = IdentifierAt(m, 2);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    const ModalVariables modal(m, world, path.CStr());
    const int result = world != nullptr ? ClassifyModalEnd(m, *world, modal, p.task_group) : -1;
    switch (result)
    {
    // Running and suspended groups both wait. Nothing has been popped yet, so the repeated opcode
    // finds the same stack.
    case 1:
    case 2:
        return WaitAndRepeat(m, p);
    case 3:
        // The variables are not touched, as they now belong to the other group.
        m.Printer().ScriptPrint("WARNING: unexpected modal_task (%s) change found in %s", path.CStr(),
                                m.ProcessName(p).CStr());
        break;
    case 4:
        // Without this the entity would go on naming a group that no longer exists.
        modal.Write(*world, modal.task, 0);
        break;
    case 5:
        modal.Write(*world, modal.suspended, 0);
        break;
    default:
        break;
    }
    // Removes the two entries ModalTask left, the saved group and then the path.
    const int32_t saved = m.Stack().pop();
    m.Stack().drop();
    if (m.Error() == ERROR_NONE)
        p.task_group = static_cast<uint32_t>(saved);
    return CONTINUE_RUNNING;
}

// Sets the entity's running modal group aside so that another can run. The path stays on the stack
// with the result on top, which is what SuspendModalTaskEnd pops.
int SuspendModalTask(ScriptMachine& m, ScriptProcess&)
{
    const EngineString path = IdentifierAt(m, 1);
    if (m.Error() != ERROR_NONE)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    const ModalVariables modal(m, world, path.CStr());
    // Stays 0 on each refusal and also when no modal task is running; the end command then has
    // nothing to undo.
    int32_t result = 0;
    if (!modal.found)
    {
        m.Printer().ScriptPrint("Entity '%s' not found in suspend_modal_task", path.CStr());
    }
    else if (!modal.valid)
    {
        m.Printer().ScriptPrint("Invalid modal_task in '%s' for suspend_modal_task", path.CStr());
    }
    else if (const uint32_t suspended = modal.Read(*world, modal.suspended))
    {
        // There is one variable for a suspended group, so a second suspension would overwrite the
        // first id and is refused.
        m.Printer().ScriptPrint("ERROR: Nested suspend_modal_task (%s, %s)", path.CStr(),
                                world->GetTaskName(suspended).CStr());
    }
    else if (const uint32_t running = modal.Read(*world, modal.task))
    {
        // Moves the id from one variable to the other: modal_task 7 and suspended 0 become 0 and
        // 7. ModalTaskEnd then sees a suspended group and keeps waiting.
        world->SuspendTask(running);
        modal.Write(*world, modal.suspended, running);
        modal.Write(*world, modal.task, 0);
        result = 1;
    }
    m.Stack().push_int(result);
    return CONTINUE_RUNNING;
}

int SuspendModalTaskEnd(ScriptMachine& m, ScriptProcess&)
{
    // The flag is the result of SuspendModalTask. Both entries are popped before it is tested, so
    // the stack is the same whether or not something was suspended.
    const int32_t flag = m.Stack().pop();
    Identifier target(m);
    if (m.Error() != ERROR_NONE || flag == 0)
        return CONTINUE_RUNNING;
    World* world = WorldOf(m);
    const ModalVariables modal(m, world, target.text.CStr());
    if (!modal.found)
    {
        m.Printer().ScriptPrint("Entity '%s' not found in suspend_modal_task_end", target.text.CStr());
        return CONTINUE_RUNNING;
    }
    if (!modal.valid)
        return CONTINUE_RUNNING;
    // A modal task started in between is still running. Resuming now would overwrite its id, so
    // both variables stay as they are.
    if (const uint32_t running = modal.Read(*world, modal.task))
    {
        m.Printer().ScriptPrint("ERROR: Resume task while task not empty (%s, %s)", target.text.CStr(),
                                world->GetTaskName(running).CStr());
        return CONTINUE_RUNNING;
    }
    // Moves the id back, 0 and 7 becoming 7 and 0, before the group is resumed, so the entity
    // already names it when it runs again.
    const uint32_t suspended = modal.Read(*world, modal.suspended);
    modal.Write(*world, modal.task, suspended);
    modal.Write(*world, modal.suspended, 0);
    // The suspended group may have ended meanwhile, with ModalTaskEnd clearing the variable; then
    // there is nothing to resume.
    if (suspended != 0)
        world->ResumeTask(suspended);
    return CONTINUE_RUNNING;
}
} // namespace

// Binds the handlers to their opcode numbers; until it has run on a machine, that machine has none
// of these handlers from here.
void InstallTaskOpcodes(ScriptMachine& m)
{
    m.RegisterOpcode(opcode::MODAL_TASK, ModalTask);
    m.RegisterOpcode(opcode::MODAL_TASK_END, ModalTaskEnd);
    m.RegisterOpcode(opcode::SUSPEND_MODAL_TASK, SuspendModalTask);
    m.RegisterOpcode(opcode::SUSPEND_MODAL_TASK_END, SuspendModalTaskEnd);
    m.RegisterOpcode(opcode::TASK_GROUP, TaskGroup);
    m.RegisterOpcode(opcode::TASK_GROUP_END, TaskGroupEnd);
    m.RegisterOpcode(opcode::ENTER_TASK_GROUP, EnterTaskGroup);
    // Both end opcodes share one handler, because TaskGroup and EnterTaskGroup leave the same
    // single entry on the stack.
    m.RegisterOpcode(opcode::TASK_GROUP_END2, TaskGroupEnd);
    m.RegisterOpcode(opcode::WAIT_TASK, WaitTask);
    m.RegisterOpcode(opcode::REMOVE_TASK, RemoveTask);
    m.RegisterOpcode(opcode::ADD_TASK_PLAY, AddTaskPlay);
    m.RegisterOpcode(opcode::ADD_TASK_SET, AddTaskSet);
    m.RegisterOpcode(opcode::ADD_TASK_SET_OVER, AddTaskSetOver);
    m.RegisterOpcode(opcode::ADD_TASK_ADD_OVER, AddTaskAddOver);
    m.RegisterOpcode(opcode::ADD_TASK_CODE, AddTaskCode);
    m.RegisterOpcode(opcode::TASK_END_TIME, TaskEndTime);
    m.RegisterOpcode(opcode::TASK_EXISTS, TaskExistsCommand);
    m.RegisterOpcode(opcode::TASK_NAME, TaskName);
    // One bit per component, and their sum 1 + 2 + 4 + 8 = 15 for all of them.
    m.RegisterOpcode(opcode::MASK_X, PushMask<1>);
    m.RegisterOpcode(opcode::MASK_Y, PushMask<2>);
    m.RegisterOpcode(opcode::MASK_Z, PushMask<4>);
    m.RegisterOpcode(opcode::MASK_W, PushMask<8>);
    m.RegisterOpcode(opcode::MASK_ALL, PushMask<15>);
}
