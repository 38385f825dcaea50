#pragma once

// A stand-in for the World as the sound service sees it: entities with a parent, a scene node, a path and
// component instances as raw bytes at the kinds' offsets, and the value pool's strings.

#include "engine/host/sound/sound_instances.h"
#include "engine/host/world_services.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeSoundWorld : public WorldServices
{
  public:
    struct Entity
    {
        EntityHandle parent = 0;
        NodeHandle node = 0;
        std::string path;
        std::map<uint32_t, std::vector<uint8_t>> components;
    };

    // A new entity below parent (0: at the top); its handle has slot n and generation 1.
    EntityHandle Add(const std::string& name, EntityHandle parent = 0);
    Entity& Get(EntityHandle entity) { return entities_.at(entity); }
    std::vector<uint8_t>& Component(EntityHandle entity, uint32_t kind)
    {
        return Get(entity).components.at(kind);
    }

    // Instances with the kinds' defaults, then the given fields.
    void AddSound(EntityHandle entity, ResourceHandle sample, const SoundShape& shape,
                  const std::string& name = "");
    void AddEmitter(EntityHandle entity, const SoundShape& shape);
    void AddPlayback(EntityHandle entity, const PlaybackState& state);
    void AddNode3D(EntityHandle entity, NodeHandle node);

    bool IsPlaying(EntityHandle entity);
    int32_t SoundChannel(EntityHandle entity);

    // WorldServices.
    void* GetWindow() const override { return nullptr; }
    EngineString GetBaseFolder() const override { return EngineString(); }
    EngineString GetDataFolder() const override { return EngineString(); }
    void PacksChanged() override {}
    void RemoveEntityPacks(uint32_t, const char*) override {}
    void ParseTexts(const char*, size_t, ResourceHandle, const std::vector<uint8_t>&) override {}
    EntityHandle ResolveEntity(EntityHandle entity) const override;
    uint8_t* FindEntityComponent(EntityHandle entity, uint32_t kind_index) override;
    NodeHandle GetEntityNode(EntityHandle entity) const override;
    bool IsDescendantOf(EntityHandle a, EntityHandle b) const override;
    EngineString GetEntityPath(EntityHandle entity) const override;
    EngineString GetValueString(uint32_t id) const override;

  private:
    const Entity* Find(EntityHandle entity) const;

    std::map<EntityHandle, Entity> entities_; // by handle with generation 1
    std::vector<std::string> strings_{""};
};
