#pragma once

// A World that answers every service with its neutral value: no window, no entities, no texts. Test hosts
// derive from it and override only what they look at.

#include "engine/host/services/world_services.h"

class NeutralWorldServices : public WorldServices
{
  public:
    void* GetWindow() const override { return nullptr; }
    EngineString GetBaseFolder() const override { return ""; }
    EngineString GetDataFolder() const override { return "DataPC"; }
    void PacksChanged() override {}
    void RemoveEntityPacks(uint32_t, const char*) override {}
    void ParseTexts(const char*, size_t, ResourceHandle, const std::vector<uint8_t>&) override {}
    EntitySound GetEntitySound(EntityHandle) const override { return EntitySound(); }
    void SetSoundPlayState(EntityHandle, const SoundPlayState&) override {}
    bool GetEntityFilm(EntityHandle, FilmSettings&) const override { return false; }
    NodeHandle GetEntityNode(EntityHandle) const override { return 0; }
    bool IsDescendantOf(EntityHandle, EntityHandle) const override { return false; }
    EngineString GetEntityPath(EntityHandle) const override { return ""; }
};
