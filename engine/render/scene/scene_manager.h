#pragma once

// Owns every scene node in one list whose index + 1 is the node's handle (the root "RootNode" is handle 1),
// keeps the registry of node types, builds nodes from templates, removes and relocates subtrees, finds nodes
// by name and type, and keeps the spatial graph from which views take their queues.

#include "engine/render/core/release_listener.h"
#include "engine/render/resource/node_type_source.h"
#include "engine/render/scene/node_pool.h"
#include "engine/render/scene/particle_random.h"
#include "engine/render/scene/scene_node_template.h"
#include "engine/render/scene/slot_list.h"
#include "engine/render/scene/spatial_graph.h"

#include <string>
#include <vector>

class Frustum;
class ResourceManager;
class SceneGraphResource;
class SceneNode;
class SceneRenderServices;

// Builds the template of an element from its type-specific attributes, adding the resources it names to
// resources (the scene's); null refuses the element.
typedef SceneNodeTemplate* (*NodeParseFunc)(const NodeAttributeMap& attributes, ResourceManager& resources);
// Makes a node of the type from a template, in pool; null when the template is of another type.
typedef SceneNode* (*NodeFactoryFunc)(const SceneNodeTemplate& tpl, NodePool& pool);
// Draws the queued nodes of the type in a scene pass, for the renderer that draws the pass and hands itself.
typedef void (*NodeRenderFunc)(SceneRenderServices& renderer, const char* shaderContext,
                               const char* className, bool debugView, const Frustum& frustum,
                               const Frustum* secondFrustum, int order, int occlusionSet);

struct NodeTypeEntry
{
    int id;
    std::string typeString;
    NodeParseFunc parse;
    NodeFactoryFunc factory;
    NodeRenderFunc render;
};

class SceneManager final : public NodeTypeSource
{
  public:
    static constexpr int ROOT_HANDLE = 1;

    // The nodes take the resources they name from resources, which outlives the manager.
    explicit SceneManager(ResourceManager& resources);
    ~SceneManager();

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void registerType(int id, const char* typeString, NodeParseFunc parse, NodeFactoryFunc factory,
                      NodeRenderFunc render);
    const NodeTypeEntry* findType(int id) const override;
    const NodeTypeEntry* findType(const char* typeString) const;
    const std::vector<NodeTypeEntry>& types() const { return types_; }

    // Null for 0, a handle outside the list and an emptied slot. Inline: every node function of the API
    // starts here.
    SceneNode* resolveNode(int handle) const { return handle > 0 ? nodes_.at(handle - 1) : nullptr; }
    SceneNode* root() const { return nodes_.at(0); }

    // Takes ownership of node, made in nodePool(): a node its parent refuses is deleted (0).
    int addNode(SceneNode* node, SceneNode* parent);
    // The node of a template that is not a reference, made by its type's factory and attached; 0 when the
    // type has no factory or the parent refuses the node.
    int addFromTemplate(const SceneNodeTemplate& tpl, SceneNode* parent);
    // Whether type is made by factory, so that a node made directly is the node the registry would make.
    bool makesWith(int type, NodeFactoryFunc factory) const
    {
        const NodeTypeEntry* entry = typeAtItsPlace(type);
        if (entry == nullptr)
            entry = findType(type);
        return entry != nullptr && entry->factory == factory;
    }
    // Instantiates the graph's template tree under parent. A graph that references itself, directly or
    // through others, is instantiated once: the inner reference is skipped with a warning.
    int addNodes(SceneNode* parent, SceneGraphResource& graph);
    int addNodes(SceneNode* parent, const SceneNodeTemplate& tpl);
    bool removeNode(int handle);
    // Refuses the root, bad handles, a parent the node does not accept, and a parent inside the node's
    // subtree.
    bool relocateNode(int handle, int parentHandle);

    // Appends the matches below start (start included, pre-order) to the result list; returns their number.
    int findNodes(SceneNode* start, const char* name, int type);
    void clearFindResults() { findResults_.clear(); }
    // The handle of a result; 0 past the end or when that node has been removed since.
    int findResult(int index) const;

    bool updateNodes();
    void updateQueues(const Frustum& frustum, const Frustum* secondFrustum, int order, bool lights,
                      bool renderables);
    const std::vector<SceneNode*>& lightQueue() const { return spatial_->lightQueue; }
    const std::vector<RenderQueueItem>& renderQueue() const { return spatial_->renderQueue; }
    // The one generator every emitter of the scene draws from.
    ParticleRandom& particleRandom() { return particleRandom_; }
    // Told of every node before it is deleted, by removeNode or the manager's end; may be null.
    void setReleaseListener(ReleaseListener* listener) { listener_ = listener; }
    // Where the factories make the nodes.
    NodePool& nodePool() { return pool_; }
    // The resources the nodes draw and name by handle.
    ResourceManager& resources() const { return resources_; }
    // The renderer's services to the nodes; null without a renderer. It outlives the manager.
    void setRenderServices(SceneRenderServices* services) { renderServices_ = services; }
    SceneRenderServices* renderServices() const { return renderServices_; }

  private:
    // Deletes top and everything below it; leavesParent takes top out of its parent's children once it is
    // told that it leaves.
    void removeSubtree(SceneNode* top, bool leavesParent);
    // The graph a reference template names, when it has a template tree and is not being instantiated
    // already (a warning then); null otherwise.
    const SceneGraphResource* referencedGraph(const SceneNodeTemplate& tpl) const;
    void forgetFindResult(int handle);

    ResourceManager& resources_;
    std::vector<NodeTypeEntry> types_; // ascending id
    // The registered ids are mostly consecutive: an entry is usually as far from the first as its id is
    // from the first id. Null when it is not there (findType then searches). Every node made asks for its
    // type.
    const NodeTypeEntry* typeAtItsPlace(int id) const
    {
        if (types_.empty())
            return nullptr;
        const long long at = static_cast<long long>(id) - types_.front().id;
        return at >= 0 && at < static_cast<long long>(types_.size()) && types_[at].id == id ? &types_[at]
                                                                                            : nullptr;
    }
    NodePool pool_; // before the nodes, which give their memory back to it when they go
    // Before the nodes too: the nodes that go with the manager free their queries through it.
    SceneRenderServices* renderServices_ = nullptr;
    SlotList<SceneNode, std::unique_ptr<SceneNode>> nodes_;
    std::vector<int> findResults_; // handles, so that a removed node reads as 0
    std::vector<const SceneGraphResource*> instantiating_;
    std::unique_ptr<SpatialGraph> spatial_;
    ParticleRandom particleRandom_;
    ReleaseListener* listener_ = nullptr;
};
