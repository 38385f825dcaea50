#pragma once

// The core packs as the build wrote them into the demo's data folder, and the table of core resources the
// engine takes from them.

#include "tests/support/neutral_world_services.h"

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
class QuietWorldServices : public NeutralWorldServices
{
  public:
    EngineString GetBaseFolder() const override;
};

std::string ReadWhole(const std::string& path);
