#pragma once

// A particle emitter. Its simulation is not part of the render core yet: the node keeps the resources its
// template named, and advancing its time does nothing.

#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

struct EmitterNodeTemplate : SceneNodeTemplate
{
    explicit EmitterNodeTemplate(const char* name) : SceneNodeTemplate(7, name) {}

    ResourceRef material;
    ResourceRef effect;
    int maxCount = 0;
    int respawnCount = 0;
};

class EmitterNode : public SceneNode
{
  public:
    static constexpr int TYPE = 7;

    explicit EmitterNode(const EmitterNodeTemplate& tpl)
        : SceneNode(tpl), material(tpl.material), effect(tpl.effect), maxCount(tpl.maxCount),
          respawnCount(tpl.respawnCount)
    {
        renderable = true;
    }

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new EmitterNodeTemplate(""); }
    static SceneNode* create(const SceneNodeTemplate& tpl)
    {
        return tpl.type == TYPE ? new EmitterNode(static_cast<const EmitterNodeTemplate&>(tpl)) : nullptr;
    }

    bool advanceTime(float) { return true; }

    ResourceRef material;
    ResourceRef effect;
    int maxCount;
    int respawnCount;
};
