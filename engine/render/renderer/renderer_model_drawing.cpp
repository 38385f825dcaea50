// The Model type's render function: the Model nodes of the render queue with their geometry's buffers, per
// model the occlusion step, the mesh order and the level of detail, per mesh the filters, the material, the
// skinning rows, the world matrices and one indexed draw of its batch. Buffers are bound again only when the
// geometry changes between models, vertex arrays and skinning rows only when the combination changes.

#include "engine/render/core/core_modules.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"

#include <algorithm>
#include <cstdint>

namespace
{

// Slot 0 is left out because the positions go through glVertexPointer instead.
const int kFirstAttribute = 1;
const int kLastAttribute = 7;

// The debug view's colour of each level of detail; later levels share the last.
const float kLodColors[5][3] = {
    {0.5f, 0.75f, 1.0f}, {0.25f, 0.75f, 0.75f}, {0.25f, 0.75f, 0.5f},
    {0.5f, 0.5f, 0.25f}, {0.75f, 0.5f, 0.25f},
};

// While a buffer is bound, GL takes its pointer arguments as byte offsets into that buffer.
const void* byteOffset(uint64_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

// The vertex block's layout (see GeometryVertexData): four packed vectors, then the 48-byte records.
void bindGeometryBuffers(const GeometryResource& geometry)
{
    // The sums below are made in 64 bits. With 100 vertices the positions start at 0, the next
    // three vectors at 1200, 2400 and 3600, and the records at 4800.
    const uint64_t n = geometry.vertexCount;
    const GLsizei stride = static_cast<GLsizei>(sizeof(StaticVertex));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, geometry.indexBuffer);
    // The pointer calls below remember the array buffer bound at the time of the call, so this
    // must come before them.
    gl::BindBuffer(GL_ARRAY_BUFFER, geometry.vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, byteOffset(0));
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(12 * n));
    gl::VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(24 * n));
    gl::VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 0, byteOffset(36 * n));
    // The joint rows are integers that the shader receives as float values.
    gl::VertexAttribPointer(4, 4, GL_UNSIGNED_INT, GL_FALSE, stride, byteOffset(48 * n + 8));
    // Within a record the first texture coordinates lie at 0, the joints at 8, the weights at 24
    // and the second coordinates at 40, 48 bytes in all. A change to StaticVertex must be matched
    // here.
    gl::VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(48 * n + 24));
    gl::VertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(48 * n));
    gl::VertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(48 * n + 40));
}

// Switches on just the slots whose attribute the combination uses; null switches off all seven.
// The list must follow the slot order of bindGeometryBuffers, and only the sign of each location
// matters, not its value.
void enableAttributesOf(const ShaderVariant* combination)
{
    const int locations[kLastAttribute] = {
        combination != nullptr ? combination->normalAttrib : -1,
        combination != nullptr ? combination->tangentAttrib : -1,
        combination != nullptr ? combination->bitangentAttrib : -1,
        combination != nullptr ? combination->jointsAttrib : -1,
        combination != nullptr ? combination->weightsAttrib : -1,
        combination != nullptr ? combination->texCoords0Attrib : -1,
        combination != nullptr ? combination->texCoords1Attrib : -1,
    };
    for (int i = kFirstAttribute; i <= kLastAttribute; ++i)
    {
        if (locations[i - 1] >= 0)
            gl::EnableVertexAttribArray(static_cast<GLuint>(i));
        else
            gl::DisableVertexAttribArray(static_cast<GLuint>(i));
    }
}

// Sorting changes the model's list for good; the next frame sorts from that order.
void orderMeshes(ModelNode& model, const Frustum& frustum, int order)
{
    std::vector<AnimNodeEntry>& entries = model.animNodes();
    // Only the first meshCount entries take part; the rest of the list keeps its place. The
    // material order casts these entries to MeshNode without a check, so they must all be meshes.
    const auto end = entries.begin() + model.meshCount();
    // Order 1 draws near meshes first, which lets the depth test reject hidden pixels early; 2
    // draws far ones first, as blending needs; 3 groups by material. Other values leave the list
    // as it is.
    if (order == 1 || order == 2)
    {
        for (auto it = entries.begin(); it != end; ++it)
            it->node->sortKey = nearestDistanceToBox(frustum.getOrigin(), it->node->boundingBox.min,
                                                     it->node->boundingBox.max);
        if (order == 1)
            std::sort(entries.begin(), end,
                      [](const AnimNodeEntry& a, const AnimNodeEntry& b)
                      { return a.node->sortKey < b.node->sortKey; });
        else
            std::sort(entries.begin(), end,
                      [](const AnimNodeEntry& a, const AnimNodeEntry& b)
                      { return a.node->sortKey > b.node->sortKey; });
    }
    else if (order == 3)
    {
        std::sort(entries.begin(), end,
                  [](const AnimNodeEntry& a, const AnimNodeEntry& b)
                  {
                      // Ordering by address puts meshes that share a material next to each other,
                      // so setMaterial can return early. std::less is used because plain < gives
                      // no guaranteed order for unrelated pointers.
                      return std::less<const Resource*>()(static_cast<MeshNode*>(a.node)->material.get(),
                                                          static_cast<MeshNode*>(b.node)->material.get());
                  });
    }
}

// What stays the same for all meshes of a model. It refers to the caller's frustum, so it must not
// outlive the call; secondFrustum may be null.
struct MeshPass
{
    const char* context;
    const char* className;
    bool debugView;
    const Frustum& frustum;
    const Frustum* secondFrustum;
};

} // namespace

void renderModelNodes(SceneRenderServices& renderer, const char* context, const char* className,
                      bool debugView, const Frustum& frustum, const Frustum* secondFrustum, int order,
                      int occlusionSet)
{
    // Only the renderer runs the types' render functions, and it hands itself.
    static_cast<Renderer&>(renderer).drawModels(context, className, debugView, frustum, secondFrustum, order,
                                                occlusionSet);
}

namespace
{

// One mesh's draw call from the bound buffers, or below level 20 from system memory with the fixed-function
// arrays and the model's transform.
void drawMeshBatch(Renderer& renderer, const ModelNode& model, const GeometryResource& geometry,
                   const MeshNode& mesh)
{
    const GLenum type = geometry.shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const GLsizei count = static_cast<GLsizei>(mesh.batchCount);
    if (renderer.device.features.shaderPath())
    {
        // The batch start counts indices while GL wants bytes: with short indices, a start of 300
        // becomes offset 600.
        const uint64_t size = geometry.shortIndices ? 2 : 4;
        gl::DrawRangeElements(GL_TRIANGLES, mesh.vertRStart, mesh.vertREnd, count, type,
                              byteOffset(static_cast<uint64_t>(mesh.batchStart) * size));
        return;
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The camera's matrices are loaded again for each mesh, and the model's transform is
    // multiplied on top between push and pop, so it does not add up from draw to draw.
    if (renderer.currentCamera != nullptr)
        Renderer::loadCameraMatrices(*renderer.currentCamera);
    glPushMatrix();
    glMultMatrixf(model.absolute.m);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // These are real addresses, not offsets, and hold only while no buffer is bound; drawModelNode
    // binds buffers on the shader path alone.
    const GeometryVertexData& data = *geometry.vertexData;
    glVertexPointer(3, GL_FLOAT, 0, data.positions());
    glNormalPointer(GL_FLOAT, 0, data.normals());
    glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(sizeof(StaticVertex)), data.statics());
    const void* indices = geometry.shortIndices
                              ? static_cast<const void*>(geometry.shortIndexCopy.data() + mesh.batchStart)
                              : static_cast<const void*>(geometry.indices.data() + mesh.batchStart);
    gl::DrawRangeElements(GL_TRIANGLES, mesh.vertRStart, mesh.vertREnd, count, type, indices);
    // Arrays left on would make a later draw read through pointers to this geometry's memory.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
}

// The mesh steps for the model's meshes of one level.
void drawModelMeshes(Renderer& renderer, ModelNode& model, const GeometryResource& geometry, int level,
                     const MeshPass& pass)
{
    const bool shaderPath = renderer.device.features.shaderPath();
    std::vector<AnimNodeEntry>& entries = model.animNodes();
    const int meshCount = model.meshCount();
    bool firstMesh = true;
    for (int i = 0; i < meshCount; ++i)
    {
        MeshNode* mesh = asMeshNode(entries[static_cast<size_t>(i)].node);
        // The level must match exactly, so a model without meshes at the chosen level draws
        // nothing. A mesh outside either frustum is dropped.
        if (mesh == nullptr || !mesh->active || static_cast<int>(mesh->lodLevel) != level ||
            pass.frustum.cullBox(mesh->boundingBox) ||
            (pass.secondFrustum != nullptr && pass.secondFrustum->cullBox(mesh->boundingBox)) ||
            !mesh->fitsGeometry(geometry))
            continue;

        // Taken before the material is set, so that the comparison below notices a switch made by
        // this mesh.
        ShaderVariant* before = renderer.boundShader();
        if (pass.debugView)
        {
            // The debug view passes over materials and the class filter. Levels are clamped to the
            // colour table, so level 6 gets the colour of level 4.
            renderer.useShaderVariant(&renderer.colorShader, false);
            const float* color = kLodColors[std::min(std::max(level, 0), 4)];
            glColor3f(color[0], color[1], color[2]);
        }
        else
        {
            MaterialResource* material = resourceAs<MaterialResource>(mesh->material.get());
            // The class is tested before binding, so a mesh of another class leaves the bound
            // material as it is.
            if (material == nullptr || !material->isOfClass(pass.className) ||
                !renderer.setMaterial(material, pass.context, false))
                continue;
        }

        ShaderVariant* combination = renderer.boundShader();
        const bool changed = combination != before;
        if (shaderPath && combination != nullptr)
        {
            const std::vector<Vec4>& rows = model.skinningRows();
            // The rows belong to the model, so its first drawn mesh must send them even if the
            // combination is unchanged since the previous model. The test for empty also protects
            // rows[0].
            if ((firstMesh || changed) && combination->skinMatRowsLoc >= 0 && !rows.empty())
                gl::Uniform4fv(combination->skinMatRowsLoc, static_cast<GLsizei>(rows.size()), &rows[0].x);
            if (combination->worldMatLoc >= 0)
                gl::UniformMatrix4fv(combination->worldMatLoc, 1, GL_FALSE, mesh->absolute.m);
            if (combination->worldNormalMatLoc >= 0)
            {
                // The inverse transpose keeps normals at right angles to surfaces under uneven
                // scaling: where x is stretched by 2, the normal's x is halved. Elements 3 and 7
                // are left out to make nine packed floats.
                const Matrix4 normalMatrix = mesh->absolute.inverted().transposed();
                const GLfloat upperLeft[9] = {normalMatrix.m[0], normalMatrix.m[1], normalMatrix.m[2],
                                              normalMatrix.m[4], normalMatrix.m[5], normalMatrix.m[6],
                                              normalMatrix.m[8], normalMatrix.m[9], normalMatrix.m[10]};
                gl::UniformMatrix3fv(combination->worldNormalMatLoc, 1, GL_FALSE, upperLeft);
            }
        }
        if (shaderPath && changed)
            enableAttributesOf(combination);
        // Cleared only by a mesh that reached this point, so when the first ones are skipped, the
        // next still sends the skinning rows.
        firstMesh = false;

        drawMeshBatch(renderer, model, geometry, *mesh);
        countStat(StatDrawCalls, 1.0f);
        // Three indices make a triangle, so a batch of 300 counts as about 100.
        countStat(StatTriangles, static_cast<float>(mesh->batchCount) * 0.33333334f);
    }
}

} // namespace

// Draws the models of the render queue as it stands; the caller must have filled it for this view.
// The level of detail is measured from the camera, or from the frustum's origin if there is none.
void Renderer::drawModels(const char* context, const char* className, bool debugView, const Frustum& frustum,
                          const Frustum* secondFrustum, int order, int occlusionSet)
{
    const Vec3 viewPoint =
        currentCamera != nullptr ? currentCamera->absolute.getTranslation() : frustum.getOrigin();
    const ModelPass pass{context,       className, debugView,    frustum,
                         secondFrustum, order,     occlusionSet, viewPoint};

    setMaterial(nullptr, nullptr, false);
    // On the shader path the position array stays on for the whole queue; below it, drawMeshBatch
    // switches its arrays on and off for each mesh.
    if (device.features.shaderPath())
        glEnableClientState(GL_VERTEX_ARRAY);
    // Carried from model to model by reference, so consecutive models with the same geometry share
    // one binding. Starting at null makes the first model bind.
    const GeometryResource* bound = nullptr;
    for (const RenderQueueItem& item : sceneManager.renderQueue())
    {
        if (item.type == ModelNode::TYPE)
            drawModelNode(*static_cast<ModelNode*>(item.node), pass, bound);
    }
    releaseVertexBuffers();
}

void Renderer::drawModelNode(ModelNode& model, const ModelPass& modelPass, const GeometryResource*& bound)
{
    GeometryResource* geometry = model.geometry();
    if (geometry == nullptr || geometry->vertexData == nullptr)
        return;
    const Frustum& frustum = modelPass.frustum;
    const int occlusionSet = modelPass.occlusionSet;
    bool withQuery = false;
    // The step may rule the model out altogether, and otherwise decides through withQuery whether
    // this draw is to be measured.
    if (!modelOcclusionStep(model, frustum, occlusionSet, withQuery))
        return;
    if (geometry != bound)
    {
        // Dropping the material along with the old geometry makes the next mesh bind its material
        // in full, not take the early return in setMaterial.
        setMaterial(nullptr, nullptr, false);
        if (device.features.shaderPath())
            bindGeometryBuffers(*geometry);
        bound = geometry;
    }
    orderMeshes(model, frustum, modelPass.order);
    const int level = model.lodLevelAt(modelPass.viewPoint);
    // occlusionSet is used as an index only with a query, since it need not be a valid one
    // otherwise.
    const unsigned query = withQuery ? model.occlusionQueries[static_cast<size_t>(occlusionSet)] : 0;
    if (withQuery)
        device.beginSampleQuery(query);
    const MeshPass pass{modelPass.context, modelPass.className, modelPass.debugView, frustum,
                        modelPass.secondFrustum};
    drawModelMeshes(*this, model, *geometry, level, pass);
    // There is no return between begin and end, so the query is closed even when every mesh was
    // skipped. A new early exit must keep it so.
    if (withQuery)
        device.endSampleQuery(query);
}

// Undoes what bindGeometryBuffers and enableAttributesOf left on. Below the shader path no buffers
// were bound and the arrays are already off, so there is nothing to do.
void Renderer::releaseVertexBuffers()
{
    if (!device.features.shaderPath())
        return;
    glDisableClientState(GL_VERTEX_ARRAY);
    for (int i = kFirstAttribute; i <= kLastAttribute; ++i)
        gl::DisableVertexAttribArray(static_cast<GLuint>(i));
    // With a buffer still bound, later code that passes system memory pointers would have them
    // read as offsets.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    // Comes after the unbinding, so that the position pointer no longer refers to the geometry's
    // buffer.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
}
