#include "engine/render/scene/scene_manager.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_walk.h"

#include <algorithm>
#include <cstring>

SceneManager::SceneManager(ResourceManager& resources) : resources_(resources)
{
    nodes_.reserve(100);
    SceneNodeTemplate rootTemplate(GroupNode::TYPE, "RootNode");
    SceneNode* rootNode = GroupNode::create(rootTemplate, pool_);
    rootNode->manager = this;
    rootNode->handle = nodes_.insert(std::unique_ptr<SceneNode>(rootNode)) + 1;
    spatial_ = std::make_unique<SpatialGraph>();
}

// The spatial graph goes first (it only observes the nodes), then every node, in slot order.
SceneManager::~SceneManager()
{
    if (listener_ == nullptr)
        return;
    for (const std::unique_ptr<SceneNode>& node : nodes_.slots())
        if (node != nullptr)
            listener_->forget(*node);
}

void SceneManager::registerType(int id, const char* typeString, NodeParseFunc parse, NodeFactoryFunc factory,
                                NodeRenderFunc render)
{
    NodeTypeEntry entry{id, typeString != nullptr ? typeString : "", parse, factory, render};
    auto at = std::lower_bound(types_.begin(), types_.end(), id,
                               [](const NodeTypeEntry& e, int value) { return e.id < value; });
    if (at != types_.end() && at->id == id)
        *at = entry;
    else
        types_.insert(at, entry);
}

const NodeTypeEntry* SceneManager::findType(int id) const
{
    if (const NodeTypeEntry* entry = typeAtItsPlace(id))
        return entry;
    for (const NodeTypeEntry& entry : types_)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const NodeTypeEntry* SceneManager::findType(const char* typeString) const
{
    if (typeString == nullptr)
        return nullptr;
    for (const NodeTypeEntry& entry : types_)
        if (entry.typeString == typeString)
            return &entry;
    return nullptr;
}

int SceneManager::addNode(SceneNode* node, SceneNode* parent)
{
    if (node == nullptr)
        return 0;
    std::unique_ptr<SceneNode> owned(node);
    if (parent == nullptr || !node->acceptsParent(parent))
    {
        queueDebug("Can't attach node '%s' to parent '%s'", node->name.c_str(),
                   parent != nullptr ? parent->name.c_str() : "");
        return 0;
    }
    node->manager = this;
    node->parent = parent;
    parent->children.append(node);
    node->attachedTo(parent);
    node->markDirty();
    spatial_->addNode(node);
    node->handle = nodes_.insert(std::move(owned)) + 1;
    return node->handle;
}

int SceneManager::addFromTemplate(const SceneNodeTemplate& tpl, SceneNode* parent)
{
    const NodeTypeEntry* entry = findType(tpl.type);
    if (entry == nullptr || entry->factory == nullptr)
        return 0;
    return addNode(entry->factory(tpl, pool_), parent);
}

int SceneManager::addNodes(SceneNode* parent, SceneGraphResource& graph)
{
    if (graph.rootTemplate() == nullptr)
        return 0;
    instantiating_.push_back(&graph);
    const int handle = addNodes(parent, *graph.rootTemplate());
    instantiating_.pop_back();
    return handle;
}

int SceneManager::addNodes(SceneNode* parent, const SceneNodeTemplate& tpl)
{
    if (parent == nullptr)
        return 0;
    int handle = 0;
    if (tpl.type != SceneNodeTemplate::REFERENCE_TYPE)
    {
        handle = addFromTemplate(tpl, parent);
        if (handle == 0)
            return 0;
    }
    else
    {
        const ReferenceNodeTemplate& reference = static_cast<const ReferenceNodeTemplate&>(tpl);
        SceneGraphResource* graph = resourceAs<SceneGraphResource>(reference.sceneGraph.get());
        if (graph == nullptr)
            return 0;
        if (std::find(instantiating_.begin(), instantiating_.end(), graph) != instantiating_.end())
        {
            queueWarning(
                "SceneGraph resource '%s' references itself; the inner reference is not instantiated",
                graph->name.c_str());
            return 0;
        }
        handle = addNodes(parent, *graph);
        SceneNode* made = resolveNode(handle);
        if (made == nullptr)
            return 0;
        made->name = tpl.name;
        made->setTransform(tpl.translation.x, tpl.translation.y, tpl.translation.z, tpl.rotation.x,
                           tpl.rotation.y, tpl.rotation.z, tpl.scale.x, tpl.scale.y, tpl.scale.z);
        made->attachment = tpl.attachment;
    }
    SceneNode* node = resolveNode(handle);
    for (const std::unique_ptr<SceneNodeTemplate>& child : tpl.children)
        addNodes(node, *child);
    return handle;
}

void SceneManager::removeSubtree(SceneNode* top, bool leavesParent)
{
    SceneNode* const rootNode = root();
    walkSubtree(
        *top,
        [&](SceneNode& node)
        {
            if (&node == rootNode)
                return true;
            node.detachedFrom(node.parent);
            // Only the subtree's top leaves a list that stays; the lists below go with their nodes.
            if (&node == top && leavesParent)
                node.parent->children.remove(&node);
            return true;
        },
        [&](SceneNode& node)
        {
            if (&node == rootNode)
                return;
            spatial_->removeNode(node.spatialSlot);
            const int handle = node.handle;
            forgetFindResult(handle);
            if (listener_ != nullptr)
                listener_->forget(node);
            nodes_.erase(handle - 1); // destroys the node
        });
}

bool SceneManager::removeNode(int handle)
{
    SceneNode* node = resolveNode(handle);
    if (node == nullptr)
    {
        queueDebug("Invalid node handle %i in removeNode", handle);
        return false;
    }
    if (node == root())
    {
        removeSubtree(node, false);
        node->children.forgetAll();
        return true;
    }
    SceneNode* parent = node->parent;
    removeSubtree(node, true);
    parent->markDirty();
    return true;
}

bool SceneManager::relocateNode(int handle, int parentHandle)
{
    if (handle == ROOT_HANDLE)
        return false;
    SceneNode* node = resolveNode(handle);
    if (node == nullptr)
    {
        queueDebug("Invalid node handle %i in relocateNode", handle);
        return false;
    }
    SceneNode* newParent = resolveNode(parentHandle);
    if (newParent == nullptr)
    {
        queueDebug("Invalid parent node handle %i in relocateNode", parentHandle);
        return false;
    }
    // A parent inside the node's own subtree would make the tree a cycle.
    if (!node->acceptsParent(newParent) || node->contains(newParent))
    {
        queueDebug("Can't attach node %i to parent %i in relocateNode", handle, parentHandle);
        return false;
    }
    SceneNode* oldParent = node->parent;
    node->detachedFrom(oldParent);
    oldParent->children.remove(node);
    newParent->children.append(node);
    node->parent = newParent;
    node->attachedTo(newParent);
    oldParent->markDirty();
    newParent->markDirty();
    return true;
}

int SceneManager::findNodes(SceneNode* start, const char* name, int type)
{
    if (start == nullptr)
        return 0;
    const char* text = name != nullptr ? name : "";
    int count = 0;
    walkSubtree(*start,
                [&](SceneNode& node)
                {
                    if ((type == 0 || type == node.type) && (text[0] == '\0' || node.name == text))
                    {
                        findResults_.push_back(node.handle);
                        ++count;
                    }
                    return true;
                });
    return count;
}

int SceneManager::findResult(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= findResults_.size())
        return 0;
    return findResults_[index];
}

void SceneManager::forgetFindResult(int handle)
{
    for (int& result : findResults_)
        if (result == handle)
            result = 0;
}

bool SceneManager::updateNodes()
{
    return root()->update();
}

void SceneManager::updateQueues(const Frustum& frustum, const Frustum* secondFrustum, int order, bool lights,
                                bool renderables)
{
    spatial_->updateQueues(*root(), frustum, secondFrustum, order, lights, renderables);
}
