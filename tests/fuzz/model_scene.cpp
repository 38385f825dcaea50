// Geometry, animation and scene-graph resources loaded from one input and played as the engine plays them:
// nodes made from the graph, every Model animated with and without interpolation, skinned in software, its
// Meshes boxed and ray-tested, a Joint removed and the stages cleared. The input is a 32-bit length and the
// geometry file, a 32-bit length and the animation file, then the scene-graph text (its NUL is appended
// here); a Model element names the geometry "g".

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"
#include "tests/fuzz/exact_input.h"

#include <cstdint>
#include <vector>

namespace
{

// The next length-prefixed part; what is left when the length runs past it.
ExactInput takePart(const uint8_t*& data, size_t& size)
{
    uint32_t length = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
        length |= static_cast<uint32_t>(*data) << (8 * i);
    const size_t taken = length < size ? length : size;
    ExactInput part = ExactInput::Bytes(data, taken);
    data += taken;
    size -= taken;
    return part;
}

std::vector<NodeHandle> nodesOfType(int type)
{
    std::vector<NodeHandle> found;
    const int count = findNodes(1, "", type);
    for (int i = 0; i < count; ++i)
        found.push_back(getNodeFindResult(i));
    return found;
}

void rayTestMeshes()
{
    for (NodeHandle mesh : nodesOfType(NODE_MESH))
    {
        Vec3 hit;
        SceneNode* node = coreSceneManager()->resolveNode(mesh);
        node->intersectRay(Vec3(0.25f, 0.5f, -50.0f), Vec3(0.0f, 0.0f, 100.0f), hit);
        node->intersectRay(Vec3(-50.0f, 0.5f, 0.25f), Vec3(100.0f, 0.0f, 0.0f), hit);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput geometry = takePart(data, size);
    const ExactInput animation = takePart(data, size);
    const ExactInput graphText = ExactInput::Text(data, size);

    initRenderCoreWithoutRenderer();
    setOption(1, 0.0f); // no messages
    const ResourceHandle g = addResource(RESOURCE_GEOMETRY, "g", 0);
    loadResource(g, geometry.data(), static_cast<int>(geometry.size()));
    const ResourceHandle a = addResource(RESOURCE_ANIMATION, "a", 0);
    loadResource(a, animation.data(), static_cast<int>(animation.size()));
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "graph", 0);
    loadResource(graph, graphText.data(), static_cast<int>(graphText.size()));

    if (isResourceLoaded(graph) && addNodes(1, graph) != 0)
    {
        updateSceneGraph();
        const std::vector<NodeHandle> models = nodesOfType(NODE_MODEL);
        const float times[] = {2.5f, -3.25f, 1e9f, 7.0f};
        for (int round = 0; round < 4; ++round)
        {
            setOption(7, round % 2 == 0 ? 1.0f : 0.0f);
            for (NodeHandle model : models)
            {
                setupModelAnimStage(model, round % 2, a, round == 2 ? "root" : "", round == 3);
                setModelAnimParams(model, round % 2, times[round], 0.75f);
                setNodeParami(model, 201, round < 2 ? 1 : 0);
            }
            updateSceneGraph();
            rayTestMeshes();
        }
        const std::vector<NodeHandle> joints = nodesOfType(NODE_JOINT);
        if (!joints.empty())
            removeNode(joints.front());
        for (NodeHandle model : models)
        {
            setModelAnimParams(model, 0, 1.5f, 1.0f);
            setupModelAnimStage(model, 1, 0, "", false);
        }
        updateSceneGraph();
        for (NodeHandle model : models)
            setupModelAnimStage(model, 0, 0, "", false);
        updateSceneGraph();
        rayTestMeshes();
    }
    releaseRenderCore();
    return 0;
}
