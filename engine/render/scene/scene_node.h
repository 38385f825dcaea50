#pragma once

// The base of every scene node: a transform relative to the parent, the world transform derived from it, and
// a world-space box of the node and its subtree. Changes mark nodes dirty; one update walk recomputes what
// changed. Nodes are owned by the scene manager, never by their parents.

#include "engine/render/math/bounding_box.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/scene/child_list.h"
#include "engine/render/scene/optional_text.h"

#include <cstddef>
#include <string>

class NodePool;
class Resource;
class SceneManager;
class SceneRenderServices;
struct SceneNodeTemplate;

class SceneNode
{
  public:
    // Type, name, attachment and transform come from the template.
    explicit SceneNode(const SceneNodeTemplate& tpl);
    // As a fresh template of the type and name makes it (null for ""): no transform, no attachment. The typed
    // node functions make their nodes this way, without building a template first.
    SceneNode(int type, const char* name);
    virtual ~SceneNode();

    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // Nodes live in their scene manager's pool: a factory makes one with new (pool) T(tpl), and deleting it
    // returns its memory to that pool.
    static void* operator new(size_t size, NodePool& pool);
    static void operator delete(void* node, size_t size);
    // Only for a constructor that does not finish.
    static void operator delete(void* node, NodePool& pool);
    static void* operator new(size_t size) = delete;

    virtual void beforeUpdate() {}
    virtual void afterUpdate() {}
    virtual void afterChildrenUpdate() {}
    virtual void attachedTo(SceneNode*) {}
    virtual void detachedFrom(SceneNode*) {}
    virtual float getParamf(int param);
    virtual bool setParamf(int param, float value);
    virtual int getParami(int param);
    virtual bool setParami(int param, int value);
    virtual const char* getParamstr(int param);
    virtual bool setParamstr(int param, const char* value);
    virtual int lodLevelAt(const Vec3&) { return 0; }
    // The node's own box in node space, or null for a node without geometry.
    virtual const BoundingBox* localBoundingBox() { return nullptr; }
    virtual bool acceptsParent(const SceneNode*) const { return true; }
    virtual bool intersectRay(const Vec3&, const Vec3&, Vec3&) { return false; }

    // Rotation in degrees; scale applies first, translation last.
    void setTransform(float tx, float ty, float tz, float rx, float ry, float rz, float sx, float sy,
                      float sz);
    // Dirties the node, its ancestors and its subtree. Upwards it stops at an ancestor that is dirty already
    // (whose own ancestors are dirty then as well), downwards at a node whose subtree is.
    void markDirty();
    // Dirties every node below this one, stopping at nodes whose subtree is dirty already.
    void markSubtreeDirty();
    // Recomputes a dirty node and its subtree; true when a box changed.
    bool update();
    void setActivation(bool value);
    // Whether node is this node or lies below it.
    bool contains(const SceneNode* node) const;
    // The renderer's services to the nodes of the node's manager; null before a manager has taken the node
    // and in a scene without a renderer.
    SceneRenderServices* renderServices() const;
    // The resource of handle among the resources of the node's manager; null before a manager has taken
    // the node and for a handle that names none.
    Resource* resolveResource(int handle) const;

    Matrix4 relative;
    Matrix4 absolute;
    SceneNode* parent = nullptr;
    // The scene manager that took the node (set as it takes it, the root as it is made); it outlives the
    // node.
    SceneManager* manager = nullptr;
    int type;
    int handle = 0;
    int spatialSlot = 0;
    bool dirty = true;
    // Dirty, and so is every node below: the marking of a subtree above need not enter this one. A dirty
    // node alone is not enough, as marking a node dirties its ancestors and not their other children.
    bool subtreeDirty = true;
    bool renderable = false;
    bool active = true;
    BoundingBox boundingBox;
    ChildList children;
    SiblingLinks siblings; // in parent's children
    OptionalText name;
    OptionalText attachment; // kept for the user of the scene; most nodes have none
    float sortKey = 0.0f;

  protected:
    // Called by setTransform before the new transform is stored (Mesh and Joint stop following their
    // animation from then on).
    virtual void transformSetByCaller() {}
};

inline ChildList::Iterator& ChildList::Iterator::operator++()
{
    at_ = at_->siblings.next;
    return *this;
}

inline void ChildList::append(SceneNode* child)
{
    child->siblings.next = nullptr;
    if (first_ == nullptr)
    {
        child->siblings.previous = child;
        first_ = child;
        return;
    }
    SceneNode* last = first_->siblings.previous;
    child->siblings.previous = last;
    last->siblings.next = child;
    first_->siblings.previous = child;
}

inline void ChildList::remove(SceneNode* child)
{
    SiblingLinks& links = child->siblings;
    if (child == first_)
    {
        first_ = links.next;
        if (first_ != nullptr)
            first_->siblings.previous = links.previous;
    }
    else
    {
        links.previous->siblings.next = links.next;
        // The child after takes this one's previous; without one, the first child learns of the new last.
        (links.next != nullptr ? links.next : first_)->siblings.previous = links.previous;
    }
    links = SiblingLinks();
}

inline size_t ChildList::size() const
{
    size_t count = 0;
    for (const SceneNode* child = first_; child != nullptr; child = child->siblings.next)
        ++count;
    return count;
}
