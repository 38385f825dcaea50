// The Sound handler.

#include "engine/world/handlers/sound_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/world.h"

namespace
{
}

void SoundKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    World& world = GetWorld();
    CoreSound* sound = world.GetCore() != nullptr ? world.GetCore()->GetSound() : nullptr;
    const EntityHandle entity = owner.GetHandle();
    if (event_kind == EVENT_UNPRESENT)
    {
        // StopSound is handed the entity, not the instance, so data is fetched again after it
        // before the hidden variables are written. With no sound service the variables are still
        // reset.
        if (ReadBool(data, "@is_playing") && sound != nullptr)
        {
            sound->StopSound(entity);
            data = GetInstanceData(handle);
        }
        WriteBool(data, "@is_playing", false);
        WriteInt(data, "@render_resource", 0);
        return;
    }
    if (owner.GetNode() == 0 || sound == nullptr)
        return;
    // Without a node or a sound service nothing is bound and the stored handle stays as it was.
    const ResourceHandle bound = ReadInt(data, "@render_resource");
    const ResourceHandle sample =
        BindResource(*world.GetCore(), ReadText(data, "sample"), bound, PACK_TYPE_SAMPLE);
    if (sample != bound)
    {
        // Another sample: the old one stops before the sound service can be asked to play the new one.
        if (ReadBool(data, "@is_playing"))
        {
            sound->StopSound(entity);
            data = GetInstanceData(handle);
        }
        WriteInt(data, "@render_resource", sample);
    }
    const OtherComponent playback(owner, KIND_INDEX_PLAYBACK);
    // The duration is written at every apply, not only when the sample changes, so a Playback
    // added later gets it too. Without a sample it becomes 0.
    if (playback.Exists())
        playback.Set<int32_t>("duration", sample != 0 ? getResourceParami(sample, ESA_PARAM_LENGTH) : 0);
    // The flag is read anew because stopping the old sample above may have changed it.
    if (ReadBool(data, "@is_playing"))
        sound->SetSourceVolume(entity);
}
