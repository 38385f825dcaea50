// What the game shell offers the commands over the World: entities by path, variables as script values,
// flags, regions and the reset of the world's values.

#include "engine/script/shell/game_shell.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/region_contains.h"
#include "engine/world/world.h"

// Ties the machine's constant to the shell's, so that changing only one of them stops the build.
static_assert(ScriptMachine::SHELL_VALUE_SIZE == GameShell::VALUE_BUFFER_SIZE,
              "a shell read fits the shell's value buffer");

namespace
{
// Turns a handle into an entity only if it is not 0 and still resolves. The services below go
// through it, so a stale handle gives false or 0 instead of reaching an entity.
Entity* Live(World& world, EntityHandle handle)
{
    return handle != 0 && world.ResolveEntity(handle) != 0 ? world.GetEntity(handle) : nullptr;
}
} // namespace

EntityHandle GameShell::FindEntity(const char* path)
{
    // Path and variable services go to the same host the script machine uses, so commands and
    // scripts share one way of resolving names.
    return host_.FindEntity(path);
}

int GameShell::ResolveVariable(EntityHandle* entity, uint32_t* code, const char* path, uint32_t index_count,
                               const uint16_t* indexes)
{
    return host_.ResolveVariable(entity, code, path, index_count, indexes);
}

int GameShell::WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                             const uint16_t* indexes, EntityHandle* entity, uint32_t* code)
{
    return host_.WriteVariable(path, value, type, index_count, indexes, entity, code);
}

int GameShell::ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count,
                            const uint16_t* indexes, EntityHandle* entity, uint32_t* code, bool accept_any)
{
    return host_.ReadVariable(path, value, type, index_count, indexes, entity, code, accept_any);
}

bool GameShell::TestEntityFlag(EntityHandle entity, int flag)
{
    Entity* found = Live(world_, entity);
    // Flags run from 0 to 7; any other number reads as not set and never reaches GetFlag.
    return found != nullptr && flag >= 0 && flag <= 7 && found->GetFlag(flag);
}

EntityHandle GameShell::GetChildHandle(EntityHandle entity, uint32_t index)
{
    Entity* found = Live(world_, entity);
    // An index at or past the child count gives 0, so a caller can step through the children until
    // it gets 0.
    Entity* child = found != nullptr && index < found->GetChildCount() ? found->GetChild(index) : nullptr;
    return child != nullptr ? child->GetHandle() : 0;
}

uint32_t GameShell::FindVariableCode(EntityHandle entity, const char* name, uint32_t parent)
{
    Entity* found = Live(world_, entity);
    return found != nullptr ? found->FindVariableCode(name, parent) : 0;
}

bool GameShell::Region2DContains(float x, float y, EntityHandle entity)
{
    Entity* found = Live(world_, entity);
    // The leading :: picks the free function; without it the name would mean this member, which
    // takes a handle.
    return found != nullptr && ::Region2DContains(x, y, found);
}

bool GameShell::Region3DContains(float x, float z, EntityHandle entity)
{
    Entity* found = Live(world_, entity);
    // Callers give only x and z; the height passed on is a fixed 0.
    return found != nullptr && ::Region3DContains(x, 0.0f, z, found);
}

// NewGameSequence calls this between saving and restoring the persistent values, which would
// otherwise be lost here. The kinds are restored before the entity tree, and the flag event goes
// out last, when the values are back.
void GameShell::ResetWorldValues()
{
    CoreRender* core = world_.GetCore();
    if (core != nullptr && core->GetSound() != nullptr)
        core->GetSound()->StopAllSources();
    // By index, each kind fetched again: a kind's restore may run handlers.
    for (uint32_t i = 0; i < world_.GetComponentTypeCount(); ++i)
        if (ComponentType* kind = world_.GetComponentType(i))
            kind->RestoreInitialValues();
    world_.RestoreInitialValues(world_.GetRoot());
    // The root is fetched again after the restore rather than kept from before it.
    if (Entity* root = world_.GetRoot())
        world_.SendEntityEvent(root->GetHandle(), ENTITY_EVENT_RESTORE_FLAGS, 0);
}

void GameShell::NotifyEntity(EntityHandle entity)
{
    world_.NotifyEntity(entity);
}
