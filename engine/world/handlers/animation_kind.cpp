// The SkeletonAnimation handler.

#include "engine/world/handlers/animation_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{

// A missing and an empty start node are the same.
bool SameStartNode(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}
} // namespace

// Unpresenting empties the stage and ends there; otherwise the animation is bound, its length
// handed to the Playback, the frame clamped, and the stage set up before it takes frame and
// weight.
void AnimationKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    World& world = GetWorld();
    const OtherComponent model = FindModelUpwards(owner);
    const int32_t stage = ReadInt(data, "stage");
    if (event_kind == EVENT_UNPRESENT)
    {
        // With no animation recorded here, the Model's stage is left as it is.
        if (ReadInt(data, "@render_resource") != 0 && model.Exists())
            setupModelAnimStage(model.Get<int32_t>("@render_node"), stage, 0, nullptr, false);
        WriteInt(data, "@render_resource", 0);
        return;
    }
    if (world.GetCore() == nullptr)
        return;
    const ResourceHandle animation = BindResource(*world.GetCore(), ReadText(data, "animation"),
                                                  ReadInt(data, "@render_resource"), PACK_TYPE_ANIMATION);
    // Stored before the Model is checked, so the record keeps the handle even with no Model to
    // drive; the unpresent branch tests this value.
    WriteInt(data, "@render_resource", animation);
    if (!model.Exists())
        return;
    const NodeHandle model_node = model.Get<int32_t>("@render_node");
    if (animation == 0)
    {
        setupModelAnimStage(model_node, stage, 0, nullptr, false);
        return;
    }
    const OtherComponent playback(owner, KIND_INDEX_PLAYBACK);
    if (playback.Exists())
        playback.Set<int32_t>("duration", getResourceParami(animation, ANIMATION_PARAM_LENGTH_MS));
    const int frames = getResourceParami(animation, ANIMATION_PARAM_FRAME_COUNT);
    float frame = ReadFloat(data, "frame");
    // The upper clamp has to run first: with 30 frames, 30.0 or more becomes 29, and with 0 frames
    // the resulting -1 is raised to 0 by the next test.
    if (static_cast<float>(frames) <= frame)
        frame = static_cast<float>(frames - 1);
    if (frame < 0)
        frame = 0;
    WriteFloat(data, "frame", frame);

    const EngineString start_bone = ReadText(data, "start_bone");
    const bool additive = ReadBool(data, "additive");
    ResourceHandle current = 0;
    const char* current_start = nullptr;
    bool current_additive = false;
    getModelAnimStage(model_node, stage, &current, &current_start, &current_additive);
    // The stage is set up again only when its animation, additive flag or start node differs; an
    // apply that merely moves the frame goes straight to the parameters.
    if (current != animation || current_additive != additive ||
        !SameStartNode(current_start, start_bone.CStr()))
        setupModelAnimStage(model_node, stage, animation, start_bone.IsEmpty() ? nullptr : start_bone.CStr(),
                            additive);
    setModelAnimParams(model_node, stage, frame, ReadFloat(data, "weight"));
}
