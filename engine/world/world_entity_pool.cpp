// Child entities live in the World's entity pool: one block per entity, its record inside it.

#include "engine/world/world.h"

Entity* World::NewEntity(const char* name, size_t name_length, Entity* parent)
{
    return new (entity_pool_) Entity(*this, name, name_length, parent);
}
