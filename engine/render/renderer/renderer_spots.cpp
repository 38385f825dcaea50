// The spot pass: every spot's image laid from above onto the meshes of the queued models, with texture
// coordinates generated from world x and z around the spot's node, the spot's colour and its blend mode. The
// receiving meshes' materials are bound only to test that the mesh would be drawn; the spot itself is drawn
// without a program from the geometry's client-side arrays.

#include "engine/render/core/core_modules.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"

namespace
{

// The spot's blend function; another mode keeps the one in force. Subtracting darkens by the image's colour.
void applySpotBlend(int blendMode)
{
    glEnable(GL_BLEND);
    switch (blendMode)
    {
    case BLEND_NORMAL:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ADD:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case BLEND_SUBTRACT:
        // Leaves scene * (1 - image): an image value of 0.25 keeps 0.75 of the scene's colour, and
        // black changes nothing.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    case BLEND_MODULATE:
        // Multiplies the scene by the image, so here white is the value that changes nothing.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    default:
        break;
    }
}

// The spot's image as a 2D texture; a cube map cannot be laid onto the scene and draws the spot untextured.
const TextureResource* spotTexture(const ResourceManager& resources, const Spot& spot)
{
    const TextureResource* texture = resourceAs<TextureResource>(resources.resolve(spot.texture));
    return texture != nullptr && texture->kind == 0 && texture->textureObject != 0 ? texture : nullptr;
}

// Object-space planes that give s = world x - px + 0.5 and t = world z - pz + 0.5 under the model's
// translation and scale, so the image covers one unit square centred under the spot's node.
void bindSpotTexture(const GlFeatures& features, const TextureResource& texture, const Matrix4& modelWorld,
                     const Vec3& spotPosition)
{
    gl::ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_2D, texture.textureObject);
    // Beyond the unit square the edge texels repeat across the rest of the mesh, so the image's
    // border has to be neutral under its blend mode for the spot to look bounded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Plain linear filtering reads the base level alone, so the image needs no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (features.hasAnisotropicFilter)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glEnable(GL_TEXTURE_2D);
    Vec3 translation;
    Vec3 rotation;
    Vec3 scale(1.0f, 1.0f, 1.0f);
    modelWorld.decompose(translation, rotation, scale);
    // With the model at x 10, scale 2 and the spot at x 11, a vertex at x 0.5 gives 2 * 0.5 + 10 -
    // 11 + 0.5 = 0.5, the middle of the image.
    const GLfloat sPlane[4] = {scale.x, 0.0f, 0.0f, translation.x - spotPosition.x + 0.5f};
    const GLfloat tPlane[4] = {0.0f, 0.0f, scale.z, translation.z - spotPosition.z + 0.5f};
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

} // namespace

// Tries each spot against the meshes of every model in the render queue, which must already be
// filled for this view. A mesh that passes the level, culling, class and material tests is drawn
// once more for each spot, so the cost grows with spots times meshes.
void Renderer::drawSpots(const char* context, const char* className, bool, const Frustum& frustum,
                         const Frustum* secondFrustum, int, int)
{
    if (options().wireframe || options().debugView)
        return;
    const Vec3 viewPoint =
        currentCamera != nullptr ? currentCamera->absolute.getTranslation() : frustum.getOrigin();
    // The pointer calls follow the release of the buffers because each one captures the array
    // buffer bound at that moment. The colour array has to be off for the spot's single glColor4f
    // to apply to all vertices.
    if (device.features.shaderPath() && !spots.empty())
    {
        releaseVertexBuffers();
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    for (const std::unique_ptr<Spot>& spot : spots)
    {
        // A spot whose node no longer resolves has no position and is skipped.
        const SceneNode* spotNode = sceneManager.resolveNode(spot->node);
        if (spotNode == nullptr)
            continue;
        setMaterial(nullptr, nullptr, false);
        for (const RenderQueueItem& item : sceneManager.renderQueue())
        {
            if (item.type != ModelNode::TYPE)
                continue;
            ModelNode& model = *static_cast<ModelNode*>(item.node);
            const GeometryResource* geometry = model.geometry();
            // The spot is drawn from client memory, so geometry without its vertex data there
            // cannot receive one.
            if (geometry == nullptr || geometry->vertexData == nullptr)
                continue;
            // Only meshes of the detail level chosen for this viewpoint take the spot; otherwise
            // it would also be laid on levels that are not on screen.
            const int level = model.lodLevelAt(viewPoint);
            std::vector<AnimNodeEntry>& entries = model.animNodes();
            const int meshCount = model.meshCount();
            for (int i = 0; i < meshCount; ++i)
            {
                const MeshNode* mesh = asMeshNode(entries[static_cast<size_t>(i)].node);
                // fitsGeometry must hold before drawSpotOnMesh uses the mesh's index and vertex
                // ranges on this geometry's arrays.
                if (mesh == nullptr || !mesh->active || static_cast<int>(mesh->lodLevel) != level ||
                    frustum.cullBox(mesh->boundingBox) ||
                    (secondFrustum != nullptr && secondFrustum->cullBox(mesh->boundingBox)) ||
                    !mesh->fitsGeometry(*geometry))
                    continue;
                MaterialResource* material = resourceAs<MaterialResource>(mesh->material.get());
                // setMaterial stands last because it changes GL state; the cheaper tests reject a
                // mesh before that happens.
                if (material == nullptr || !material->isOfClass(className) ||
                    !setMaterial(material, context, false))
                    continue;
                drawSpotOnMesh(*spot, spotNode->absolute.getTranslation(), model, *geometry, *mesh);
            }
        }
    }
}

// Draws one mesh again with fixed-function state, blended over what is already there. It sets up
// matrices, depth, blending and arrays itself for each mesh, since the caller's material test
// leaves other state behind.
void Renderer::drawSpotOnMesh(const Spot& spot, const Vec3& spotPosition, const ModelNode& model,
                              const GeometryResource& geometry, const MeshNode& mesh)
{
    // Drops the receiver's material and program first: texture coordinate generation has no effect
    // while a vertex program runs.
    setMaterial(nullptr, nullptr, false);
    useShaderVariant(nullptr, false);
    glColor4f(spot.color[0], spot.color[1], spot.color[2], spot.color[3]);
    // Without a camera the matrices already loaded stay in force.
    if (currentCamera != nullptr)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(currentCamera->projectionMatrix.m);
        glMatrixMode(GL_MODELVIEW);
        // The lift is applied after the model's placement and before the view, so it follows world
        // Y however the model is turned; a depthOffset of 5 raises the spot by 0.005 units.
        const Matrix4 placed = currentCamera->viewMatrix *
                               MakeTranslation(0.0f, spot.depthOffset * 0.001f, 0.0f) * model.absolute;
        glLoadMatrixf(placed.m);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // GL_LEQUAL lets the spot pass at the very depth the mesh has already written, which GL_LESS
    // would reject.
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Off by default, so that a spot without a usable image is filled with its plain colour;
    // bindSpotTexture turns it on again.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    applySpotBlend(spot.blendMode);

    const TextureResource* texture = spotTexture(resourceManager, spot);
    if (texture != nullptr)
        bindSpotTexture(device.features, *texture, model.absolute, spotPosition);

    const GeometryVertexData& data = *geometry.vertexData;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, data.positions());
    glNormalPointer(GL_FLOAT, 0, data.normals());
    const GLsizei count = static_cast<GLsizei>(mesh.batchCount);
    // batchStart counts indices, not bytes, so the same offset works for both widths. The range
    // vertRStart to vertREnd must cover every index of the batch, or the result of the draw is
    // undefined.
    if (geometry.shortIndices)
        gl::DrawRangeElements(GL_TRIANGLES, mesh.vertRStart, mesh.vertREnd, count, GL_UNSIGNED_SHORT,
                              geometry.shortIndexCopy.data() + mesh.batchStart);
    else
        gl::DrawRangeElements(GL_TRIANGLES, mesh.vertRStart, mesh.vertREnd, count, GL_UNSIGNED_INT,
                              geometry.indices.data() + mesh.batchStart);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_BLEND);
    // Coordinate generation left on would override the texture coordinates of later fixed-function
    // draws.
    if (texture != nullptr)
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    countStat(StatDrawCalls, 1.0f);
    // Three indices make a triangle, so a batch of 300 counts as about 100.
    countStat(StatTriangles, static_cast<float>(mesh.batchCount) * 0.33333334f);
}
