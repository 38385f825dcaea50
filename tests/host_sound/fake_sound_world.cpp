/*
 * Keeps entities in a map and answers the sound service's questions from it. Tests fill it with
 * Add and the component setters, which need the exact handle, while the service's queries go
 * through Find and Resolve and get an empty answer for an unknown entity. What the service writes
 * with SetSoundPlayState lands in the same record the tests read.
 */
#include "host_sound/fake_sound_world.h"

EntityHandle FakeSoundWorld::Add(const std::string& name, EntityHandle parent)
{
    // Nothing is ever removed, so the map's size gives an unused slot: the first handle is
    // 0x00010001, the second 0x00020001. Slot 0 stays free, so handle 0 finds nothing.
    const EntityHandle handle = static_cast<EntityHandle>(entities_.size() + 1) << 16 | 1;
    Entity& entity = entities_[handle];
    entity.parent = parent;
    entity.path = parent != 0 ? Get(parent).path + "." + name : name;
    return handle;
}

void FakeSoundWorld::AddSound(EntityHandle entity, ResourceHandle sample, const SoundShape& shape,
                              const std::string& name)
{
    EntitySound& values = Get(entity).values;
    values.has_sound = true;
    values.sound = shape;
    values.sample = sample;
    values.sample_name = name.c_str();
    // Adding a Sound again also forgets its channel and playing mark.
    values.play = SoundPlayState();
}

void FakeSoundWorld::AddEmitter(EntityHandle entity, const SoundShape& shape)
{
    Get(entity).values.has_emitter = true;
    Get(entity).values.emitter = shape;
}

void FakeSoundWorld::AddPlayback(EntityHandle entity, const SoundPlayback& playback)
{
    Get(entity).values.has_playback = true;
    Get(entity).values.playback = playback;
}

void FakeSoundWorld::AddNode3D(EntityHandle entity, NodeHandle node)
{
    Get(entity).values.has_node3d = true;
    Get(entity).values.node = node;
}

const FakeSoundWorld::Entity* FakeSoundWorld::Find(EntityHandle entity) const
{
    // The World compares only the slot half of a handle.
    const auto it = entities_.find((entity & 0xFFFF0000u) | 1);
    return it != entities_.end() ? &it->second : nullptr;
}

EntityHandle FakeSoundWorld::Resolve(EntityHandle entity) const
{
    return Find(entity) != nullptr ? (entity & 0xFFFF0000u) | 1 : 0;
}

EntitySound FakeSoundWorld::GetEntitySound(EntityHandle entity) const
{
    const Entity* found = Find(entity);
    if (found == nullptr)
        return EntitySound();
    EntitySound values = found->values;
    values.entity = Resolve(entity);
    return values;
}

void FakeSoundWorld::SetSoundPlayState(EntityHandle entity, const SoundPlayState& state)
{
    Entity* found = const_cast<Entity*>(Find(entity));
    if (found != nullptr && found->values.has_sound)
        found->values.play = state;
}

NodeHandle FakeSoundWorld::GetEntityNode(EntityHandle entity) const
{
    const Entity* found = Find(entity);
    return found != nullptr ? found->values.node : 0;
}

// An entity counts as its own descendant. Handle 0 as b gives false, so the caller has to treat it
// as the whole world itself.
bool FakeSoundWorld::IsDescendantOf(EntityHandle a, EntityHandle b) const
{
    if (Find(a) == nullptr || Find(b) == nullptr)
        return false;
    for (EntityHandle at = Resolve(a); at != 0; at = Find(at)->parent)
        if (at == Resolve(b))
            return true;
    return false;
}

EngineString FakeSoundWorld::GetEntityPath(EntityHandle entity) const
{
    const Entity* found = Find(entity);
    return EngineString(found != nullptr ? found->path.c_str() : "");
}
