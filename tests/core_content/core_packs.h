#pragma once

// The core packs as the build wrote them into the demo's data folder, and the table of core resources the
// engine takes from them.

#include "engine/host/world_services.h"

#include <cstdint>
#include <string>
#include <vector>

// The data folder of the demo game in the build tree ("DataPC").
std::string CoreDataFolder();
std::string CorePackPath(const char* pack); // "core" or "core2"

struct CoreResource
{
    int type;
    const char* name;
};

// The core resources in the order the engine takes them, then the two that core.erp must hold for the load
// screen.
extern const CoreResource CORE_RESOURCES[21];
extern const CoreResource LOAD_SCREEN_RESOURCES[2];

// A host that asks nothing of a world: the pack manager's folders are the demo's, the rest does nothing.
class QuietWorldServices : public WorldServices
{
  public:
    void* GetWindow() const override { return nullptr; }
    EngineString GetBaseFolder() const override;
    EngineString GetDataFolder() const override { return "DataPC"; }
    void PacksChanged() override {}
    void RemoveEntityPacks(uint32_t, const char*) override {}
    void ParseTexts(const char*, size_t, ResourceHandle, const std::vector<uint8_t>&) override {}
};

std::string ReadWhole(const std::string& path);
