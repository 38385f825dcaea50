// The Light kind's node and its parameters.

#include "engine/world/handlers/light_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"

namespace
{

const int SHADOW_LEVEL_SHADOW_MAPS = 2;

} // namespace

void LightKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    NodeHandle light = ReadInt(data, "@render_node");
    if (event_kind == EVENT_UNPRESENT)
    {
        if (light != 0)
        {
            removeNode(light);
            WriteInt(data, "@render_node", 0);
        }
        return;
    }
    if (light == 0)
    {
        light = addLightNode(owner.GetNode(), nullptr, 0, "LIGHTING", "SHADOWMAP");
        WriteInt(data, "@render_node", light);
    }
    if (light == 0)
    {
        return;
    }
    LightParams params;
    params.radius = ReadFloat(data, "radius");
    params.fov = ReadFloat(data, "angle");
    ReadFloats(data, "color", params.color, 3);
    params.intensity = ReadFloat(data, "power");
    params.shadowMapBias = ReadFloat(data, "shadow_bias");
    // Full shadow power leaves 0.14 of the light in the shadow.
    params.shadowPower = 1.0f - ReadFloat(data, "shadow_power") * 0.86f;
    const bool shadows =
        ReadBool(data, "cast_shadows") && CoreRender::GetShadowLevel() >= SHADOW_LEVEL_SHADOW_MAPS;
    params.shadowMapCount = shadows ? 1 : 0;
    setLightParams(light, params);
}
