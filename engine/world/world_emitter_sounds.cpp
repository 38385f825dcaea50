// The scripts' samples on sound emitters go to the sound service; an engine without a sound device plays
// nothing and stops nothing.

#include "engine/host/services/core_render.h"
#include "engine/world/world.h"

bool World::PlayEmitterSound(EntityHandle handle, uint32_t sample_id, float gain)
{
    if (core_ == nullptr || core_->GetSound() == nullptr)
        return false;
    return core_->GetSound()->PlayEmitterSound(handle, sample_id, gain);
}

void World::StopEmitterSounds(EntityHandle handle)
{
    if (core_ != nullptr && core_->GetSound() != nullptr)
        core_->GetSound()->StopEmitterSounds(handle);
}
