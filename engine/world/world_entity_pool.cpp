// Child entities live in the World's entity pool: one block per entity, its record inside it.

#include "engine/world/world.h"

#include <new>

Entity* World::NewEntity(const char* name, Entity* parent)
{
    return new (entity_pool_.Allocate()) Entity(*this, name, parent);
}

void World::DeleteEntity(Entity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    entity->~Entity();
    entity_pool_.Release(entity);
}
