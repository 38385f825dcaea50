/*
 * Adds no state or update work to SceneNode, only the type number and the two functions that make
 * a template and a node of it.
 */
#pragma once

// A node that only groups others; the root "RootNode" is one.

#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class ResourceManager;

class GroupNode : public SceneNode
{
  public:
    static constexpr int TYPE = 1;

    explicit GroupNode(const SceneNodeTemplate& tpl) : SceneNode(tpl) {}
    explicit GroupNode(const char* name) : SceneNode(TYPE, name) {}

    // Ignores the attributes and so cannot fail.
    static SceneNodeTemplate* parse(const NodeAttributeMap&, ResourceManager&)
    {
        return new SceneNodeTemplate(TYPE, "");
    }
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool)
    {
        return tpl.type == TYPE ? new (pool) GroupNode(tpl) : nullptr;
    }
};
