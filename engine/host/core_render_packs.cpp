// What the pack manager asks of the world and the sound service, answered by the core object.

#include "engine/host/core_render.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/world.h"

namespace
{

const int ENTITY_EVENT_REBIND = 9;

} // namespace

EngineString CoreRender::GetBaseFolder() const
{
    return world_ ? world_->GetBaseFolder() : EngineString();
}

EngineString CoreRender::GetDataFolder() const
{
    return world_ ? world_->GetDataFolder() : EngineString();
}

void CoreRender::PacksChanged()
{
    if (world_ != nullptr)
    {
        world_->SendEntityEvent(Entity::HandleOf(world_->GetRoot()), ENTITY_EVENT_REBIND, 0);
    }
}

void CoreRender::RemoveEntityPacks(uint32_t index, const char* name)
{
    // Also called from the destructor, after the World's entities are gone: the table is then empty.
    if (world_ == nullptr)
    {
        return;
    }
    const uint32_t count = world_->GetEntitySlotCount();
    for (uint32_t slot = 1; slot < count; ++slot)
    {
        Entity* entity = world_->GetEntity(slot << 16);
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

void CoreRender::ParseTexts(const char* data, size_t size, ResourceHandle texts,
                            const std::vector<uint8_t>& pack_ids)
{
    // The record-format reader of the world is not built yet, so binary texts are not read.
    (void)data;
    (void)pack_ids;
    EngineLog(0, "Texts '%s' (%zu bytes) not read: binary records are not read yet", getResourceName(texts),
              size);
}

void CoreRender::StopSample(ResourceHandle sample)
{
    // The sound service is not part of the core object yet: no channel plays anything to stop.
    (void)sample;
}
