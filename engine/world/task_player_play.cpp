// Play tasks: the resource goes to the first playable component of the target, whose handlers do the
// playing; the task only keeps the time.

#include "engine/world/task_player.h"

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/playback_status.h"
#include "engine/world/world.h"

namespace
{

// A task may hold its target's handle longer than the entity lives, so 0 or a handle that no
// longer resolves to itself gives null.
Entity* LiveEntity(const World& world, EntityHandle handle)
{
    return handle != 0 && world.ResolveEntity(handle) == handle ? world.GetEntity(handle) : nullptr;
}

bool Has(const Entity& entity, uint32_t kind_index)
{
    return entity.FindComponent(kind_index, nullptr) != nullptr;
}

// Hands the resource to the target's first playable component; the writes run its handlers.
void StartOnTarget(World& world, EntityHandle target, const EngineString& resource, float volume, bool loop,
                   float speed)
{
    Entity* entity = LiveEntity(world, target);
    if (entity == nullptr)
        return;
    bool set_status = true;
    // The order of these tests decides for a target with several components: one with both an
    // animation and a sound gets only the animation. After the first write, which runs handlers,
    // the code goes by the handle and no longer by the entity pointer.
    if (Has(*entity, KIND_INDEX_SKELETON_ANIMATION))
    {
        world.SetVariable(target, "animation", &resource);
    }
    else if (Has(*entity, KIND_INDEX_SOUND))
    {
        world.SetVariable(target, "sample", &resource);
        world.SetVariable(target, "volume", &volume, VARIABLE_FLOAT);
    }
    else if (Has(*entity, KIND_INDEX_SOUND_EMITTER))
    {
        // An emitter plays through the sound service, so status, speed and the loop choice do not
        // reach it.
        set_status = false;
        world.SetVariable(target, "volume", &volume, VARIABLE_FLOAT);
        CoreSound* sound = world.GetCore() != nullptr ? world.GetCore()->GetSound() : nullptr;
        if (sound != nullptr)
            sound->PlayEmitterSound(target, HashName(resource), 1.0f);
    }
    else if (Has(*entity, KIND_INDEX_BILLBOARD_2D) || Has(*entity, KIND_INDEX_BILLBOARD_3D))
    {
        world.SetVariable(target, "image", &resource);
    }
    else
    {
        return;
    }
    if (set_status)
    {
        // Written after the resource, so that handlers run by this write find the new one in
        // place.
        const int32_t status = loop ? STATUS_PLAY_LOOP : STATUS_PLAY;
        world.SetVariable(target, "status", &status, VARIABLE_INTEGER);
        world.SetVariable(target, "speed", &speed, VARIABLE_FLOAT);
    }
}
} // namespace

// The id must name an existing task. With start 200 and length 1000, the first pass at 200 or
// later starts the resource, and the first at 1200 or later finishes the task.
void TaskPlayer::ProcessPlay(uint32_t id)
{
    PlaybackTask* task = FindTask(id);
    if (task->elapsed < task->start)
        return;
    if (task->int_start == 0)
    {
        task->int_start = 1;
        const bool loop = task->kind == TASK_KIND_PLAY_LOOP;
        if (loop)
        {
            // A loop has no end for the check below to reach, so it is finished as it starts.
            task->length = TASK_FOREVER;
            Finish(*task);
        }
        // Copied because a handler may remove the task during the call, which would leave a
        // reference to its text dangling; the task is looked up again afterwards for the same
        // reason.
        const EngineString resource = task->text;
        StartOnTarget(world_, task->target, resource, task->vec_start[0], loop, task->speed);
        task = FindTask(id);
        if (task == nullptr)
            return;
    }
    // Summed in 64 bits because TASK_FOREVER plus a start above 0 overflows 32.
    if (static_cast<int64_t>(task->elapsed) >= static_cast<int64_t>(task->start) + task->length)
        Finish(*task);
}

int32_t PlayLengthOf(const World& world, EntityHandle target, const EngineString& resource)
{
    Entity* entity = LiveEntity(world, target);
    const CoreRender* core = world.GetCore();
    if (entity == nullptr || core == nullptr)
        return 0;
    int pack_type = 0;
    int parameter = 0;
    // Animated images are images (pack type 10) that know their length.
    if (Has(*entity, KIND_INDEX_BILLBOARD_2D) || Has(*entity, KIND_INDEX_BILLBOARD_3D))
    {
        pack_type = 10;
        parameter = EIA_PARAM_LENGTH;
    }
    else if (Has(*entity, KIND_INDEX_SOUND) || Has(*entity, KIND_INDEX_SOUND_EMITTER))
    {
        pack_type = 14;
        parameter = ESA_PARAM_LENGTH;
    }
    else if (Has(*entity, KIND_INDEX_SKELETON_ANIMATION))
    {
        pack_type = 13;
        parameter = ANIMATION_PARAM_LENGTH_MS;
    }
    else
    {
        return 0;
    }
    const ResourceHandle handle = core->FindResourceById(HashName(resource), pack_type);
    return handle != 0 ? getResourceParami(handle, parameter) : 0;
}
