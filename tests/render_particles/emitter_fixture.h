#pragma once

// Emitters made from the attributes of an "Emitter" element in a scene-graph text, below the root of a
// render core without OpenGL.

#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/scene_manager.h"
#include "render_api/render_core_fixture.h"

#include <string>

class EmitterTest : public RenderCoreTest
{
  protected:
    // The attributes after "Emitter "; 0 when the graph makes no emitter.
    NodeHandle addEmitter(const std::string& attributes)
    {
        const std::string xml = "<Emitter name=\"e\" " + attributes + " />";
        const std::string name = "emitter" + std::to_string(++graphs_) + ".scn";
        const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, name.c_str(), 0);
        if (!loadResource(graph, xml.c_str(), static_cast<int>(xml.size()) + 1))
            return 0;
        // A refused element leaves the graph its default tree, which holds no emitter.
        const NodeHandle node = addNodes(1, graph);
        const SceneNode* made = coreSceneManager()->resolveNode(node);
        return made != nullptr && made->type == EmitterNode::TYPE ? node : 0;
    }

    EmitterNode* emitter(NodeHandle handle) const
    {
        return static_cast<EmitterNode*>(coreSceneManager()->resolveNode(handle));
    }

    // Hands the time over and runs the scene update that consumes it.
    void advance(NodeHandle handle, float seconds)
    {
        advanceEmitterTime(handle, seconds);
        updateSceneGraph();
    }

    uint32_t generatorState() const { return coreSceneManager()->particleRandom().state(); }

    int graphs_ = 0;
};
