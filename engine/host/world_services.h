#pragma once

// What the host's services ask of the World above them. The World implements it and hands itself to
// CoreRender, which passes it on to the pack manager; the host never includes the World. One operation per
// service: the sound service and the film player add theirs here.

#include "engine/host/base/engine_string.h"
#include "engine/render/api/render_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Billboard;

// An entity of the World's table: slot << 16 | generation.
typedef uint32_t EntityHandle;

class WorldServices
{
  public:
    virtual ~WorldServices() = default;

    // The native window handle (the GLFW window) the input devices attach to; null runs without them.
    virtual void* GetWindow() const = 0;

    // The world's base folder (the build's folder) and data folder ("DataPC"), first and second in every pack
    // and folder path.
    virtual EngineString GetBaseFolder() const = 0;
    virtual EngineString GetDataFolder() const = 0;

    // A pack was loaded or unloaded: event 9 with argument 0 to the root entity, so that components bind
    // their resources again.
    virtual void PacksChanged() = 0;

    // Pack index is being removed: every entity of the table from slot 1 that carries it loses the membership
    // by the pack's name (Entity::HasPack, Entity::RemovePack), then has its pack ids above index lowered
    // (Entity::RenumberPacks). Called while the pack is still listed, also while the World is being
    // destroyed (its entity table is then empty).
    virtual void RemoveEntityPacks(uint32_t index, const char* name) = 0;

    // Parses the game-data texts in data[0, size) (data[size] is a NUL): the 12-byte header, then the
    // records, with the reader's resource set to texts and its pack-id list to pack_ids. The world's loading
    // flag that the parse sets is restored afterwards.
    virtual void ParseTexts(const char* data, size_t size, ResourceHandle texts,
                            const std::vector<uint8_t>& pack_ids) = 0;

    // What the sound service reads of the entities. A handle whose slot names no entity gives the neutral
    // value; the generation half of a handle is not compared (World::GetEntity).
    //
    // The entity's own handle, from its record; 0 when the slot names no entity.
    virtual EntityHandle ResolveEntity(EntityHandle entity) const = 0;
    // The instance bytes of the entity's component of that kind index (Entity::FindComponent; 1 Playback,
    // 3 Node3D, 6 Sound, 7 SoundEmitter, 27 Film), laid out as the kind declares its variables, each value
    // followed by its initial copy; null when the entity has none. Valid until the World next adds or removes
    // an instance of that kind.
    virtual uint8_t* FindEntityComponent(EntityHandle entity, uint32_t kind_index) = 0;
    // The entity's scene node; 0 when it has none.
    virtual NodeHandle GetEntityNode(EntityHandle entity) const = 0;
    // True when a equals b or b is reached by walking a's parents (World::IsDescendantOf).
    virtual bool IsDescendantOf(EntityHandle a, EntityHandle b) const = 0;
    // The dotted path from the root down ("%s.%s"), for log lines (World::GetEntityPath).
    virtual EngineString GetEntityPath(EntityHandle entity) const = 0;
    // The text of a value-pool id that a string or resource_id variable holds; "" for 0 or an unknown id.
    virtual EngineString GetValueString(uint32_t id) const = 0;

    // What the film player asks: lays text out into the block's glyph quads with the font (the World's label
    // layout), in the colour (four floats), at the size and spacing, wrapped at line_width, placed by the
    // ORIGIN_*, DIRECTION_* and ALIGN_* codes. A World without a layout leaves the block empty.
    virtual void LayoutText(Billboard& block, const EngineString& text, const float* colour, float size,
                            float spacing, float line_width, int32_t origin, int32_t direction, int32_t align,
                            ResourceHandle font)
    {
        (void)block;
        (void)text;
        (void)colour;
        (void)size;
        (void)spacing;
        (void)line_width;
        (void)origin;
        (void)direction;
        (void)align;
        (void)font;
    }
};
