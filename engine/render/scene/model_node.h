#pragma once

// A drawable instance of a Geometry resource with up to 16 animation stages. Its geometry and drawing are not
// part of the render core yet: the element's own attributes are not read, and stages are only stored.

#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <memory>
#include <string>

struct ModelAnimStage
{
    ResourceRef animation;
    std::string startNode;
    bool additive = false;
    float time = 0.0f;
    float weight = 1.0f;
};

class ModelNode : public SceneNode
{
  public:
    static constexpr int TYPE = 2;
    static constexpr int STAGE_COUNT = 16;

    explicit ModelNode(const SceneNodeTemplate& tpl) : SceneNode(tpl) { renderable = true; }

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new SceneNodeTemplate(TYPE, ""); }
    static SceneNode* create(const SceneNodeTemplate& tpl)
    {
        return tpl.type == TYPE ? new ModelNode(tpl) : nullptr;
    }

    // animationHandle 0 empties the stage; another handle must name an Animation.
    bool setupAnimStage(int stage, int animationHandle, const char* startNode, bool additive);
    bool setAnimParams(int stage, float time, float weight);
    // The stage's record, or null for an empty or out-of-range stage.
    const ModelAnimStage* animStage(int stage) const;

  private:
    std::unique_ptr<ModelAnimStage> stages_[STAGE_COUNT];
};
