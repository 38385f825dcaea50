// What the pack manager asks of the world (the sound service's reads are in world_sound_services.cpp).

#include "engine/world/world.h"

void World::PacksChanged()
{
    SendEntityEvent(root_.get(), ENTITY_EVENT_NOTICE_PRESENT);
}

void World::RemoveEntityPacks(uint32_t index, const char* name)
{
    for (size_t slot = 1; slot < entities_.size(); ++slot)
    {
        Entity* entity = entities_[slot];
        if (entity == nullptr)
        {
            continue;
        }
        if (entity->HasPack(index))
        {
            entity->RemovePack(name);
        }
        entity->RenumberPacks(index);
    }
}
