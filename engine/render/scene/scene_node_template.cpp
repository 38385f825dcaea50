/*
 * Builds template trees, storing a null name as empty.
 */
#include "engine/render/scene/scene_node_template.h"

SceneNodeTemplate::SceneNodeTemplate(int type, const char* name)
    : type(type), name(name != nullptr ? name : "")
{
}

SceneNodeTemplate::~SceneNodeTemplate() {}

SceneNodeTemplate* SceneNodeTemplate::addChild(std::unique_ptr<SceneNodeTemplate> child)
{
    children.push_back(std::move(child));
    // Read back from the list, since the move left child null.
    return children.back().get();
}
