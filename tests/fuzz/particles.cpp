// Particle effects and emitters from one input: a 32-bit length and a particle-effect file, loaded and its
// parameters read and written; then a scene-graph text whose Emitter elements are made into nodes and
// simulated with good and bad time steps, new counts, materials and forces.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/resource/particle_effect_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The next length-prefixed part as a heap block of exactly its bytes plus the NUL that resource blocks end
// with, so that a read past the part is seen.
std::vector<char> takeBlock(const uint8_t*& data, size_t& size)
{
    uint32_t length = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
        length |= static_cast<uint32_t>(*data) << (8 * i);
    const size_t taken = length < size ? length : size;
    std::vector<char> block(taken + 1);
    if (taken > 0)
        std::memcpy(block.data(), data, taken);
    block[taken] = '\0';
    data += taken;
    size -= taken;
    return block;
}

// A block without its terminator in an allocation of exactly its size.
void loadExact(ResourceHandle res, const std::vector<char>& block, bool withTerminator)
{
    const size_t n = withTerminator ? block.size() : block.size() - 1;
    std::unique_ptr<char[]> copy(new char[n > 0 ? n : 1]);
    if (n > 0)
        std::memcpy(copy.get(), block.data(), n);
    loadResource(res, copy.get(), static_cast<int>(n));
}

void exerciseEffect(const std::vector<char>& block)
{
    const ResourceHandle raw = addResource(RESOURCE_PARTICLE_EFFECT, "raw", 0);
    loadExact(raw, block, false);
    const ResourceHandle effect = addResource(RESOURCE_PARTICLE_EFFECT, "effect", 0);
    loadExact(effect, block, true);
    Resource* res = coreResourceManager()->resolve(effect);
    for (int param = 898; param <= 924; ++param)
    {
        volatile float value = res->getParamf(param);
        (void)value;
        res->setParamf(param, static_cast<float>(param));
    }
}

void exerciseEmitters()
{
    std::vector<NodeHandle> emitters;
    const int count = findNodes(1, "", NODE_EMITTER);
    for (int i = 0; i < count && i < 16; ++i)
        emitters.push_back(getNodeFindResult(i));
    // Large counts are made (and their arrays allocated) but simulated smaller, to keep each input quick.
    for (NodeHandle e : emitters)
        if (getNodeParami(e, 702) > 512)
            setNodeParami(e, 702, 512);
    const float steps[] = {0.033f, 0.5f, 5.0f, NAN, -1.0f, INFINITY, 0.0f, 1e-30f, 2.0f};
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "other.ema", 0);
    for (int round = 0; round < 9; ++round)
    {
        for (NodeHandle e : emitters)
        {
            advanceEmitterTime(e, steps[round]);
            if (round == 3)
                setNodeTransform(e, 1, 2, 3, 30, 60, 90, 1, 2, 0);
            if (round == 4)
                setNodeParami(e, 702, getNodeParami(e, 702) / 2);
            if (round == 5)
                setNodeParami(e, 700, round % 2 == 0 ? material : 0);
            if (round == 6)
                setNodeParamf(e, 706, 720.0f);
        }
        updateSceneGraph();
    }
    for (NodeHandle e : emitters)
    {
        float box[6];
        getNodeBB(e, box, box + 3);
    }
    if (!emitters.empty())
        removeNode(emitters.front());
    updateSceneGraph();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> effect = takeBlock(data, size);
    std::unique_ptr<char[]> graphText(new char[size + 1]);
    if (size > 0)
        std::memcpy(graphText.get(), data, size);
    graphText[size] = '\0';

    initRenderCoreWithoutRenderer();
    setOption(1, 0.0f); // no messages
    exerciseEffect(effect);
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "graph", 0);
    loadResource(graph, graphText.get(), static_cast<int>(size + 1));
    if (isResourceLoaded(graph) && addNodes(1, graph) != 0)
    {
        updateSceneGraph();
        exerciseEmitters();
    }
    releaseRenderCore();
    return 0;
}
