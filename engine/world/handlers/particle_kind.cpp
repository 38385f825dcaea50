// The ParticleEmitter handler.

#include "engine/world/handlers/particle_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/model_kind.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/world.h"

namespace
{
const int NODE_TYPE_EMITTER = 7;
const int PACK_TYPE_PARTICLE = 17;
} // namespace

void ParticleKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    World& world = GetWorld();
    if (event_kind == EVENT_UNPRESENT)
    {
        RemoveScene(data);
        return;
    }
    if (owner.GetNode() == 0 || world.GetCore() == nullptr)
        return;
    const ResourceHandle old = ReadInt(data, "@render_resource");
    const ResourceHandle effect =
        BindSceneResource(*world.GetCore(), ReadText(data, "particle"), old, PACK_TYPE_PARTICLE);
    WriteInt(data, "@render_resource", effect);
    if (effect != old && ReadInt(data, "@render_node") != 0)
    {
        removeNode(ReadInt(data, "@render_node"));
        WriteInt(data, "@render_node", 0);
    }
    // An attempt that gives no node stores 0 and is repeated at the next apply.
    if (ReadInt(data, "@render_node") == 0)
        WriteInt(data, "@render_node", addNodes(owner.GetNode(), effect));
    const NodeHandle node = ReadInt(data, "@render_node");
    if (node == 0)
        return;
    // The step is in milliseconds: at speed 1 a step of 16 gives 0.016 seconds, at speed 2 it
    // gives 0.032.
    const float seconds = ReadFloat(data, "speed") * 0.001f * static_cast<float>(world.GetGameStep());
    const int count = findNodes(node, "", NODE_TYPE_EMITTER);
    // The results are read by index from the search just made, so the loop must not start another
    // search.
    for (int i = 0; i < count; ++i)
        advanceEmitterTime(getNodeFindResult(i), seconds);
}
