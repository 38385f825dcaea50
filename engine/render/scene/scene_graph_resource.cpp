/*
 * Keeps one tree of node templates and fills it from scene-graph data. initDefault puts a lone
 * Group in place, load reads the data and hands the root element to makeTemplate, and makeTemplate
 * calls itself for the elements below. An element's attributes go to the parse function registered
 * for its type, so the types have to be known before a graph loads. A refusal below the root costs
 * only that branch.
 */
#include "engine/render/scene/scene_graph_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"

namespace
{
const int GROUP_TYPE = 1;
}

SceneGraphResource::SceneGraphResource(const char* name, int flags) : Resource(TYPE, name, flags)
{
    initDefault();
}

SceneGraphResource::~SceneGraphResource()
{
    release();
}

void SceneGraphResource::initDefault()
{
    root_.reset(new SceneNodeTemplate(GROUP_TYPE, name.c_str()));
}

void SceneGraphResource::release()
{
    root_.reset();
}

bool SceneGraphResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::SceneGraphFile file;
    formats::FormatError error;
    const bool read = formats::readSceneGraphFile(data, static_cast<uint64_t>(size), file, error);
    // A failed read returns before root_ is touched, so the tree held so far stays.
    if (!read)
    {
        // An XML error is no message of this resource's own.
        if (!error.message.empty())
            queueError("SceneGraph resource '%s': %s", name.c_str(), error.message.c_str());
        return false;
    }
    for (const std::string& warning : file.warnings)
        queueWarning("SceneGraph resource '%s': %s", name.c_str(), warning.c_str());
    // A refused root does not fail the load: root_ keeps its tree and the result is still true.
    if (file.hasRoot)
        if (std::unique_ptr<SceneNodeTemplate> root = makeTemplate(file.root))
            root_ = std::move(root);
    return true;
}

std::unique_ptr<SceneNodeTemplate> SceneGraphResource::makeTemplate(const formats::SceneGraphNode& node)
{
    std::unique_ptr<SceneNodeTemplate> tpl;
    const char* elementName = "Reference";
    if (node.type == formats::kSceneGraphReferenceType)
    {
        if (Resource* graph = addToManager(TYPE, node.sceneGraph.c_str(), 0))
            tpl.reset(new ReferenceNodeTemplate("", graph));
    }
    else
    {
        // The node types of the scene whose nodes use this manager's resources, found while the graph loads.
        const NodeTypeSource* types = manager != nullptr ? manager->nodeTypes() : nullptr;
        const NodeTypeEntry* entry = types != nullptr ? types->findType(node.type) : nullptr;
        if (entry != nullptr)
        {
            elementName = entry->typeString.c_str();
            if (entry->parse != nullptr)
                tpl.reset(entry->parse(node.attributes, *manager));
        }
    }
    // The reader already refused what lacks its required attributes; a parse function may still refuse.
    if (!tpl || tpl->type != node.type)
    {
        // This comes before the children are looked at, so a refused element takes its whole
        // subtree with it.
        queueWarning("SceneGraph resource '%s': Unknown node type or missing attribute for '%s'",
                     name.c_str(), elementName);
        return nullptr;
    }
    tpl->name = node.name;
    tpl->translation = node.translation;
    tpl->rotation = node.rotation;
    tpl->scale = node.scale;
    tpl->attachment = node.attachment;
    // With children A, B and C and B refused, the template gets A and C, in that order.
    for (const formats::SceneGraphNode& child : node.children)
        if (std::unique_ptr<SceneNodeTemplate> made = makeTemplate(child))
            tpl->addChild(std::move(made));
    return tpl;
}
