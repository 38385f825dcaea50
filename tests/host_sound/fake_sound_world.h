#pragma once

// A stand-in for the World as the sound service sees it: entities with a parent, a scene node, a path and
// the values of their Sound, SoundEmitter and Playback components.

#include "engine/host/services/world_services.h"

#include <map>
#include <string>

class FakeSoundWorld : public WorldServices
{
  public:
    struct Entity
    {
        EntityHandle parent = 0;
        std::string path;
        EntitySound values; // entity left 0: GetEntitySound fills in the handle
    };

    // A new entity below parent (0: at the top); its handle has slot n and generation 1.
    EntityHandle Add(const std::string& name, EntityHandle parent = 0);
    Entity& Get(EntityHandle entity) { return entities_.at(entity); }

    // Components with the given values.
    void AddSound(EntityHandle entity, ResourceHandle sample, const SoundShape& shape,
                  const std::string& name = "");
    void AddEmitter(EntityHandle entity, const SoundShape& shape);
    void AddPlayback(EntityHandle entity, const SoundPlayback& playback);
    void AddNode3D(EntityHandle entity, NodeHandle node);

    bool IsPlaying(EntityHandle entity) { return Get(entity).values.play.is_playing; }
    int32_t SoundChannel(EntityHandle entity) { return Get(entity).values.play.channel; }
    void SetSoundChannel(EntityHandle entity, int32_t channel) { Get(entity).values.play.channel = channel; }

    // WorldServices.
    void* GetWindow() const override { return nullptr; }
    EngineString GetBaseFolder() const override { return EngineString(); }
    EngineString GetDataFolder() const override { return EngineString(); }
    void PacksChanged() override {}
    void RemoveEntityPacks(uint32_t, const char*) override {}
    void ParseTexts(const char*, size_t, ResourceHandle, const std::vector<uint8_t>&) override {}
    EntitySound GetEntitySound(EntityHandle entity) const override;
    void SetSoundPlayState(EntityHandle entity, const SoundPlayState& state) override;
    bool GetEntityFilm(EntityHandle, FilmSettings&) const override { return false; }
    NodeHandle GetEntityNode(EntityHandle entity) const override;
    bool IsDescendantOf(EntityHandle a, EntityHandle b) const override;
    EngineString GetEntityPath(EntityHandle entity) const override;

  private:
    const Entity* Find(EntityHandle entity) const;
    EntityHandle Resolve(EntityHandle entity) const;

    std::map<EntityHandle, Entity> entities_; // by handle with generation 1
};
