// Script functions run by the shell: the system functions of "_Sys", entity functions called by events,
// and the registration of every handler script of the build at a new game.

#include "engine/script/shell/game_shell.h"

#include "engine/script/shell/game_shell_walker.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{
// The type is read from bits 26 to 29. Code 0 means that no variable was found, so it is refused
// first.
bool IsScriptCode(uint32_t code)
{
    return code != 0 && ((code >> 26) & 0xF) == VARIABLE_SCRIPT_CODE;
}
} // namespace

// Spawns a process for the code and executes it before returning, so the caller gets the
// function's result directly. A negative index means that no process was made.
int GameShell::RunFunction(EntityHandle entity, uint32_t code, const char* sender)
{
    const int16_t index = machine_.SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr);
    if (index < 0)
        return PS_NOP;
    // The sender has to be set between spawn and execution, or the function would run without it.
    if (sender != nullptr)
        machine_.SetProcessSender(index, sender);
    return machine_.ExecuteProcess(index);
}

int GameShell::RunEntityFunction(EntityHandle entity, const char* name, const char* sender)
{
    if (entity == 0)
        return PS_NOP;
    // The lookup gives 0 for a missing variable or a dead entity, and the next test turns that
    // into PS_NOP.
    const uint32_t code = FindVariableCode(entity, name, 0);
    if (!IsScriptCode(code))
        return PS_NOP;
    return RunFunction(entity, code, sender);
}

int GameShell::RunSystemFunction(const char* path)
{
    uint32_t code = 0;
    const EntityHandle entity = host_.ResolveCodeName(path, &code);
    if (entity == 0 || code == 0)
        return PS_NOP;
    return RunFunction(entity, code, nullptr);
}

int GameShell::RunMainScripts()
{
    // The result of this function is dropped; only "_Sys.main" decides what the caller gets.
    RunSystemFunction("_Sys.new_game_after");
    return RunSystemFunction("_Sys.main");
}

// Registers "_main" objects in two passes: first those that are defaults of component kinds, then
// those held by the entities' own variables, found by walking the tree from the root.
void GameShell::RegisterEntityMains()
{
    // Script-defined kinds may carry their object as the default of a "_main" variable: the entity of the
    // kind's first instance registers it.
    for (uint32_t k = 0; k < world_.GetComponentTypeCount(); ++k)
    {
        ComponentType* kind = world_.GetComponentType(k);
        // The kind is tested in every round because it is fetched again after each registration
        // and may then be null.
        for (uint32_t v = 0; kind != nullptr && v < kind->GetVariableCount(); ++v)
        {
            const VariableDescriptor* variable = kind->GetVariable(v);
            if (variable == nullptr || variable->Type() != VARIABLE_SCRIPT_CODE ||
                std::strcmp(variable->name.CStr(), "_main") != 0)
                continue;
            ScriptCodeValue initial;
            kind->GetVariableDefault(v, &initial);
            // Index 0 asks for the first instance. A default without code, or a kind without an
            // instance, gives no owner and is skipped.
            Entity* owner = initial.code != 0 ? world_.GetComponentOwner(world_.MakeComponentHandle(
                                                    kind->GetName().CStr(), 0))
                                              : nullptr;
            if (owner == nullptr)
                continue;
            const EntityHandle handle = owner->GetHandle();
            // The code registered is the one the owner itself has for "_main", not the index
            // within the kind.
            machine_.RegisterObject(handle, owner->FindVariableCode("_main", 0), 0);
            kind = world_.GetComponentType(k);
        }
    }
    EntityWalker walker(world_);
    for (EntityHandle handle = walker.Begin(world_.GetRoot()->GetHandle(), true); handle != 0;
         handle = walker.Next(true))
    {
        Entity* entity = world_.GetEntity(handle);
        const uint32_t count = entity != nullptr ? entity->GetElementCount(0) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Only the handle is kept over a registration; the entity is looked up again for each
            // variable, and a vanished one yields code 0, which is skipped.
            entity = world_.GetEntity(handle);
            const uint32_t code = entity != nullptr ? entity->GetElementCode(0, i) : 0;
            // Codes with bit 31 set are left out of this pass.
            if (!IsScriptCode(code) || (code & 0x80000000u) != 0)
                continue;
            const char* name = entity->GetVariableName(code);
            ScriptCodeValue value;
            entity->GetValue(code, &value);
            // A "_main" variable whose value holds no code has nothing to register.
            if (value.code != 0 && name != nullptr && std::strcmp(name, "_main") == 0)
                machine_.RegisterObject(handle, code, 0);
        }
    }
}
