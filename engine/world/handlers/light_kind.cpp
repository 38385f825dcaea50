// The Light kind's node and its parameters.

#include "engine/world/handlers/light_kind.h"

#include "engine/host/core_render.h"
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
    float color[3] = {};
    ReadFloats(data, "color", color, 3);
    setNodeParamf(light, LIGHT_PARAM_RADIUS, ReadFloat(data, "radius"));
    setNodeParamf(light, LIGHT_PARAM_FOV, ReadFloat(data, "angle"));
    setNodeParamf(light, LIGHT_PARAM_COL_R, color[0]);
    setNodeParamf(light, LIGHT_PARAM_COL_G, color[1]);
    setNodeParamf(light, LIGHT_PARAM_COL_B, color[2]);
    setNodeParamf(light, LIGHT_PARAM_INTENSITY, ReadFloat(data, "power"));
    setNodeParamf(light, LIGHT_PARAM_SHADOW_MAP_BIAS, ReadFloat(data, "shadow_bias"));
    // Full shadow power leaves 0.14 of the light in the shadow.
    setNodeParamf(light, LIGHT_PARAM_SHADOW_POWER, 1.0f - ReadFloat(data, "shadow_power") * 0.86f);
    const bool shadows =
        ReadBool(data, "cast_shadows") && CoreRender::GetShadowLevel() >= SHADOW_LEVEL_SHADOW_MAPS;
    setNodeParami(light, LIGHT_PARAM_SHADOW_MAP_COUNT, shadows ? 1 : 0);
}
