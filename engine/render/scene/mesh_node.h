#pragma once

// A batch of triangles of its Model's geometry with its Material and its level of detail. It keeps a box of
// its vertex range in the Model's geometry space and answers ray hits against its triangles; it is drawn
// through its Model. A batch or vertex range outside the geometry gives the zero box, no hits, and is skipped
// when drawn.

#include "engine/render/core/render_params.h"
#include "engine/render/math/bounding_box.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/model_part_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <cstdint>

class ResourceManager;

class GeometryResource;

struct MeshNodeTemplate : SceneNodeTemplate
{
    static constexpr int TYPE = 3;

    explicit MeshNodeTemplate(const char* name) : SceneNodeTemplate(TYPE, name) {}

    ResourceRef material;
    uint32_t batchStart = 0;
    uint32_t batchCount = 0;
    uint32_t vertRStart = 0;
    uint32_t vertREnd = 0;
    uint32_t lodLevel = 0;
};

class MeshNode : public ModelPartNode
{
  public:
    static constexpr int TYPE = 3;

    // A plain template of the type makes a Mesh without material over an empty batch.
    explicit MeshNode(const SceneNodeTemplate& tpl);

    static SceneNodeTemplate* parse(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool);

    void beforeUpdate() override;
    void attachedTo(SceneNode* parent) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    const BoundingBox* localBoundingBox() override { return &localBox; }
    // Only a Model, a Mesh or a Joint can hold a Mesh.
    bool acceptsParent(const SceneNode* parent) const override;
    // The ray is the segment from origin to origin + direction; hit receives the nearest hit in world space.
    bool intersectRay(const Vec3& origin, const Vec3& direction, Vec3& hit) override;

    // This Mesh and every Mesh below it recompute their boxes on their next update.
    void invalidateBox();
    // The geometry the Model draws when it has vertex data, else null.
    GeometryResource* drawnGeometry() const;
    // Whether the batch and the vertex range both lie inside that geometry: only then is the Mesh drawn.
    bool fitsGeometry(const GeometryResource& geometry) const;

    ResourceRef material;
    uint32_t batchStart;
    uint32_t batchCount;
    uint32_t vertRStart;
    uint32_t vertREnd; // inclusive
    uint32_t lodLevel;
    BoundingBox localBox;
    bool boxDirty = true;
};

// The node as a Mesh, or null.
MeshNode* asMeshNode(SceneNode* node);

// The ray from origin along direction (its length the segment's) against one triangle; hit receives the
// point where the ray meets the triangle's plane once the barycentric tests pass.
bool rayTriangleIntersect(const Vec3& origin, const Vec3& direction, const Vec3& p0, const Vec3& p1,
                          const Vec3& p2, Vec3& hit);
