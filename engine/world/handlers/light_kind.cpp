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
    if (!offsets_found_)
    {
        // The names stand in the order of the Field enum, because offsets_ is indexed by it; a new
        // field needs its place in both.
        static const char* const NAMES[FIELD_COUNT] = {"@render_node", "radius",      "angle",
                                                       "color",        "power",       "shadow_bias",
                                                       "shadow_power", "cast_shadows"};
        FindFieldOffsets(NAMES, offsets_, FIELD_COUNT);
        offsets_found_ = true;
    }
    NodeHandle light = ReadIntAt(data, offsets_[RENDER_NODE]);
    if (event_kind == EVENT_UNPRESENT)
    {
        if (light != 0)
        {
            removeNode(light);
            // Zeroed so that a second unpresent removes nothing and the next present adds a new
            // node.
            WriteIntAt(data, offsets_[RENDER_NODE], 0);
        }
        return;
    }
    // The node is made once and kept, while the parameters below are sent again at every apply.
    if (light == 0)
    {
        light = addLightNode(owner.GetNode(), nullptr, 0, "LIGHTING", "SHADOWMAP");
        WriteIntAt(data, offsets_[RENDER_NODE], light);
    }
    // When no node could be added the stored handle stays 0, so the next apply tries again.
    if (light == 0)
    {
        return;
    }
    LightParams params;
    params.radius = ReadFloatAt(data, offsets_[RADIUS]);
    params.fov = ReadFloatAt(data, offsets_[ANGLE]);
    ReadFloatsAt(data, offsets_[COLOR], params.color, 3);
    params.intensity = ReadFloatAt(data, offsets_[POWER]);
    params.shadowMapBias = ReadFloatAt(data, offsets_[SHADOW_BIAS]);
    // Full shadow power leaves 0.14 of the light in the shadow.
    params.shadowPower = 1.0f - ReadFloatAt(data, offsets_[SHADOW_POWER]) * 0.86f;
    // The shadow level is looked up at each apply, so a changed level reaches a light only when
    // that light is applied again.
    const bool shadows =
        ReadBoolAt(data, offsets_[CAST_SHADOWS]) && CoreRender::GetShadowLevel() >= SHADOW_LEVEL_SHADOW_MAPS;
    params.shadowMapCount = shadows ? 1 : 0;
    setLightParams(light, params);
}
