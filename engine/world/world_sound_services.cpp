// What the sound service and the film player read of the entities, and the two Sound fields the sound
// service writes: the values come from the components' own kinds, found by variable name.

#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/playback_status.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{

SoundShape ReadShape(const OtherComponent& component)
{
    SoundShape shape;
    shape.type = component.Get<int32_t>("type");
    shape.radius = component.Get<float>("radius");
    shape.volume = component.Get<float>("volume");
    shape.angle = component.Get<float>("angle");
    shape.group = component.Get<int32_t>("group");
    return shape;
}

// Writes a number in place: the service's fields record what plays and ask no handler to apply anything,
// so the instance is not marked changed as a value set through the entity would be.
template <typename T>
void WriteInPlace(ComponentType& kind, ComponentHandle handle, const char* name, T value)
{
    const VariableDescriptor* variable = kind.GetVariable(kind.FindVariable(name));
    uint8_t* data = kind.GetInstanceData(handle);
    if (variable != nullptr && data != nullptr)
        std::memcpy(data + variable->offset, &value, sizeof value);
}

} // namespace

EntityHandle World::ResolveEntity(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    return entity != nullptr ? entity->GetHandle() : 0;
}

EntitySound World::GetEntitySound(EntityHandle handle) const
{
    EntitySound values;
    const Entity* entity = GetEntity(handle);
    if (entity == nullptr)
        return values;
    values.entity = entity->GetHandle();
    values.node = entity->GetNode();
    values.has_node3d = entity->FindComponent(KIND_INDEX_NODE3D, nullptr) != nullptr;
    const OtherComponent sound(*entity, KIND_INDEX_SOUND);
    values.has_sound = sound.Exists();
    if (values.has_sound)
    {
        values.sound = ReadShape(sound);
        values.sample_name = sound.Get<EngineString>("sample");
        values.sample = sound.Get<int32_t>("@render_resource");
        values.play.is_playing = sound.Get<uint8_t>("@is_playing") != 0;
        values.play.channel = sound.Get<int32_t>("@channel");
    }
    const OtherComponent emitter(*entity, KIND_INDEX_SOUND_EMITTER);
    values.has_emitter = emitter.Exists();
    if (values.has_emitter)
        values.emitter = ReadShape(emitter);
    const OtherComponent playback(*entity, KIND_INDEX_PLAYBACK);
    values.has_playback = playback.Exists();
    if (values.has_playback)
    {
        values.playback.loops = IsLoopingStatus(playback.Get<int32_t>("status"));
        values.playback.speed = playback.Get<float>("speed");
        values.playback.time = playback.Get<int32_t>("time");
        values.playback.duration = playback.Get<int32_t>("duration");
    }
    return values;
}

void World::SetSoundPlayState(EntityHandle handle, const SoundPlayState& state)
{
    const Entity* entity = GetEntity(handle);
    ComponentHandle sound = COMPONENT_NONE;
    ComponentType* kind = GetComponentType(KIND_INDEX_SOUND);
    if (entity == nullptr || kind == nullptr || entity->FindComponent(KIND_INDEX_SOUND, &sound) == nullptr)
        return;
    WriteInPlace<uint8_t>(*kind, sound, "@is_playing", state.is_playing ? 1 : 0);
    WriteInPlace<int32_t>(*kind, sound, "@channel", state.channel);
}

bool World::GetEntityFilm(EntityHandle handle, FilmSettings& film) const
{
    const Entity* entity = GetEntity(handle);
    if (entity == nullptr)
        return false;
    const OtherComponent component(*entity, KIND_INDEX_FILM);
    if (!component.Exists())
        return false;
    film.film = component.Get<EngineString>("film");
    film.sample = component.Get<EngineString>("sample");
    film.subtitles = component.Get<EngineString>("subtitles");
    film.volume = component.Get<float>("volume");
    film.group = component.Get<int32_t>("group");
    film.allow_skip = component.Get<uint8_t>("allow_skip") != 0;
    film.font_size = component.Get<float>("font_size");
    film.subs_offset = component.Get<float>("subs_offset");
    film.font = component.Get<int32_t>("@render_resource");
    return true;
}

NodeHandle World::GetEntityNode(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    return entity != nullptr ? entity->GetNode() : 0;
}
