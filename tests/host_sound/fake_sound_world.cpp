#include "host_sound/fake_sound_world.h"

using namespace sound_layout;

EntityHandle FakeSoundWorld::Add(const std::string& name, EntityHandle parent)
{
    const EntityHandle handle = static_cast<EntityHandle>(entities_.size() + 1) << 16 | 1;
    Entity& entity = entities_[handle];
    entity.parent = parent;
    entity.path = parent != 0 ? Get(parent).path + "." + name : name;
    return handle;
}

void FakeSoundWorld::AddSound(EntityHandle entity, ResourceHandle sample, const SoundShape& shape,
                              const std::string& name)
{
    std::vector<uint8_t> bytes(SOUND_STRIDE, 0);
    uint32_t name_id = 0;
    if (!name.empty())
    {
        name_id = static_cast<uint32_t>(strings_.size());
        strings_.push_back(name);
    }
    WriteInstanceField<uint32_t>(bytes.data(), SOUND_SAMPLE, name_id);
    WriteInstanceField<int32_t>(bytes.data(), SOUND_TYPE, shape.type);
    WriteInstanceField<float>(bytes.data(), SOUND_RADIUS, shape.radius);
    WriteInstanceField<float>(bytes.data(), SOUND_VOLUME, shape.volume);
    WriteInstanceField<float>(bytes.data(), SOUND_ANGLE, shape.angle);
    WriteInstanceField<int32_t>(bytes.data(), SOUND_GROUP, shape.group);
    WriteInstanceField<int32_t>(bytes.data(), SOUND_RENDER_RESOURCE, sample);
    Get(entity).components[KIND_SOUND] = bytes;
}

void FakeSoundWorld::AddEmitter(EntityHandle entity, const SoundShape& shape)
{
    std::vector<uint8_t> bytes(EMITTER_STRIDE, 0);
    WriteInstanceField<int32_t>(bytes.data(), EMITTER_TYPE, shape.type);
    WriteInstanceField<float>(bytes.data(), EMITTER_RADIUS, shape.radius);
    WriteInstanceField<float>(bytes.data(), EMITTER_VOLUME, shape.volume);
    WriteInstanceField<float>(bytes.data(), EMITTER_ANGLE, shape.angle);
    WriteInstanceField<int32_t>(bytes.data(), EMITTER_GROUP, shape.group);
    Get(entity).components[KIND_SOUND_EMITTER] = bytes;
}

void FakeSoundWorld::AddPlayback(EntityHandle entity, const PlaybackState& state)
{
    std::vector<uint8_t> bytes(PLAYBACK_STRIDE, 0);
    WriteInstanceField<int32_t>(bytes.data(), PLAYBACK_STATUS, state.status);
    WriteInstanceField<float>(bytes.data(), PLAYBACK_SPEED, state.speed);
    WriteInstanceField<int32_t>(bytes.data(), PLAYBACK_TIME, state.time);
    WriteInstanceField<int32_t>(bytes.data(), PLAYBACK_DURATION, state.duration);
    Get(entity).components[KIND_PLAYBACK] = bytes;
}

void FakeSoundWorld::AddNode3D(EntityHandle entity, NodeHandle node)
{
    Get(entity).components[KIND_NODE3D] = std::vector<uint8_t>(76, 0);
    Get(entity).node = node;
}

bool FakeSoundWorld::IsPlaying(EntityHandle entity)
{
    return ReadInstanceField<uint8_t>(Component(entity, KIND_SOUND).data(), SOUND_IS_PLAYING) != 0;
}

int32_t FakeSoundWorld::SoundChannel(EntityHandle entity)
{
    return ReadInstanceField<int32_t>(Component(entity, KIND_SOUND).data(), SOUND_CHANNEL);
}

const FakeSoundWorld::Entity* FakeSoundWorld::Find(EntityHandle entity) const
{
    // The World compares only the slot half of a handle.
    const auto it = entities_.find((entity & 0xFFFF0000u) | 1);
    return it != entities_.end() ? &it->second : nullptr;
}

EntityHandle FakeSoundWorld::ResolveEntity(EntityHandle entity) const
{
    return Find(entity) != nullptr ? (entity & 0xFFFF0000u) | 1 : 0;
}

uint8_t* FakeSoundWorld::FindEntityComponent(EntityHandle entity, uint32_t kind_index)
{
    const Entity* found = Find(entity);
    if (found == nullptr)
        return nullptr;
    auto it = const_cast<Entity*>(found)->components.find(kind_index);
    return it != found->components.end() ? it->second.data() : nullptr;
}

NodeHandle FakeSoundWorld::GetEntityNode(EntityHandle entity) const
{
    const Entity* found = Find(entity);
    return found != nullptr ? found->node : 0;
}

bool FakeSoundWorld::IsDescendantOf(EntityHandle a, EntityHandle b) const
{
    if (Find(a) == nullptr || Find(b) == nullptr)
        return false;
    for (EntityHandle at = ResolveEntity(a); at != 0; at = Find(at)->parent)
        if (at == ResolveEntity(b))
            return true;
    return false;
}

EngineString FakeSoundWorld::GetEntityPath(EntityHandle entity) const
{
    const Entity* found = Find(entity);
    return EngineString(found != nullptr ? found->path.c_str() : "");
}

EngineString FakeSoundWorld::GetValueString(uint32_t id) const
{
    return EngineString(id < strings_.size() ? strings_[id].c_str() : "");
}
