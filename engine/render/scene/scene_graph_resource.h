#pragma once

// A tree of node templates that addNodes turns into live nodes, once per call. A load reads the scene-graph
// file and makes each element's template through its node type's parse function; references add (unloaded)
// the scene graphs they name. A document whose root element is refused keeps the default tree, one empty
// Group named like the resource.

#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/resource/resource.h"
#include "engine/render/scene/scene_node_template.h"

#include <memory>

class SceneGraphResource : public Resource
{
  public:
    static constexpr int TYPE = 1;

    SceneGraphResource(const char* name, int flags);
    ~SceneGraphResource() override;
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) SceneGraphResource(name, flags);
    }

    void initDefault() override;
    void release() override;
    bool load(const char* data, int size) override;

    // Null between release and the next initDefault.
    const SceneNodeTemplate* rootTemplate() const { return root_.get(); }
    void setRootTemplate(std::unique_ptr<SceneNodeTemplate> root) { root_ = std::move(root); }

  private:
    // The template of one read element and its subtree; null (with the warning) when the element's type
    // refuses it or a reference names no usable scene graph.
    std::unique_ptr<SceneNodeTemplate> makeTemplate(const formats::SceneGraphNode& node);

    std::unique_ptr<SceneNodeTemplate> root_;
};
