/*
 * Makes Meshes from their templates, keeps the box of a Mesh's vertex range and tests rays against
 * its triangles. Positions and indices come from the geometry of the Model the Mesh belongs to, so
 * without a Model or vertex data there is nothing to measure or hit. The box is computed lazily:
 * attachedTo and invalidateBox only raise boxDirty, and the next beforeUpdate reads the vertices.
 * Ray tests go through the absolute transform, so they answer for the pose that transform holds at
 * the time.
 */
#include "engine/render/scene/mesh_node.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_walk.h"

namespace
{

const float kFloatMax = 3.4028235e38f;
// Thickness given to a box axis on which the vertices have no extent at all.
const float kFlatAxisDepth = 0.1f;

} // namespace

MeshNode* asMeshNode(SceneNode* node)
{
    return node != nullptr && node->type == MeshNode::TYPE ? static_cast<MeshNode*>(node) : nullptr;
}

MeshNode::MeshNode(const SceneNodeTemplate& tpl) : ModelPartNode(tpl)
{
    // A template that is no MeshNodeTemplate fails the cast, and the values then come from
    // defaults: no material and an empty batch.
    const MeshNodeTemplate* mesh = dynamic_cast<const MeshNodeTemplate*>(&tpl);
    const MeshNodeTemplate defaults("");
    const MeshNodeTemplate& from = mesh != nullptr ? *mesh : defaults;
    material = from.material;
    batchStart = from.batchStart;
    batchCount = from.batchCount;
    vertRStart = from.vertRStart;
    vertREnd = from.vertREnd;
    lodLevel = from.lodLevel;
}

SceneNodeTemplate* MeshNode::parse(const NodeAttributeMap& attributes, ResourceManager& resources)
{
    formats::MeshElement element;
    // Reading comes first, so an element that cannot be read adds no Material and allocates no
    // template.
    if (!formats::readMeshElement(attributes, element))
        return nullptr;
    // The name stays empty here, and the template passes to the caller, who has to delete it.
    MeshNodeTemplate* tpl = new MeshNodeTemplate("");
    tpl->material.set(
        resources.resolve(resources.addResource(MaterialResource::TYPE, element.material.c_str(), 0, false)));
    tpl->batchStart = element.batchStart;
    tpl->batchCount = element.batchCount;
    tpl->vertRStart = element.vertexRangeStart;
    tpl->vertREnd = element.vertexRangeEnd;
    tpl->lodLevel = element.lodLevel;
    return tpl;
}

SceneNode* MeshNode::create(const SceneNodeTemplate& tpl, NodePool& pool)
{
    // A template of another type makes nothing and takes no memory from the pool.
    return tpl.type == TYPE ? new (pool) MeshNode(tpl) : nullptr;
}

bool MeshNode::acceptsParent(const SceneNode* parent) const
{
    return parent != nullptr &&
           (parent->type == ModelNode::TYPE || parent->type == TYPE || parent->type == JointNode::TYPE);
}

void MeshNode::attachedTo(SceneNode* parent)
{
    ModelPartNode::attachedTo(parent);
    // The new parent can belong to another Model, whose geometry holds other positions at the same
    // vertex range.
    boxDirty = true;
}

int MeshNode::getParami(int param)
{
    switch (param)
    {
    case MESH_PARAM_MATERIAL:
        return material.handle();
    case MESH_PARAM_BATCH_START:
        return static_cast<int>(batchStart);
    case MESH_PARAM_BATCH_COUNT:
        return static_cast<int>(batchCount);
    case MESH_PARAM_VERTEX_RANGE_START:
        return static_cast<int>(vertRStart);
    case MESH_PARAM_VERTEX_RANGE_END:
        return static_cast<int>(vertREnd);
    case MESH_PARAM_LOD_LEVEL:
        return static_cast<int>(lodLevel);
    default:
        return SceneNode::getParami(param);
    }
}

bool MeshNode::setParami(int param, int value)
{
    switch (param)
    {
    case MESH_PARAM_MATERIAL:
    {
        // A handle that resolves to nothing and one of another resource type both end as null, and
        // the Mesh then keeps the Material it has.
        Resource* found = resourceAs<MaterialResource>(resolveResource(value));
        if (found == nullptr)
        {
            queueDebug("Invalid Material resource for Mesh node %i", handle);
            return false;
        }
        material.set(found);
        return true;
    }
    case MESH_PARAM_LOD_LEVEL:
        lodLevel = static_cast<uint32_t>(value);
        return true;
    // These can be read but not set. They are refused here so that they do not reach the base
    // class as unknown parameters.
    case MESH_PARAM_BATCH_START:
    case MESH_PARAM_BATCH_COUNT:
    case MESH_PARAM_VERTEX_RANGE_START:
    case MESH_PARAM_VERTEX_RANGE_END:
        return false;
    default:
        return SceneNode::setParami(param, value);
    }
}

void MeshNode::invalidateBox()
{
    // Only flags are raised here and no vertex is read, so several calls before an update cost one
    // recomputation.
    walkSubtree(static_cast<SceneNode&>(*this),
                [](SceneNode& node)
                {
                    MeshNode* mesh = asMeshNode(&node);
                    if (mesh != nullptr)
                        mesh->boxDirty = true;
                    return mesh != nullptr;
                });
}

GeometryResource* MeshNode::drawnGeometry() const
{
    // The lookup is made on each call and nothing is cached, so a Model that changes its geometry
    // needs no notice to its Meshes beyond the box flag.
    GeometryResource* geometry = model != nullptr ? model->geometry() : nullptr;
    return geometry != nullptr && geometry->vertexData ? geometry : nullptr;
}

bool MeshNode::fitsGeometry(const GeometryResource& geometry) const
{
    // The end is inclusive, hence the strict comparison: with 100 vertices the range 0 to 99 fits
    // and 0 to 100 does not. A geometry without vertices fits no range.
    return geometry.holdsBatch(batchStart, batchCount) && vertRStart <= vertREnd &&
           vertREnd < geometry.vertexCount;
}

void MeshNode::beforeUpdate()
{
    if (!boxDirty)
        return;
    // Cleared before the geometry is looked up: without one the old box stays, and setGeometry
    // raises the flag again when the Model gets a geometry.
    boxDirty = false;
    const GeometryResource* geometry = drawnGeometry();
    if (geometry == nullptr)
        return;
    // A start past the end would leave the box inverted at the float limits; it gets the zero box as a range
    // outside the geometry does.
    if (vertRStart > vertREnd || vertREnd >= geometry->vertexCount)
    {
        localBox.clear();
        return;
    }
    // Starting from the opposite limits lets the first vertex replace both corners; the check
    // above ensures that there is at least one.
    Vec3 low(kFloatMax, kFloatMax, kFloatMax);
    Vec3 high(-kFloatMax, -kFloatMax, -kFloatMax);
    const Vec3* positions = geometry->vertexData->positions();
    for (uint32_t v = vertRStart; v <= vertREnd; ++v)
    {
        const Vec3& p = positions[v];
        low = Vec3(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
        high = Vec3(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
    }
    // A flat axis gets some depth so that the box has volume: a floor with every y at 2 becomes 2
    // to 2.1. Only an extent of exactly zero is widened.
    if (high.x - low.x == 0.0f)
        high.x += kFlatAxisDepth;
    if (high.y - low.y == 0.0f)
        high.y += kFlatAxisDepth;
    if (high.z - low.z == 0.0f)
        high.z += kFlatAxisDepth;
    localBox = BoundingBox(low, high);
}

bool MeshNode::intersectRay(const Vec3& origin, const Vec3& direction, Vec3& hit)
{
    // Only the finest level answers rays, so the coarser levels of the same Model add no hits of
    // their own.
    if (lodLevel != 0)
        return false;
    const GeometryResource* geometry = drawnGeometry();
    if (geometry == nullptr || !fitsGeometry(*geometry))
        return false;
    // The ray is brought into geometry space once instead of transforming every triangle into
    // world space.
    const Matrix4 toLocal = absolute.inverted();
    const Vec3 localOrigin = toLocal * origin;
    // Both ends of the segment are transformed and subtracted, which cancels the translation and
    // keeps the length in local units, as the triangle test needs it.
    const Vec3 localDirection = toLocal * (origin + direction) - localOrigin;
    const Vec3* positions = geometry->vertexData->positions();
    const uint32_t* indices = geometry->indices.data();
    // Whole triangles only: a count that is no multiple of 3 would read past the batch.
    const uint64_t end = static_cast<uint64_t>(batchStart) + batchCount;
    bool found = false;
    float nearest = 0.0f;
    Vec3 kept;
    // With a start of 6 and a count of 8 the end is 14: triangles begin at 6 and 9, and 12 is left
    // out because 15 lies past the end.
    for (uint64_t i = batchStart; i + 3 <= end; i += 3)
    {
        Vec3 point;
        if (!rayTriangleIntersect(localOrigin, localDirection, positions[indices[i]],
                                  positions[indices[i + 1]], positions[indices[i + 2]], point))
            continue;
        // The distance is local, but all hits lie on one line, so the nearest here is also the
        // nearest in world space, whatever the scale.
        const float distance = (point - localOrigin).length();
        if (!found || distance <= nearest)
        {
            found = true;
            nearest = distance;
            kept = point;
        }
    }
    // The caller's hit is written only on success and keeps its value otherwise.
    if (found)
        hit = absolute * kept;
    return found;
}

// Solves for the plane point as p0 + u * e1 + v * e2 and for the ray parameter t, rejecting as
// early as it can. Both signs of the determinant pass, so a triangle is hit from either side.
bool rayTriangleIntersect(const Vec3& origin, const Vec3& direction, const Vec3& p0, const Vec3& p1,
                          const Vec3& p2, Vec3& hit)
{
    const Vec3 e1 = p1 - p0;
    const Vec3 e2 = p2 - p0;
    const Vec3 s = origin - p0;
    const Vec3 pv = direction.cross(e2);
    const float det = e1.dot(pv);
    // Near zero the ray runs parallel to the plane or the triangle has no area, and the divisions
    // below would blow up.
    if (det > -0.000001f && det < 0.000001f)
        return false;
    const float u = s.dot(pv) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vec3 qv = s.cross(e1);
    const float v = direction.dot(qv) / det;
    // Together with the test of u this keeps the point inside the triangle: u = 0.7 and v = 0.5
    // pass singly, but their sum of 1.2 lies beyond the edge from p1 to p2.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = e2.dot(qv) / det;
    hit = origin + direction * t;
    const Vec3 toHit = hit - origin;
    // The plane was met behind the origin, where t is negative.
    if (toHit.dot(direction) < 0.0f)
        return false;
    // The segment ends at origin + direction: with a direction of length 10, a t of 1.2 puts the
    // point 12 away and is no hit.
    return direction.length() >= toHit.length();
}
