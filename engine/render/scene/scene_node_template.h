#pragma once

// A node before it exists: scene-graph files are read into trees of these, the typed node constructors build
// single ones, and a node type's factory turns one into a node. A template owns its children and holds an
// internal reference on every resource it names.

#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource_ref.h"

#include <memory>
#include <string>
#include <vector>

// The attributes of a node element that are not common to all nodes, as the scene-graph file reader gives
// them.
typedef formats::SceneGraphAttributes NodeAttributeMap;

struct SceneNodeTemplate
{
    static constexpr int REFERENCE_TYPE = 0;

    SceneNodeTemplate(int type, const char* name);
    virtual ~SceneNodeTemplate();

    SceneNodeTemplate(const SceneNodeTemplate&) = delete;
    SceneNodeTemplate& operator=(const SceneNodeTemplate&) = delete;

    SceneNodeTemplate* addChild(std::unique_ptr<SceneNodeTemplate> child);

    int type;
    std::string name;
    Vec3 translation;
    Vec3 rotation; // degrees
    Vec3 scale{1.0f, 1.0f, 1.0f};
    std::string attachment;
    std::vector<std::unique_ptr<SceneNodeTemplate>> children;
};

// Stands for the template tree of another SceneGraph resource; its name, transform, attachment and children
// are applied to the root node made from that tree.
struct ReferenceNodeTemplate : SceneNodeTemplate
{
    ReferenceNodeTemplate(const char* name, Resource* sceneGraph)
        : SceneNodeTemplate(REFERENCE_TYPE, name), sceneGraph(sceneGraph)
    {
    }

    ResourceRef sceneGraph;
};
