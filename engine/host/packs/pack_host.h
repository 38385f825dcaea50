#pragma once

// What the pack manager needs of the world and the sound service. CoreRender answers it from the World
// (folders, entity memberships, the build reader, event 9) and from CoreSound.

#include "engine/host/base/engine_string.h"
#include "engine/render/api/render_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PackHost
{
  public:
    virtual ~PackHost() {}

    // The world's base folder (the build's folder) and data folder ("DataPC"), first and second in every pack
    // and folder path.
    virtual EngineString GetBaseFolder() const = 0;
    virtual EngineString GetDataFolder() const = 0;

    // A pack was loaded or unloaded: event 9 with argument 0 to the root entity, so that components bind
    // their resources again.
    virtual void PacksChanged() = 0;

    // Pack index is being removed: every entity of the table from slot 1 that carries it loses the membership
    // by the pack's name (Entity::HasPack, Entity::RemovePack), then has its pack ids above index lowered
    // (Entity::RenumberPacks). Called while the pack is still listed.
    virtual void RemoveEntityPacks(uint32_t index, const char* name) = 0;

    // Parses the game-data texts in data[0, size) (data[size] is a NUL): the 12-byte header, then the
    // records, with the reader's resource set to texts and its pack-id list to pack_ids. The world's loading
    // flag that the parse sets is restored afterwards.
    virtual void ParseTexts(const char* data, size_t size, ResourceHandle texts,
                            const std::vector<uint8_t>& pack_ids) = 0;

    // Stops the sample on every channel, when the sound service exists.
    virtual void StopSample(ResourceHandle sample) = 0;
};
