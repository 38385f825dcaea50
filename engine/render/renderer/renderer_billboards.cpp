// The world's billboards: the back and front 2D passes, and single items drawn inside the scene pass.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/scene_manager.h"

#include <algorithm>
#include <utility>

namespace
{

// The item's blend mode; an unknown one keeps the blend function in force.
void applyBillboardBlend(int blend)
{
    glEnable(GL_BLEND);
    switch (blend)
    {
    case BLEND_NORMAL:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BLEND_ADD:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    // The source term drops out, leaving destination times source colour: 0.25 drawn over 0.8
    // gives 0.2, and white leaves the frame unchanged.
    case BLEND_SUBTRACT:
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    // The same product as BLEND_SUBTRACT with the factors on the other side: source times
    // destination, plus nothing.
    case BLEND_MODULATE:
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    default:
        break;
    }
}

// The item's node when it exists and is active.
SceneNode* activeNode(const SceneManager& scene, const Billboard& item)
{
    // An inactive node comes back as null, so callers need one test for both cases.
    SceneNode* node = scene.resolveNode(item.node);
    return node != nullptr && node->active ? node : nullptr;
}

MaterialResource* billboardMaterial(const ResourceManager& resources, const Billboard& item)
{
    return resourceAs<MaterialResource>(resources.resolve(item.material));
}

// Orthographic unit square with y up, the overlay transform on the modelview.
void load2DMatrices(const Matrix4& overlayTransform)
{
    // This projection negates z: 1 lands on the near plane and -1 on the far one. The modelview
    // matrix stays current, so a node matrix can be pushed straight afterwards.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(overlayTransform.m);
}

} // namespace

// The back pass refreshes the orders of 3D items, sorts the list and draws orders of zero and
// above; the front pass draws the negative ones in whatever sequence the list already has. Items
// with inScene or is3D equal to 1 are left to drawSceneBillboard. Sorting moves the entries, so an
// index taken before a back pass may name another item after it.
void Renderer::drawBillboardPass(bool backPass)
{
    if (backPass)
    {
        if (currentCamera != nullptr)
        {
            for (const std::unique_ptr<Billboard>& item : billboards)
            {
                // The order is ten times the camera distance, cut to a whole number: 2.57 units
                // gives 25. An item whose node does not resolve keeps its old order. This has to
                // precede the sort, which reads these values.
                SceneNode* node = item->is3D ? sceneManager.resolveNode(item->node) : nullptr;
                if (node != nullptr)
                    item->order = static_cast<int>(
                        10.0f * (node->absolute.getTranslation() - currentCamera->position).length());
            }
        }
        // Largest order first; equal orders keep their places.
        for (size_t pass = 0; pass + 1 < billboards.size(); ++pass)
            for (size_t i = 0; i + 1 < billboards.size() - pass; ++i)
                if (billboards[i]->order < billboards[i + 1]->order)
                    std::swap(billboards[i], billboards[i + 1]);
    }

    resetMaterialFor2D();
    load2DMatrices(overlayTransform);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_ALWAYS);

    for (const std::unique_ptr<Billboard>& item : billboards)
    {
        SceneNode* node = activeNode(sceneManager, *item);
        if (node == nullptr || item->inScene == 1 || item->is3D == 1)
            continue;
        // The list has just been sorted downwards, so the first negative order ends the back pass:
        // with 30, 5, 0, -2 it draws three items and stops.
        if (backPass && item->order < 0)
            break;
        // The front pass does not sort, so it must skip and go on; a negative order may still
        // follow.
        if (!backPass && item->order >= 0)
            continue;
        MaterialResource* material = billboardMaterial(resourceManager, *item);
        if (material == nullptr)
            continue;
        // A refused binding still draws the quads, with whatever is bound.
        setMaterial(material, "OVERLAY", false);
        sendOverlayColor(item->color);
        // Set after setMaterial, so that both hold for these quads whatever state the material
        // binding left.
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_ALWAYS);
        applyBillboardBlend(item->blend);
        glPushMatrix();
        glMultMatrixf(node->absolute.m);
        // Without the shader path the vertex colour carries the item's tint.
        if (!device.features.shaderPath())
            glColor4f(item->color[0], item->color[1], item->color[2], item->color[3]);
        glBegin(GL_QUADS);
        for (const BillboardQuad& q : item->quads)
        {
            glTexCoord2f(q.u, q.v);
            glVertex3f(q.x, q.y, 1.0f);
            glTexCoord2f(q.u + q.du, q.v);
            glVertex3f(q.x + q.width, q.y, 1.0f);
            glTexCoord2f(q.u + q.du, q.v + q.dv);
            glVertex3f(q.x + q.width, q.y + q.height, 1.0f);
            glTexCoord2f(q.u, q.v + q.dv);
            glVertex3f(q.x, q.y + q.height, 1.0f);
        }
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
}

// Draws one item by its current place in the list, under the scene's depth test unless the item
// opts out. A 3D item uses the camera matrices already loaded, so the caller must have set them; a
// 2D item gets the overlay matrices and a depth derived from its order.
void Renderer::drawSceneBillboard(size_t index)
{
    if (index >= billboards.size())
        return;
    resetMaterialFor2D();
    const Billboard& item = *billboards[index];
    if (!item.is3D)
        load2DMatrices(overlayTransform);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_ALWAYS);

    SceneNode* node = activeNode(sceneManager, item);
    // The inScene and is3D test is the complement of the skip in drawBillboardPass, so no item is
    // drawn by both methods.
    if (node == nullptr || (item.inScene != 1 && item.is3D != 1) || currentCamera == nullptr ||
        item.quads.empty())
        return;

    float z = 0.0f;
    if (!item.is3D)
    {
        // The window depth of a point at the item's distance under the camera's perspective.
        const float n = currentCamera->nearPlane;
        const float f = currentCamera->farPlane;
        // The order counts tenths of a unit, as in the back pass. Clamping to the camera range
        // keeps the depth within 0 to 1: an order of 0 falls on the near plane.
        const float d = std::min(std::max(static_cast<float>(item.order) * 0.1f, n), f);
        const float z01 = f * (d - n) / ((f - n) * d);
        // Undoes the orthographic projection's negation of z. With planes 1 and 100 and order 20,
        // d is 2, z01 about 0.505 and z about -0.01, which comes out as window depth 0.505 if the
        // overlay and node transforms leave z alone.
        z = 1.0f - 2.0f * z01;
    }

    // The marker is a translucent magenta sheet at the item's depth. It writes depth as well as
    // colour, so it shows where the item cuts through the scene.
    if (!item.is3D && item.depthMarker == 1)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Dropping the overlay transform makes the unit square cover the whole viewport.
        glPushMatrix();
        glLoadIdentity();
        useShaderVariant(nullptr, false);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glColor4f(1.0f, 0.0f, 1.0f, 0.3f);
        glBegin(GL_QUADS);
        glVertex3f(0.0f, 1.0f, z);
        glVertex3f(1.0f, 1.0f, z);
        glVertex3f(1.0f, 0.0f, z);
        glVertex3f(0.0f, 0.0f, z);
        glEnd();
        glEnable(GL_TEXTURE_2D);
        glPopMatrix();
    }

    MaterialResource* material = billboardMaterial(resourceManager, item);
    if (material == nullptr)
        return;
    setMaterial(material, "OVERLAY", false);
    sendOverlayColorUniform(item.color);
    glDisable(GL_CULL_FACE);
    applyBillboardBlend(item.blend);
    // Drawing with LEQUAL lets quads pass at a depth equal to the stored one, such as that of the
    // marker sheet.
    if (item.noDepthTest == 0)
    {
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    else
    {
        glDepthMask(GL_FALSE);
        glDisable(GL_DEPTH_TEST);
    }
    glPushMatrix();
    glMultMatrixf(node->absolute.m);
    // The translation is applied after the projection, so it is scaled by w and survives the
    // divide as a constant shift: for a 3D item, an offset of -1 moves normalized depth by -0.01
    // at every distance, towards the viewer.
    if (item.depthOffset != 0.0f)
    {
        const Matrix4 shifted =
            MakeTranslation(0.0f, 0.0f, item.depthOffset * 0.01f) * currentCamera->projectionMatrix;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(shifted.m);
        glMatrixMode(GL_MODELVIEW);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    for (const BillboardQuad& q : item.quads)
    {
        if (item.is3D)
        {
            // 3D items show the texture the right way up in a y-up world.
            glTexCoord2f(q.u, q.v + q.dv);
            glVertex3f(q.x, q.y, 0.0f);
            glTexCoord2f(q.u + q.du, q.v + q.dv);
            glVertex3f(q.x + q.width, q.y, 0.0f);
            glTexCoord2f(q.u + q.du, q.v);
            glVertex3f(q.x + q.width, q.y + q.height, 0.0f);
            glTexCoord2f(q.u, q.v);
            glVertex3f(q.x, q.y + q.height, 0.0f);
        }
        else
        {
            glTexCoord2f(q.u, q.v);
            glVertex3f(q.x, q.y, z);
            glTexCoord2f(q.u + q.du, q.v);
            glVertex3f(q.x + q.width, q.y, z);
            glTexCoord2f(q.u + q.du, q.v + q.dv);
            glVertex3f(q.x + q.width, q.y + q.height, z);
            glTexCoord2f(q.u, q.v + q.dv);
            glVertex3f(q.x, q.y + q.height, z);
        }
    }
    glEnd();
    glPopMatrix();
    glEnable(GL_CULL_FACE);
}
