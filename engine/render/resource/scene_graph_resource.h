#pragma once

// A tree of node templates that addNodes turns into live nodes, once per call. Its XML reader is not part of
// the render core yet: a load only marks the resource loaded and keeps the default tree, one empty Group
// named like the resource.

#include "engine/render/resource/resource.h"
#include "engine/render/scene/scene_node_template.h"

#include <memory>

class SceneGraphResource : public Resource
{
  public:
    static constexpr int TYPE = 1;

    SceneGraphResource(const char* name, int flags);
    ~SceneGraphResource() override;
    static Resource* create(const char* name, int flags) { return new SceneGraphResource(name, flags); }

    void initDefault() override;
    void release() override;

    // Null between release and the next initDefault.
    const SceneNodeTemplate* rootTemplate() const { return root_.get(); }
    void setRootTemplate(std::unique_ptr<SceneNodeTemplate> root) { root_ = std::move(root); }

  private:
    std::unique_ptr<SceneNodeTemplate> root_;
};
