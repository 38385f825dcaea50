// What the sound service reads of the entities: it finds them by handle, reads and writes their Sound,
// SoundEmitter and Playback instances in place and names them in its log lines.

#include "engine/world/entity.h"
#include "engine/world/world.h"

EntityHandle World::ResolveEntity(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    return entity != nullptr ? entity->GetHandle() : 0;
}

uint8_t* World::FindEntityComponent(EntityHandle handle, uint32_t kind_index)
{
    const Entity* entity = GetEntity(handle);
    return entity != nullptr ? entity->FindComponent(kind_index, nullptr) : nullptr;
}

NodeHandle World::GetEntityNode(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    return entity != nullptr ? entity->GetNode() : 0;
}

EngineString World::GetValueString(uint32_t id) const
{
    return pool_.GetString(id);
}
