// Software skinning of a Model: the base geometry's vertices through the blended skinning rows of their
// joints into the private copy, which is then uploaded once as a whole.

#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/model_node.h"

namespace
{

float rowDot(const Vec4& row, const Vec3& p, float w)
{
    return row.x * p.x + row.y * p.y + row.z * p.z + row.w * w;
}

Vec3 applyRows(const Vec4 rows[3], const Vec3& p, float w)
{
    return Vec3(rowDot(rows[0], p, w), rowDot(rows[1], p, w), rowDot(rows[2], p, w));
}

} // namespace

bool ModelNode::updateGeometry()
{
    skinningDirty_ = skinningDirty_ && softwareSkinning_;
    GeometryResource* base = baseGeometry();
    GeometryResource* drawn = geometry();
    if (!skinningDirty_ || base == nullptr || drawn == nullptr || !base->vertexData || !drawn->vertexData)
        return false;
    const GeometryVertexData& from = *base->vertexData;
    GeometryVertexData& to = *drawn->vertexData;
    // Both come from one file, but a copy and its base can part (a base reloaded meanwhile).
    const uint32_t count = from.count() < to.count() ? from.count() : to.count();
    const size_t rowCount = skinningRows_.size();
    const StaticVertex* statics = from.statics();
    for (uint32_t v = 0; v < count; ++v)
    {
        Vec4 rows[3];
        for (int k = 0; k < 4; ++k)
        {
            const float weight = statics[v].weights[k];
            const size_t first = statics[v].jointRows[k];
            if (first + 2 >= rowCount)
                continue;
            for (int i = 0; i < 3; ++i)
            {
                const Vec4& row = skinningRows_[first + i];
                rows[i] = Vec4(rows[i].x + row.x * weight, rows[i].y + row.y * weight,
                               rows[i].z + row.z * weight, rows[i].w + row.w * weight);
            }
        }
        to.positions()[v] = applyRows(rows, from.positions()[v], 1.0f);
        to.normals()[v] = applyRows(rows, from.normals()[v], 0.0f);
        to.tangents()[v] = applyRows(rows, from.tangents()[v], 0.0f);
        to.bitangents()[v] = applyRows(rows, from.bitangents()[v], 0.0f);
    }
    skinningDirty_ = false;
    drawn->updateVertexData();
    flagMeshBoxes();
    return true;
}

void ModelNode::afterChildrenUpdate()
{
    if (!updateGeometry())
        return;
    // Once more, so that the Mesh boxes and the bounds follow the moved vertices.
    dirty = true;
    markPartsForUpdate();
    update();
}
