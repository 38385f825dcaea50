#pragma once

// What the host's services ask of the World above them. The World implements it and hands itself to
// CoreRender, which passes it on to the pack manager; the host never includes the World. One operation per
// service: the sound service and the film player add theirs here.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/sound/sound_shape.h"
#include "engine/render/api/render_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Billboard;

// An entity of the World's table: slot << 16 | generation.
typedef uint32_t EntityHandle;

// The two fields of a Sound that the sound service writes: whether it plays ("@is_playing") and on which
// channel ("@channel").
struct SoundPlayState
{
    bool is_playing = false;
    int32_t channel = 0;
};

// The Playback values a sound plays by: whether its status is one of the looping ones, its speed (the
// pitch), and its time and duration in milliseconds (the start offset).
struct SoundPlayback
{
    bool loops = false;
    float speed = 1.0f;
    int32_t time = 0;
    int32_t duration = 0;
};

// What the sound service reads of one entity, in one answer. A component the entity lacks leaves its flag
// false and its values at these defaults; a handle whose slot names no entity gives all of them.
struct EntitySound
{
    EntityHandle entity = 0; // the entity's own handle, from its record; 0 when the slot names no entity
    NodeHandle node = 0;     // its scene node; 0 when it has none
    bool has_node3d = false;
    // The Sound: its shape, the name of its sample and the sample its handler bound, and what plays.
    bool has_sound = false;
    SoundShape sound;
    EngineString sample_name;
    ResourceHandle sample = 0;
    SoundPlayState play;
    bool has_emitter = false;
    SoundShape emitter;
    bool has_playback = false;
    SoundPlayback playback;
};

// What the film player reads of the film entity's Film component.
struct FilmSettings
{
    EngineString film;      // the film's resource name
    EngineString sample;    // the sound track's resource name
    EngineString subtitles; // the text id of the first subtitle line
    float volume = 1.0f;
    int32_t group = 0;
    bool allow_skip = true;
    float font_size = 0.0f;
    float subs_offset = 0.0f;
    ResourceHandle font = 0; // the font resource the Film handler keeps bound
};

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

    // What the sound service and the film player read of the entities, as values: the World answers from
    // its own component kinds, so nothing here depends on how it lays their instances out. A handle whose
    // slot names no entity gives the neutral value; the generation half of a handle is not compared
    // (World::GetEntity).
    //
    // The entity's Sound, SoundEmitter and Playback values, whether it has a Node3D, and its node.
    virtual EntitySound GetEntitySound(EntityHandle entity) const = 0;
    // Writes the Sound's "@is_playing" and "@channel" in place; they record what plays and ask no handler
    // to apply anything, so the instance is not marked changed. Nothing without a Sound.
    virtual void SetSoundPlayState(EntityHandle entity, const SoundPlayState& state) = 0;
    // The entity's Film values; false (film untouched) when it has no Film component.
    virtual bool GetEntityFilm(EntityHandle entity, FilmSettings& film) const = 0;
    // The entity's scene node; 0 when it has none.
    virtual NodeHandle GetEntityNode(EntityHandle entity) const = 0;
    // True when a equals b or b is reached by walking a's parents (World::IsDescendantOf).
    virtual bool IsDescendantOf(EntityHandle a, EntityHandle b) const = 0;
    // The dotted path from the root down ("%s.%s"), for log lines (World::GetEntityPath).
    virtual EngineString GetEntityPath(EntityHandle entity) const = 0;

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
