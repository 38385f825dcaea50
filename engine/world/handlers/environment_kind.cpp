// The Environment kind: the probe bound as the ambient map (the core's own map while it is missing or not
// ready), and the ambient light and fog handed to the renderer.

#include "engine/world/handlers/environment_kind.h"

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/world.h"

namespace
{

// The material whose "AmbientMap" sampler every lit material shares.
const char* const GLOBAL_SETTINGS_MATERIAL = "pipelines/globalSettings.ema";

} // namespace

void EnvironmentKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr)
    {
        return;
    }
    if (event_kind == EVENT_UNPRESENT)
    {
        removeBillboard(owner.GetNode());
        WriteInt(data, "@render_resource", 0);
        return;
    }
    const ResourceHandle probe =
        BindResource(*core, ReadText(data, "probe"), ReadInt(data, "@render_resource"), PACK_TYPE_IMAGE);
    WriteInt(data, "@render_resource", probe);
    const ResourceHandle material = findResourceByHash(RESOURCE_MATERIAL, HashName(GLOBAL_SETTINGS_MATERIAL));
    const ResourceHandle texture =
        probe != 0 && isResourceReady(probe) ? probe : core->GetCoreResource(CORE_AMBIENT_MAP);
    setMaterialSampler(material, "AmbientMap", texture);
    float ambient[3] = {};
    float fog[3] = {};
    ReadFloats(data, "ambient_light", ambient, 3);
    ReadFloats(data, "fog_color", fog, 3);
    setEnvironment(ambient[0], ambient[1], ambient[2], fog[0], fog[1], fog[2], ReadFloat(data, "fog_density"),
                   ReadInt(data, "fog_type"));
}
