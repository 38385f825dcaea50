/*
 * Owns the live nodes of a scene and changes their tree: templates become nodes, and nodes are
 * found, moved, removed and updated. A node sits in a slot of nodes_, and its handle is the slot
 * plus one. The factory from the type table makes a node, addNode links it to its parent and
 * enters it in the spatial graph, and removeSubtree undoes both before it erases the slot. A type
 * must be registered before its templates are instantiated. While graphs are instantiated,
 * instantiating_ lists those in progress, which keeps a graph from nesting inside itself.
 */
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
    // The root is put in place by hand, because addNode turns down a node without a parent. Slot
    // plus one leaves 0 free to mean no node.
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
    // The members are still whole while this body runs, so the listener is given live nodes.
    for (const std::unique_ptr<SceneNode>& node : nodes_.slots())
        if (node != nullptr)
            listener_->forget(*node);
}

void SceneManager::registerType(int id, const char* typeString, NodeParseFunc parse, NodeFactoryFunc factory,
                                NodeRenderFunc render)
{
    NodeTypeEntry entry{id, typeString != nullptr ? typeString : "", parse, factory, render};
    // The table stays sorted by id, with one entry per id. With 1, 2 and 5 present, id 3 goes in
    // before 5, while a second registration of id 2 replaces the first.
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

// Takes ownership of node in either case: a refused node is destroyed on return, so the caller
// must not use its pointer after a result of 0.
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
    // The links are set before attachedTo runs, because a node may look through its new ancestors
    // there, as Mesh and Joint nodes do to find their Model. The handle comes last, so attachedTo
    // can't rely on it.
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
    // Listed while its tree is being made, so that a reference back to this graph further down is
    // recognised.
    instantiating_.push_back(&graph);
    const int handle = addNodes(parent, *graph.rootTemplate());
    instantiating_.pop_back();
    return handle;
}

// The template must be of the reference type, since the cast does not check. If graph A references
// B and B references A, the list holds A and B when the inner A is met, and that one gives null.
// Two references to B side by side both work, because B is off the list again after the first.
const SceneGraphResource* SceneManager::referencedGraph(const SceneNodeTemplate& tpl) const
{
    const ReferenceNodeTemplate& reference = static_cast<const ReferenceNodeTemplate&>(tpl);
    const SceneGraphResource* graph = resourceAs<SceneGraphResource>(reference.sceneGraph.get());
    if (graph == nullptr)
        return nullptr;
    if (std::find(instantiating_.begin(), instantiating_.end(), graph) != instantiating_.end())
    {
        queueWarning("SceneGraph resource '%s' references itself; the inner reference is not instantiated",
                     graph->name.c_str());
        return nullptr;
    }
    return graph->rootTemplate() != nullptr ? graph : nullptr;
}

// On a stack of its own: graphs that reference other graphs nest as deep as all their files together, which
// must not become the depth of calls. Each level makes its template's node (a reference: the tree of the
// graph it names, which then takes the reference's name, transform and attachment), then the nodes of its
// child templates in order below it; a child that fails is skipped.
int SceneManager::addNodes(SceneNode* parent, const SceneNodeTemplate& tpl)
{
    enum class Step
    {
        Make,       // the template's node is made next
        Referenced, // the referenced graph's tree has been made (or not): made holds its top
        Children,   // the child templates' nodes are made below node
    };
    struct Level
    {
        const SceneNodeTemplate* tpl;
        SceneNode* parent;
        Step step;
        SceneNode* node;
        size_t nextChild;
    };
    std::vector<Level> levels{Level{&tpl, parent, Step::Make, nullptr, 0}};
    // What the level taken off last made: its node's handle, 0 when it made none.
    int made = 0;
    while (!levels.empty())
    {
        // This reference points into the vector, so a push may leave it dangling. After each push
        // the loop therefore starts over and takes back() again.
        Level& level = levels.back();
        if (level.step == Step::Make)
        {
            made = 0;
            if (level.parent != nullptr && level.tpl->type == SceneNodeTemplate::REFERENCE_TYPE)
            {
                if (const SceneGraphResource* graph = referencedGraph(*level.tpl))
                {
                    instantiating_.push_back(graph);
                    // Set before the push, so that this level resumes at the right step once the
                    // graph's tree is done.
                    level.step = Step::Referenced;
                    SceneNode* const at = level.parent;
                    levels.push_back(Level{graph->rootTemplate(), at, Step::Make, nullptr, 0});
                    continue;
                }
            }
            else if (level.parent != nullptr)
            {
                level.node = resolveNode(addFromTemplate(*level.tpl, level.parent));
            }
            // Reached with null for a missing parent, an unusable reference or a node that could
            // not be made. The child templates are dropped with it, and made stays 0.
            if (level.node == nullptr)
            {
                levels.pop_back();
                continue;
            }
            level.step = Step::Children;
        }
        else if (level.step == Step::Referenced)
        {
            // The nested tree is complete, so the last entry is the graph pushed for this level.
            // It goes before the reference's own children are made, which may therefore reference
            // that graph again.
            instantiating_.pop_back();
            SceneNode* node = resolveNode(made);
            if (node == nullptr)
            {
                made = 0;
                levels.pop_back();
                continue;
            }
            const SceneNodeTemplate& reference = *level.tpl;
            node->name = reference.name;
            node->setTransform(reference.translation.x, reference.translation.y, reference.translation.z,
                               reference.rotation.x, reference.rotation.y, reference.rotation.z,
                               reference.scale.x, reference.scale.y, reference.scale.z);
            node->attachment = reference.attachment;
            level.node = node;
            level.step = Step::Children;
        }
        if (level.nextChild < level.tpl->children.size())
        {
            // The index moves on before the child is made, so the level resumes with the next
            // sibling whatever became of this one.
            const SceneNodeTemplate* child = level.tpl->children[level.nextChild++].get();
            SceneNode* const at = level.node;
            levels.push_back(Level{child, at, Step::Make, nullptr, 0});
            continue;
        }
        // The children have overwritten made with their own results, so it is set again for the
        // level below on the stack.
        made = level.node->handle;
        levels.pop_back();
    }
    return made;
}

// Works in two callbacks: the first tells a node it is leaving while its parent can still be used,
// the second destroys it. The scene's root is passed over in both, so it outlives its own removal.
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
            // The spatial graph, the find results and the listener let go of the node first,
            // because the erase ends its life.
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
        // The children have been destroyed without being taken off the root's list, so the list is
        // emptied here before anything walks it.
        node->children.forgetAll();
        return true;
    }
    // Fetched now, because node no longer exists after the removal.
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
    // The old side is told before the links change and the new side after. The node keeps its
    // handle and slot throughout.
    node->detachedFrom(oldParent);
    oldParent->children.remove(node);
    newParent->children.append(node);
    node->parent = newParent;
    node->attachedTo(newParent);
    oldParent->markDirty();
    newParent->markDirty();
    return true;
}

// Looks at start itself too; type 0 and an empty name match anything. Matches are added behind
// earlier ones: after a search with 2 matches, one with 3 returns 3 and leaves 5 results.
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
    // An index out of range gives 0, the same answer as for a found node that has since been
    // removed.
    if (index < 0 || static_cast<size_t>(index) >= findResults_.size())
        return 0;
    return findResults_[index];
}

void SceneManager::forgetFindResult(int handle)
{
    // The entry is zeroed, not taken out, so that the other results keep their index: 4, 7, 9
    // becomes 4, 0, 9 when node 7 goes.
    for (int& result : findResults_)
        if (result == handle)
            result = 0;
}

bool SceneManager::updateNodes()
{
    // Adding, removing and moving nodes only marks them or their parents dirty; the update itself
    // starts here, from the root.
    return root()->update();
}

void SceneManager::updateQueues(const Frustum& frustum, const Frustum* secondFrustum, int order, bool lights,
                                bool renderables)
{
    spatial_->updateQueues(*root(), frustum, secondFrustum, order, lights, renderables);
}
