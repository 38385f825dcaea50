// The Root kind's settings handed to the sound service, the mouse and the renderer.

#include "engine/world/handlers/root_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/world/world.h"

namespace
{

const char* const GROUP_VOLUMES[4] = {"volume_alpha", "volume_beta", "volume_gamma", "volume_delta"};
// The sweep that marks and notifies every entity with a render node and a Light.
const int SWEEP_LIGHTS = 16;

} // namespace

void RootKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)event_kind;
    (void)owner;
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr)
    {
        return;
    }
    if (CoreSound* sound = core->GetSound())
    {
        sound->SetMasterGain(ReadFloat(data, "main_volume"));
        for (int32_t group = 0; group < 4; ++group)
        {
            sound->SetGroupGain(SOUND_GROUP_ALPHA + group, ReadFloat(data, GROUP_VOLUMES[group]));
        }
        sound->ApplyVolumes();
    }
    if (MouseInput* mouse = core->GetMouse())
    {
        mouse->SetSpeed(ReadFloat(data, "mouse_speed"));
    }
    const int32_t shadow_level = ReadInt(data, "shadow_level");
    // A refused level, and one above 2 (stored as 2), keep differing, so the lights are notified again at
    // every apply until it is taken or the variable changes back. Never inside the sweep itself: a Root
    // beside a Light is applied again by it, and would start the next sweep within this one, without end.
    if (!sweeping_lights_ && CoreRender::GetShadowLevel() != shadow_level)
    {
        core->SetShadowLevel(shadow_level);
        sweeping_lights_ = true;
        GetWorld().SweepEntities(SWEEP_LIGHTS);
        sweeping_lights_ = false;
        // The lights' handlers ran meanwhile: the instance is fetched again.
        data = GetInstanceData(handle);
        if (data == nullptr)
        {
            return;
        }
    }
    WriteInt(data, "shader_level", core->GetShaderLevel());
}
